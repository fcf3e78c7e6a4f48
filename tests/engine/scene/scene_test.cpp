/*
 * Runs small scenes and compares what happens with what should, often as a list of strings.
 * Recorder components and the PhaseNotes system write their callbacks into the fixture's log
 * through g_log, and Take hands that log over and empties it, so a check sees what came after the
 * previous Take. Scenes are driven either by direct calls, such as Copy or SetActive, or by a
 * FrameLoop with chosen frame lengths, where 0.02 s is one physics step. Other tests check
 * handles, tree searches, ids and transforms by value.
 */
#include "engine/scene/scene.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/layers.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

std::vector<std::string>* g_log = nullptr;

// Records every lifecycle callback as "<object>.<callback>".
class Recorder : public Component {
    DANGLE_COMPONENT(Recorder)
public:
    static void Reflect(FieldBuilder<Recorder>& b) { b.Field("other", &Recorder::other).Field("peer", &Recorder::peer); }
    Handle<SceneObject> other;
    Handle<Recorder> peer;
    std::function<void(Recorder&)> onFrame;

protected:
    void Note(const char* what) {
        if (g_log) g_log->push_back(Name() + "." + what);
    }
    void OnCreate() override { Note("Create"); }
    void OnEnable() override { Note("Enable"); }
    void OnFirstFrame() override { Note("FirstFrame"); }
    void OnFrame() override {
        Note("Frame");
        if (onFrame) onFrame(*this);
    }
    void OnLateFrame() override { Note("LateFrame"); }
    void OnPhysicsStep() override { Note("Physics"); }
    void OnDisable() override { Note("Disable"); }
    void OnDestroy() override { Note("Destroy"); }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    // Runs before the members are destroyed, so the callbacks of the scene's own end find no log
    // to write to.
    void TearDown() override { g_log = nullptr; }
    // std::exchange leaves an empty list behind, so each call returns what was noted since the one
    // before.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    // A template outside the scene: root "T" with child "C" (each with a Recorder).
    std::unique_ptr<SceneObject> MakeTemplate(bool rootActive, bool childActive) {
        // Nothing is noted while this is built, as the objects belong to no scene; callbacks begin
        // with the copy.
        auto t = std::make_unique<SceneObject>("T");
        t->Add<Recorder>();
        auto c = std::make_unique<SceneObject>("C");
        c->Add<Recorder>();
        c->SetActive(childActive);
        t->AddChild(std::move(c));
        t->SetActive(rootActive);
        return t;
    }
    std::vector<std::string> log;
    Scene scene;
};

struct LifecycleCase {
    const char* name;
    bool rootActive, childActive;
    std::vector<std::string> onCopy;         // callbacks inside the copy call
    std::vector<std::string> onActivateAll;  // after SetActive(true) on everything
};

class LifecycleTable : public SceneTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleTable, CopyThenActivate) {
    const auto& c = GetParam();
    auto tmpl = MakeTemplate(c.rootActive, c.childActive);
    SceneObject* copy = scene.Copy(*tmpl);
    EXPECT_EQ(Take(), c.onCopy);
    // The root first, then the child. With the child's own flag off, turning on the root reaches
    // only the root; with the flag on, the child starts along with it, and the second call adds
    // nothing.
    copy->SetActive(true);
    copy->Child(0)->SetActive(true);
    EXPECT_EQ(Take(), c.onActivateAll);
}

// onCopy and onActivateAll together hold Create and Enable once for T and once for C in each case;
// the flags decide which of the two lists they fall in, and the parent comes before the child.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, LifecycleTable,
    ::testing::Values(
        LifecycleCase{"ActiveTree", true, true, {"T.Create", "T.Enable", "C.Create", "C.Enable"}, {}},
        LifecycleCase{"InactiveRoot", false, true, {}, {"T.Create", "T.Enable", "C.Create", "C.Enable"}},
        LifecycleCase{"InactiveChild", true, false, {"T.Create", "T.Enable"}, {"C.Create", "C.Enable"}},
        LifecycleCase{"AllInactive", false, false, {}, {"T.Create", "T.Enable", "C.Create", "C.Enable"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, FrameOrderAndFirstFrameOnce) {
    SceneObject* a = scene.CreateObject("A");
    a->Add<Recorder>();
    Take();
    FrameLoop loop(scene);
    loop.RunFrame(0.02f);  // exactly one physics step
    // Physics comes first, even ahead of FirstFrame, so a physics step can't rely on what
    // OnFirstFrame sets up.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Physics", "A.FirstFrame", "A.Frame", "A.LateFrame"}));
    loop.RunFrame(0.01f);  // no physics step this frame
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Frame", "A.LateFrame"}));
}

// A system that notes its phases into the same log.
struct PhaseNotes : SceneSystem {
    // The notes go through g_log without a null check, so this system may only run while SceneTest
    // has set it.
    explicit PhaseNotes(Scene&) {}
    void PollInput() override { g_log->push_back("input"); }
    void FixedStep(float) override { g_log->push_back("step"); }
    void AfterFrame() override { g_log->push_back("after"); }
    void Draw() override { g_log->push_back("draw"); }
};

// A frame asked to only draw (a replay between frames is not done): the systems draw what is
// there; no input, no physics, no callbacks, no time, no frame counted; the next frame is whole.
TEST_F(SceneTest, AFrameAskedToOnlyDrawDrawsAndStepsNothing) {
    SceneObject* a = scene.CreateObject("A");
    a->Add<Recorder>();
    scene.System<PhaseNotes>();
    FrameLoop loop(scene);
    loop.RunFrame(0.03f);  // one physics step, a third of a step left over
    Take();
    const SceneClock before = scene.Clock();
    scene.Clock().drawOnlyNextFrame = true;
    loop.RunFrame(0.02f);
    EXPECT_EQ(Take(), std::vector<std::string>{"draw"});
    EXPECT_EQ(scene.Clock().time, before.time);
    EXPECT_EQ(scene.Clock().frameCount, before.frameCount);
    // The 0.01 s left from the 0.03 s frame must survive, and the 0.02 s of this frame must not be
    // added: the next 0.01 s then completes exactly one step.
    EXPECT_EQ(scene.Clock().fixedAccumulator, before.fixedAccumulator);
    EXPECT_EQ(scene.Clock().deltaTime, before.deltaTime);
    EXPECT_FALSE(scene.Clock().drawOnlyNextFrame) << "one frame only";
    loop.RunFrame(0.01f);  // with the third left over: a step
    // Shows where a system's phases fall among the components' callbacks: FixedStep after the
    // physics callbacks, AfterFrame between Frame and LateFrame, Draw last. FirstFrame is missing
    // because the first frame already ran it.
    EXPECT_EQ(Take(), (std::vector<std::string>{"input", "A.Physics", "step", "A.Frame", "after", "A.LateFrame", "draw"}));
    EXPECT_EQ(scene.Clock().frameCount, before.frameCount + 1);
}

class PhysicsOnly : public Component {
    DANGLE_COMPONENT(PhysicsOnly)
public:
    int steps = 0;

protected:
    void OnPhysicsStep() override { ++steps; }
};
class Quiet : public Component {
    DANGLE_COMPONENT(Quiet)
};

TEST_F(SceneTest, OnlyTheCallbacksATypeOverridesAreCalled) {
    EXPECT_EQ(Quiet().Callbacks(), 0u);
    EXPECT_EQ(PhysicsOnly().Callbacks(), Component::CALLBACK_PHYSICS);
    // Recorder overrides OnFirstFrame and OnLateFrame as well, but they add no bit besides the
    // frame and physics ones.
    EXPECT_EQ(Recorder().Callbacks(), Component::CALLBACK_FRAME | Component::CALLBACK_PHYSICS);
    SceneObject* a = scene.CreateObject("A");
    auto* p = a->Add<PhysicsOnly>();
    a->Add<Quiet>();
    a->Add<Recorder>();
    FrameLoop loop(scene);
    loop.RunFrame(0.04f);
    EXPECT_EQ(p->steps, 2);
    p->SetEnabled(false);
    loop.RunFrame(0.04f);
    EXPECT_EQ(p->steps, 2);
    p->SetEnabled(true);
    loop.RunFrame(0.02f);
    // One step for this frame's 0.02 s; the two missed while the component was disabled aren't
    // made up.
    EXPECT_EQ(p->steps, 3);
}

TEST_F(SceneTest, DeactivationDisablesAndReactivationDoesNotRecreate) {
    SceneObject* a = scene.CreateObject("A");
    auto* r = a->Add<Recorder>();
    SceneObject* b = scene.CreateObject("B", a);
    b->Add<Recorder>();
    Take();
    a->SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Disable", "B.Disable"}));
    EXPECT_FALSE(b->ActiveInTree());
    EXPECT_TRUE(b->Active());
    a->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Enable", "B.Enable"}));
    r->SetEnabled(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Disable"}));
    FrameLoop(scene).RunFrame(0.01f);
    // B is under A yet runs: switching off a component, unlike an object, stops nothing below it.
    // Its FirstFrame comes now because no frame had run before.
    EXPECT_EQ(Take(), (std::vector<std::string>{"B.FirstFrame", "B.Frame", "B.LateFrame"}));
}

TEST_F(SceneTest, DisabledComponentIsCreatedButNotEnabled) {
    auto t = std::make_unique<SceneObject>("T");
    // Enabled and active are separate: the object is active, so the component gets its Create with
    // the copy, while Enable waits for its own switch.
    t->Add<Recorder>()->SetEnabled(false);
    SceneObject* copy = scene.Copy(*t);
    EXPECT_EQ(Take(), std::vector<std::string>{"T.Create"});
    copy->Get<Recorder>()->SetEnabled(true);
    EXPECT_EQ(Take(), std::vector<std::string>{"T.Enable"});
}

TEST_F(SceneTest, CopyRemapsInsideHandlesKeepsOutsideOnesAndCopiesInactiveChildren) {
    SceneObject* outside = scene.CreateObject("Outside");
    auto tmpl = MakeTemplate(true, false);
    auto* rootRec = tmpl->Get<Recorder>();
    // Four handles cover the cases: object and component handles that point within the template,
    // up and down the tree, and one that points to an object outside it.
    rootRec->other = tmpl->Child(0);
    rootRec->peer = tmpl->Child(0)->Get<Recorder>();
    tmpl->Child(0)->Get<Recorder>()->other = outside;
    tmpl->Child(0)->Get<Recorder>()->peer = rootRec;

    SceneObject* copy = scene.Copy(*tmpl, nullptr, glm::vec3(3, 4, 0));
    ASSERT_EQ(copy->ChildCount(), 1u);
    SceneObject* child = copy->Child(0);
    EXPECT_FALSE(child->Active());
    EXPECT_EQ(copy->Get<Recorder>()->other.Get(), child);
    EXPECT_EQ(copy->Get<Recorder>()->peer.Get(), child->Get<Recorder>());
    EXPECT_EQ(child->Get<Recorder>()->other.Get(), outside);
    EXPECT_EQ(child->Get<Recorder>()->peer.Get(), copy->Get<Recorder>());
    EXPECT_EQ(copy->GetTransform().Position(), glm::vec3(3, 4, 0));
    // The template is untouched.
    EXPECT_EQ(rootRec->other.Get(), tmpl->Child(0));
}

// A copy prepared ahead of time and placed later is the copy that would have been made at the
// placement: nothing runs while it waits, and at the placement it takes the ids handed out then (the
// object, its components, then its children), its handles into itself point into it, and it gets
// its callbacks and its place.
TEST_F(SceneTest, APreparedCopyIsTheCopyMadeWhenItIsPlaced) {
    auto tmpl = MakeTemplate(true, true);
    auto* rootRec = tmpl->Get<Recorder>();
    rootRec->other = tmpl->Child(0);
    rootRec->peer = tmpl->Child(0)->Get<Recorder>();
    SceneObject* outside = scene.CreateObject("Outside");
    tmpl->Child(0)->Get<Recorder>()->other = outside;

    PreparedCopy prepared = Scene::PrepareCopy(*tmpl);
    EXPECT_TRUE(prepared.IsCopyOf(*tmpl));
    EXPECT_FALSE(prepared.IsCopyOf(*outside));
    EXPECT_EQ(Take(), std::vector<std::string>{}) << "nothing runs while it waits";
    // Uses up ids between preparing and placing. Had the copy kept ids from when it was prepared,
    // the checks below would find lower numbers.
    for (int i = 0; i < 3; ++i) scene.CreateObject("Meanwhile");
    // The temporary object takes the newest id, N. Parent then gets N + 1, the copy N + 2, its
    // recorder N + 3, the child N + 4, the child's recorder N + 5 and the next probe N + 6.
    // Another object created in between would shift them.
    const uint64_t before = SceneObject("Probe").Id();

    SceneObject* parent = scene.CreateObject("Parent");
    parent->GetTransform().SetPosition({1, 0, 0});
    SceneObject* copy = scene.Copy(std::move(prepared), parent, glm::vec3(3, 4, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Take(), (std::vector<std::string>{"T.Create", "T.Enable", "C.Create", "C.Enable"}));
    EXPECT_EQ(copy->Parent(), parent);
    // The position given is in world space: the parent stands at x = 1, and the copy still reads
    // (3, 4, 0).
    EXPECT_EQ(copy->GetTransform().Position(), glm::vec3(3, 4, 0));
    SceneObject* child = copy->Child(0);
    const uint64_t parentId = before + 1;
    EXPECT_EQ(copy->Id(), parentId + 1);
    EXPECT_EQ(copy->Get<Recorder>()->Id(), parentId + 2);
    EXPECT_EQ(child->Id(), parentId + 3);
    EXPECT_EQ(child->Get<Recorder>()->Id(), parentId + 4);
    EXPECT_EQ(SceneObject("Probe").Id(), parentId + 5);
    EXPECT_EQ(copy->Get<Recorder>()->other.Get(), child);
    EXPECT_EQ(copy->Get<Recorder>()->peer.Get(), child->Get<Recorder>());
    EXPECT_EQ(child->Get<Recorder>()->other.Get(), outside);
    EXPECT_FALSE(prepared) << "placed once";
    // Placing has emptied it, so a second try gives null and not another copy.
    EXPECT_EQ(scene.Copy(std::move(prepared)), nullptr);

    // A prepared copy of an object destroyed since is no copy of it any more.
    SceneObject* live = scene.CreateObject("Live");
    PreparedCopy ofLive = Scene::PrepareCopy(*live);
    EXPECT_TRUE(ofLive.IsCopyOf(*live));
    scene.DestroyNow(live);
    EXPECT_FALSE(ofLive.IsCopyOf(*live));
}

TEST_F(SceneTest, TypedCopyReturnsTheMatchingComponent) {
    auto tmpl = std::make_unique<SceneObject>("T");
    tmpl->Add<Recorder>();
    auto* second = tmpl->Add<Recorder>();
    // Copying a component copies its whole object. The result has to be the second Recorder, not
    // the first one a search by type would find.
    Recorder* copied = scene.Copy(*second);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Object().Components()[1].get(), copied);
}

// The structure version moves with every change that can change what a search of the tree finds,
// and stays with changes that cannot (a move, a layer, a component switched off).
TEST_F(SceneTest, StructureVersionMovesWithWhatASearchCanFind) {
    SceneObject* a = scene.CreateObject("A");
    SceneObject* b = scene.CreateObject("B");
    Recorder* r = b->Add<Recorder>();
    SceneObject* d = scene.CreateObject("D");
    auto t = MakeTemplate(true, true);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    // The cases run in this order on one scene and build on each other: switching on needs the
    // object switched off, and the last case needs the Recorder added to A.
    const std::vector<Case> cases = {
        {"make an object", [&] { scene.CreateObject("C", a); }, true},
        {"copy a template", [&] { scene.Copy(*t, a); }, true},
        {"move under another parent", [&] { b->SetParent(a); }, true},
        {"switch an object off", [&] { b->SetActive(false); }, true},
        {"switch it on", [&] { b->SetActive(true); }, true},
        {"add a component", [&] { a->Add<Recorder>(); }, true},
        {"destroy a component now", [&] { scene.DestroyNow(r); }, true},
        {"destroy an object now", [&] { scene.DestroyNow(d); }, true},
        {"move an object", [&] { a->GetTransform().SetLocalPosition({1, 2, 3}); }, false},
        {"change its layer", [&] { a->SetLayer(3); }, false},
        {"switch a component off", [&] { a->Get<Recorder>()->SetEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        const uint64_t before = scene.StructureVersion();
        c.change();
        EXPECT_EQ(scene.StructureVersion() > before, c.moves) << c.what;
    }
    // A destruction at the end of the frame moves it when it happens.
    scene.Destroy(a);
    // Read after the request, so the rise can only come from EndOfFrame carrying it out.
    const uint64_t queued = scene.StructureVersion();
    scene.EndOfFrame();
    EXPECT_GT(scene.StructureVersion(), queued);
}

struct DestroyCase {
    const char* name;
    int kind;  // 0 end of frame, 1 delayed 0.5 s, 2 at once
    // Counted in frames of 0.1 s: a delay of 0.5 s takes five, the end of the frame one, and at
    // once none.
    int framesUntilGone;
};

class DestroyTable : public SceneTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyTable, ReferenceReadsEmptyExactlyWhenDestroyed) {
    const auto& c = GetParam();
    SceneObject* a = scene.CreateObject("A");
    a->Add<Recorder>();
    SceneObject* b = scene.CreateObject("B", a);
    Handle<SceneObject> ha(a), hb(b);
    Handle<Recorder> hr(a->Get<Recorder>());
    FrameLoop loop(scene);
    loop.RunFrame(0.1f);
    Take();
    if (c.kind == 0) scene.Destroy(a);
    if (c.kind == 1) scene.Destroy(a, 0.5f);
    if (c.kind == 2) scene.DestroyNow(a);
    int frames = 0;
    // The limit of 20 frames ends the loop if A is never destroyed; the count check then fails.
    while (ha && frames < 20) {
        EXPECT_TRUE(hb);
        loop.RunFrame(0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, c.framesUntilGone);
    EXPECT_FALSE(hb);
    EXPECT_FALSE(hr);
    EXPECT_EQ(hr.Get(), nullptr);
    // Get() gives null on an empty handle, while -> throws, so code that may meet a destroyed
    // target has to use Get() or test the handle.
    EXPECT_THROW(hr->other, std::logic_error);
    auto l = Take();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], "A.Disable");
    EXPECT_EQ(l.back(), "A.Destroy");
    EXPECT_TRUE(scene.Roots().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DestroyTable,
                         ::testing::Values(DestroyCase{"EndOfFrame", 0, 1}, DestroyCase{"AfterDelay", 1, 5},
                                           DestroyCase{"AtOnce", 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, DestroyDuringFrameStillRunsOtherComponentsAndLeavesNoDanglingCall) {
    SceneObject* a = scene.CreateObject("A");
    SceneObject* b = scene.CreateObject("B");
    // A runs before B, so B is destroyed in the middle of the round of Frame callbacks: it has had
    // its FirstFrame but gets neither Frame nor LateFrame.
    a->Add<Recorder>()->onFrame = [&](Recorder&) { scene.DestroyNow(b); };
    b->Add<Recorder>();
    Take();
    FrameLoop(scene).RunFrame(0.01f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.FirstFrame", "B.FirstFrame", "A.Frame", "B.Disable", "B.Destroy",
                                                "A.LateFrame"}));
}

// A recorder that, on creation, switches an object of the copy off (the one its field names).
class SwitchOffOnCreate : public Recorder {
    DANGLE_COMPONENT(SwitchOffOnCreate)
public:
    static void Reflect(FieldBuilder<SwitchOffOnCreate>& b) {
        b.Base<Recorder>().Field("target", &SwitchOffOnCreate::target);
    }
    Handle<SceneObject> target;

protected:
    void OnCreate() override {
        // Noted first, so that a Disable caused by the next line comes after this Create in the
        // log.
        Recorder::OnCreate();
        if (SceneObject* t = target.Get()) t->SetActive(false);
    }
};

struct SwitchOffCase {
    const char* name;
    const char* host;    // the object that carries the switch, before its recorder
    const char* target;  // the object it switches off when it is created
    std::vector<std::string> onCopy;
};

class SwitchOffDuringActivation : public SceneTest, public ::testing::WithParamInterface<SwitchOffCase> {};

// A copy's activation stops where a creation switched the object it is in, or one above it, off:
// the rest of its components and children wait until it is on again.
TEST_P(SwitchOffDuringActivation, StopsWhereTheTreeWentOff) {
    const SwitchOffCase& c = GetParam();
    auto root = std::make_unique<SceneObject>("Root");
    // Root with the children C1 and C2. The host gets the switch before its Recorder, and as the
    // switch is a Recorder too, a host that stays on notes Create and Enable twice.
    SceneObject* objects[3] = {root.get(), nullptr, nullptr};
    for (int i = 1; i < 3; ++i) objects[i] = root->AddChild(std::make_unique<SceneObject>("C" + std::to_string(i)));
    for (SceneObject* o : objects) {
        if (o->Name() == c.host) {
            auto* off = o->Add<SwitchOffOnCreate>();
            for (SceneObject* t : objects)
                if (t->Name() == c.target) off->target = t;
        }
        o->Add<Recorder>();
    }
    SceneObject* copy = scene.Copy(*root);
    EXPECT_EQ(Take(), c.onCopy);
    EXPECT_TRUE(root->Active() && root->Child(0)->Active()) << "the template is untouched";
    // Switched on again, the rest of the tree gets its start.
    for (SceneObject* o : {copy, copy->Child(0), copy->Child(1)}) o->SetActive(true);
    for (SceneObject* o : {copy, copy->Child(0), copy->Child(1)})
        EXPECT_TRUE(o->Get<Recorder>()->IsActiveAndEnabled()) << o->Name();
}

// In ItsParentFromAChild, Root starts, then C1's switch is created and turns Root off: Root gets
// its Disable, while C1's Enable, its second recorder and all of C2 wait. In ItselfFromAChild only
// C1 stops, and its sibling C2 still starts.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchOffDuringActivation,
    ::testing::Values(
        SwitchOffCase{"ItsOwnObject", "Root", "Root", {"Root.Create"}},
        SwitchOffCase{"ALaterChild", "Root", "C2",
                      {"Root.Create", "Root.Enable", "Root.Create", "Root.Enable", "C1.Create", "C1.Enable"}},
        SwitchOffCase{"ItsParentFromAChild", "C1", "Root", {"Root.Create", "Root.Enable", "C1.Create", "Root.Disable"}},
        SwitchOffCase{"ItselfFromAChild", "C1", "C1", {"Root.Create", "Root.Enable", "C1.Create", "C2.Create", "C2.Enable"}}),
    [](const auto& info) { return std::string(info.param.name); });

// On creation, moves another object under a new parent.
class MoveOnCreate : public Component {
    DANGLE_COMPONENT(MoveOnCreate)
public:
    // Plain pointers that the test fills in before the creation happens; move is dereferenced
    // there, so it must be set by then.
    SceneObject* move = nullptr;
    SceneObject* to = nullptr;

protected:
    void OnCreate() override { move->SetParent(to); }
};

TEST_F(SceneTest, ChildMovedOutOfATreeBeingActivatedStillGetsItsActivation) {
    SceneObject* elsewhere = scene.CreateObject("Elsewhere");
    SceneObject* outer = scene.CreateObject("Outer");
    // Off while the children are set up, so their creation waits until everything, including the
    // hook's pointers, is in place.
    outer->SetActive(false);
    SceneObject* a = scene.CreateObject("A", outer);
    a->Add<Recorder>();
    SceneObject* b = scene.CreateObject("B", outer);
    b->Add<Recorder>();
    // A's creation moves B, which the activation has not reached yet, under an active object.
    auto* hook = a->Add<MoveOnCreate>();
    hook->move = b;
    hook->to = elsewhere;
    Take();
    outer->SetActive(true);
    // The hook was added after A's Recorder, so A is noted before B moves. B then appears once,
    // though both its old and its new tree could have started it.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Create", "A.Enable", "B.Create", "B.Enable"}));
    EXPECT_EQ(b->Parent(), elsewhere);
    EXPECT_TRUE(b->Get<Recorder>()->IsActiveAndEnabled());
    // Deactivating its old tree no longer touches it.
    outer->SetActive(false);
    EXPECT_EQ(Take(), std::vector<std::string>{"A.Disable"});
}

TEST_F(SceneTest, QueriesFollowHierarchyOrder) {
    //  R(rec) -> [X(rec, inactive) -> [X1(rec)], Y(rec) -> [Y1(rec)]]
    SceneObject* r = scene.CreateObject("R");
    SceneObject* x = scene.CreateObject("X", r);
    SceneObject* x1 = scene.CreateObject("X1", x);
    SceneObject* y = scene.CreateObject("Y", r);
    SceneObject* y1 = scene.CreateObject("Y1", y);
    for (SceneObject* o : {r, x, x1, y, y1}) o->Add<Recorder>();
    x->SetActive(false);
    auto names = [](const std::vector<Recorder*>& v) {
        std::vector<std::string> out;
        for (auto* c : v) out.push_back(c->Name());
        return out;
    };
    // Depth first, parent before children and siblings in order of creation; false leaves out
    // inactive objects and what is below them.
    EXPECT_EQ(names(r->FindAllInTree<Recorder>(false)), (std::vector<std::string>{"R", "Y", "Y1"}));
    EXPECT_EQ(names(r->FindAllInTree<Recorder>(true)), (std::vector<std::string>{"R", "X", "X1", "Y", "Y1"}));
    EXPECT_EQ(y->FindInTree<Recorder>()->Name(), "Y");
    EXPECT_EQ(x1->FindInTree<Recorder>(false), nullptr);
    EXPECT_EQ(x1->FindInTree<Recorder>(true)->Name(), "X1");
    EXPECT_EQ(y1->FindInAncestors<Recorder>()->Name(), "Y1");
    EXPECT_EQ(names(scene.FindAll<Recorder>()), (std::vector<std::string>{"R", "Y", "Y1"}));
    // The path is relative to R and leaves its name out, while Path() starts with the root's name.
    EXPECT_EQ(r->FindChild("Y/Y1"), y1);
    EXPECT_EQ(y1->Path(), "R/Y/Y1");
}

TEST_F(SceneTest, SetParentKeepsOrDropsWorldPlacement) {
    SceneObject* p = scene.CreateObject("P");
    p->GetTransform().SetLocalPosition({10, 0, 0});
    p->GetTransform().SetLocalEulerAngles({0, 0, 90});
    p->GetTransform().SetLocalScale({2, 2, 2});
    SceneObject* kept = scene.CreateObject("Kept");
    kept->GetTransform().SetLocalPosition({1, 1, 0});
    SceneObject* dropped = scene.CreateObject("Dropped");
    dropped->GetTransform().SetLocalPosition({1, 1, 0});

    // With true, the world placement stays at (1, 1, 0) and the local values are worked out anew;
    // with false the local values stay and the world placement follows the parent.
    kept->SetParent(p, true);
    dropped->SetParent(p, false);
    const glm::vec3 kw = kept->GetTransform().Position();
    EXPECT_NEAR(kw.x, 1, 1e-4);
    EXPECT_NEAR(kw.y, 1, 1e-4);
    EXPECT_NEAR(kept->GetTransform().LossyScale().x, 1, 1e-4);
    EXPECT_EQ(dropped->GetTransform().LocalPosition(), glm::vec3(1, 1, 0));
    const glm::vec3 dw = dropped->GetTransform().Position();  // rotated 90° and scaled 2 about (10, 0)
    // (1, 1) scaled by 2 is (2, 2), turned by 90 degrees (-2, 2), and moved by (10, 0) gives (8,
    // 2).
    EXPECT_NEAR(dw.x, 8, 1e-4);
    EXPECT_NEAR(dw.y, 2, 1e-4);
    EXPECT_NEAR(dropped->GetTransform().EulerAngles().z, 90, 1e-3);
    // Re-parenting under an inactive object deactivates in the tree.
    Recorder* rec = kept->Add<Recorder>();
    Take();
    SceneObject* off = scene.CreateObject("Off");
    off->SetActive(false);
    kept->SetParent(off);
    EXPECT_EQ(Take(), std::vector<std::string>{"Kept.Disable"});
    EXPECT_FALSE(rec->IsActiveAndEnabled());
}

TEST_F(SceneTest, EulerAnglesRoundTrip) {
    for (glm::vec3 e : {glm::vec3(0, 0, 0), glm::vec3(10, 20, 30), glm::vec3(0, 0, 270), glm::vec3(45, 300, 5)}) {
        // Different angles can mean the same turn, and q and -q do as well. So the quaternions are
        // compared, by the size of their dot product, and not the angles.
        const glm::vec3 back = EulerFromQuat(QuatFromEuler(e));
        const glm::quat a = QuatFromEuler(e), b = QuatFromEuler(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // z, then x, then y: a turn of 90 about z then 90 about y sends x to -z.
    const glm::vec3 v = QuatFromEuler({0, 90, 90}) * glm::vec3(1, 0, 0);
    // The turn about z comes first and takes (1, 0, 0) to (0, 1, 0); the turn about y then leaves
    // that point on its axis.
    EXPECT_NEAR(v.y, 1, 1e-5);
}

TEST_F(SceneTest, TagsAndLayers) {
    SceneObject* a = scene.CreateObject("A");
    a->SetTag("Ball");
    scene.CreateObject("B")->SetTag("Ball");
    scene.CreateObject("C");
    EXPECT_EQ(scene.FindObjectsWithTag("Ball").size(), 2u);
    EXPECT_TRUE(a->CompareTag("Ball"));
    Layers::Define(8, "Rope");
    EXPECT_EQ(Layers::NameToLayer("Rope"), 8);
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    // Rope is layer 8, which gives 1 << 8 = 256; the unknown name is -1 and must add no bit.
    EXPECT_EQ(Layers::Mask({"Rope", "Nope"}), 1u << 8);
}

TEST(HandleTest, StaleHandleStaysEmptyWhenSlotIsReused) {
    auto a = std::make_unique<SceneObject>("a");
    Handle<SceneObject> h(a.get());
    a.reset();
    auto b = std::make_unique<SceneObject>("b");  // likely takes the freed slot
    // Even if b sits where a was, the old handle must still tell the two apart.
    EXPECT_FALSE(h);
    EXPECT_NE(b->Id(), 0u);
    Handle<SceneObject> hb(b.get());
    EXPECT_EQ(hb.Get(), b.get());
}

}  // namespace
}  // namespace dangle
