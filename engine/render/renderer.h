#pragma once
// Draws a scene with OpenGL 3.3 (core profile; the shaders keep to what OpenGL ES 3.0 has too).
//
// A scene system (`scene.AddSystem<Renderer>(scene)`, once an OpenGL context is current). In each
// frame's drawing step it draws, into a view of the Screen's size (multisampled when
// settings.samples is above 1; with one sample the scene is drawn straight into the view):
//   1. the background: a vertical gradient from settings.backgroundTop to backgroundBottom;
//   2. through Camera::Main(): every enabled MeshRenderer with a mesh in its MeshFilter (opaque ones
//      first, nearest first; then transparent ones, farthest first), lit by the scene's DirectionalLight (or the
//      settings' light) and the ambient light, with depth and back faces culled;
//   3. trails, particles, and the DebugLines over everything;
//   (the scene is then blurred when settings.sceneBlur is above 0: the backdrop of a pop-up);
//   4. the 2D overlay (Overlay(), cleared after every frame) in pixels of the view;
// and then shows the view on the window's drawable, letterboxed by SetOutput's rectangle with bars
// of settings.barColor around it. When the view fills the drawable at its own size (one sample, no
// blur, a window framebuffer with a 24-bit depth buffer), the frame is drawn straight on the
// window instead, with the same pixels; ReadView then reads the window's back buffer (before the
// buffers are swapped).
//
// Meshes are uploaded once, or in every frame they are drawn when their filter is `dynamic`;
// images (textures, the font atlas) whenever their Version() changes. GPU copies of meshes and
// images nobody holds any more are released.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/reflect/value_types.h"
#include "engine/render/draw_list_2d.h"
#include "engine/render/image.h"
#include "engine/scene/scene_system.h"

namespace dangle {

class Scene;

class Renderer : public SceneSystem {
public:
    static constexpr int ORDER = 1000;

    struct Settings {
        Color backgroundTop{0.42f, 0.67f, 0.93f, 1.0f};
        Color backgroundBottom{0.93f, 0.88f, 0.80f, 1.0f};
        Color ambient{0.36f, 0.38f, 0.44f, 1.0f};
        // The light when the scene has no DirectionalLight: colour and travel direction.
        Color lightColor{1.0f, 0.97f, 0.92f, 1.0f};
        glm::vec3 lightDirection{0.35f, -0.75f, 0.55f};
        Color barColor{0.0f, 0.0f, 0.0f, 1.0f};
        int samples = 4;  // multisampling of the scene; 1 for none
        // Blur of the drawn scene under the overlay: the Gaussian's sigma in view pixels, 0 for
        // none. The overlay itself stays sharp.
        float sceneBlur = 0.0f;
    };
    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
        int meshUploads = 0;
        int textureUploads = 0;
    };

    // Needs a current OpenGL 3.3 context; throws std::runtime_error when it cannot set itself up.
    explicit Renderer(Scene& scene);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    int Order() const override { return ORDER; }
    // The scene this renderer draws.
    Scene& GetScene() const { return scene_; }
    void Draw() override;
    bool Draws() const override { return drawing; }

    Settings settings;
    // Off: Draw draws nothing and the view keeps the last frame drawn (a run that only wants the
    // picture of its last frame skips the others).
    bool drawing = true;

    // 2D drawing of the current frame, drawn over the scene and then cleared.
    DrawList2D& Overlay() { return overlay_; }

    // The window's drawable size and the view's rectangle in it (x, y from the top-left corner,
    // width, height; pixels). Until it is called the view fills a drawable of its own size.
    void SetOutput(glm::ivec2 drawableSize, glm::ivec4 viewRect);
    // Whether Draw shows the view on the window's framebuffer (on by default).
    void SetPresent(bool present) { present_ = present; }

    // The view of the last frame drawn, top row first, alpha 1.
    Image ReadView() const;
    // Writes ReadView() as a PNG; false and `problem` on failure.
    bool Screenshot(const std::string& path, std::string* problem = nullptr) const;

    const Stats& LastStats() const { return stats_; }

    // Called by the window when its OpenGL context is gone: renderers made in it release nothing
    // when they are destroyed later.
    static void OnContextDestroyed();

private:
    struct Impl;
    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    DrawList2D overlay_;
    Stats stats_;
    bool present_ = true;
    glm::ivec2 drawable_{0};
    glm::ivec4 viewRect_{0};
    bool outputSet_ = false;
    uint64_t context_ = 0;
    bool reportedGlError_ = false;  // debug builds check for OpenGL errors once a frame
};

}  // namespace dangle
