// The swipe trail: the marker under the finger on the press's plane, a trail copy per press left
// behind at the end of the swipe, leftovers removed at a new press, the swipe sound's threshold,
// the self-removing trail object and the game's trail content.
#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "engine/content/content_library.h"
#include "engine/input/pointer_input.h"
#include "engine/physics3d/collider_3d.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/trail_renderer.h"
#include "engine/routine/routine.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"
#include "game/input/rope_cutting_input_manager.h"
#include "game/ui/sound_manager.h"
#include "game/ui/touch_control.h"
#include "game/ui/ui_manager.h"

namespace dangle {
namespace {

// An empty component that marks the trail template, so a test can recognise a copy of it.
class TrailProbe : public Component {
    DANGLE_COMPONENT(TrailProbe)
};

// Fixture that drives the touch control through the real input path: world points are turned into
// pixels, pushed as pointer events and handled in one frame each. The scene holds just what the
// control needs, namely a camera, the cutting input and a sound manager with a swipe sound.
class Trail : public ::testing::Test {
protected:
    Trail() {
        Log::SetConsoleEnabled(false);
        SceneObject* cam = scene.CreateObject("Main Camera");
        cam->SetTag(Camera::MAIN_CAMERA_TAG);
        // Ten units in front of the plane z = 0, and 13 from the plane z = 3; the depth test below
        // uses this ratio.
        cam->GetTransform().SetPosition({0, 0, -10});
        camera = cam->Add<Camera>();
        scene.CreateObject("Input")->Add<RopeCuttingInputManager>();
        input = RopeCuttingInputManager::Instance();

        SceneObject* swipe = scene.CreateObject("Swipe");
        swipe->Add<AudioSource>()->clip = AudioClip::Silent("swish", 0.5f);
        SceneObject* holder = scene.CreateObject("Sound Manager");
        // Kept inactive until the swipe source is attached, so that the manager is created with it
        // in place.
        holder->SetActive(false);
        sound = holder->Add<SoundManager>();
        sound->swipeSound = swipe->Get<AudioSource>();
        holder->SetActive(true);

        // Lives outside the scene, so it is neither updated nor found there; only the copies made
        // from it are.
        trailTemplate = std::make_unique<SceneObject>("Trail");
        trailTemplate->Add<TrailProbe>();
    }
    ~Trail() override {
        // The objects go while the services they use are still provided and the console is still
        // quiet.
        scene.DestroyAll();
        Log::SetConsoleEnabled(true);
    }

    // A touch control whose marker rests at `markerAt`, after its first frame.
    TouchControl* Make(glm::vec3 markerAt) {
        SceneObject* o = scene.CreateObject("Touch Control");
        SceneObject* marker = scene.CreateObject("Marker", o);
        marker->GetTransform().SetPosition(markerAt);
        // Starts disabled so that a test can see the press switch it on.
        marker->Add<BoxCollider3D>()->SetEnabled(false);
        touch = o->Add<TouchControl>();
        touch->player = marker;
        touch->trail = trailTemplate.get();
        // The first frame lets the control start up before any event arrives.
        Frames(1);
        return touch;
    }
    glm::vec2 Pixel(glm::vec3 world) const {
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Event(PointerEvent::Kind kind, glm::vec3 world) {
        // One event per frame, so the distance between two moves is also the marker's movement in
        // one frame, which the swipe sound depends on.
        scene.System<PointerInput>().Scripted().Push({kind, Pixel(world)});
        Frames(1);
    }
    void Down(glm::vec3 w) { Event(PointerEvent::Kind::Down, w); }
    void Move(glm::vec3 w) { Event(PointerEvent::Kind::Move, w); }
    void Up(glm::vec3 w) { Event(PointerEvent::Kind::Up, w); }
    void Swipe(glm::vec3 from, glm::vec3 to) {
        Down(from);
        Move(to);
        Up(to);
    }
    SceneObject* Marker() const { return touch->player.Get(); }
    bool ColliderOn() const { return Marker()->Get<BoxCollider3D>()->Enabled(); }
    // Live children of an object.
    static std::vector<SceneObject*> Kids(const SceneObject* o) {
        std::vector<SceneObject*> out;
        for (const auto& c : o->Children())
            if (!c->IsDestroyed() && !c->IsDestroyQueued()) out.push_back(c.get());
        return out;
    }
    void Frames(int n) { driver.Step(n); }
    static void ExpectNear(glm::vec3 a, glm::vec3 b) {
        // Positions make a round trip through pixels, which costs some precision, so exact
        // equality would be too strict.
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
    }

    Screen screen{540, 960};
    ScopedService<Screen> providedScreen{screen};
    MemoryStore store;
    ScopedService<KeyValueStore> providedStore{store};
    NullAudioBackend audio;
    ScopedService<AudioBackend> providedAudio{audio};
    // Declared before the scene, so the template outlives the control that refers to it.
    std::unique_ptr<SceneObject> trailTemplate;
    Scene scene;
    HeadlessDriver driver{scene};
    Camera* camera = nullptr;
    RopeCuttingInputManager* input = nullptr;
    SoundManager* sound = nullptr;
    TouchControl* touch = nullptr;
};

TEST_F(Trail, MarkerFollowsTheFingerOnThePlaneOfThePressAndCarriesTheTrail) {
    Make({0, 0, 3});
    EXPECT_FALSE(ColliderOn());
    Down({1, 2, 3});
    ExpectNear(Marker()->GetTransform().Position(), {1, 2, 3});
    // The press enables the collider and hangs a new trail copy on the marker, so the copy moves
    // along without being driven itself.
    EXPECT_TRUE(ColliderOn());
    ASSERT_TRUE(touch->trailClone);
    EXPECT_EQ(touch->trailClone->Parent(), Marker());
    EXPECT_NE(touch->trailClone->Get<TrailProbe>(), nullptr);

    Move({-2, 1, 3});  // a point of the plane z = 3, seen through the pixel it shows at
    ExpectNear(Marker()->GetTransform().Position(), {-2, 1, 3});
    // The copy follows because it is the marker's child; its world position has to match after
    // each drag.
    ExpectNear(touch->trailClone->GetTransform().Position(), {-2, 1, 3});

    Up({-2, 1, 3});
    EXPECT_FALSE(ColliderOn());
    // Reparenting must keep the world position, so the ribbon stays where the finger left it while
    // the marker is free for the next press.
    EXPECT_EQ(touch->trailClone->Parent(), &touch->Object()) << "left behind where the swipe ended";
    ExpectNear(touch->trailClone->GetTransform().Position(), {-2, 1, 3});
    EXPECT_TRUE(Kids(Marker()).empty());
}

TEST_F(Trail, TheNextPressKeepsTheDepthTheMarkerRestsAt) {
    Make({0, 0, 3});
    Swipe({1, 1, 3}, {2, 1, 3});
    // The pixel of a point nearer the camera names a point on the marker's plane farther away.
    Down({0.5f, 0.5f, 0});
    const glm::vec3 at = Marker()->GetTransform().Position();
    EXPECT_NEAR(at.z, 3.0f, 1e-3f);
    // The ray through (0.5, 0.5, 0) meets the marker's plane at 13 units instead of 10, so x and y
    // grow to 0.5 * 13 / 10 = 0.65. Taking the depth from the pressed point would leave them at
    // 0.5.
    ExpectNear(at, {0.5f * 13 / 10, 0.5f * 13 / 10, 3});
}

TEST_F(Trail, EachSwipeLeavesOneReleasedCopy) {
    Make({0, 0, 0});
    for (int i = 0; i < 3; ++i) Swipe({-1, float(i), 0}, {1, float(i), 0});
    std::vector<SceneObject*> released;
    for (SceneObject* k : Kids(&touch->Object()))
        if (k != Marker()) released.push_back(k);
    EXPECT_EQ(released.size(), 3u);
    EXPECT_TRUE(Kids(Marker()).empty());
}

TEST_F(Trail, PressWithoutReleaseReplacesTheUnreleasedCopy) {
    Make({0, 0, 0});
    Down({0, 0, 0});
    // Held as a handle because the object is expected to be destroyed, and only a handle can
    // report that.
    Handle<SceneObject> first = touch->trailClone;
    // A second press with no release in between (a new touch): the input restarts the swipe.
    Down({1, 1, 0});
    EXPECT_FALSE(first) << "destroyed at the end of the press frame";
    ASSERT_TRUE(touch->trailClone);
    // The marker must end up with the new copy alone; a leftover would draw a second ribbon along
    // with it.
    EXPECT_EQ(Kids(Marker()), std::vector<SceneObject*>{touch->trailClone.Get()});
}

TEST_F(Trail, SwipeSoundLoopsOnlyWhileTheMarkerMovesFast) {
    Make({0, 0, 0});
    Down({0, 0, 0});
    EXPECT_FALSE(sound->swipeSound->Loop()) << "the press frame has not moved";
    struct Step {
        float dx;
        bool loops;
    };
    float x = 0.0f;
    // The limit lies between 0.22, which stops the loop, and 0.25, which keeps it. Each step is
    // added to x, so the value is the distance moved in that frame and not a position.
    for (const Step& s : {Step{0.3f, true}, Step{0.25f, true}, Step{0.2f, false}, Step{0.0f, false},
                          Step{0.5f, true}, Step{0.22f, false}}) {
        x += s.dx;
        Move({x, 0, 0});
        EXPECT_EQ(sound->swipeSound->Loop(), s.loops) << "a frame moving " << s.dx;
    }
    // Slowing down only clears the loop flag while the pass goes on, and speeding up sets it
    // again, so the backend sees a single start for the whole swipe.
    EXPECT_EQ(audio.PlayedNames(), (std::vector<std::string>{"swish"})) << "one pass, kept going";
    Move({x + 1.0f, 0, 0});
    EXPECT_TRUE(sound->swipeSound->Loop());
    Up({x + 1.0f, 0, 0});
    EXPECT_FALSE(sound->swipeSound->Loop()) << "the release lets the pass run out";
}

TEST_F(Trail, InputSwitchedOffMidSwipeReleasesTheTrail) {
    Make({0, 0, 0});
    Down({0, 0, 0});
    Move({1, 0, 0});
    // No release event follows, so the control has to end the swipe from the input's state alone:
    // collider off, copy handed over, and the marker left at x = 1 although the finger moves on to
    // 2.
    input->isInputEnable = false;  // as after a cut, or a level's end
    Move({2, 0, 0});
    EXPECT_FALSE(ColliderOn());
    EXPECT_EQ(touch->trailClone->Parent(), &touch->Object());
    ExpectNear(Marker()->GetTransform().Position(), {1, 0, 0});  // no drag after the swipe ended
}

TEST_F(Trail, ReleaseWithoutATrailOnlySwitchesTheColliderAndSoundOff) {
    Make({0, 0, 0});
    // Without a template the press makes no copy, and the release must then cope with an empty
    // reference while still doing the rest of its work.
    touch->trail.Reset();
    Down({0, 0, 0});
    EXPECT_FALSE(touch->trailClone);
    Up({0, 0, 0});
    EXPECT_FALSE(ColliderOn());
    EXPECT_FALSE(sound->swipeSound->Loop());
}

TEST_F(Trail, DestroyTrailRemovesItsObjectSevenTenthsOfASecondAfterItStarts) {
    SceneObject* o = scene.CreateObject("Spent Trail");
    DestroyTrail* d = o->Add<DestroyTrail>();
    Handle<SceneObject> h(o);
    // The routine is started by hand and its delay counts from here. Removal is due at 0.7 s, so
    // the object must be there after 0.65 s and gone after 0.75 s.
    StartRoutine(*d, d->DestaroyCall());
    driver.RunFor(0.65f);
    EXPECT_TRUE(h);
    driver.RunFor(0.1f);
    EXPECT_FALSE(h);
}

TEST_F(Trail, GameTrailContentFadesAndRemovesItsReleasedCopies) {
    // The shipped template depends on the content's layers, so they replace the current ones for
    // this test and are cleared again at its end.
    Layers::Reset();
    ContentLibrary library(DANGLE_CONTENT_DIR);
    library.ApplyLayers();
    RegisterUiManagerTypes();
    std::vector<ContentError> errors;
    const SceneObject* proto = library.LoadTemplate("templates/touch_control.json", &errors);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    ASSERT_NE(proto, nullptr);
    SceneObject* o = scene.Copy(*proto);
    touch = o->Get<TouchControl>();
    // The control, its marker and its trail all come from the template here, not from Make; the
    // helpers work because they go through the touch member set above.
    ASSERT_TRUE(touch && touch->player && touch->trail);
    EXPECT_TRUE(Kids(Marker()).empty()) << "the marker carries nothing of its own";
    EXPECT_FALSE(ColliderOn());
    Frames(1);
    Down({-2, 3, 0});
    // Ten moves of 0.4 lead from -2 to 2, where the release below happens, and feed the ribbon
    // enough movement to gather points.
    for (int i = 1; i <= 10; ++i) Move({-2.0f + 0.4f * i, 3, 0});
    ASSERT_TRUE(touch->trailClone);
    const TrailRenderer* ribbon = touch->trailClone->Get<TrailRenderer>();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_GT(ribbon->Points().size(), 5u);
    Up({2, 3, 0});
    EXPECT_EQ(Kids(o).size(), 2u) << "the marker and the released copy";
    // One second covers the fade and the copy's own removal, which leaves the marker as the
    // control's only child.
    driver.RunFor(1.0f);
    EXPECT_EQ(Kids(o).size(), 1u) << "the spent copy removed itself";
    Layers::Reset();
}

}  // namespace
}  // namespace dangle
