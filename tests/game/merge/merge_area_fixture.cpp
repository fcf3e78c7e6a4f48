/*
 * Builds a small merge level in code and lets tests script it in time. The constructor sets up the
 * character models, the colour mapping, the level with its logic, and a row of seven slots. Tests
 * then create characters, put timed actions on the stage through At or LandAt, and call RunUntil,
 * which steps the scene until its clock reaches the wanted time. Scheduling alone moves nothing,
 * so an action has to be queued before the run that should reach it.
 */
#include "merge_area_fixture.h"

#include <cctype>

namespace dangle::testing_merge {

// Case is ignored here, so 'y' and 'Y' both give Yellow; MakeCharacter reads the case separately
// to decide whether the character is hidden. Pink takes 'P', which leaves 'U' for Purple.
CharacterColorType ColorFromInitial(char initial) {
    switch (std::toupper(static_cast<unsigned char>(initial))) {
        case 'O': return CharacterColorType::Orange;
        case 'B': return CharacterColorType::Blue;
        case 'G': return CharacterColorType::Green;
        case 'P': return CharacterColorType::Pink;
        case 'U': return CharacterColorType::Purple;
        case 'R': return CharacterColorType::Red;
        case 'Y': return CharacterColorType::Yellow;
        default: return CharacterColorType::None;
    }
}

std::shared_ptr<AnimatorController> CharacterController() {
    auto c = std::make_shared<AnimatorController>();
    auto state = [](const char* name, float length, bool loop, AnimPose pose) {
        AnimatorState s;
        s.name = name;
        s.length = length;
        s.loop = loop;
        s.pose = pose;
        return s;
    };
    // The tests compare these state names literally with CurrentState, so renaming one breaks
    // them.
    c->states = {state("Idle 1", 2.0f, true, AnimPose::Breathe), state("Run", 0.6f, true, AnimPose::Run),
                 state("Death", 1.0f, false, AnimPose::FallOver), state("Jump_shrink", 0.4f, false, AnimPose::HopShrink),
                 state("Spin", 0.4f, false, AnimPose::Spin), state("Fall", 0.5f, true, AnimPose::Flail)};
    c->parameters = {{"Fall", false}};
    c->transitions = {{"Fall", true, "Fall"}};
    c->defaultState = "Idle 1";
    return c;
}

MergeArea::MergeArea() {
    Log::SetConsoleEnabled(false);
    auto controller = CharacterController();
    auto makeModel = [&](const std::string& name) {
        SceneObject* root = library.CreateObject(name);
        SceneObject* rig = library.CreateObject("Rig", root);
        rig->Add<Animator>()->controller = controller;
        // The prototypes own the detached copies while the mapping gets bare pointers, so they
        // must stay alive as long as characters are made from the mapping.
        prototypes.push_back(Scene::CopyDetached(*root));
        return prototypes.back().get();
    };
    auto mapping = std::make_shared<CharacterToEnumMapping>();
    for (char initial : std::string("OBGPURY")) {
        CharacterToEnumMapping::Char2EnumMap row;
        row.characterColorType = ColorFromInitial(initial);
        row.template_ = makeModel("Model " + ColorName(row.characterColorType));
        mapping->char2EnumMap.push_back(row);
    }
    mapping->hiddenChacacter = makeModel("Model Hidden");

    levelObject = scene.CreateObject("Level");
    level = levelObject->Add<TestLevel>();
    level->mapping = mapping;
    level->logic = std::make_unique<GameLogic>(level);
    stage = levelObject->Add<Stage>();
    for (int i = 0; i < 7; ++i) {
        SceneObject* slot = scene.CreateObject("Slot " + std::to_string(i), levelObject);
        // Slots stand one unit apart and centred on x = 0: slot 0 at -3, slot 6 at 3.
        slot->GetTransform().SetPosition({-3.0f + 1.0f * static_cast<float>(i), -4.0f, -8.87f});
        SceneObject* piece = scene.CreateObject("Block", slot);
        Blocks* b = slot->Add<Blocks>();
        b->block = piece;
        b->blockPressed = {0.0f, -0.2f, 0.0f};
        b->blockNotPressed = {0.0f, 0.0f, 0.0f};
        slots.push_back(b);
        level->logic->blocks.push_back(b);
    }
}

MergeArea::~MergeArea() {
    // The console switch is static, so without this it would stay off after the fixture is gone.
    Log::SetConsoleEnabled(true);
}

CharacterViewForBlocks* MergeArea::MakeCharacter(char initial, glm::vec3 position) {
    const bool hidden = std::islower(static_cast<unsigned char>(initial));
    SceneObject* holder = scene.CreateObject(std::string("Character ") + initial + std::to_string(made++), levelObject);
    holder->GetTransform().SetPosition(position);
    const CharacterColorType colour = ColorFromInitial(initial);
    // The model has to be copied in before the animator lookup below, because the Animator sits on
    // the model's rig.
    scene.Copy(*level->mapping->GetTemplate(colour, hidden), holder);
    auto* c = holder->Add<CharacterViewForBlocks>();
    c->characterColorType = colour;
    c->isBlack = hidden;
    c->animator = holder->FindInTree<Animator>(true);
    return c;
}

void MergeArea::Land(CharacterViewForBlocks* c) {
    logic().TakeIn(*c);
}

void MergeArea::At(double t, std::function<void()> fn) { stage->actions.push_back({t, std::move(fn)}); }

// The pointer is captured as it is, so the character must still exist when the action runs.
void MergeArea::LandAt(double t, CharacterViewForBlocks* c) {
    At(t, [this, c] { Land(c); });
}

void MergeArea::RunUntil(double t) {
    while (scene.Clock().time + 1e-6 < t) driver.Step();
}

// Each character lands on the next frame (0.05 s) and walks for 0.5 s, so 0.7 s leaves 0.15 s to
// spare. A merge needs longer to finish, so initials that complete a trio do not end settled.
void MergeArea::Settle(const std::string& initials) {
    for (char ch : initials) {
        CharacterViewForBlocks* c = MakeCharacter(ch);
        LandAt(Now() + FRAME, c);
        RunUntil(Now() + 0.7);
    }
}

void MergeArea::AddScatterPoints(const std::vector<glm::vec3>& points) {
    SceneObject* holder = scene.CreateObject("Random Points", levelObject);
    auto* view = holder->Add<RandomPointsView>();
    for (size_t i = 0; i < points.size(); ++i) {
        SceneObject* p = scene.CreateObject("Point " + std::to_string(i), holder);
        p->GetTransform().SetPosition(points[i]);
        view->randomPointsArray.push_back(p);
    }
    level->points = view;
}

std::string MergeArea::RowInitials() const {
    std::string s;
    for (const auto& h : logic().charactersOnBlock) {
        if (!h) {
            s += '?';
            continue;
        }
        // The prefix "Character " takes ten characters, so index 10 is the initial: "Character y3"
        // gives 'y'.
        const std::string name = h->Object().Name();  // "Character R3"
        s += name.size() > 10 ? name[10] : '?';
    }
    return s;
}

}  // namespace dangle::testing_merge
