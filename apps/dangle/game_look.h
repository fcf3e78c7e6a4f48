#pragma once
// What the window adds to a scene to look like the game: the sky behind everything, the light, and
// the user interface drawn over the view (UiRenderer). Meshes, materials and effects come from the
// content's templates.
namespace dangle {

class Renderer;
class Scene;

struct GameLook {
    // The renderer's background, ambient light and multisampling; the UI drawing system.
    static void Apply(Scene& scene, Renderer& renderer);
};

}  // namespace dangle
