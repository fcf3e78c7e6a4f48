#pragma once
// A character pipe: a stack of characters that enter play one at a time.
//
// At set-up the pipe builds all of its characters at once as an invisible chain hanging from its
// anchor (`fixedPoint`): anchor, rope 0, character 0, rope 1, character 1, ... None is dressed, no
// rope is drawn or cuttable. Character i has the colour of datas[n - 1 - i]; releases go from the
// bottom (index n - 1) up, so the k-th release shows the colour of datas[k - 1], and its rope grows
// by datas[i].distance segments (i its own index). Each release draws and arms one rope, dresses
// its character and gives it weight.
//
// With `lastEndPoint` the last character is tied to it: by a copy of the level's rope template
// named "<pipe> Tie" (drawn and cuttable from the start; its cut releases like the pipe's own ropes),
// or by lastEndPoint's own hinge joint (no rope, no edge of the graph).
//
// The first cut of a level releases one character from every pipe; later cuts release from a pipe
// only when the cut rope carries its pipe id (LevelView::OnRopeCut).
#include <vector>

#include "engine/physics2d/body2d.h"
#include "engine/reflect/type_info.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/merge/character_color_type.h"
#include "game/merge/character_color_view.h"
#include "game/rope/pipe_id.h"
#include "game/rope/rope.h"

namespace dangle {

class RuntimeRopeCharacterGenerator : public Component {
    DANGLE_COMPONENT(RuntimeRopeCharacterGenerator)
public:
    static void Reflect(FieldBuilder<RuntimeRopeCharacterGenerator>& b);

    // One character of the pipe.
    struct Data {
        static constexpr const char* TYPE_NAME = "Data";
        static void Reflect(FieldBuilder<Data>& b) {
            b.Field("characterColorType", &Data::characterColorType).Field("distance", &Data::distance);
        }
        CharacterColorType characterColorType = CharacterColorType::None;
        float distance = 0.0f;  // segments the released character's rope grows by
    };

    static constexpr float CHARACTER_OFFSET_X = 0.3f;
    static constexpr float RELEASED_GRAVITY_SCALE = 3.0f;

    PipeId pipeId = PipeId::None;
    bool isPipeActivatedToGenerate = false;
    Handle<Rope> rope_template;                      // a pre-built rope (isRuntime true)
    Handle<CharacterColorView> character_template;   // undressed, with a Body2D and a Hinge2D
    std::vector<Data> datas;
    Handle<Body2D> fixedPoint;
    Handle<Body2D> lastEndPoint;
    bool setRuntimeRopeForLastPoint = false;
    int counter = -1;  // the next character to release; -1 when empty

    // The build routine: its first step builds every rope and character; it ends a frame later.
    Routine NewMethod();
    // Starts NewMethod() hosted by the pipe's object.
    void Generate();
    // Releases the character at `counter`, if any.
    void OnLineCut();

    const std::vector<Handle<Rope>>& Ropes() const { return ropeList; }
    const std::vector<Handle<CharacterColorView>>& Characters() const { return characterColorViews; }

protected:
    void OnCreate() override;

private:
    void Build();

    std::vector<Handle<Rope>> ropeList;
    std::vector<Handle<CharacterColorView>> characterColorViews;
};

}  // namespace dangle
