// What the pointer is over, and clicks dispatched from the primary pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/pointer_input.h"
#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"

namespace dangle {
namespace {

// A 540 x 960 screen with a canvas of 1080 x 1920 units: one pixel is two units.
class UiFixture : public ::testing::Test {
protected:
    // The body runs after all members are built, so the scene already has its screen and driver.
    // Tests add elements under this canvas, push scripted pointer events and step the driver; the
    // event system's answers are then read back from the same scene.
    UiFixture() {
        canvasObject = scene.CreateObject("Canvas");
        canvas = canvasObject->Add<Canvas>();
    }

    // An element at canvas rect (x, y, w, h) with bottom-left anchors and pivot under `parent`.
    SceneObject* Element(const std::string& name, glm::vec4 rect, SceneObject* parent = nullptr) {
        // A null parent means the canvas object. With a parent given, x and y count from that
        // parent's bottom-left corner, not from the canvas.
        SceneObject* o = scene.CreateObject(name, parent ? parent : canvasObject);
        auto* rt = o->Add<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {rect.x, rect.y};
        // In a glm vec4 the third and fourth members are z and w, so rect.z is the width and
        // rect.w the height.
        rt->sizeDelta = {rect.z, rect.w};
        return o;
    }
    UiImage* ImageAt(const std::string& name, glm::vec4 rect, SceneObject* parent = nullptr) {
        return Element(name, rect, parent)->Add<UiImage>();
    }
    // The image gives the button a graphic that the pointer can hit.
    Button* ButtonAt(const std::string& name, glm::vec4 rect, SceneObject* parent = nullptr) {
        SceneObject* o = Element(name, rect, parent);
        o->Add<UiImage>();
        return o->Add<Button>();
    }
    // Screen pixel of a canvas point.
    static glm::vec2 Px(float x, float y) { return {x * 0.5f, 960.0f - y * 0.5f}; }

    UiEventSystem& Ui() { return scene.System<UiEventSystem>(); }
    ScriptedPointerSource& Pointer() { return scene.System<PointerInput>().Scripted(); }
    // The event only waits in the scripted source until a frame is stepped, so the step must come
    // between the push and the question.
    bool OverUiAt(glm::vec2 px) {
        Pointer().Push({PointerEvent::Kind::Move, px});
        driver.Step();
        return UiEventSystem::IsPointerOverUi(scene);
    }
    // Press and release are handled in two separate frames. A test that needs both in one frame
    // pushes the events itself.
    void Tap(glm::vec2 down, glm::vec2 up) {
        Pointer().Push({PointerEvent::Kind::Down, down});
        driver.Step();
        Pointer().Push({PointerEvent::Kind::Up, up});
        driver.Step();
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse, so the driver goes before the scene it refers to, and the scene before the screen.
    Screen screen{540, 960};
    ScopedService<Screen> providedScreen{screen};
    Scene scene;
    HeadlessDriver driver{scene};
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(UiFixture, PointerIsOverUiOnlyOverActiveRaycastTargets) {
    UiImage* background = ImageAt("Background", {0, 0, 1080, 1920});
    background->raycastTarget = false;  // a full-screen panel that lets swipes through
    ImageAt("Button", {100, 100, 200, 100});
    SceneObject* label = Element("Label", {400, 800, 300, 100});
    label->Add<Text>()->text = "Level 1";  // labels do not catch the pointer
    SceneObject* hidden = Element("Hidden", {600, 100, 200, 100});
    hidden->Add<UiImage>();
    // The image is complete and enabled here; only its object is inactive. The next element is the
    // opposite case, an active object with a disabled image.
    hidden->SetActive(false);
    UiImage* off = ImageAt("Disabled", {600, 400, 200, 100});
    off->SetEnabled(false);

    struct Case {
        const char* what;
        glm::vec2 px;
        bool over;
    };
    // The button spans x 100 to 300, so x = 304 misses by four units, or two pixels. The corner
    // (100, 100) counts as inside. The label, inactive and disabled points are the centres of
    // their rectangles, so a miss there cannot come from the geometry.
    for (const Case& c : std::vector<Case>{{"button centre", Px(200, 150), true},
                                           {"button edge", Px(100, 100), true},
                                           {"just outside the button", Px(304, 150), false},
                                           {"label", Px(550, 850), false},
                                           {"background only", Px(900, 1500), false},
                                           {"inactive image", Px(700, 150), false},
                                           {"disabled image", Px(700, 450), false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OverUiAt(c.px), c.over);
    }
    EXPECT_EQ(Ui().Raycast(Px(200, 150))->Object().Name(), "Button");
}

TEST_F(UiFixture, InactiveOrDisabledCanvasCatchesNothing) {
    ImageAt("Panel", {0, 0, 1080, 1920});
    EXPECT_TRUE(OverUiAt(Px(500, 500)));
    canvas->SetEnabled(false);
    EXPECT_FALSE(OverUiAt(Px(500, 500)));
    // Switched back on and checked again, so that the last miss can only come from the inactive
    // object.
    canvas->SetEnabled(true);
    EXPECT_TRUE(OverUiAt(Px(500, 500)));
    canvasObject->SetActive(false);
    EXPECT_FALSE(OverUiAt(Px(500, 500)));
}

TEST_F(UiFixture, NoCanvasMeansNotOverUi) {
    Scene empty;
    // The event gives this second scene a pointer of its own; a miss without one would prove
    // little.
    empty.System<PointerInput>().Scripted().Push({PointerEvent::Kind::Down, {10, 10}});
    HeadlessDriver(empty).Step();
    EXPECT_FALSE(UiEventSystem::IsPointerOverUi(empty));
}

// The mask covers 100 to 500 on both axes. The content is placed relative to it and spans x 100 to
// 900, so (700, 300) lies on the content but beyond the mask.
TEST_F(UiFixture, MaskClipsItsDescendantsToItsRectangle) {
    SceneObject* viewport = Element("Viewport", {100, 100, 400, 400});
    viewport->Add<Mask>();
    // With the viewport's own image out of the way, a hit inside the mask has to come from the
    // content.
    viewport->Add<UiImage>()->raycastTarget = false;
    ImageAt("Content", {0, 0, 800, 400}, viewport);  // sticks out to the right of the mask
    EXPECT_TRUE(OverUiAt(Px(300, 300)));
    EXPECT_FALSE(OverUiAt(Px(700, 300)));  // inside the content, outside the mask
    viewport->Get<Mask>()->SetEnabled(false);
    EXPECT_TRUE(OverUiAt(Px(700, 300)));
}

TEST_F(UiFixture, TopmostIsTheLaterInHierarchyThenTheHigherCanvas) {
    ImageAt("Under", {0, 0, 500, 500});
    SceneObject* group = Element("Group", {0, 0, 1080, 1920});
    ImageAt("Over", {0, 0, 500, 500}, group);
    std::vector<std::string> names;
    // RaycastAll lists the topmost graphic first. "Over" is nested one level deeper than "Under",
    // but what puts it on top is that its group comes later in the hierarchy.
    for (Graphic* g : Ui().RaycastAll(Px(100, 100))) names.push_back(g->Object().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Over", "Under"}));

    SceneObject* popupRoot = scene.CreateObject("Popup Canvas");
    Canvas* popup = popupRoot->Add<Canvas>();
    popup->sortingOrder = -1;  // enabled last, but sorted below
    ImageAt("Popup", {0, 0, 500, 500}, popupRoot);
    EXPECT_EQ(Ui().Raycast(Px(100, 100))->Object().Name(), "Over");
    // No frame is stepped after the change, so the raycast has to take the current sorting order.
    popup->sortingOrder = 1;
    EXPECT_EQ(Ui().Raycast(Px(100, 100))->Object().Name(), "Popup");
}

TEST_F(UiFixture, ClickRunsAuthoredCallsThenListenersInRegistrationOrder) {
    Button* button = ButtonAt("Button", {100, 100, 200, 100});
    std::vector<std::string> order;
    button->AddListener([&] { order.push_back("first"); });
    const auto second = button->AddListener([&] { order.push_back("second"); });
    button->AddListener([&] { order.push_back("third"); });
    // The release is at another point of the same button, which still makes a click.
    Tap(Px(150, 150), Px(250, 120));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    order.clear();
    // Removal goes by the value AddListener returned; the remaining listeners keep their order.
    button->RemoveListener(second);
    Tap(Px(150, 150), Px(150, 150));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "third"}));
}

TEST_F(UiFixture, ClickNeedsPressAndReleaseOverTheSameInteractableButton) {
    Button* a = ButtonAt("A", {100, 100, 200, 100});
    Button* b = ButtonAt("B", {500, 100, 200, 100});
    int clicksA = 0, clicksB = 0;
    a->AddListener([&] { ++clicksA; });
    b->AddListener([&] { ++clicksB; });

    Tap(Px(150, 150), Px(600, 150));  // slid from A to B
    Tap(Px(900, 900), Px(150, 150));  // pressed beside, released on A
    EXPECT_EQ(clicksA + clicksB, 0);

    // Both events are queued before a single step, so the frame has to handle them in sequence.
    // Looking only at the pointer's final state would lose the click.
    Pointer().Push({PointerEvent::Kind::Down, Px(150, 150)});
    Pointer().Push({PointerEvent::Kind::Up, Px(150, 150)});
    driver.Step();  // press and release inside one frame
    EXPECT_EQ(clicksA, 1);

    a->interactable = false;
    Tap(Px(150, 150), Px(150, 150));
    EXPECT_EQ(clicksA, 1);
    a->interactable = true;
    Pointer().Push({PointerEvent::Kind::Down, Px(150, 150)});
    driver.Step();
    EXPECT_EQ(Ui().PressedButton(), a);
    // The press was accepted while the button was interactable, so the missing click shows that
    // the release checks the flag again.
    a->interactable = false;  // switched off while held
    Pointer().Push({PointerEvent::Kind::Up, Px(150, 150)});
    driver.Step();
    EXPECT_EQ(clicksA, 1);
}

// The button's own image ignores the pointer and the caption covers the same rectangle, so the
// press hits the caption. The click gets to the button by going up from the graphic to its parent.
TEST_F(UiFixture, ClickReachesTheButtonAboveTheGraphicHit) {
    SceneObject* buttonObject = Element("Button", {100, 100, 400, 200});
    buttonObject->Add<UiImage>()->raycastTarget = false;
    Button* button = buttonObject->Add<Button>();
    Text* caption = Element("Caption", {0, 0, 400, 200}, buttonObject)->Add<Text>();
    caption->raycastTarget = true;
    int clicks = 0;
    button->AddListener([&] { ++clicks; });
    Tap(Px(300, 200), Px(300, 200));
    EXPECT_EQ(clicks, 1);
    // A graphic laid over the button takes the press: the button beneath is not clicked.
    ImageAt("Cover", {0, 0, 1080, 1920});
    Tap(Px(300, 200), Px(300, 200));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, ListenerThatHidesTheButtonDoesNotStopTheOthers) {
    Button* button = ButtonAt("Button", {100, 100, 200, 100});
    std::vector<int> order;
    button->AddListener([&] {
        order.push_back(1);
        button->Object().SetActive(false);
    });
    button->AddListener([&] { order.push_back(2); });
    // Hiding leaves the component alive, so the rest of its listeners still run in this click.
    // Destroying it, as in the next test, ends the list.
    Tap(Px(150, 150), Px(150, 150));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    Tap(Px(150, 150), Px(150, 150));  // hidden now: no second click
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(UiFixture, ListenerThatDestroysTheButtonEndsTheClickSafely) {
    Button* button = ButtonAt("Button", {100, 100, 200, 100});
    int later = 0;
    // DestroyNow removes the button while its own listeners are being run. From then on `button`
    // dangles and must not be used, which is why the checks below go through the counter and the
    // event system.
    button->AddListener([&] { scene.DestroyNow(&button->Object()); });
    button->AddListener([&] { ++later; });
    Tap(Px(150, 150), Px(150, 150));
    EXPECT_EQ(later, 0);
    EXPECT_EQ(Ui().ButtonAt(Px(150, 150)), nullptr);
}

TEST_F(UiFixture, FailingListenerIsLoggedAndTheRestRun) {
    // The error is expected, so it is kept off the console; the capture still receives it. The
    // console setting outlives this test and has to be switched back on after the tap.
    Log::SetConsoleEnabled(false);
    LogCapture logs;
    Button* button = ButtonAt("Button", {100, 100, 200, 100});
    int after = 0;
    button->AddListener([] { throw std::runtime_error("boom"); });
    button->AddListener([&] { ++after; });
    Tap(Px(150, 150), Px(150, 150));
    Log::SetConsoleEnabled(true);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(logs.Contains("Button click failed: boom"));
}

}  // namespace
}  // namespace dangle
