#pragma once
// The game's page: the web platform beside the desktop window (app_window.h), with the same
// services behind the same interfaces. Built only by the web build (emscripten).
//
//   std::string problem;
//   auto window = WebWindow::Open(options, problem);  // nullptr: no WebGL2 in this browser
//   window->Attach(scene);
//   window->Start(scene, beforeFrame);                 // returns at once; the browser runs the frames
//
// - Drawing: a WebGL2 (GLES 3.0) context on the page's canvas, which fills the browser's window at
//   its device pixel ratio; the view keeps 9:16 inside it (Letterbox), with bars on the other sides.
// - Frames: one per animation frame of the browser (emscripten_set_main_loop), on the wall clock,
//   at most MAX_FRAME_TIME a frame; nothing blocks, so a frame never waits for anything.
// - Pause: while the page is hidden (another tab, the phone's home screen, the screen off; and
//   from `pagehide` until `pageshow`) the frame loop is paused (emscripten_pause_main_loop): game
//   time and real time stop together, every sound holds and the page's audio context is
//   suspended. When the page shows again, the loop resumes with the clock taken afresh, so the
//   first frame's time is a frame's, not the time away.
// - Multisampling as on the desktop: ?msaa=N when given, else the content's setting, except on a
//   software renderer (SwiftShader, llvmpipe; the browser names its real renderer), where it is off.
// - Pointer: touches (the primary pointer on a phone) and the mouse, through SDL's events, as on
//   the desktop. The page itself neither scrolls, zooms nor selects text (web/index.html).
// - Sound: the same SDL_mixer backend, on the browser's Web Audio; browsers start audio suspended
//   until the player touches the page, and the page resumes it on the first touch.
// - Haptics: the browser's vibration call where it has one, else the log line of LogHapticsDevice.
// - Addresses: OpenUrl (the http(s) check of AppInfo) opens an accepted address in a new tab.
// - Store: the page mounts the data folder on IndexedDB before the program starts and writes it
//   back after each change of a file in it and when the page is hidden (web/dangle-page.js).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/input/letterbox.h"
#include "engine/services/app_info.h"
#include "engine/services/haptics_device.h"

struct SDL_Window;
union SDL_Event;

namespace dangle {

class AudioBackend;
class Renderer;
class Scene;
class SdlPointerSource;
class SdlMixerBackend;

// Vibration where the browser has it (navigator.vibrate), else the information log line.
class WebHapticsDevice : public HapticsDevice {
public:
    using HapticsDevice::Play;
    void Play(int kind) override;
    // How long a kind vibrates, in milliseconds (0: not at all).
    static int MillisecondsFor(int kind);

private:
    LogHapticsDevice log_;
};

// An accepted address opens in a new tab of the browser (without access back to the game's page).
class WebAppInfo : public AppInfo {
protected:
    void Launch(const std::string& url) override;
};

class WebWindow {
public:
    static constexpr float MAX_FRAME_TIME = 0.1f;

    struct Options {
        bool sound = true;
        std::optional<int> msaa;                            // the page's ?msaa=N, when given
        int msaaSetting = 4;                                // the content's (settings.json's "render")
    };

    static std::unique_ptr<WebWindow> Open(const Options& options, std::string& problem);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    // As AppWindow::Attach: the renderer, the Screen at the view's size, the pointer (unless the
    // scene's PointerInput has a source already).
    void Attach(Scene& scene);
    // Starts the frames of `scene`; returns at once. `beforeFrame` runs before each frame,
    // `afterFrame` after it has been drawn. Both window and scene must live on.
    void Start(Scene& scene, std::function<void()> beforeFrame = {}, std::function<void()> afterFrame = {});

    Renderer* GetRenderer() const { return renderer_; }
    const Letterbox& View() const { return view_; }
    bool HasSound() const { return mixer_ != nullptr; }
    // The browser's renderer ("ANGLE (..., SwiftShader Device ...)"), and whether the processor draws.
    const std::string& GlRenderer() const { return glRenderer_; }
    bool SoftwareRenderer() const;
    int FramesDrawn() const { return frames_; }
    // Whether the frames are paused because the page is hidden (see Pause above).
    bool Paused() const { return hidden_; }
    // The page was hidden (false) or shown again (true): pauses or resumes (see Pause above).
    // The page's visibilitychange, pagehide and pageshow call it; calling it twice is harmless.
    void PageVisible(bool visible);

private:
    WebWindow() = default;
    static void Frame(void* self);
    void RunFrame();
    void HandleEvent(const SDL_Event& event);
    // Fits the canvas to the browser's window at its pixel ratio; then the view inside it.
    void FitCanvas();
    void UpdateView();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    Letterbox view_;
    Renderer* renderer_ = nullptr;
    SdlPointerSource* pointer_ = nullptr;
    Scene* scene_ = nullptr;
    struct Loop;
    std::unique_ptr<Loop> loop_;
    std::function<void()> beforeFrame_, afterFrame_;
    std::unique_ptr<WebHapticsDevice> haptics_;
    std::unique_ptr<WebAppInfo> appInfo_;
    std::unique_ptr<SdlMixerBackend> mixer_;
    double last_ = 0.0;
    int frames_ = 0;
    bool started_ = false;
    bool hidden_ = false;
    bool audioHeld_ = false;  // the audio context was running when the page hid
    Options options_;
    std::string glRenderer_;
    bool sizeChanged_ = true;
};

}  // namespace dangle
