#pragma once
// The game's window: SDL2, an OpenGL 3.3 core context, the renderer, the pointer, the sound
// device, controller rumble and the system browser, and a frame loop on the wall clock.
//
//   AppWindow::Options options;                       // portrait 540 x 960, vsync
//   if (auto problem = options.TakeArguments(args); !problem.empty()) ...   // --size, --screenshot, --frames
//   std::string problem;
//   auto window = AppWindow::Open(options, problem);  // nullptr: no display or no OpenGL 3.3
//   window->Attach(scene);
//   return window->Run(scene);                        // until the window closes
//
// The view keeps 9:16 inside a window of any shape, with black bars on the other sides; the
// Screen service holds the view's size in pixels and pointer positions are pixels of the view.
// While the window is open it provides the sound device (when one opens; else sounds keep to the
// silent backend, with one line on the log), the rumble haptics device and the browser-opening app
// info (from its opening, or with Options::servicesAtAttach from Attach on, for a game made on
// another thread while the window opens), and restores what was there before when it closes.
//
// Without a display (SDL would draw off screen, unseen) Open fails; SDL_VIDEODRIVER=offscreen in
// the environment allows drawing off screen, for screenshots on machines without a display.
//
// Pause: while the window has lost the keyboard focus or is minimised (or hidden), no frame runs at
// all: game time and real time stop together and every sound holds (the music too); they go on
// when the window is back, the time away not counted. Runs of a fixed number of frames (--frames)
// do not pause: they are the virtual display's, where focus means nothing.
//
// Multisampling of the scene: --msaa N when given; else the content's setting (`msaaSetting`, the
// "render" section's "msaa" of settings.json), except on a software renderer (llvmpipe, softpipe,
// SwiftShader), where it is off: there every sample costs processor time.
//
// Frames run on the wall clock (at most 0.1 s a frame). A run with --frames N runs exactly N frames
// of 1/60 s, as headless runs do, so that the same scene gives the same picture; with
// --screenshot FILE the view of the last of them is saved as a PNG.
//
// Destroy the scene's objects before the window (sound sources stop on the device); a renderer
// that outlives its window releases nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/input/letterbox.h"

struct SDL_Window;
union SDL_Event;

namespace dangle {

class AppInfo;
class AudioBackend;
class HapticsDevice;
class Renderer;
class Scene;
class SdlAppInfo;
class SdlPointerSource;
class SdlHapticsDevice;
class SdlMixerBackend;

class AppWindow {
public:
    static constexpr int EXIT_NO_WINDOW = 3;        // no display, or no OpenGL 3.3 context
    static constexpr int EXIT_SCREENSHOT_FAILED = 4;
    static constexpr int DEFAULT_SCREENSHOT_FRAMES = 60;
    static constexpr float FIXED_FRAME_TIME = 1.0f / 60.0f;
    static constexpr float MAX_FRAME_TIME = 0.1f;
    static constexpr int MIN_SIZE = 64, MAX_SIZE = 16384;
    static constexpr int MAX_FRAMES = 10000000;
    static constexpr int PAUSE_WAIT_MS = 100;  // a held loop looks at its events this often
    static constexpr int DEFAULT_MSAA = 4;

    // Whether a count of samples is one --msaa and the setting take: 0 or 1 (none), 2, 4, 8, 16.
    static bool ValidSamples(int samples);
    // Whether an OpenGL renderer string names a renderer that runs on the processor.
    static bool IsSoftwareRenderer(std::string_view glRenderer);
    // The samples the scene is drawn with (1: none): `asked` (--msaa) when given, else `setting`,
    // or none on a software renderer.
    static int ChooseSamples(std::optional<int> asked, int setting, bool softwareRenderer);
    // The line that says the choice: the samples, or why there are none (`howToAsk` names the
    // option that asks for them, "--msaa N" on the desktop).
    static std::string SamplesLine(int samples, std::optional<int> asked, int setting, const std::string& glRenderer,
                                   std::string_view howToAsk);

    struct Options {
        std::string title = "Dangle";
        int width = 540, height = 960;
        bool vsync = true;
        bool sound = true;
        std::string screenshot;  // save the view here after the last frame
        int frames = 0;          // frames to run (1/60 s each), 0 until the window closes
        std::optional<int> msaa; // --msaa N: samples per pixel of the scene (1 or 0: none)
        int msaaSetting = DEFAULT_MSAA;  // the content's samples, used when --msaa is not given
        bool hidden = false;     // opens hidden until Show() (a screenshot run's window stays hidden)
        // Leaves the window's services (sound device, rumble, app info) unprovided until Attach,
        // and opens the sound device only then: a scene made on another thread while the window
        // opens sees them as they were (and what it logs meanwhile is not lost while the sound
        // library's own lines are kept off the error stream).
        bool servicesAtAttach = false;

        // Takes "--size WxH", "--screenshot FILE", "--frames N" and "--msaa N" (also written
        // "--opt=value") out of `args` and sets them; the other arguments stay, in order. Returns
        // what is wrong, or an empty text (then nothing is taken out). A screenshot without
        // --frames is taken after DEFAULT_SCREENSHOT_FRAMES frames.
        std::string TakeArguments(std::vector<std::string>& args);
        // Takes msaaSetting from the "render" section of a settings.json (kept when it has none).
        // Returns what is wrong ("settings.json: /render/msaa: ..."), or an empty text.
        std::string TakeSettings(const nlohmann::json& settings);
        // The lines of --help about these options.
        static std::string Help();
    };

    // Opens the window. On failure returns nullptr and `problem` says why, in a sentence that
    // names what is missing ("no display", "no OpenGL 3.3 core context").
    static std::unique_ptr<AppWindow> Open(const Options& options, std::string& problem);
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Shows a window opened hidden (Options::hidden); not a screenshot run's.
    void Show();
    // Sets the content's samples (Options::msaaSetting) before Attach.
    void SetMsaaSetting(int samples) { options_.msaaSetting = samples; }

    // Puts `scene` in this window (and provides the window's services, if not yet): the renderer as its drawing system, the Screen at the view's
    // size, and the window's pointer as the source of its PointerInput, unless it already has a
    // source (a script then drives it).
    void Attach(Scene& scene);

    // Runs frames of `scene` until the window closes, RequestClose() is called or the frames of
    // the options have run; `beforeFrame` runs before each frame. Calls onClose at the end.
    // Returns 0, or EXIT_SCREENSHOT_FAILED when the screenshot could not be written.
    int Run(Scene& scene, const std::function<void()>& beforeFrame = {});
    // Why the screenshot could not be written (after Run returned EXIT_SCREENSHOT_FAILED).
    const std::string& ScreenshotProblem() const { return screenshotProblem_; }
    void RequestClose() { closing_ = true; }
    // Called once when the loop ends, before Run returns (the game saves here).
    std::function<void()> onClose;
    // Called once the first frame is on the window (after its buffer swap).
    std::function<void()> onFirstFrame;
    // Called when Escape is pressed (the game opens its settings pop-up).
    std::function<void()> onEscape;

    // Whether the frame loop is held (see Pause above); an SDL window event may change it.
    bool Paused() const { return focusLost_ || minimized_; }
    void HandleEvent(const SDL_Event& event);

    Renderer* GetRenderer() const { return renderer_; }
    const Letterbox& View() const { return view_; }
    SDL_Window* Handle() const { return window_; }
    bool HasSound() const;  // (with Options::servicesAtAttach: known from Attach on)
    const Options& GetOptions() const { return options_; }
    // The OpenGL renderer's name, and whether it runs on the processor.
    const std::string& GlRenderer() const { return glRenderer_; }
    bool SoftwareRenderer() const { return IsSoftwareRenderer(glRenderer_); }

private:
    AppWindow() = default;
    std::string screenshotProblem_;
    void UpdateView();
    void ProvideServices();
    void OpenSound();
    void PauseChanged(bool wasPaused);

    Options options_;
    std::string glRenderer_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    Letterbox view_;
    Renderer* renderer_ = nullptr;
    SdlPointerSource* pointer_ = nullptr;
    std::unique_ptr<SdlHapticsDevice> haptics_;
    std::unique_ptr<SdlAppInfo> appInfo_;
    SdlMixerBackend* mixer_ = nullptr;
    HapticsDevice* previousHaptics_ = nullptr;
    AppInfo* previousAppInfo_ = nullptr;
    AudioBackend* previousAudio_ = nullptr;
    bool servicesProvided_ = false;
    bool closing_ = false;
    bool focusLost_ = false;
    bool minimized_ = false;
};

}  // namespace dangle
