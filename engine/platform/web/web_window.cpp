#include "engine/platform/web/web_window.h"

#include <SDL2/SDL.h>
#include <emscripten.h>
#include <epoxy/gl.h>  // the web build's GLES 3.0 (engine/platform/web/include)
#include <emscripten/html5.h>

#include <algorithm>
#include <stdexcept>

#include "engine/audio/sdl_mixer_backend.h"
#include "engine/input/pointer_input.h"
#include "engine/input/sdl_pointer_source.h"
#include "engine/platform/app_window.h"
#include "engine/platform/window_view.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"

namespace dangle {

namespace {

constexpr const char* CANVAS = "#canvas";

// clang-format off
EM_JS(int, dangle_vibrate, (int ms), {
    try {
        if (typeof navigator !== "undefined" && typeof navigator.vibrate === "function") return navigator.vibrate(ms) ? 1 : 0;
    } catch (e) {}
    return 0;
});

EM_JS(void, dangle_open_tab, (const char* url), {
    // noopener: the new tab gets no handle on the game's page.
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});

EM_JS(double, dangle_device_pixel_ratio, (), { return window.devicePixelRatio || 1; });
EM_JS(int, dangle_document_hidden, (), { return document.visibilityState === "hidden" ? 1 : 0; });

// The page being hidden or shown reaches dangle_page_visible (below). A page kept in the back-
// forward cache is hidden from `pagehide` until `pageshow`.
EM_JS(void, dangle_watch_visibility, (), {
    function tell(visible) { if (Module["_dangle_page_visible"]) Module["_dangle_page_visible"](visible ? 1 : 0); }
    document.addEventListener("visibilitychange", function () { tell(document.visibilityState !== "hidden"); });
    window.addEventListener("pagehide", function () { tell(false); });
    window.addEventListener("pageshow", function () { if (document.visibilityState !== "hidden") tell(true); });
});

// Suspends the page's audio context when it is running (1: it was), or resumes it (hold 0).
EM_JS(int, dangle_hold_audio, (int hold), {
    var sdl = Module["SDL2"];
    var ctx = sdl && sdl.audioContext;
    if (!ctx) return 0;
    if (!hold) { ctx.resume(); return 1; }
    if (ctx.state !== "running") return 0;
    ctx.suspend();
    return 1;
});

// What draws the page: the browser's real renderer where it tells it (the plain GL_RENDERER of
// WebGL is only "WebKit WebGL"), e.g. "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device ...))".
EM_JS(char*, dangle_unmasked_renderer, (), {
    var text = "";
    try {
        var canvas = Module["canvas"];
        var gl = canvas && (canvas.getContext("webgl2") || canvas.getContext("webgl"));
        var info = gl && gl.getExtension("WEBGL_debug_renderer_info");
        text = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : (gl ? String(gl.getParameter(gl.RENDERER)) : "");
    } catch (e) {}
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});
EM_JS(int, dangle_inner_width, (), { return window.innerWidth | 0; });
EM_JS(int, dangle_inner_height, (), { return window.innerHeight | 0; });
// clang-format on

WebWindow* visibleWindow = nullptr;  // the one window a page has, told when the page hides

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* self) {
    *static_cast<bool*>(self) = true;
    return EM_FALSE;
}

}  // namespace

// ---- haptics and addresses -----------------------------------------------------------------------------

int WebHapticsDevice::MillisecondsFor(int kind) {
    switch (static_cast<HapticKind>(kind)) {
        case HapticKind::None: return 0;
        case HapticKind::Selection:
        case HapticKind::LightImpact: return 15;
        case HapticKind::HeavyImpact: return 60;
        default: return 30;
    }
}

void WebHapticsDevice::Play(int kind) {
    const int ms = MillisecondsFor(kind);
    if (ms > 0 && dangle_vibrate(ms)) return;
    log_.Play(kind);
}

void WebAppInfo::Launch(const std::string& url) {
    // OpenUrl has checked that this is an http(s) address.
    dangle_open_tab(url.c_str());
    Log::Info("Open URL " + url);
}

// ---- the window ----------------------------------------------------------------------------------------

struct WebWindow::Loop {
    explicit Loop(Scene& scene) : frames(scene) {}
    FrameLoop frames;
};

std::unique_ptr<WebWindow> WebWindow::Open(const Options& options, std::string& problem) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, CANVAS);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        problem = std::string("cannot start the page's video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<WebWindow> w(new WebWindow());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene is drawn off screen, with its own depth
    w->window_ = SDL_CreateWindow("Dangle", 0, 0, std::max(dangle_inner_width(), 1), std::max(dangle_inner_height(), 1),
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        problem = std::string("cannot make the page's canvas a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        problem = std::string("this browser offers no WebGL2: ") + SDL_GetError();
        return nullptr;
    }
    {
        char* unmasked = dangle_unmasked_renderer();
        w->glRenderer_ = unmasked ? unmasked : "";
        free(unmasked);
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        Log::Info(std::string("Window: the page's canvas, ") + (version ? version : "?") + " on " +
                  (w->glRenderer_.empty() ? "?" : w->glRenderer_));
    }
    w->options_ = options;
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &w->sizeChanged_, EM_FALSE, &OnResize);

    w->haptics_ = std::make_unique<WebHapticsDevice>();
    Service<HapticsDevice>::Provide(w->haptics_.get());
    w->appInfo_ = std::make_unique<WebAppInfo>();
    Service<AppInfo>::Provide(w->appInfo_.get());
    if (options.sound) {
        std::string soundProblem;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) soundProblem = SDL_GetError();
        else w->mixer_ = SdlMixerBackend::Open(soundProblem);
        if (w->mixer_) Service<AudioBackend>::Provide(w->mixer_.get());
        else Log::Info("No sound device (" + soundProblem + "); playing without sound");
    }
    w->FitCanvas();
    if (!visibleWindow) dangle_watch_visibility();
    visibleWindow = w.get();
    return w;
}

WebWindow::~WebWindow() {
    if (visibleWindow == this) visibleWindow = nullptr;
    emscripten_cancel_main_loop();
    if (mixer_) {
        mixer_->Close();
        Service<AudioBackend>::Provide(nullptr);
    }
    if (haptics_) Service<HapticsDevice>::Provide(nullptr);
    if (appInfo_) Service<AppInfo>::Provide(nullptr);
    if (context_) {
        Renderer::OnContextDestroyed();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

void WebWindow::FitCanvas() {
    sizeChanged_ = false;
    const int w = std::max(dangle_inner_width(), 1), h = std::max(dangle_inner_height(), 1);
    // With high DPI allowed, SDL sizes the canvas's pixels at the device pixel ratio and keeps
    // its CSS size in window units.
    SDL_SetWindowSize(window_, w, h);
    Log::Info("Page view " + std::to_string(w) + " x " + std::to_string(h) + " at pixel ratio " +
              std::to_string(dangle_device_pixel_ratio()));
    UpdateView();
}

void WebWindow::UpdateView() { view_ = FitView(window_, renderer_, pointer_); }

bool WebWindow::SoftwareRenderer() const { return AppWindow::IsSoftwareRenderer(glRenderer_); }

void WebWindow::Attach(Scene& scene) {
    renderer_ = &SceneRenderer(scene);
    // As on the desktop: the content's multisampling, except where the processor draws.
    const int samples = AppWindow::ChooseSamples(options_.msaa, options_.msaaSetting, SoftwareRenderer());
    renderer_->settings.samples = samples;
    Log::Info(AppWindow::SamplesLine(samples, options_.msaa, options_.msaaSetting, glRenderer_, "?msaa=N"));
    PointerInput& input = scene.System<PointerInput>();
    if (!input.Source()) pointer_ = static_cast<SdlPointerSource*>(input.SetSource(std::make_unique<SdlPointerSource>()));
    UpdateView();
}

void WebWindow::HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
        UpdateView();
        return;
    }
    if (pointer_) pointer_->HandleEvent(e);
}

void WebWindow::Start(Scene& scene, std::function<void()> beforeFrame, std::function<void()> afterFrame) {
    if (!renderer_) Attach(scene);
    scene_ = &scene;
    loop_ = std::make_unique<Loop>(scene);
    beforeFrame_ = std::move(beforeFrame);
    afterFrame_ = std::move(afterFrame);
    last_ = WallSecondsSinceStart();
    // 0 frames a second: one frame per animation frame of the browser. No simulated endless loop:
    // Start returns, and with it the program's main.
    emscripten_set_main_loop_arg(&WebWindow::Frame, this, 0, EM_FALSE);
    started_ = true;
    // A page opened behind another tab starts paused.
    if (hidden_) emscripten_pause_main_loop();
    else if (dangle_document_hidden()) PageVisible(false);
}

void WebWindow::PageVisible(bool visible) {
    if (visible != hidden_) return;  // no change
    hidden_ = !visible;
    if (hidden_) {
        if (started_) emscripten_pause_main_loop();
        if (mixer_) mixer_->SetPaused(true);
        audioHeld_ = dangle_hold_audio(1) != 0;
        Log::Info("Paused: the page is hidden");
        return;
    }
    // The time away is no frame's time: the clock starts afresh.
    last_ = WallSecondsSinceStart();
    if (mixer_) mixer_->SetPaused(false);
    if (audioHeld_) dangle_hold_audio(0);
    audioHeld_ = false;
    if (started_) emscripten_resume_main_loop();
    Log::Info("Resumed: the page is shown");
}

void WebWindow::Frame(void* self) { static_cast<WebWindow*>(self)->RunFrame(); }

void WebWindow::RunFrame() {
    if (sizeChanged_) FitCanvas();
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    const double now = WallSecondsSinceStart();
    const float dt = std::clamp(static_cast<float>(now - last_), 1e-4f, MAX_FRAME_TIME);
    last_ = now;
    try {
        if (beforeFrame_) beforeFrame_();
        loop_->frames.RunFrame(dt);
    } catch (const std::exception& e) {
        // Nothing may cross a frame: the page stops its frames with the reason on its log.
        Log::Error(std::string("The game stopped: ") + e.what());
        emscripten_cancel_main_loop();
        return;
    }
    if (mixer_) mixer_->Update();
    ++frames_;
    SDL_GL_SwapWindow(window_);
    if (afterFrame_) afterFrame_();
}

}  // namespace dangle

extern "C" {
// The page's visibility (dangle_watch_visibility): 0 hidden, 1 shown.
EMSCRIPTEN_KEEPALIVE void dangle_page_visible(int visible) {
    if (dangle::visibleWindow) dangle::visibleWindow->PageVisible(visible != 0);
}
}
