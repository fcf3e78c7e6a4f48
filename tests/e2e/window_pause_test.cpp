// The window's pause, in an off-screen window: while it is away (focus lost, minimised) no frame
// runs, and it goes on when it is back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/app_window.h"
#include "engine/services/app_info.h"
#include "engine/services/haptics_device.h"
#include "engine/scene/scene.h"
#include "tests/support/scoped_env.h"

namespace dangle {
namespace {

using dangle::testing::ScopedEnv;

void PushWindowEvent(AppWindow& window, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = SDL_GetWindowID(window.Handle());
    SDL_PushEvent(&e);
}

// While the window is away (focus lost, minimised) no frame runs: neither game time nor real time
// moves, and the first frame back is an ordinary one, not the time away.
TEST(AppWindowPause, HoldsTheFrameLoopWhileTheWindowIsAwayAndGoesOnWhenItIsBack) {
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    AppWindow::Options options;
    options.sound = false;
    using Clock = std::chrono::steady_clock;
    struct Seen {
        double game, real;
        Clock::time_point wall;
    };
    std::vector<Seen> seen;
    std::thread comeBack;
    const auto away = std::chrono::milliseconds(300);
    for (Uint8 leave : {Uint8(SDL_WINDOWEVENT_FOCUS_LOST), Uint8(SDL_WINDOWEVENT_MINIMIZED)}) {
        std::string problem;
        std::unique_ptr<AppWindow> window = AppWindow::Open(options, problem);
        if (!window) GTEST_SKIP() << "no off-screen window here: " << problem;
        Scene scene;
        seen.clear();
        const Uint8 back = leave == SDL_WINDOWEVENT_FOCUS_LOST ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_RESTORED;
        window->Run(scene, [&] {
            seen.push_back({scene.Clock().time, scene.Clock().realTime, Clock::now()});
            if (seen.size() == 3) {
                PushWindowEvent(*window, leave);
                comeBack = std::thread([&, back] {
                    std::this_thread::sleep_for(away);
                    PushWindowEvent(*window, back);
                });
            }
            if (seen.size() == 3 + 1) {
                EXPECT_FALSE(window->Paused());
            }
            if (seen.size() == 6) window->RequestClose();
        });
        comeBack.join();
        ASSERT_EQ(seen.size(), 6u);
        // Frame 3 ran before the loop was held; the callback of frame 4 came after the time away.
        EXPECT_GE(seen[3].wall - seen[2].wall, away - std::chrono::milliseconds(20));
        const double frame3 = seen[3].game - seen[2].game;
        EXPECT_LT(frame3, 0.1) << "game time went on while the window was away";
        EXPECT_DOUBLE_EQ(seen[3].real - seen[2].real, frame3) << "real time stops with game time";
        EXPECT_LT(seen[4].game - seen[3].game, 0.05) << "the first frame back counted the time away";
        scene.DestroyAll();
    }
}

// Escape (not its key repeat) asks the game for its settings pop-up.
TEST(AppWindowKeys, EscapeCallsOnEscapeOncePerPress) {
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    AppWindow::Options options;
    options.sound = false;
    std::string problem;
    std::unique_ptr<AppWindow> window = AppWindow::Open(options, problem);
    if (!window) GTEST_SKIP() << "no off-screen window here: " << problem;
    int escapes = 0;
    window->onEscape = [&] { ++escapes; };
    auto key = [&](SDL_Keycode sym, Uint8 repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        e.key.windowID = SDL_GetWindowID(window->Handle());
        window->HandleEvent(e);
    };
    key(SDLK_ESCAPE, 0);
    key(SDLK_ESCAPE, 1);
    key(SDLK_SPACE, 0);
    EXPECT_EQ(escapes, 1);
}

// A window opened for a game made on another thread meanwhile keeps its services (rumble, app
// info) to itself until a scene attaches, so that what is made meanwhile sees them unchanged; an
// ordinary one provides them as it opens. Either gives back what was there before when it closes.
TEST(AppWindowServices, AreProvidedAtOpeningOrWhenTheSceneAttaches) {
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    for (const bool atAttach : {false, true}) {
        SCOPED_TRACE(atAttach ? "services at attach" : "services at opening");
        ASSERT_EQ(Service<AppInfo>::Provided(), nullptr);
        ASSERT_EQ(Service<HapticsDevice>::Provided(), nullptr);
        AppWindow::Options options;
        options.sound = false;
        options.hidden = true;
        options.servicesAtAttach = atAttach;
        std::string problem;
        std::unique_ptr<AppWindow> window = AppWindow::Open(options, problem);
        if (!window) GTEST_SKIP() << "no off-screen window here: " << problem;
        EXPECT_EQ(Service<AppInfo>::Provided() != nullptr, !atAttach);
        EXPECT_EQ(Service<HapticsDevice>::Provided() != nullptr, !atAttach);
        Scene scene;
        window->Attach(scene);
        EXPECT_NE(Service<AppInfo>::Provided(), nullptr);
        EXPECT_NE(Service<HapticsDevice>::Provided(), nullptr);
        scene.DestroyAll();
        window.reset();
        EXPECT_EQ(Service<AppInfo>::Provided(), nullptr);
        EXPECT_EQ(Service<HapticsDevice>::Provided(), nullptr);
    }
}

}  // namespace
}  // namespace dangle
