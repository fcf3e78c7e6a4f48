// dangle-demo in a window under Xvfb (Mesa's software OpenGL): screenshots of its scenes have the
// expected colours in the expected places. Skipped, with a message, where Xvfb is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "apps/dangle-demo/shapes_demo_scene.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "tests/e2e/window_run.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

using namespace e2e;

namespace fs = std::filesystem;

// The outcome of one demo run. A run that left no picture keeps the default shot, so tests check
// the code, which is -1 when the program did not exit normally, before they read pixels.
struct DemoRun {
    int code = -1;
    std::string output;
    Image shot;
};

// The static makes the directory on the first call and returns the same path for the rest of the
// process, so the runs, their logs and the cleanup agree on it.
fs::path ShotDirectory() {
    static const fs::path dir = dangle::testing::MakeTempDir("dangle-e2e-window-");
    return dir;
}

// Removes the screenshots of this run at the end.
class ShotCleanup : public ::testing::Environment {
public:
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(ShotDirectory(), ec);
    }
};
// The variable exists so that registration happens during static initialisation, before the tests
// run. GoogleTest takes ownership of the environment and deletes it.
const auto* const CLEANUP = ::testing::AddGlobalTestEnvironment(new ShotCleanup);

// Runs dangle-demo with `args` on a fresh virtual display and reads its screenshot.
DemoRun Demo(const std::string& args, const std::string& shotName) {
    const fs::path dir = ShotDirectory();
    fs::create_directories(dir);
    const fs::path shot = dir / shotName, log = dir / (shotName + ".log");
    // A picture left by an earlier run under the same name must not pass for the result of a run
    // that saved none.
    fs::remove(shot);
    // The dummy audio driver spares the demo a sound device. Paths are quoted against spaces,
    // while args stays bare so that the shell splits it into options. Stderr must follow stdout
    // into the log, because RunLogged searches the log for the display's start failure when it
    // decides whether to retry.
    const std::string cmd = "SDL_AUDIODRIVER=dummy " + VirtualDisplay() + " '" +
                            std::string(DANGLE_DEMO_PROGRAM) + "' " + args + " --screenshot '" + shot.string() +
                            "' > '" + log.string() + "' 2>&1";
    DemoRun r;
    const LoggedRun run = RunLogged(cmd, log);
    r.code = run.code;
    r.output = run.output;
    std::string problem;
    if (fs::exists(shot)) r.shot = Image::ReadPng(shot.string(), &problem);
    return r;
}

// GTEST_SKIP in SetUp keeps the test body from running, so tests on this fixture may assume that
// Xvfb is there.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveXvfb())
            GTEST_SKIP() << "Xvfb is not installed, so the window cannot be tested here (scripts/setup-deps "
                            "installs xvfb)";
    }
};

// The tests of this suite share one run of the demo, since starting a display and rendering is
// slow. What each test gets afresh is the scene with a matching camera, which turns world
// positions into pixels of the shared picture.
class ShapesShot : public WindowTest {
protected:
    static void SetUpTestSuite() {
        // Without Xvfb the pointer stays null, and SetUp skips the tests before anything reads it.
        if (HaveXvfb()) shapes_ = new DemoRun(Demo("shapes --frames 30", "shapes.png"));
    }
    static void TearDownTestSuite() {
        delete shapes_;
        shapes_ = nullptr;
    }
    void SetUp() override {
        WindowTest::SetUp();
        // The skip in the base class returns from the base SetUp alone. Without this check the
        // lines below would dereference the null shapes_.
        if (IsSkipped()) return;
        // A fatal failure here also keeps the test body from running, so the bodies can index the
        // picture as 540 by 960 without checking again.
        ASSERT_EQ(shapes_->code, 0) << shapes_->output;
        ASSERT_EQ(shapes_->shot.Width(), 540) << shapes_->output;
        ASSERT_EQ(shapes_->shot.Height(), 960);
        // The showcase's camera, on a view of the same size.
        SceneObject* o = scene_.CreateObject("Camera");
        o->GetTransform().SetPosition(ShapesDemoLayout::CAMERA);
        camera_ = o->Add<Camera>();
        camera_->fieldOfView = ShapesDemoLayout::FIELD_OF_VIEW;
    }
    // Truncates to whole pixels. The y is used as an image row without a flip, so smaller values
    // are higher up in the picture. There is no bounds check: the point has to lie in view.
    glm::ivec2 Pixel(const glm::vec3& world) const {
        const glm::vec3 p = camera_->WorldToScreenPoint(world);
        return {static_cast<int>(p.x), static_cast<int>(p.y)};
    }
    const Image& Shot() const { return shapes_->shot; }

    static DemoRun* shapes_;
    Scene scene_;
    Camera* camera_ = nullptr;
};
DemoRun* ShapesShot::shapes_ = nullptr;

TEST_F(ShapesShot, IsNotBlankAndHasTheBackgroundAtTheTop) {
    // Looks at every second pixel both ways and keeps the top five bits of each channel, so tiny
    // differences mostly fall together. Bytes (255, 128, 0) become 31, 16 and 0, packed as 31744 +
    // 512 + 0 = 32256. A blank picture would give a single entry.
    std::set<int> colours;
    for (int y = 0; y < 960; y += 2)
        for (int x = 0; x < 540; x += 2) {
            const uint8_t* p = Shot().Bytes(x, y);
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
        }
    EXPECT_GT(colours.size(), 300u);
    // The expected colour comes from the renderer's default settings, so changing that default
    // moves this check along with it. The tolerance of 0.03 is about 7 of 255 levels.
    const Color top = Renderer::Settings{}.backgroundTop, corner = Shot().At(2, 2);
    EXPECT_NEAR(corner.r, top.r, 0.03f) << Describe(corner);
    EXPECT_NEAR(corner.g, top.g, 0.03f) << Describe(corner);
    EXPECT_NEAR(corner.b, top.b, 0.03f) << Describe(corner);
}

TEST_F(ShapesShot, ThePrimitivesShowTheirColoursWhereTheyStand) {
    using L = ShapesDemoLayout;
    struct Expect {
        const char* name;
        glm::vec3 at;
        int dominant;  // 0 red, 1 green, 2 blue, 3 yellow
    };
    for (const Expect& e : {Expect{"sphere", L::SPHERE, 0}, Expect{"box", L::BOX, 1}, Expect{"cylinder", L::CYLINDER, 2},
                            Expect{"capsule", L::CAPSULE, 3}}) {
        const glm::ivec2 p = Pixel(e.at);
        const Color c = Shot().At(p.x, p.y);
        const float ch[3] = {c.r, c.g, c.b};
        // The margins compare channels with each other, so the check depends less on how brightly
        // the spot is lit. Yellow has no single leading channel, so the weaker of red and green
        // must beat blue: (0.8, 0.7, 0.2) passes because 0.7 > 0.4.
        if (e.dominant < 3) {
            for (int k = 0; k < 3; ++k)
                if (k != e.dominant) {
                    EXPECT_GT(ch[e.dominant], ch[k] + 0.15f) << e.name << " " << Describe(c);
                }
        } else {
            EXPECT_GT(std::min(c.r, c.g), c.b + 0.2f) << e.name << " " << Describe(c);
        }
    }
}

TEST_F(ShapesShot, TheSphereIsLitFromTheUpperLeft) {
    using L = ShapesDemoLayout;
    const glm::ivec2 centre = Pixel(L::SPHERE);
    // Projects the centre and a point half a diameter to its right; the distance between them is
    // the radius in pixels.
    const int radius = Pixel(L::SPHERE + glm::vec3(0.5f * L::SPHERE_DIAMETER, 0, 0)).x - centre.x;
    ASSERT_GT(radius, 40);
    // Half the radius along both axes is about 0.71 of the radius along the diagonal, so both
    // samples stay on the disc. A radius of 60 gives offsets of 30 and a distance of about 42.
    const int d = radius / 2;
    const Color lit = Shot().At(centre.x - d, centre.y - d), shade = Shot().At(centre.x + d, centre.y + d);
    EXPECT_GT(Luma(lit), Luma(shade) + 0.15f) << "lit " << Describe(lit) << ", shaded " << Describe(shade);
    EXPECT_GT(lit.r, lit.g + 0.2f) << "still red where lit";
    // The highlight: the brightest pixel of the disc's middle (the debug circle crosses its rim) is
    // near white and up and to the left.
    float best = 0.0f;
    glm::ivec2 at(0);
    // The factor 0.5 applies to the squared radius, so the search covers 0.71 of the radius. Since
    // the comparison is strict, the first of several equally bright pixels wins, going row by row
    // from the top left.
    for (int y = centre.y - radius; y <= centre.y + radius; ++y)
        for (int x = centre.x - radius; x <= centre.x + radius; ++x)
            if ((x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y) < radius * radius * 0.5f &&
                Luma(Shot().At(x, y)) > best) {
                best = Luma(Shot().At(x, y));
                at = {x, y};
            }
    EXPECT_GT(best, 0.75f) << "no highlight";
    EXPECT_LT(at.x, centre.x);
    EXPECT_LT(at.y, centre.y);
    // Just outside the sphere (and inside the debug circle) the sky shows.
    const Color outside = Shot().At(centre.x + radius + 6, centre.y);
    // The sphere is red, so blue above red means that this pixel no longer belongs to it.
    EXPECT_GT(outside.b, outside.r) << Describe(outside);
}

TEST_F(ShapesShot, TheFloorAndTheSeeThroughCardFaceTheCamera) {
    // The floor is seen from above (bluish grey), not the warm bottom of the background.
    const Color floor = Shot().At(20, 790);
    EXPECT_GT(floor.b, floor.r + 0.03f) << Describe(floor);
    // The card in front of the sky between the shapes lightens it.
    const glm::ivec2 card = Pixel({0.9f, 1.3f, 2.0f});
    // The pixel 60 rows higher stands in for the background without the card, so the check needs
    // that spot to stay uncovered.
    const Color behind = Shot().At(card.x, card.y - 60), through = Shot().At(card.x, card.y);
    EXPECT_GT(Luma(through), Luma(behind) + 0.05f) << Describe(through) << " over " << Describe(behind);
}

TEST_F(ShapesShot, TheRopeTubeIsRoundAndLitFromTheLeft) {
    using L = ShapesDemoLayout;
    // Near its anchor the rope hardly sways.
    const glm::ivec2 p = Pixel(L::ROPE_TOP + glm::vec3(0, -0.3f, 0));
    // Accepts a brown in which red leads green and green leads blue, such as (0.5, 0.4, 0.3).
    // Bluish sky fails it.
    const auto rope = [](const Color& c) { return c.r > 0.35f && c.r > c.g + 0.05f && c.g > c.b + 0.05f; };
    // Filled from left to right, so the first and last entries are the edges of the rope.
    std::vector<int> xs;
    for (int x = p.x - 30; x <= p.x + 30; ++x)
        if (rope(Shot().At(x, p.y))) xs.push_back(x);
    ASSERT_FALSE(xs.empty()) << "no rope at (" << p.x << ", " << p.y << ")";
    const int width = xs.back() - xs.front() + 1;
    // The second point sits one diameter to the right at the same height, so the difference in x
    // is the projected width of the tube.
    const int expected = Pixel(L::ROPE_TOP + glm::vec3(2.0f * L::ROPE_RADIUS, -0.3f, 0)).x - p.x;
    EXPECT_NEAR(width, expected, 3) << "the tube is as wide as its diameter";
    // A gap would make the count smaller than the span: columns 10 to 19 without 15 are 9 pixels
    // across a width of 10.
    EXPECT_EQ(static_cast<int>(xs.size()), width) << "one unbroken band";
    // A quarter of the width in from either edge avoids the rim pixels, where rope and background
    // may blend.
    const Color left = Shot().At(xs.front() + width / 4, p.y), right = Shot().At(xs.back() - width / 4, p.y);
    EXPECT_GT(Luma(left), Luma(right) + 0.05f) << "smooth normals: lit " << Describe(left) << ", shaded " << Describe(right);
}

TEST_F(ShapesShot, TheDebugCircleIsDrawnOverTheScene) {
    using L = ShapesDemoLayout;
    // This centre and the radius below have to agree with the circle that the demo draws around
    // the sphere.
    const glm::vec3 centre = L::SPHERE + glm::vec3(0, 0, -1.2f);
    const float r = 0.5f * L::SPHERE_DIAMETER + 0.15f;
    for (const glm::vec3& offset : {glm::vec3(r, 0, 0), glm::vec3(0, r, 0), glm::vec3(-r, 0, 0)}) {
        const glm::ivec2 p = Pixel(centre + offset);
        // Count leaves out its upper corner, so -3 and +4 span 7 by 7 pixels. One white pixel
        // among them is enough, as the line is thin and Pixel truncates.
        const int white = Count(Shot(), p - glm::ivec2(3), p + glm::ivec2(4),
                                [](const Color& c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; });
        EXPECT_GT(white, 0) << "no line near (" << p.x << ", " << p.y << ")";
    }
}

TEST_F(ShapesShot, ThePanelCarriesWhiteTextAndTheSlotsTheirColours) {
    using L = ShapesDemoLayout;
    // The panel and slot positions are already pixels of the picture, so they are used without the
    // camera.
    const glm::ivec2 min(L::PANEL_MIN), max(L::PANEL_MAX);
    // The two limits leave a gap between them, so half-blended pixels at the edges of letters
    // count neither as text nor as panel.
    const int text = Count(Shot(), min, max, [](const Color& c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; });
    const int panel = Count(Shot(), min, max, [](const Color& c) { return Luma(c) < 0.35f; });
    EXPECT_GT(text, 400) << "the title's letters";
    EXPECT_GT(panel, 10000) << "the dark panel around them";
    EXPECT_LT(text, panel) << "letters, not a white box";
    // The rounded corner leaves the sky showing.
    EXPECT_GT(Luma(Shot().At(min.x + 2, min.y + 2)), 0.5f);
    for (int i = 0; i < 7; ++i) {
        const glm::vec2 m = L::SlotMin(i) + glm::vec2(0.5f * L::SLOT_SIZE);
        const Color c = Shot().At(static_cast<int>(m.x), static_cast<int>(m.y));
        const Color& want = L::SLOT_COLORS[static_cast<size_t>(i)];
        // The slots must match their colour to about 5 of 255 levels, far closer than the lit
        // shapes, where just the order of the channels is checked.
        EXPECT_NEAR(c.r, want.r, 0.02f) << "slot " << i << " " << Describe(c);
        EXPECT_NEAR(c.g, want.g, 0.02f) << "slot " << i << " " << Describe(c);
        EXPECT_NEAR(c.b, want.b, 0.02f) << "slot " << i << " " << Describe(c);
    }
}

// The steepest change of brightness between neighbours along a row.
float Steepest(const Image& img, int y, int x0, int x1) {
    // Reads one pixel past the last x, so x1 itself must lie inside the picture. An empty range
    // gives 0.
    float best = 0.0f;
    for (int x = x0; x < x1; ++x) best = std::max(best, std::abs(Luma(img.At(x + 1, y)) - Luma(img.At(x, y))));
    return best;
}

TEST_F(ShapesShot, ABlurredSceneLeavesThePanelsSharp) {
    // Uses the same frame count as the shared picture, so the blur is the one option that differs
    // between the two.
    const DemoRun blurred = Demo("shapes --blur 12 --frames 30", "blurred.png");
    ASSERT_EQ(blurred.code, 0) << blurred.output;
    using L = ShapesDemoLayout;
    // Across the cylinder's left edge: a sharp step becomes a slope.
    const glm::ivec2 c = Pixel(L::CYLINDER);
    // The sharp picture has to show the edge first. Otherwise a row that misses the cylinder would
    // satisfy the blurred check without proving anything.
    EXPECT_GT(Steepest(Shot(), c.y, c.x - 90, c.x), 0.15f);
    EXPECT_LT(Steepest(blurred.shot, c.y, c.x - 90, c.x), 0.05f);
    // The colours stay where they were.
    const Color middle = blurred.shot.At(c.x, c.y);
    EXPECT_GT(middle.b, middle.r + 0.15f) << Describe(middle);
    // The overlay is drawn after the blur: its edges stay as sharp as without.
    const int slotEdgeY = static_cast<int>(L::SLOT_TOP + 0.5f * L::SLOT_SIZE);
    const int slotX = static_cast<int>(L::SlotMin(3).x);
    // Compares the two pictures with each other instead of with a fixed limit, so the check holds
    // whatever the contrast between slot and panel is.
    EXPECT_NEAR(Steepest(blurred.shot, slotEdgeY, slotX - 10, slotX + 10), Steepest(Shot(), slotEdgeY, slotX - 10, slotX + 10),
                0.02f);
}

TEST_F(ShapesShot, TheSameFramesGiveTheSamePicture) {
    const DemoRun again = Demo("shapes --frames 30", "shapes-again.png");
    ASSERT_EQ(again.code, 0) << again.output;
    // Compares the pixels exactly. A scene that moved by real time or by unseeded random numbers
    // would differ between runs and fail here.
    EXPECT_EQ(again.shot.Pixels(), Shot().Pixels());
}

TEST_F(WindowTest, AWideWindowKeepsTheViewAtNineBySixteen) {
    const DemoRun r = Demo("shapes --size 1280x720 --frames 2", "wide.png");
    ASSERT_EQ(r.code, 0) << r.output;
    // The height is the limit: 720 * 9 / 16 = 405. The screenshot holds the view without the rest
    // of the 1280 wide window.
    EXPECT_EQ(r.shot.Width(), 405);
    EXPECT_EQ(r.shot.Height(), 720);
}

TEST_F(WindowTest, TheWireAndTheMorphAreDrawn) {
    // One scene, the colour test that its shape must pass, and the pixel count to exceed. The
    // lambdas in the table capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* scene;
        bool (*looks)(const Color&);
        int atLeast;
    };
    const Case cases[] = {
        {"wire", [](const Color& c) { return c.r > c.g + 0.12f && c.g > c.b + 0.05f; }, 400},  // copper segments
        {"morph", [](const Color& c) { return c.g > c.r + 0.2f && c.b > c.r + 0.2f; }, 3000},  // the teal shape
    };
    for (const Case& c : cases) {
        const DemoRun r = Demo(std::string(c.scene) + " --frames 90", std::string(c.scene) + ".png");
        ASSERT_EQ(r.code, 0) << r.output;
        // An empty picture would count 0 pixels and look like a wrong colour; stopping here shows
        // the program's log instead.
        ASSERT_FALSE(r.shot.Empty()) << r.output;
        EXPECT_GT(Count(r.shot, {0, 0}, {r.shot.Width(), r.shot.Height()}, c.looks), c.atLeast) << c.scene;
    }
}

}  // namespace
}  // namespace dangle
