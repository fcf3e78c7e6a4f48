/*
 * Sets the renderer's background gradient, ambient light and bar colour, and gives the scene a
 * UiRenderer.
 */
#include "apps/dangle/game_look.h"

#include "engine/render/renderer.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui_renderer.h"

namespace dangle {

void GameLook::Apply(Scene& scene, Renderer& renderer) {
    Renderer::Settings& s = renderer.settings;
    s.backgroundTop = Color(0.33f, 0.58f, 0.92f, 1.0f);
    s.backgroundBottom = Color(0.99f, 0.85f, 0.70f, 1.0f);
    s.ambient = Color(0.42f, 0.44f, 0.50f, 1.0f);
    s.barColor = Color(0.05f, 0.06f, 0.09f, 1.0f);
    // Looked up first, so applying the look again adds no second one.
    if (!scene.GetSystem<UiRenderer>()) scene.AddSystem<UiRenderer>(scene);
}

}  // namespace dangle
