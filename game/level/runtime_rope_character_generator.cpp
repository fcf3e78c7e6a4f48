/*
 * Builds a pipe's whole chain of ropes and characters in one pass, then hands it out link by link
 * from the bottom. Generate hosts the routine that runs Build, which fills ropeList and
 * characterColorViews in step, so one index names a rope and the character hanging from it.
 * OnLineCut walks counter down through those same indices, so Build has to have run before a cut
 * can release anything. Build leaves each link hidden and not cuttable, and OnLineCut turns that
 * around for one link per call.
 */
#include "game/level/runtime_rope_character_generator.h"

#include "engine/physics2d/hinge2d.h"
#include "engine/scene/log_context.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "game/level/level_trace.h"
#include "game/level/level_view.h"

namespace dangle {

void RuntimeRopeCharacterGenerator::Reflect(FieldBuilder<RuntimeRopeCharacterGenerator>& b) {
    b.Field("pipeId", &RuntimeRopeCharacterGenerator::pipeId)
        .Field("isPipeActivatedToGenerate", &RuntimeRopeCharacterGenerator::isPipeActivatedToGenerate)
        .Field("rope_template", &RuntimeRopeCharacterGenerator::rope_template)
        .Field("character_template", &RuntimeRopeCharacterGenerator::character_template)
        .Field("datas", &RuntimeRopeCharacterGenerator::datas)
        .Field("fixedPoint", &RuntimeRopeCharacterGenerator::fixedPoint)
        .Field("lastEndPoint", &RuntimeRopeCharacterGenerator::lastEndPoint)
        .Field("setRuntimeRopeForLastPoint", &RuntimeRopeCharacterGenerator::setRuntimeRopeForLastPoint);
}

// Starts at the last index, since releases run from the bottom up: three entries give 2, and no
// entries give -1, which OnLineCut treats as empty.
void RuntimeRopeCharacterGenerator::OnCreate() { counter = static_cast<int>(datas.size()) - 1; }

void RuntimeRopeCharacterGenerator::Generate() { StartRoutine(Object(), NewMethod()); }

Routine RuntimeRopeCharacterGenerator::NewMethod() {
    Build();
    co_await WaitFrame{};
}

void RuntimeRopeCharacterGenerator::Build() {
    Scene* scene = GetScene();
    const LogContext where = ContextOf(Object());
    Body2D* anchor = fixedPoint.Get();
    const Rope* ropeTpl = rope_template.Get();
    const CharacterColorView* characterTpl = character_template.Get();
    if (datas.empty()) {
        // An empty pipe is accepted silently unless something was meant to be tied to its last
        // character.
        if (lastEndPoint) Log::Error("RuntimeRopeCharacterGenerator: a pipe with no entries cannot tie lastEndPoint", where);
        return;
    }
    // Stopping here leaves both lists empty, so later cuts fail the size check in OnLineCut and
    // release nothing.
    if (!anchor || !ropeTpl || !characterTpl) {
        Log::Error("RuntimeRopeCharacterGenerator: fixedPoint, rope_template and character_template must be set", where);
        return;
    }
    const glm::vec3 p = anchor->GetTransform().Position();
    const size_t n = datas.size();
    for (size_t i = 0; i < n; ++i) {
        Rope* rope = scene->Copy(*ropeTpl, &Object());
        ropeList.emplace_back(rope);
        rope->pipeId = pipeId;
        rope->GetTransform().SetPosition({p.x, p.y, 0.0f});
        rope->Object().SetName("Runtime_new_" + std::to_string(i));
        // Both switches stay off until OnLineCut reaches this index; until then the rope can
        // neither be seen nor cut.
        rope->isRendererEnable = false;
        rope->SetRaycastEnable(false);
        // Rope 0 hangs from the anchor and rope i from the body of character i - 1, which is why
        // the characters must be appended in order.
        Body2D* above = i == 0 ? anchor : characterColorViews[i - 1]->Object().Get<Body2D>();
        if (above) rope->LinkToFirstPoint(*above);

        CharacterColorView* character = scene->Copy(*characterTpl, &Object());
        Body2D* body = character->Object().Get<Body2D>();
        // The body stays out of the simulation while it is moved and jointed, and joins it again
        // only once the rope holds it.
        if (body) body->SetSimulated(false);
        const glm::vec3 at = anchor->GetTransform().Position();
        character->GetTransform().SetPosition({at.x + CHARACTER_OFFSET_X, at.y, 0.0f});
        // Colours are assigned in reverse: with three entries, character 2 gets datas[0] and is
        // released first. This must precede PrepareInit, which picks the model by colour.
        character->characterColorType = datas[n - 1 - i].characterColorType;
        character->EnableCharacterCollider(false);
        if (Hinge2D* joint = character->Object().Get<Hinge2D>()) rope->LinkObjectOnLastPoint(*joint);
        else Log::Error("RuntimeRopeCharacterGenerator: character_template has no hinge joint", where);
        if (body) body->SetSimulated(true);
        characterColorViews.emplace_back(character);
        // The first character the pipe releases is dressed by the cut that releases it: its model
        // is copied now, so that the cut only places it.
        if (i + 1 == n) character->PrepareInit();
    }

    Body2D* end = lastEndPoint.Get();
    if (!end) return;
    // The last character is the bottom of the chain and the first to be released.
    Body2D* lastBody = characterColorViews.back() ? characterColorViews.back()->Object().Get<Body2D>() : nullptr;
    if (!lastBody) return;
    if (setRuntimeRopeForLastPoint) {
        // The level this pipe belongs to: the one it hangs under.
        LevelView* level = Object().FindInAncestors<LevelView>();
        Rope* tpl = level ? level->ropeTemplate.Get() : nullptr;
        if (!tpl) {
            Log::Error("RuntimeRopeCharacterGenerator: the level has no ropeTemplate for the tie to lastEndPoint", where);
            return;
        }
        // The tie goes under the level's object and stays out of ropeList, so the indices there
        // still match the characters and OnLineCut never has to show it.
        Rope* tie = scene->Copy(*tpl, &level->Object());
        tie->Object().SetName(Object().Name() + " Tie");
        // The pipe's id on the tie is what lets cutting it count as a cut of this pipe.
        tie->pipeId = pipeId;
        // Both ends are set before Init is called on the tie.
        tie->startObject = lastBody;
        tie->endObject = end;
        tie->GetTransform().SetPosition(glm::vec3(0.0f));
        tie->Object().SetActive(true);
        tie->Init(level->defaultRopeSettings.get());
    } else if (Hinge2D* joint = end->Object().Get<Hinge2D>()) {
        joint->Connect(lastBody, {0.0f, 0.0f}, {0.0f, 0.0f});
    } else {
        Log::Error("RuntimeRopeCharacterGenerator: lastEndPoint has no hinge joint to tie the last character with", where);
    }
}

void RuntimeRopeCharacterGenerator::OnLineCut() {
    if (counter < 0) return;
    const size_t c = static_cast<size_t>(counter);
    // The counter drops before the size check, so each call uses up one index even when no link
    // exists for it.
    counter -= 1;
    if (c >= ropeList.size() || c >= characterColorViews.size()) return;  // nothing was built
    if (const LevelTrace& trace = LevelTrace::Of(GetScene()); trace.Enabled()) {
        const CharacterColorView* released = characterColorViews[c].Get();
        trace.Emit("release", {{"pipe", Object().Name()},
                                     {"object", released ? released->Object().Name() : ""},
                                     {"colour", released ? ColorName(released->characterColorType) : ""},
                                     {"left", counter + 1}});
    }
    if (Rope* rope = ropeList[c].Get()) {
        rope->isRendererEnable = true;
        rope->SetRaycastEnable(true);
    }
    if (CharacterColorView* character = characterColorViews[c].Get()) {
        // Init uses the model prepared in Build for the first release; later characters have their
        // model copied at this point.
        character->Init();
        if (Body2D* body = character->Object().Get<Body2D>()) body->SetGravityScale(RELEASED_GRAVITY_SCALE);
        character->EnableCharacterCollider(false);
    }
    // Growth is read by the link's own index, unlike the colour: with three entries the first
    // release shows the colour of datas[0] but grows by datas[2].distance. The routine is hosted
    // by the rope, not by the pipe.
    if (Rope* rope = ropeList[c].Get()) StartRoutine(*rope, rope->IncreaseLength(datas[c].distance));
}

}  // namespace dangle
