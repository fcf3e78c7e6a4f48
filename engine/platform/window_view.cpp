/*
 * Computes the 9:16 view once per call and hands the same result to the screens, the renderer and
 * the pointer, so that drawing and touches agree on where it lies.
 */
#include "engine/platform/window_view.h"

#include <SDL2/SDL.h>

#include <stdexcept>
#include <string>

#include "engine/input/sdl_pointer_source.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/log.h"

namespace dangle {

Renderer& SceneRenderer(Scene& scene) {
    if (Renderer* existing = scene.GetSystem<Renderer>()) return *existing;
    try {
        return scene.AddSystem<Renderer>(scene);
    } catch (const std::exception& e) {
        Log::Error(std::string("The renderer cannot start: ") + e.what());
        throw;
    }
}

Letterbox FitView(SDL_Window* window, Renderer* renderer, SdlPointerSource* pointer) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    // The drawable is in pixels and the window in SDL's own units; on a high-density display they
    // differ, so Letterbox::Fit gets both: pointer events come in window units, drawing in pixels.
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    const Letterbox view = Letterbox::Fit({ww, wh}, {dw, dh});
    // The screen of the scene shown (its own, when it has one) and the process's.
    Service<Screen>::Get().SetSize(view.view.z, view.view.w);
    if (renderer) ServiceIn<Screen>(&renderer->GetScene()).SetSize(view.view.z, view.view.w);
    if (renderer) renderer->SetOutput(view.drawableSize, view.view);
    if (pointer) pointer->SetLetterbox(view);
    return view;
}

}  // namespace dangle
