// The renderer's drawing order, in an off-screen window (Mesa's software OpenGL): what each kind of
// mesh shows of the background behind it, whatever order the renderer draws them in.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/app_window.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/image.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"
#include "tests/support/scoped_env.h"

namespace dangle {
namespace {

using dangle::testing::ScopedEnv;

const Color SKY(0.2f, 0.6f, 0.9f, 1.0f);  // the background, top and bottom alike
const Color RED(0.9f, 0.1f, 0.1f, 1.0f);

bool Near(const Color& a, const Color& b, float tolerance = 0.03f) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance && std::abs(a.b - b.b) < tolerance;
}

std::string Describe(const Color& c) {
    std::string out = "(";
    out += std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
    return out;
}

struct Case {
    const char* name;
    Material material;
    Color left, right;  // expected in the quad's left and right halves
};

Material Unlit(Color c, ImageRef texture = nullptr, bool transparent = false) {
    Material m;
    m.color = c;
    m.texture = std::move(texture);
    m.lit = false;
    m.transparent = transparent;
    return m;
}

// A texture whose left half is clear and right half white.
ImageRef HalfClear() {
    auto img = std::make_shared<Image>(16, 16, Color(1, 1, 1, 1));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) img->Set(x, y, Color(1, 1, 1, 0));
    return img;
}

// A hidden window without sound whose run draws one frame.
AppWindow::Options OneHiddenFrame() {
    AppWindow::Options o;
    o.sound = false;
    o.hidden = true;
    o.frames = 1;
    return o;
}

// One unlit quad in front of the camera over a plain background, with a few kinds of material:
// the background shows round it, and through whatever of it is see-through.
TEST(SceneDrawing, TheBackgroundShowsRoundAndThroughEachKindOfMesh) {
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    const Color half(0.5f * RED.r + 0.5f * SKY.r, 0.5f * RED.g + 0.5f * SKY.g, 0.5f * RED.b + 0.5f * SKY.b, 1.0f);
    const Case cases[] = {
        {"opaque", Unlit(RED), RED, RED},
        {"opaque with a half clear texture", Unlit(RED, HalfClear()), SKY, RED},
        {"transparent", Unlit(Color(RED.r, RED.g, RED.b, 0.5f), nullptr, true), half, half},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppWindow::Options options = OneHiddenFrame();
        std::string problem;
        std::unique_ptr<AppWindow> window = AppWindow::Open(options, problem);
        if (!window) GTEST_SKIP() << "no off-screen window here: " << problem;
        Scene scene;
        SceneObject* cam = scene.CreateObject("Main Camera");
        cam->SetTag(Camera::MAIN_CAMERA_TAG);
        cam->GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
        cam->Add<Camera>();
        SceneObject* quad = scene.CreateObject("Quad");
        quad->GetTransform().SetLocalScale({4.0f, 4.0f, 1.0f});
        quad->Add<MeshFilter>()->mesh = SharedPrimitiveMesh(PrimitiveMesh::Quad);
        quad->Add<MeshRenderer>()->material = c.material;
        window->Attach(scene);
        Renderer& renderer = *window->GetRenderer();
        renderer.settings.backgroundTop = renderer.settings.backgroundBottom = SKY;
        window->Run(scene);
        const Image view = renderer.ReadView();
        ASSERT_EQ(view.Width(), options.width);
        const Camera& camera = *cam->Get<Camera>();
        auto pixel = [&](glm::vec3 world) {
            const glm::vec3 p = camera.WorldToScreenPoint(world);
            return view.At(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
        };
        // The quad spans -2..2; its texture's u runs along x, the left half of the screen.
        const Color left = pixel({-1.0f, 0.0f, 0.0f}), right = pixel({1.0f, 0.0f, 0.0f});
        const Color outside = pixel({0.0f, 3.0f, 0.0f});
        EXPECT_TRUE(Near(outside, SKY)) << "round the quad " << Describe(outside);
        const bool flipped = Near(left, c.right) && !Near(left, c.left);  // u may run the other way
        EXPECT_TRUE(Near(flipped ? right : left, c.left)) << Describe(left) << " " << Describe(right);
        EXPECT_TRUE(Near(flipped ? left : right, c.right)) << Describe(left) << " " << Describe(right);
        scene.DestroyAll();
    }
}

// Text over the scene keeps its glyphs' shapes: an "O" is a white ring round the background.
TEST(SceneDrawing, TextIsDrawnInTheShapesOfItsGlyphs) {
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    const AppWindow::Options options = OneHiddenFrame();
    std::string problem;
    std::unique_ptr<AppWindow> window = AppWindow::Open(options, problem);
    if (!window) GTEST_SKIP() << "no off-screen window here: " << problem;
    const std::shared_ptr<Font> font = Font::Default();
    if (!font) GTEST_SKIP() << "no font here";
    Scene scene;
    window->Attach(scene);
    Renderer& renderer = *window->GetRenderer();
    renderer.settings.backgroundTop = renderer.settings.backgroundBottom = SKY;
    const glm::vec2 topLeft(120.0f, 300.0f);
    const float height = 300.0f;
    const glm::vec2 size = font->Measure("O", height);
    window->Run(scene, [&] { renderer.Overlay().Text(*font, "O", topLeft, height, Color(1, 1, 1, 1)); });
    const Image view = renderer.ReadView();
    ASSERT_FALSE(view.Empty());
    // The glyph's box: its middle row crosses the ring twice and its hole once.
    const int y = static_cast<int>(topLeft.y + size.y * 0.5f);
    int white = 0, sky = 0;
    for (int x = static_cast<int>(topLeft.x); x < static_cast<int>(topLeft.x + size.x); ++x) {
        const Color c = view.At(x, y);
        if (Near(c, Color(1, 1, 1, 1))) ++white;
        else if (Near(c, SKY)) ++sky;
    }
    const Color centre = view.At(static_cast<int>(topLeft.x + size.x * 0.5f), y);
    EXPECT_TRUE(Near(centre, SKY)) << "the hole of the O " << Describe(centre);
    EXPECT_GT(white, 20) << "the ring of the O";
    EXPECT_GT(sky, 20) << "the hole and the sides";
    scene.DestroyAll();
}

// Text looks the same whatever the atlas's height: drawn by a font whose atlas has one shelf, and
// again after laying out many more glyphs made it grow (in the same text: the O is laid out before
// the glyphs that need the new rows), the pixels are the same.
TEST(SceneDrawing, TextLooksTheSameAfterTheAtlasGrew) {
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    const AppWindow::Options options = OneHiddenFrame();
    std::string problem;
    std::unique_ptr<AppWindow> window = AppWindow::Open(options, problem);
    if (!window) GTEST_SKIP() << "no off-screen window here: " << problem;
    const std::shared_ptr<Font> font = Font::Load(Font::DEFAULT_PATH, &problem);
    if (!font) GTEST_SKIP() << problem;
    std::string many;  // Cyrillic capitals and small letters, then Greek: beyond one shelf
    for (uint32_t cp : {0x410u, 0x3B1u})
        for (uint32_t c = cp; c < cp + 64; ++c)
            if (font->HasGlyph(c)) {
                many += static_cast<char>(0xC0 | (c >> 6));
                many += static_cast<char>(0x80 | (c & 0x3F));
            }
    Scene scene;
    window->Attach(scene);
    Renderer& renderer = *window->GetRenderer();
    renderer.settings.backgroundTop = renderer.settings.backgroundBottom = SKY;
    // The text's left part, on screen; what follows the O runs off the right edge.
    const glm::vec2 topLeft(40.0f, 300.0f);
    const float height = 120.0f;
    auto draw = [&](const std::string& text) {
        window->Run(scene, [&] { renderer.Overlay().Text(*font, text, topLeft, height, Color(1, 1, 1, 1)); });
        return renderer.ReadView();
    };
    const int firstRows = font->Atlas()->Height();
    const Image small = draw("Og");
    ASSERT_EQ(font->Atlas()->Height(), firstRows) << "two glyphs fit in the first shelf";
    const Image grownInText = draw("Og" + many);
    ASSERT_GT(font->Atlas()->Height(), firstRows) << "the text's glyphs took more rows";
    const Image grown = draw("Og");
    ASSERT_FALSE(small.Empty());
    // The O and the g (the text's part that is the same in all three).
    const glm::ivec2 min(static_cast<int>(topLeft.x) - 10, static_cast<int>(topLeft.y) - 10);
    const glm::ivec2 max(min.x + static_cast<int>(font->Measure("Og", height).x), min.y + static_cast<int>(height) + 20);
    int differs = 0, white = 0;
    for (int y = min.y; y < max.y; ++y)
        for (int x = min.x; x < max.x; ++x) {
            differs += small.At(x, y) == grown.At(x, y) && small.At(x, y) == grownInText.At(x, y) ? 0 : 1;
            white += Near(small.At(x, y), Color(1, 1, 1, 1)) ? 1 : 0;
        }
    EXPECT_GT(white, 200) << "the O and the g were drawn";
    EXPECT_EQ(differs, 0) << "pixels of the O and the g that changed when the atlas grew";
    scene.DestroyAll();
}

}  // namespace
}  // namespace dangle
