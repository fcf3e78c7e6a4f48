/*
 * Opens an SDL2 window with an OpenGL 3.3 core context and drives a scene's frames in it. Options
 * are filled first, from settings and then from the command line; Open turns them into a window,
 * Attach ties a scene's renderer and pointer to it, and Run polls events, steps the frame loop and
 * swaps buffers until closing_ is set or the fixed frame count is reached. HandleEvent changes the
 * closing and pause flags that Run reads on each turn. Sound, haptics and app info are lent to the
 * process-wide Service slots, and the destructor puts the earlier providers back before SDL shuts
 * down.
 */
#include "engine/platform/app_window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/audio/sdl_mixer_backend.h"
#include "engine/input/pointer_input.h"
#include "engine/input/sdl_pointer_source.h"
#include "engine/platform/sdl_app_info.h"
#include "engine/platform/sdl_haptics_device.h"
#include "engine/platform/window_view.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/services/startup_trace.h"
#include "engine/time/frame_loop.h"

namespace dangle {

namespace {

// While it lives, the process's error stream goes nowhere: the sound library (alsa-lib) writes
// lines of its own there when the machine has no sound card; the window says so in one line of
// its own instead (AppWindow::HasSound, and the log).
class QuietErrorStream {
public:
    // Works on file descriptor 2 itself, because a library may write there without going through
    // this program's stderr object. The flush comes first so that text already buffered still
    // reaches the real stream.
    QuietErrorStream() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int devnull = ::open("/dev/null", O_WRONLY);
        // Redirects only when the copy of the old descriptor exists; otherwise nothing could bring
        // the stream back.
        if (saved_ >= 0 && devnull >= 0) ::dup2(devnull, 2);
        // After dup2, descriptor 2 refers to /dev/null by itself, so this extra descriptor can go.
        if (devnull >= 0) ::close(devnull);
    }
    // Flushes while descriptor 2 still leads to /dev/null, so that text buffered meanwhile is
    // dropped instead of appearing after the restore.
    ~QuietErrorStream() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietErrorStream(const QuietErrorStream&) = delete;
    QuietErrorStream& operator=(const QuietErrorStream&) = delete;

private:
    // Copy of the original descriptor 2; negative means there is none and the destructor restores
    // nothing.
    int saved_ = -1;
};

// Sound backends stay with the process once made: sources that outlive their window then talk to
// a closed, silent backend instead of a destroyed one.
std::vector<std::unique_ptr<SdlMixerBackend>>& Mixers() {
    // Holds pointers, so the backends stay at their addresses when the vector grows and each
    // window's mixer_ remains valid.
    static std::vector<std::unique_ptr<SdlMixerBackend>> mixers;
    return mixers;
}

bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be one number that fits an int: "12px" stops before the end, and an
    // overflowing number sets ec. The caller checks the range, and must not use `out` after false,
    // since "12px" has already stored 12.
    return ec == std::errc() && ptr == end;
}

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

std::string AppWindow::Options::Help() {
    // The defaults and sample counts are written out by hand here; keep them in step with Options,
    // DEFAULT_SCREENSHOT_FRAMES and ValidSamples.
    return "Window options:\n"
           "  --size WxH          window size in pixels (default 540x960; the view keeps 9:16)\n"
           "  --screenshot FILE   save the view as a PNG after the last frame, then quit\n"
           "  --frames N          run N frames of 1/60 s, then quit (default 60 with --screenshot)\n"
           "  --msaa N            multisampling: 0 or 1 (off), 2, 4, 8 or 16 samples per pixel (default: the\n"
           "                      content's setting, off on a software renderer such as llvmpipe)\n";
}

bool AppWindow::ValidSamples(int samples) {
    return samples == 0 || samples == 1 || samples == 2 || samples == 4 || samples == 8 || samples == 16;
}

// Searches for the names anywhere in the string and without regard to case, since drivers wrap
// them in longer text, such as "ANGLE (... (SwiftShader Device ...))".
bool AppWindow::IsSoftwareRenderer(std::string_view glRenderer) {
    std::string lower(glRenderer);
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swiftshader"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

// An explicit request wins even on a software renderer: asked 8 gives 8. With nothing asked and a
// setting of 4, the result is 4 on hardware and 1 on software. The final max turns 0 into 1, so
// both ways of saying "off" come out alike.
int AppWindow::ChooseSamples(std::optional<int> asked, int setting, bool softwareRenderer) {
    const int samples = asked ? *asked : softwareRenderer ? 1 : setting;
    return std::max(samples, 1);
}

std::string AppWindow::SamplesLine(int samples, std::optional<int> asked, int setting, const std::string& glRenderer,
                                   std::string_view howToAsk) {
    if (samples > 1) return "Multisampling: " + std::to_string(samples) + " samples per pixel";
    // With samples from ChooseSamples, a setting above 1 that nobody overrode can end up off only
    // through the software renderer, so the line can name it as the reason.
    if (!asked && setting > 1)
        return "Multisampling off: " + glRenderer + " draws on the processor (" + std::string(howToAsk) + " asks for it)";
    return "Multisampling off";
}

std::string AppWindow::Options::TakeSettings(const nlohmann::json& settings) {
    if (!settings.is_object() || !settings.contains("render")) return {};
    const nlohmann::json& render = settings["render"];
    if (!render.is_object()) return "settings.json: /render: expected an object";
    if (!render.contains("msaa")) return {};
    const nlohmann::json& m = render["msaa"];
    // The type test must come first, because get<int>() throws on a string or an object. A value
    // written as 4.0 is a floating-point number in JSON and is refused too.
    if (!m.is_number_integer() || !ValidSamples(m.get<int>()))
        return "settings.json: /render/msaa: expected 0 or 1 (off), 2, 4, 8 or 16, got " + m.dump();
    msaaSetting = m.get<int>();
    return {};
}

std::string AppWindow::Options::TakeArguments(std::vector<std::string>& args) {
    // Parsing fills this copy and `rest`; both are committed at the very end, so an error return
    // leaves the options and `args` as they were. When an option is repeated, the last one wins.
    Options taken = *this;
    bool framesGiven = false;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string name = a, value;
        bool hasValue = false;
        // Splits at the first '=' only, so "--screenshot=a=b.png" gives the value "a=b.png".
        // Arguments that do not start with "--" are not split.
        if (const size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasValue = true;
        }
        if (name != "--size" && name != "--screenshot" && name != "--frames" && name != "--msaa") {
            // Passes on the argument as written, with any "=value" part, for whoever parses next.
            rest.push_back(a);
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) return name + " needs a value";
            // Takes the next argument whatever it looks like, even one starting with "--", and
            // steps past it.
            value = args[++i];
        }
        if (name == "--size") {
            const size_t x = value.find_first_of("xX");
            int w = 0, h = 0;
            // "540x960" splits at index 3 into 540 and 960. "x960" fails on its empty width, and
            // "540x960x2" on the rest "960x2", which is no whole number.
            if (x == std::string::npos || !ParseInt(std::string_view(value).substr(0, x), w) ||
                !ParseInt(std::string_view(value).substr(x + 1), h))
                return "--size: expected WxH (for example 540x960), got " + Quote(value);
            if (w < MIN_SIZE || h < MIN_SIZE || w > MAX_SIZE || h > MAX_SIZE)
                return "--size: width and height must be between " + std::to_string(MIN_SIZE) + " and " +
                       std::to_string(MAX_SIZE) + ", got " + Quote(value);
            taken.width = w;
            taken.height = h;
        } else if (name == "--msaa") {
            int n = 0;
            if (!ParseInt(value, n) || !ValidSamples(n))
                return "--msaa: expected 0 or 1 (off), 2, 4, 8 or 16, got " + Quote(value);
            taken.msaa = n;
        } else if (name == "--screenshot") {
            // "--screenshot=" arrives here with an empty value, which elsewhere means that no
            // screenshot is wanted.
            if (value.empty()) return "--screenshot needs a file name";
            taken.screenshot = value;
        } else {
            int n = 0;
            // Refuses 0 although Options uses it: there it stands for "until the window closes",
            // the state of not giving --frames.
            if (!ParseInt(value, n) || n < 1 || n > MAX_FRAMES)
                return "--frames: expected a whole number from 1 to " + std::to_string(MAX_FRAMES) + ", got " + Quote(value);
            taken.frames = n;
            framesGiven = true;
        }
    }
    // Run saves the picture only when a fixed count is reached, so a screenshot needs one:
    // "--screenshot a.png" alone runs 60 frames. A count the caller had already put in the options
    // is kept.
    if (!taken.screenshot.empty() && !framesGiven && taken.frames == 0) taken.frames = DEFAULT_SCREENSHOT_FRAMES;
    *this = taken;
    args = std::move(rest);
    return {};
}

std::unique_ptr<AppWindow> AppWindow::Open(const Options& options, std::string& problem) {
    // Touches are taken as touches, the mouse as the mouse; neither pretends to be the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Asks X11 window managers to leave the compositor on; SDL otherwise requests that they bypass
    // it.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // The error text is read before SDL_Quit, while SDL still has it.
        problem = std::string("cannot open a window: no display (") + SDL_GetError() + ")";
        SDL_Quit();
        return nullptr;
    }
    StartupTrace::Mark("window: SDL video started");
    // Without a display SDL falls back to drawing off screen, where nobody would see the game:
    // that counts as no display, unless SDL_VIDEODRIVER asks for it by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(wanted && driver == wanted)) {
        problem = "cannot open a window: no display (set DISPLAY, or SDL_VIDEODRIVER=offscreen to draw off screen)";
        SDL_Quit();
        return nullptr;
    }
    // From here on a failed step just returns: the destructor checks which members were set and
    // shuts SDL down. The attributes below must be set before the window is created, as SDL picks
    // the window's pixel format from them.
    std::unique_ptr<AppWindow> w(new AppWindow());
    w->options_ = options;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A depth buffer like the scene's own lets the renderer draw the scene straight on the window
    // when the view fills it; without one (a system that has no such framebuffer) the scene is
    // drawn off screen, with its own depth, and copied onto the window.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!options.screenshot.empty() || options.hidden) flags |= SDL_WINDOW_HIDDEN;
    auto create = [&] {
        // Clamps again because code can fill Options directly, without the range check of
        // TakeArguments. The second call below picks up the changed depth attribute, which is
        // SDL's global state.
        return SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::clamp(options.width, MIN_SIZE, MAX_SIZE), std::clamp(options.height, MIN_SIZE, MAX_SIZE),
                                flags);
    };
    w->window_ = create();
    if (!w->window_) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        w->window_ = create();
    }
    if (!w->window_) {
        problem = std::string("cannot open a window with OpenGL: ") + SDL_GetError();
        return nullptr;  // the destructor quits SDL
    }
    StartupTrace::Mark("window: window made, OpenGL library loaded");
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        problem = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    StartupTrace::Mark("window: OpenGL context made");
    // epoxy reports the version as ten times the major plus the minor, so 3.3 is 33 and 32 is
    // printed as "3.2". It asks the current context, which SDL_GL_CreateContext has just set. An
    // OpenGL ES context is refused whatever its number.
    if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0) {
        const int v = epoxy_gl_version();
        problem = "no OpenGL 3.3 core context: this system offers OpenGL " + std::to_string(v / 10) + "." +
                  std::to_string(v % 10);
        return nullptr;
    }
    // Runs of a fixed frame count do not wait for the display, as their time step does not depend
    // on it.
    SDL_GL_SetSwapInterval(options.vsync && options.frames == 0 ? 1 : 0);
    {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        w->glRenderer_ = renderer ? renderer : "?";
        Log::Info(std::string("Window: ") + SDL_GetCurrentVideoDriver() + ", OpenGL " + (version ? version : "?") + " on " +
                  w->glRenderer_);
    }

    // A failure here is only logged, since rumble is optional. The subsystem has to be started
    // before the haptics device is made.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Info(std::string("Haptics: no controller support (") + SDL_GetError() + ")");
    w->haptics_ = std::make_unique<SdlHapticsDevice>();
    w->appInfo_ = std::make_unique<SdlAppInfo>();
    StartupTrace::Mark("window: controllers");

    // Comes after the last step that can fail, so a failed Open leaves the process's services
    // untouched.
    if (!options.servicesAtAttach) w->ProvideServices();
    w->UpdateView();
    return w;
}

void AppWindow::OpenSound() {
    if (!options_.sound) return;
    std::string soundProblem;
    std::unique_ptr<SdlMixerBackend> mixer;
    {
        // The inner scope ends the silence before the log line below is written.
        QuietErrorStream quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) soundProblem = SDL_GetError();
        else mixer = SdlMixerBackend::Open(soundProblem);
    }
    if (mixer) {
        // Mixers() owns the backend; the window keeps a plain pointer, taken before the move
        // empties `mixer`.
        mixer_ = mixer.get();
        Mixers().push_back(std::move(mixer));
    } else {
        Log::Info("No sound device (" + soundProblem + "); playing without sound");
    }
    StartupTrace::Mark("window: sound device");
}

void AppWindow::ProvideServices() {
    // Both Open and Attach may call this. A second pass would record the window's own devices as
    // the previous ones, and the destructor would then put those back.
    if (servicesProvided_) return;
    servicesProvided_ = true;
    OpenSound();
    previousHaptics_ = Service<HapticsDevice>::Provided();
    Service<HapticsDevice>::Provide(haptics_.get());
    previousAppInfo_ = Service<AppInfo>::Provided();
    Service<AppInfo>::Provide(appInfo_.get());
    previousAudio_ = Service<AudioBackend>::Provided();
    // Without a device, the audio backend already provided stays in place.
    if (mixer_) Service<AudioBackend>::Provide(mixer_);
}

void AppWindow::Show() {
    if (options_.screenshot.empty()) SDL_ShowWindow(window_);
}

// The order matters: sound is closed and the services are handed back before the devices go, the
// haptics device goes while SDL still runs, the context goes before its window, and SDL_Quit comes
// last. Each step checks its member, because Open also ends up here with a half-made window.
AppWindow::~AppWindow() {
    if (mixer_) mixer_->Close();
    if (servicesProvided_) {
        if (mixer_) Service<AudioBackend>::Provide(previousAudio_);
        Service<HapticsDevice>::Provide(previousHaptics_);
        Service<AppInfo>::Provide(previousAppInfo_);
    }
    haptics_.reset();
    if (context_) {
        // Tells the renderer that its GL objects go with the context, so that it does not try to
        // release them later.
        Renderer::OnContextDestroyed();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool AppWindow::HasSound() const { return mixer_ != nullptr; }

// Runs at opening, on Attach and on each size change; before Attach, renderer_ and pointer_ are
// still null.
void AppWindow::UpdateView() { view_ = FitView(window_, renderer_, pointer_); }

void AppWindow::Attach(Scene& scene) {
    ProvideServices();
    renderer_ = &SceneRenderer(scene);
    // Read here and not in Open, so that SetMsaaSetting can still change the setting in between.
    const int samples = ChooseSamples(options_.msaa, options_.msaaSetting, SoftwareRenderer());
    renderer_->settings.samples = samples;
    Log::Info(SamplesLine(samples, options_.msaa, options_.msaaSetting, glRenderer_, "--msaa N"));
    PointerInput& input = scene.System<PointerInput>();
    // When the scene already has a source, pointer_ stays null and HandleEvent passes it no SDL
    // events.
    if (!input.Source()) pointer_ = static_cast<SdlPointerSource*>(input.SetSource(std::make_unique<SdlPointerSource>()));
    UpdateView();
    StartupTrace::Mark("window: renderer ready");
}

// Cases that return are finished here; window events and unlisted types go on to the pointer
// source at the end.
void AppWindow::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: closing_ = true; return;
        case SDL_WINDOWEVENT: {
            // Two flags make up the pause, so the state is compared before and after. Focus lost,
            // minimised, restored, focus gained: this reports one pause at the first event and one
            // resume at the last.
            const bool wasPaused = Paused();
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: closing_ = true; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: UpdateView(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: focusLost_ = true; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost_ = false; break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: minimized_ = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN: minimized_ = false; break;
                default: break;
            }
            if (Paused() != wasPaused) PauseChanged(wasPaused);
            break;
        }
        case SDL_KEYDOWN:
            // Key repeat is ignored, so holding Escape calls onEscape once.
            if (e.key.keysym.sym == SDLK_ESCAPE && e.key.repeat == 0 && onEscape) onEscape();
            return;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            if (haptics_) haptics_->HandleEvent(e);
            return;
        default: break;
    }
    if (pointer_) pointer_->HandleEvent(e);
}

void AppWindow::PauseChanged(bool wasPaused) {
    // Run does not hold fixed-count runs, so their sound must not be held either.
    if (options_.frames > 0) return;
    Log::Info(wasPaused ? "Resumed: the window is back" : "Paused: the window lost its focus or was minimised");
    // `wasPaused` is the state before the change, so its opposite is the state now.
    if (mixer_) mixer_->SetPaused(!wasPaused);
}

int AppWindow::Run(Scene& scene, const std::function<void()>& beforeFrame) {
    if (!renderer_) Attach(scene);
    FrameLoop loop(scene);
    const bool fixed = options_.frames > 0;
    double last = WallSecondsSinceStart();
    int frame = 0;
    int code = 0;
    while (!closing_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e);
        // A close request found among the events ends the loop before another frame runs. One made
        // during a frame takes effect after that frame's swap.
        if (closing_) break;
        if (Paused() && !fixed) {
            // Held: wait for the window to come back; the time away is no frame's time.
            if (SDL_WaitEventTimeout(&e, PAUSE_WAIT_MS)) HandleEvent(e);
            last = WallSecondsSinceStart();
            continue;
        }
        const double now = WallSecondsSinceStart();
        // The lower bound keeps the step above zero when two readings are nearly equal; a stall of
        // 2 s counts as 0.1 s.
        const float dt = fixed ? FIXED_FRAME_TIME
                               : std::clamp(static_cast<float>(now - last), 1e-4f, MAX_FRAME_TIME);
        last = now;
        if (beforeFrame) beforeFrame();
        loop.RunFrame(dt);
        if (mixer_) mixer_->Update();
        ++frame;
        if (frame == 1) StartupTrace::Mark("first frame: run and drawn");
        // The last frame of a fixed run leaves the loop before the swap, so with --frames 1
        // onFirstFrame is not called.
        if (fixed && frame >= options_.frames) {
            if (!options_.screenshot.empty()) {
                std::string problem;
                if (renderer_->Screenshot(options_.screenshot, &problem)) {
                    Log::Info("Screenshot " + options_.screenshot + " after " + std::to_string(frame) + " frames");
                } else {
                    Log::Error("Screenshot failed: " + problem);
                    screenshotProblem_ = "the screenshot " + options_.screenshot + " could not be written: " + problem;
                    code = EXIT_SCREENSHOT_FAILED;
                }
            }
            break;
        }
        SDL_GL_SwapWindow(window_);
        if (frame == 1) {
            StartupTrace::Mark("first frame: shown");
            if (onFirstFrame) onFirstFrame();
        }
    }
    // Runs after a failed screenshot too; the failure is told through the return code and
    // ScreenshotProblem().
    if (onClose) onClose();
    return code;
}

}  // namespace dangle
