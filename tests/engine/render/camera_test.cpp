/*
 * Checks the camera's conversions between world points, screen points and rays, then how the main
 * camera is chosen and how bad fields are reported. Both fixtures put a 540 by 960 Screen in
 * service before a camera is made, and let the scene own the cameras. The placement tests run the
 * same checks for three poses and mostly compare the conversions with one another, so an error
 * they all share could pass there. The tests on the second fixture use hand-computed numbers to
 * catch that.
 */
#include "engine/render/camera.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"

namespace dangle {
namespace {

// Compares the distance between the points, not each component. A NaN in either vector fails too,
// because no comparison with NaN is true.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-3f) {
    EXPECT_LT(glm::distance(a, b), tolerance) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                              << b.y << ", " << b.z << ")";
}

struct Placement {
    const char* name;
    glm::vec3 position;
    glm::vec3 euler;
    bool orthographic;
    float fieldOfView;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Placement. Failures then show the placement's name instead of its raw bytes.
void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

class CameraPlacement : public ::testing::TestWithParam<Placement> {
protected:
    void SetUp() override {
        const Placement& p = GetParam();
        SceneObject* o = scene.CreateObject("Camera");
        o->GetTransform().SetPosition(p.position);
        o->GetTransform().SetEulerAngles(p.euler);
        camera = o->Add<Camera>();
        camera->orthographic = p.orthographic;
        camera->fieldOfView = p.fieldOfView;
        camera->orthographicSize = 6.0f;
    }
    // Points in front of the camera, spread over the view.
    std::vector<glm::vec3> Targets() const {
        // Depths run from 5 to 20, and the offsets must stay inside the narrowest view. At 45
        // degrees the half width at depth 8 is 8 * tan(22.5) * 540 / 960 = 1.86, so x = 1.5 is
        // still visible.
        std::vector<glm::vec3> out;
        for (glm::vec3 local : {glm::vec3(0, 0, 5), glm::vec3(1.5f, -2, 8), glm::vec3(-3, 1, 20), glm::vec3(0.2f, 3, 12)})
            out.push_back(camera->Position() + camera->GetTransform().Rotation() * local);
        return out;
    }
    Screen screen{540, 960};
    // Members are destroyed in reverse order: the scene with its cameras first, then the
    // registration, then the Screen it refers to. Keep this order.
    ScopedService<Screen> useScreen{screen};
    Scene scene;
    Camera* camera = nullptr;
};

TEST_P(CameraPlacement, RayThroughTheScreenCentreIsTheForwardAxis) {
    const Ray ray = camera->ScreenPointToRay({270, 480});
    ExpectNear(ray.direction, camera->Forward(), 1e-5f);
    // Rays start on the near plane, not at the eye, and this holds for both projections.
    ExpectNear(ray.origin, camera->Position() + camera->Forward() * camera->nearClipPlane, 1e-4f);
}

TEST_P(CameraPlacement, WorldPointsRoundTripThroughTheScreen) {
    for (const glm::vec3& w : Targets()) {
        // The z of a screen point is its depth, which is what lets ScreenToWorldPoint undo the
        // mapping without further input.
        const glm::vec3 s = camera->WorldToScreenPoint(w);
        ExpectNear(camera->ScreenToWorldPoint(s), w);
        // The ray through the point's pixel passes through the point.
        const Ray ray = camera->ScreenPointToRay({s.x, s.y});
        // The direction has unit length, so the dot product is the distance along the ray. It is
        // positive because the targets lie beyond the near plane.
        const float along = glm::dot(w - ray.origin, ray.direction);
        EXPECT_GT(along, 0.0f);
        ExpectNear(ray.GetPoint(along), w);
        // The plane of the point's z is met at the point.
        const std::optional<glm::vec3> onPlane = camera->ScreenToWorldOnPlaneZ({s.x, s.y}, w.z);
        ASSERT_TRUE(onPlane.has_value());
        ExpectNear(*onPlane, w);
    }
}

TEST_P(CameraPlacement, MatricesAgreeWithTheScreenMapping) {
    const glm::mat4 clip = camera->ProjectionMatrix() * camera->ViewMatrix();
    for (const glm::vec3& w : Targets()) {
        const glm::vec4 c = clip * glm::vec4(w, 1.0f);
        // The division by w matters for perspective; under an orthographic projection w is 1 and
        // changes nothing.
        const glm::vec3 ndc = glm::vec3(c) / c.w;
        const glm::vec3 s = camera->WorldToScreenPoint(w);
        // Maps -1..1 to pixels. Screen y counts downwards, so y is flipped: an ndc.y of 1 becomes
        // row 0.
        EXPECT_NEAR((ndc.x + 1) * 0.5f * 540, s.x, 1e-2f);
        EXPECT_NEAR((1 - ndc.y) * 0.5f * 960, s.y, 1e-2f);
        EXPECT_GT(ndc.z, -1.0f);
        EXPECT_LT(ndc.z, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Placements, CameraPlacement,
    ::testing::Values(Placement{"Front", {0, 0, -10}, {0, 0, 0}, false, 60},
                      Placement{"Turned", {3, 2, -5}, {20, -30, 10}, false, 45},
                      Placement{"Orthographic", {1, 1, -10}, {0, 10, 0}, true, 60}),
    [](const auto& info) { return std::string(info.param.name); });

class CameraTest : public ::testing::Test {
protected:
    // A null tag leaves the object's tag as it was created. The order of calls is the order of
    // creation, on which the choice of the main camera depends.
    Camera* MakeCamera(const char* name, glm::vec3 position, const char* tag = nullptr) {
        SceneObject* o = scene.CreateObject(name);
        o->GetTransform().SetPosition(position);
        if (tag) o->SetTag(tag);
        return o->Add<Camera>();
    }
    Screen screen{540, 960};
    ScopedService<Screen> useScreen{screen};
    Scene scene;
};

TEST_F(CameraTest, CornersOfTheScreenOnThePlaneZeroKeepTheAspectAndPointYDown) {
    Camera* camera = MakeCamera("Camera", {0, 0, -10});
    camera->fieldOfView = 90;  // half height 10 at distance 10, half width 10 * 540 / 960
    ExpectNear(*camera->ScreenToWorldOnPlaneZ({540, 0}, 0), {5.625f, 10, 0});
    ExpectNear(*camera->ScreenToWorldOnPlaneZ({0, 960}, 0), {-5.625f, -10, 0});
    // The third component is 10, the depth from the camera at z = -10 to the point at z = 0.
    ExpectNear(camera->WorldToScreenPoint({5.625f, -10, 0}), {540, 960, 10});

    camera->orthographic = true;
    camera->orthographicSize = 4;
    // The orthographic size is half the view's height, so the half width is 4 * 540 / 960 = 2.25,
    // whatever the distance of the plane.
    ExpectNear(*camera->ScreenToWorldOnPlaneZ({540, 0}, 3), {2.25f, 4, 3});
}

TEST_F(CameraTest, PlaneParallelToTheRayOrBehindTheCameraIsNotMet) {
    Camera* camera = MakeCamera("Camera", {0, 0, -10});
    // From z = -10 looking along +z, the plane at -20 lies behind and the one at -9 is one unit
    // ahead.
    EXPECT_FALSE(camera->ScreenToWorldOnPlaneZ({270, 480}, -20).has_value());
    EXPECT_TRUE(camera->ScreenToWorldOnPlaneZ({270, 480}, -9).has_value());
    camera->GetTransform().SetEulerAngles({0, 90, 0});  // looking along +x
    EXPECT_FALSE(camera->ScreenToWorldOnPlaneZ({270, 480}, 0).has_value());
}

TEST_F(CameraTest, MainIsTheEnabledCameraOnTheFirstActiveObjectTaggedMainCamera) {
    MakeCamera("Untagged", {0, 0, 0});
    Camera* hidden = MakeCamera("Hidden", {0, 0, 0}, Camera::MAIN_CAMERA_TAG);
    hidden->Object().SetActive(false);
    Camera* off = MakeCamera("Off", {0, 0, 0}, Camera::MAIN_CAMERA_TAG);
    off->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* main = MakeCamera("Main", {0, 0, 0}, Camera::MAIN_CAMERA_TAG);
    ASSERT_EQ(Scene::Current(), &scene);
    EXPECT_EQ(Camera::Main(), main);
    // Hidden was created before Main, so it wins as soon as it is active again: creation order
    // decides, not the order of activation.
    hidden->Object().SetActive(true);
    EXPECT_EQ(Camera::Main(scene), hidden);
}

TEST_F(CameraTest, FieldsOutOfRangeAreReportedOnceAndStillGiveFiniteResults) {
    LogCapture capture;
    // The object is built outside the scene so that its bad fields are in place before Adopt. Both
    // problems must then arrive in a single error.
    auto o = std::make_unique<SceneObject>("Broken");
    Camera* camera = o->Add<Camera>();
    camera->fieldOfView = 0;
    camera->nearClipPlane = -1;
    scene.Adopt(std::move(o));
    ASSERT_EQ(capture.ErrorTexts().size(), 1u);
    EXPECT_THAT(capture.ErrorTexts()[0], ::testing::HasSubstr("fieldOfView 0 is outside (0, 180)"));
    EXPECT_THAT(capture.ErrorTexts()[0], ::testing::HasSubstr("nearClipPlane -1 is not above 0"));
    ASSERT_TRUE(capture.Lines()[0].context.has_value());
    EXPECT_EQ(capture.Lines()[0].context->name, "Broken");
    const Ray ray = camera->ScreenPointToRay({0, 0});
    EXPECT_TRUE(std::isfinite(ray.direction.x) && std::isfinite(ray.origin.y));
    EXPECT_TRUE(MakeCamera("Fine", {0, 0, 0})->Problem().empty());
}

}  // namespace
}  // namespace dangle
