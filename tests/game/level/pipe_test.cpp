// Character pipes: the hidden chain they build, the order and growth of releases, the counter, which
// cuts release from which pipe, and the tie to lastEndPoint.
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/hinge2d.h"
#include "engine/scene/layers.h"
#include "game/level/rope_pipe_view.h"
#include "game/level/runtime_rope_character_generator.h"
#include "tests/game/level/level_fixture.h"

namespace dangle::testing_level {
namespace {

// Builds levels with one or two pipes beside a hand-placed bait rope, cuts ropes and follows what
// each pipe lets out. The pipe's characters and ropes are indexed from the top of the chain, and
// its counter holds the index of the next character to go, or -1 when none is left. The level's
// first cut, usually of the bait, releases from the pipes; after that a pipe answers only to cuts
// of ropes bearing its own pipeId. Tests therefore cut the bait first and a rope of the pipe next.
// This helper writes a pipe node as JSON text.
std::string Pipe(const std::string& name, const std::string& pipeId, float x, const std::string& datas,
                 const std::string& extra = "") {
    // The datas text goes between the brackets as it is, so an empty string gives an empty list.
    // The extra text follows the closing bracket and must bring its own leading comma.
    return R"({"template": "templates/pipe.json", "name": ")" + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 9, 0], "set": {"RuntimeRopeCharacterGenerator": {"pipeId": ")" + pipeId + R"(", "datas": [)" + datas + "]" +
           extra + "}}}";
}

// Adds the look-ups that the pipe tests share to the level fixture; the static helpers work on a
// rope or pipe alone and need no level.
class Pipes : public LevelWorld {
public:
    RuntimeRopeCharacterGenerator* PipeNamed(const std::string& name) { return Get<RuntimeRopeCharacterGenerator>(name); }
    // The number is shown by a child named Count, and the text read is what the player sees, which
    // can lag behind the pipe's counter.
    std::string Label(const std::string& pipe) { return Find(pipe + "/Count")->Get<RopePipeView>()->ShownText(); }
    // Number of segments in a rope's chain (the end body not counted).
    static int Segments(const Rope& r) { return static_cast<int>(r.ropeSegments.size()) - 1; }
    // Colours of the pipe's characters, top of the chain first.
    static std::vector<std::string> Colours(const RuntimeRopeCharacterGenerator& p) {
        std::vector<std::string> out;
        for (const auto& c : p.Characters()) out.push_back(ColorName(c->characterColorType));
        return out;
    }
    // A hand-placed rope to cut: 4 anchor, 5 character, 6 rope; the pipes follow at 7.
    static std::string Bait() { return Nodes({Anchor("Anchor", -3, 8), Character("Bait", "Yellow", -3, 4), RopeNode("Bait Rope", 4, 5)}); }
};

TEST_F(Pipes, ReleasesFromTheBottomUpWithTheGrowthOfEachCharactersOwnEntry) {
    PlaceFixture(R"("runtimeRopeCharacterGenerator": [{"ref": "/children/7"}], "totalMoves": 10)",
                 Nodes({Bait(), Pipe("Pipe", "Pipe_1", 2,
                                     R"({"characterColorType": "Orange", "distance": 2}, {"characterColorType": "Blue", "distance": 5},
                                        {"characterColorType": "Red", "distance": 8})")}));
    RuntimeRopeCharacterGenerator* pipe = PipeNamed("Pipe");
    ASSERT_NE(pipe, nullptr);
    // The chain is built against the order of the entries: the last entry, Red, hangs at the top
    // and the first, Orange, at the bottom.
    EXPECT_EQ(Colours(*pipe), (std::vector<std::string>{"Red", "Blue", "Orange"})) << "from the top of the chain";
    std::vector<std::string> names;
    for (const auto& r : pipe->Ropes()) names.push_back(r->Object().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Runtime_new_0", "Runtime_new_1", "Runtime_new_2"}));
    // Rope i ends at character i and starts at the character above it, or at the pipe's fixed
    // point for rope 0.
    EXPECT_EQ(pipe->Ropes()[0]->startObject.Get(), pipe->fixedPoint.Get());
    EXPECT_EQ(pipe->Ropes()[1]->startObject.Get(), pipe->Characters()[0]->Object().Get<Body2D>());
    EXPECT_EQ(pipe->Ropes()[2]->endObject.Get(), pipe->Characters()[2]->Object().Get<Body2D>());
    EXPECT_EQ(Label("Pipe"), "3");
    const int layerOff = Layers::NameToLayer("Rope Input Disable");
    for (const auto& r : pipe->Ropes()) {
        EXPECT_FALSE(r->isRendererEnable);
        EXPECT_EQ(r->ropeSegments.front()->Layer(), layerOff) << "out of reach of the cutting rays";
        EXPECT_EQ(r->pipeId, PipeId::Pipe_1);
    }

    // Lengths before any release, so that growth can be measured as a difference.
    const int start[3] = {Segments(*pipe->Ropes()[0]), Segments(*pipe->Ropes()[1]), Segments(*pipe->Ropes()[2])};
    struct Release {
        int index;       // the character released
        const char* colour;
        int growth;      // segments its rope grows by
        const char* label;
    };
    // Growth goes by the index in the chain while colour runs the other way. Character 2 is
    // Orange, from entry 0, yet its rope grows by 8, the distance of entry 2; character 0 is Red,
    // from entry 2, and grows by 2, the distance of entry 0.
    const Release releases[] = {{2, "Orange", 8, "2"}, {1, "Blue", 5, "1"}, {0, "Red", 2, ""}};
    Seconds(0.5f);
    for (const Release& r : releases) {
        SCOPED_TRACE(r.colour);
        // The first cut of the level activates the pipe; later ones must cut a rope of the pipe.
        if (r.index == 2) {
            ASSERT_TRUE(Cut("Bait Rope"));
        } else {
            // Cuts the rope of the character released in the round before: for index 1 that is
            // rope 2, which carries the pipe's id and is now on the cuttable layer.
            ASSERT_TRUE(Cut(*pipe->Ropes()[static_cast<size_t>(r.index) + 1]));
        }
        // The counter moves to the next character up: 1 after Orange, 0 after Blue, -1 after Red.
        EXPECT_EQ(pipe->counter, r.index - 1);
        CharacterColorView* c = pipe->Characters()[static_cast<size_t>(r.index)].Get();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(ColorName(c->characterColorType), r.colour);
        EXPECT_TRUE(c->animator) << "dressed on release";
        EXPECT_EQ(c->Object().Get<Body2D>()->GravityScale(), 3.0f);
        // The colliders on the character's holder object must be disabled after the release.
        for (const Collider2D* col : c->characterParent->GetAll<Collider2D>()) EXPECT_FALSE(col->Enabled());
        const Rope& rope = *pipe->Ropes()[static_cast<size_t>(r.index)];
        EXPECT_TRUE(rope.isRendererEnable);
        EXPECT_EQ(rope.ropeSegments.front()->Layer(), Layers::NameToLayer("Rope"));
        EXPECT_EQ(Label("Pipe"), r.label);
        // The new segments are counted only after some time has passed, not directly after the
        // cut.
        Seconds(0.3f);
        EXPECT_EQ(Segments(rope), start[r.index] + r.growth);
    }
    EXPECT_EQ(pipe->counter, -1);
    // Rope 0 still carries the pipe's id, so this cut does address the pipe; with the counter at
    // -1 there is nothing to release.
    ASSERT_TRUE(Cut(*pipe->Ropes()[0]));
    EXPECT_EQ(pipe->counter, -1) << "an empty pipe releases nothing";
    EXPECT_EQ(Label("Pipe"), "");
}

TEST_F(Pipes, TheFirstCutReleasesFromEveryPipeAndLaterCutsOnlyFromTheirOwn) {
    PlaceFixture(R"("runtimeRopeCharacterGenerator": [{"ref": "/children/7"}, {"ref": "/children/8"}])",
                 Nodes({Bait(),
                        Pipe("One", "Pipe_1", 0, R"({"characterColorType": "Red", "distance": 2}, {"characterColorType": "Red", "distance": 2})"),
                        Pipe("Two", "Pipe_2", 3, R"({"characterColorType": "Blue", "distance": 2}, {"characterColorType": "Blue", "distance": 2})")}));
    RuntimeRopeCharacterGenerator* one = PipeNamed("One");
    RuntimeRopeCharacterGenerator* two = PipeNamed("Two");
    // The bait character and two in each pipe make 5.
    EXPECT_EQ(level->totalCharacters, 5);
    ASSERT_TRUE(Cut("Bait Rope"));
    EXPECT_TRUE(one->isPipeActivatedToGenerate && two->isPipeActivatedToGenerate);
    EXPECT_EQ(one->counter, 0);
    EXPECT_EQ(two->counter, 0);
    Seconds(0.3f);
    // Rope 1 belongs to the character the first cut released from this pipe, so its id is Pipe_1
    // and only that pipe goes on, from 0 to -1.
    ASSERT_TRUE(Cut(*one->Ropes()[1]));
    EXPECT_EQ(one->counter, -1);
    EXPECT_EQ(two->counter, 0) << "a cut of a Pipe_1 rope leaves Pipe_2 alone";
    EXPECT_EQ(Label("One"), "");
    EXPECT_EQ(Label("Two"), "1");
}

TEST_F(Pipes, ACutRefreshesTheCountersActiveInTheLevelThen) {
    PlaceFixture(R"("runtimeRopeCharacterGenerator": [{"ref": "/children/7"}, {"ref": "/children/8"}])",
                 Nodes({Bait(),
                        Pipe("One", "Pipe_1", 0, R"({"characterColorType": "Red", "distance": 2}, {"characterColorType": "Red", "distance": 2})"),
                        Pipe("Two", "Pipe_2", 3, R"({"characterColorType": "Blue", "distance": 2}, {"characterColorType": "Blue", "distance": 2})")}));
    RuntimeRopeCharacterGenerator* one = PipeNamed("One");
    SceneObject* twoCount = Find("Two/Count");
    ASSERT_NE(twoCount, nullptr);
    EXPECT_EQ(Label("Two"), "2");
    // Only the display is switched off; the pipe still takes part in the release, so its text
    // falls behind its counter.
    twoCount->SetActive(false);
    ASSERT_TRUE(Cut("Bait Rope"));
    EXPECT_EQ(Label("One"), "1");
    EXPECT_EQ(Label("Two"), "2") << "a counter switched off is left as it was";
    twoCount->SetActive(true);
    Seconds(0.3f);
    // This cut releases nothing from the second pipe, yet its text goes from 2 to 1: the refresh
    // covers counters of pipes that the cut did not touch.
    ASSERT_TRUE(Cut(*one->Ropes()[1]));
    EXPECT_EQ(Label("One"), "");
    EXPECT_EQ(Label("Two"), "1") << "switched on again, the next cut refreshes it";
}

TEST_F(Pipes, CuttingTheRopeToLastEndPointReleasesTheNextCharacter) {
    // 7 the pipe, 8 the body the last character is tied to.
    PlaceFixture(R"("runtimeRopeCharacterGenerator": [{"ref": "/children/7"}])",
                 Nodes({Bait(),
                        Pipe("Pipe", "Pipe_3", 2, R"({"characterColorType": "Red", "distance": 2}, {"characterColorType": "Blue", "distance": 2})",
                             R"(, "lastEndPoint": {"ref": "/children/8"}, "setRuntimeRopeForLastPoint": true)"),
                        Anchor("End", 2, 2)}));
    RuntimeRopeCharacterGenerator* pipe = PipeNamed("Pipe");
    Rope* tie = nullptr;
    // The tie is searched for in the whole level, since it hangs under the level and is told apart
    // by the body it ends on.
    for (Rope* r : level->Object().FindAllInTree<Rope>())
        if (r->endObject.Get() == Get<Body2D>("End")) tie = r;
    ASSERT_NE(tie, nullptr);
    EXPECT_EQ(tie->Object().Parent(), &level->Object());
    EXPECT_EQ(tie->pipeId, PipeId::Pipe_3);
    EXPECT_TRUE(tie->isInitialized);
    EXPECT_EQ(tie->startObject.Get(), pipe->Characters().back()->Object().Get<Body2D>());
    EXPECT_EQ(level->ropeList.size(), 4u) << "the bait, two pipe ropes and the tie are all edges";
    ASSERT_TRUE(Cut("Bait Rope"));
    // The bait cut has already released the lower of the two characters, leaving index 0 as the
    // next.
    EXPECT_EQ(pipe->counter, 0);
    Seconds(0.3f);
    // The tie carries Pipe_3 like the pipe's own ropes, and that is why cutting it counts as a cut
    // for this pipe.
    ASSERT_TRUE(Cut(*tie));
    EXPECT_EQ(pipe->counter, -1);
}

TEST_F(Pipes, WithoutARopeTheLastCharacterIsTiedByLastEndPointsOwnHinge) {
    PlaceFixture(R"("runtimeRopeCharacterGenerator": [{"ref": "/children/7"}])",
                 Nodes({Bait(), Pipe("Pipe", "Pipe_1", 2, R"({"characterColorType": "Red", "distance": 2})",
                                     R"(, "lastEndPoint": {"ref": "/children/8"}, "setRuntimeRopeForLastPoint": false)"),
                        R"({"name": "End", "position": [2, 2, 0], "components": [{"type": "Body2D", "bodyType": "Static"}, {"type": "Hinge2D"}]})"}));
    RuntimeRopeCharacterGenerator* pipe = PipeNamed("Pipe");
    // With setRuntimeRopeForLastPoint false, the end body needs a hinge of its own, which the JSON
    // above provides; the pipe only connects it to the last character.
    const Hinge2D* joint = Find("End")->Get<Hinge2D>();
    EXPECT_EQ(joint->ConnectedBody().Get(), pipe->Characters().back()->Object().Get<Body2D>());
    // With automatic anchoring off and both anchors at zero, the hinge pins the origins of the two
    // bodies together instead of keeping the distance they had.
    EXPECT_FALSE(joint->AutoAnchor());
    EXPECT_EQ(joint->Anchor(), glm::vec2(0.0f));
    EXPECT_EQ(joint->ConnectedAnchor(), glm::vec2(0.0f));
    // The bait rope and the single pipe rope are the two edges.
    EXPECT_EQ(level->ropeList.size(), 2u) << "no rope, no edge for that tie";
}

TEST_F(Pipes, AnEmptyPipeBuildsNothing) {
    PlaceFixture(R"("runtimeRopeCharacterGenerator": [{"ref": "/children/7"}])", Nodes({Bait(), Pipe("Pipe", "Pipe_1", 2, "")}));
    RuntimeRopeCharacterGenerator* pipe = PipeNamed("Pipe");
    EXPECT_TRUE(pipe->Ropes().empty());
    // The same index rule as for a filled pipe: no characters gives -1, so the cut below finds
    // nothing to release.
    EXPECT_EQ(pipe->counter, -1);
    EXPECT_EQ(level->totalCharacters, 1);
    ASSERT_TRUE(Cut("Bait Rope"));
    EXPECT_EQ(pipe->counter, -1);
    EXPECT_EQ(Label("Pipe"), "");
}

TEST_F(Pipes, HiddenCharactersStayInThePipeUntilReleased) {
    PlaceFixture(R"("runtimeRopeCharacterGenerator": [{"ref": "/children/7"}])",
                 Nodes({Bait(), Pipe("Pipe", "Pipe_1", 2, R"({"characterColorType": "Red", "distance": 2}, {"characterColorType": "Blue", "distance": 2})")}));
    RuntimeRopeCharacterGenerator* pipe = PipeNamed("Pipe");
    Seconds(2.0f);
    for (const auto& c : pipe->Characters()) {
        ASSERT_TRUE(c) << "nothing fell out";
        // The pipe stands at height 9, so a character that had slipped out and dropped would be
        // below 5 after two seconds.
        EXPECT_GT(c->GetTransform().Position().y, 5.0f);
    }
    ASSERT_TRUE(Cut("Bait Rope"));
    Frames(1);
    // The cut released character 1, while character 0 still hangs by rope 0 from the fixed point
    // and must not be taken for a loose one.
    EXPECT_TRUE(level->IsConnectedWithFixedPoint(pipe->Characters()[0]->Object().Get<Body2D>()))
        << "the pipe's anchor holds its chain through the first cut";
}

// One way the released character may look when the cut comes: unchanged, recoloured or hidden.
struct DressCase {
    const char* name;
    const char* colourAtTheCut;  // the released character's colour just before the cut (as built if null)
    bool hiddenAtTheCut;
    const char* model;           // the model it wears after the release
};

// Combines the pipe fixture with a parameter, so TEST_P bodies can use the same helpers as the
// plain tests.
class DressedAtTheRelease : public Pipes, public ::testing::WithParamInterface<DressCase> {};

// The first character a pipe releases is dressed by the cut that releases it, in the model of its
// colour then; the model's objects and components take their ids at the release, one after the
// other, the object before its components and its children.
TEST_P(DressedAtTheRelease, WearsTheModelOfItsColourThenWithIdsOfThen) {
    const DressCase& c = GetParam();
    PlaceFixture(R"("runtimeRopeCharacterGenerator": [{"ref": "/children/7"}])",
                 Nodes({Bait(), Pipe("Pipe", "Pipe_1", 2, R"({"characterColorType": "Red", "distance": 2}, {"characterColorType": "Blue", "distance": 2})")}));
    RuntimeRopeCharacterGenerator* pipe = PipeNamed("Pipe");
    ASSERT_NE(pipe, nullptr);
    Seconds(0.5f);
    // The last character of the chain is the first to go. It is built from the first entry and so
    // starts out Red.
    CharacterColorView* released = pipe->Characters().back().Get();
    ASSERT_NE(released, nullptr);
    SceneObject* holder = released->characterParent.Get();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->ChildCount(), 0u) << "undressed in the pipe";
    // Changing the colour after the pipe is built shows whether the model is picked at the release
    // or earlier.
    if (c.colourAtTheCut) {
        ASSERT_TRUE(EnumFromName(c.colourAtTheCut, released->characterColorType));
    }
    // The hidden flag takes precedence over the colour: a Red character with it set wears the
    // model Hidden.
    released->isBlack = c.hiddenAtTheCut;
    // A temporary object takes the next id, which marks the point after which ids of the release
    // must lie.
    const uint64_t before = SceneObject("Probe").Id();
    ASSERT_TRUE(Cut("Bait Rope"));
    ASSERT_EQ(holder->ChildCount(), 1u);
    SceneObject* model = holder->Child(0);
    EXPECT_EQ(model->Name(), c.model);
    EXPECT_EQ(released->animator.Get(), model->FindInTree<Animator>(true));
    // Ids in the order the copy hands them out.
    uint64_t last = before;
    // Visits an object, its components, then its children. Objects need only a higher id than what
    // came before, but components must follow without a gap: an object with id 50 and two
    // components needs 51 and 52. It is a std::function because the lambda calls itself by name.
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        EXPECT_GT(o.Id(), last) << o.Path();
        last = o.Id();
        for (const auto& comp : o.Components()) {
            EXPECT_EQ(comp->Id(), last + 1) << o.Path();
            last = comp->Id();
        }
        for (const auto& ch : o.Children()) walk(*ch);
    };
    walk(*model);
    // Limits how many ids may be handed out before the model, so dressing has to come early in the
    // handling of the cut.
    EXPECT_LT(model->Id(), before + 20) << "the model's ids are among the first the cut hands out";
}

// The last argument names each test after its row, and GoogleTest accepts only letters, digits and
// underscores there, so the names in the rows must keep to them.
INSTANTIATE_TEST_SUITE_P(
    Cases, DressedAtTheRelease,
    ::testing::Values(DressCase{"AsBuilt", nullptr, false, "Red"}, DressCase{"RecolouredBeforeTheCut", "Green", false, "Green"},
                      DressCase{"HiddenBeforeTheCut", nullptr, true, "Hidden"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dangle::testing_level
