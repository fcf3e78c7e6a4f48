// The window's pointer: the 9:16 view inside windows of any shape, and mouse and touches as one
// primary pointer in the view's pixels.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/input/letterbox.h"
#include "engine/input/pointer_input.h"
#include "engine/input/sdl_pointer_source.h"
#include "engine/scene/scene.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

// The window is in window units and the drawable in pixels. The view is x, y, width and height in
// drawable pixels.
struct FitCase {
    const char* name;
    glm::ivec2 window, drawable;
    glm::ivec4 view;
};

TEST(Letterbox, KeepsNineBySixteenWithBarsOnTheOtherSides) {
    // The view takes the largest 9:16 area and splits the rest evenly. At 1280x960 the width is
    // 960 * 9 / 16 = 540, which leaves bars of (1280 - 540) / 2 = 370. At 1001x601 the width
    // 338.06 becomes 338, and the bar of 331.5 comes out as 331.
    const FitCase cases[] = {
        {"exact portrait", {540, 960}, {540, 960}, {0, 0, 540, 960}},
        {"wide: bars left and right", {1280, 960}, {1280, 960}, {370, 0, 540, 960}},
        {"tall: bars above and below", {540, 1200}, {540, 1200}, {0, 120, 540, 960}},
        {"square", {800, 800}, {800, 800}, {175, 0, 450, 800}},
        {"a 2x screen", {540, 960}, {1080, 1920}, {0, 0, 1080, 1920}},
        {"odd sizes round to the nearest pixel", {1001, 601}, {1001, 601}, {331, 0, 338, 601}},
        {"a minimised window counts as one pixel", {0, 0}, {0, 0}, {0, 0, 1, 1}},
    };
    for (const FitCase& c : cases) {
        const Letterbox box = Letterbox::Fit(c.window, c.drawable);
        EXPECT_EQ(box.view, c.view) << c.name;
    }
}

TEST(Letterbox, MapsWindowPositionsIntoTheView) {
    const Letterbox wide = Letterbox::Fit({1280, 960}, {1280, 960});
    EXPECT_EQ(wide.ToView({370, 0}), glm::vec2(0, 0));
    // The far corner still counts as inside: 910 - 370 = 540, the full width.
    EXPECT_EQ(wide.ToView({910, 960}), glm::vec2(540, 960));
    EXPECT_EQ(wide.ToView({640, 480}), glm::vec2(270, 480));
    EXPECT_FALSE(wide.ToView({100, 480}).has_value()) << "over the left bar";
    EXPECT_FALSE(wide.ToView({1000, 480}).has_value()) << "over the right bar";
    // Each axis is clamped on its own, so a point beyond one edge keeps its other coordinate, as
    // 500 does below.
    EXPECT_EQ(wide.ToViewClamped({100, -20}), glm::vec2(0, 0));
    EXPECT_EQ(wide.ToViewClamped({2000, 500}), glm::vec2(540, 500));

    const Letterbox tall = Letterbox::Fit({540, 1200}, {540, 1200});
    EXPECT_EQ(tall.ToView({10, 130}), glm::vec2(10, 10));
    // The view ends at 120 + 960 = 1080, so 1100 is over the lower bar.
    EXPECT_FALSE(tall.ToView({10, 1100}).has_value());

    // On a 2x screen window units are half pixels.
    const Letterbox hidpi = Letterbox::Fit({640, 480}, {1280, 960});
    EXPECT_EQ(hidpi.view, glm::ivec4(370, 0, 540, 960));
    // The position is scaled to pixels before the bar is taken off: 320 * 2 - 370 = 270.
    EXPECT_EQ(hidpi.ToView({320, 240}), glm::vec2(270, 480));
}

// The event is zeroed first, so fields not set here are 0. A which of 0 differs from
// SDL_TOUCH_MOUSEID and so reads as a real mouse.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

// SDL gives touch positions as shares from 0 to 1, unlike the mouse's window units, so the source
// has to multiply by the window size: 0.5 of 1280 is 640.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;  // share of the window's width
    e.tfinger.y = y;
    return e;
}

using K = PointerEvent::Kind;

class SdlPointer : public ::testing::Test {
protected:
    void SetUp() override { source.SetLetterbox(Letterbox::Fit({1280, 960}, {1280, 960})); }  // bars of 370
    // Collects what the source has queued since the last poll, starting from an empty list.
    std::vector<PointerEvent> Poll() {
        std::vector<PointerEvent> out;
        source.Poll(0.0, out);
        return out;
    }
    SdlPointerSource source;
};

// With the bar at 370, x = 400 becomes 30 and 470 becomes 100. During the drag 1200 - 370 = 830
// lies past the view and is clamped to 540.
TEST_F(SdlPointer, TheLeftButtonPressesMovesAndReleasesInViewPixels) {
    EXPECT_TRUE(source.HandleEvent(MouseMotion(400, 100)));  // hover
    source.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 470, 200));
    source.HandleEvent(MouseMotion(1200, 300));  // dragged over the right bar: kept at the edge
    source.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 1200, 300));
    const std::vector<PointerEvent> expected = {
        {K::Move, {30, 100}}, {K::Down, {100, 200}}, {K::Move, {540, 300}}, {K::Up, {540, 300}}};
    EXPECT_EQ(Poll(), expected);
    EXPECT_TRUE(Poll().empty()) << "each event is passed on once";
}

TEST_F(SdlPointer, WhatIsNotThePrimaryPointerIsIgnored) {
    // A press that starts on a bar never becomes a press, so its release must not produce an Up
    // either.
    source.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));  // over the left bar
    source.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 100, 200));
    source.HandleEvent(MouseMotion(100, 200));                       // hovering a bar
    source.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 500, 200, SDL_BUTTON_RIGHT));
    // SDL can also report a touch as mouse events under this id. Accepting them would deliver the
    // same touch twice.
    source.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 500, 200, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));  // made from a touch
    source.HandleEvent(MouseMotion(500, 250, SDL_TOUCH_MOUSEID));
    EXPECT_TRUE(Poll().empty());
    EXPECT_FALSE(source.Pressed());
}

TEST_F(SdlPointer, TheFirstTouchOwnsThePressUntilItLifts) {
    source.HandleEvent(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));    // (640, 480) in the window
    source.HandleEvent(Finger(SDL_FINGERDOWN, 8, 0.4f, 0.4f));    // a second finger
    source.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 600, 100));  // and the mouse
    source.HandleEvent(MouseMotion(610, 110));
    source.HandleEvent(Finger(SDL_FINGERMOTION, 8, 0.45f, 0.4f));
    // Only finger 7 may move the pointer: 0.25 * 960 = 240, with x still at 270.
    source.HandleEvent(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f));
    // Lifting the other finger must not end the press, which belongs to the finger that began it.
    source.HandleEvent(Finger(SDL_FINGERUP, 8, 0.45f, 0.4f));
    EXPECT_TRUE(source.Pressed());
    source.HandleEvent(Finger(SDL_FINGERUP, 7, 0.5f, 0.25f));
    const std::vector<PointerEvent> expected = {{K::Down, {270, 480}}, {K::Move, {270, 240}}, {K::Up, {270, 240}}};
    EXPECT_EQ(Poll(), expected);
}

TEST_F(SdlPointer, LosingFocusReleasesThePress) {
    source.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 640, 480));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The focus event carries no position, so the Up is reported at the pointer's last one, (270,
    // 480).
    EXPECT_TRUE(source.HandleEvent(focus));
    source.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 640, 480));  // the press is already over
    const std::vector<PointerEvent> expected = {{K::Down, {270, 480}}, {K::Up, {270, 480}}};
    EXPECT_EQ(Poll(), expected);
}

TEST_F(SdlPointer, FeedsThePrimaryPointerFrameByFrame) {
    Scene scene;
    PointerInput& input = scene.System<PointerInput>();
    // The input takes ownership of the source and hands back a plain pointer, cast here to reach
    // the SDL calls. It is valid only while the input keeps that source.
    auto* sdl = static_cast<SdlPointerSource*>(input.SetSource(std::make_unique<SdlPointerSource>()));
    sdl->SetLetterbox(Letterbox::Fit({1280, 960}, {1280, 960}));
    HeadlessDriver driver(scene);
    // Events handled between frames wait in the source until the next step polls them, so no flag
    // changes before Step.
    sdl->HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 640, 480));
    driver.Step();
    EXPECT_TRUE(input.WentDown());
    EXPECT_TRUE(input.Held());
    EXPECT_EQ(input.Position(), glm::vec2(270, 480));
    sdl->HandleEvent(MouseMotion(700, 400));
    driver.Step();
    EXPECT_FALSE(input.WentDown());
    EXPECT_TRUE(input.Held());
    // The view position is 700 - 370 = 330, and y is unchanged because there are no bars above or
    // below.
    EXPECT_EQ(input.Position(), glm::vec2(330, 400));
    sdl->HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 700, 400));
    driver.Step();
    EXPECT_TRUE(input.WentUp());
    EXPECT_FALSE(input.Held());
}

}  // namespace
}  // namespace dangle
