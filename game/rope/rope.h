#pragma once
// A physics rope between two 2D bodies: a chain of copies of one segment template, scaled to a
// common length and joined by hinges, with a tube drawn through it every second frame.
//
// Built ropes (`isRuntime` false) are authored with their two bodies only; Init builds the chain.
// Pre-built ropes (`isRuntime` true) come from a template that holds its segments; their creation
// step works out count and length and prepares the tube, and the pipe re-links their ends with
// LinkToFirstPoint and LinkObjectOnLastPoint.
//
// The segment template: a root with a Body2D, a Hinge2D and a RopeSegmentView, whose origin is its
// lower joint point and local (0, 1) its upper one; its first child holds the collider that the
// cutting ray hits, on layer "Rope".
//
// Segments are children of the rope's object, so deactivating the rope deactivates the chain; the
// tube is moved under the level's object (RopeLevelHooks) and no longer follows the rope's object.
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics2d/body2d.h"
#include "engine/physics2d/hinge2d.h"
#include "engine/reflect/codecs.h"
#include "engine/reflect/type_info.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/rope/default_rope_settings.h"
#include "game/rope/pipe_id.h"
#include "game/rope/rope_renderer.h"

namespace dangle {

class Rope : public Component {
    DANGLE_COMPONENT(Rope)
public:
    static void Reflect(FieldBuilder<Rope>& b);

    static constexpr float MIN_SEGMENT_LENGTH = 0.0001f;
    static constexpr float FALL_LIMIT_Y = -100.0f;
    static constexpr float DROP_GRAVITY_SCALE = 3.0f;
    static constexpr double LENGTHENING_WAIT = 0.01;
    static constexpr float LENGTHENED_SEGMENT_DRAG = 0.1f;
    // The most segments a rope is built with (a rope across a whole level needs some tens); a
    // rope that would need more is built with this many, with an error line.
    static constexpr int MAX_SEGMENT_COUNT = 500;

    // The segment count a rope of length `distance` asks for, before the lower bound of 3 and the
    // upper bound above: distance * countForReference / referenceDistance in single precision.
    static float SegmentsNeeded(float distance, float referenceDistance, int countForReference);

    PipeId pipeId = PipeId::None;
    Handle<Body2D> startObject;
    Handle<Body2D> endObject;
    int segmentCount = 20;
    Handle<SceneObject> segmentTemplate;
    bool hasOverride = false;
    float referenceDistance = 5.0f;
    int segmentCountForReferenceDistance = 10;
    // The chain from the start end; for a built rope the end body's object is the last entry.
    std::vector<Handle<SceneObject>> ropeSegments;
    // After a cut: the entries from the cut segment to the end.
    std::vector<Handle<SceneObject>> ropeSegments2;
    Handle<RopeRenderer> ropeRenderer1;
    int subdivisions = 6;
    float radius = 1.0f;
    bool alternateFrame = true;
    bool hasBeenCut = false;
    float segmentLength = 0.0f;
    bool isRendererEnable = true;
    bool isRuntime = false;
    bool isInitialized = false;

    // Construction ---------------------------------------------------------------------------------
    // Works out count and length (with the level's settings unless hasOverride), builds the chain,
    // prepares the tube. Once per rope, with startObject and endObject set; a second call is
    // reported and changes nothing.
    void Init(const DefaultRopeSettings& defaultRopeSettings);
    // As above; a missing asset is reported and the built-in values (5 and 10) are used.
    void Init(const DefaultRopeSettings* defaultRopeSettings);
    // Ties the first segment to `body` at zero anchors; `body` becomes startObject.
    void LinkToFirstPoint(Body2D& body);
    // Ties `joint` to the last chain entry at zero anchors; the joint's body becomes endObject.
    void LinkObjectOnLastPoint(Hinge2D& joint);

    // Cutting, drop physics, input layers --------------------------------------------------------
    // Cuts the rope at `segment` (an entry of ropeSegments): the pieces go to layer `newLayer`, the
    // joint at the cut goes, the rope's object is deactivated, the end body is woken and the level
    // is told. A rope is cut once; later calls do nothing.
    void SliceFrom(SceneObject& segment, int newLayer);
    // The world positions of the two joint points of the middle segment of the rope's chain (both
    // lists, cut or not), where a swipe across the rope is aimed. False when no segment is left.
    bool MiddleSegmentPoints(glm::vec3& lower, glm::vec3& upper) const;
    // Every remaining chain entry falls fast: linear drag 0, gravity scale 3.
    void ChangeRopePysicsForDrop();
    // true: every entry and its direct children join "Rope"; false: "Rope Input Disable".
    void SetRaycastEnable(bool enable);

    // Lengthening ------------------------------------------------------------------------------------
    // The lengthening routine (`_IncreaseLength`): waits a frame, then adds one segment after the
    // first every 0.01 s while the count added is below `loop`, ending early once the rope is cut.
    // Start it hosted by the rope: StartRoutine(rope, rope.IncreaseLength(loop)).
    Routine IncreaseLength(float loop);
    // Starts IncreaseLength(loop) hosted by this rope.
    RoutineHandle IncreaseRopeLengthSlowly(float loop);

    // The world positions of the chain entries, in order (missing entries skipped).
    void ChainPositions(std::vector<glm::vec3>& out) const;
    // The design-view line of a rope that is not built: between its two bodies. False when a body
    // is missing or the rope is built.
    bool DebugLine(glm::vec3& from, glm::vec3& to) const;

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDisable() override;

private:
    // Count and length from the distance between the bodies; `creationStep` adds the length line.
    void ComputeSegmentCountAndLength(bool creationStep);
    void CreateRope();
    void InitialiseRenderer(RopeRenderer* ropeRenderer);
    void IncreaseRopeLength();

    std::vector<glm::vec3> positions_;
    bool meshBehind_ = false;  // frames went by undrawn since the tube was last shaped
};

// A component without fields or behaviour, kept for authored content that names it.
class IncreaseRopeLength : public Component {
    DANGLE_COMPONENT(IncreaseRopeLength)
};

// The decimal text of a float as the log lines show it: the shortest digits that read back as the
// same float, without an exponent ("0.535", "0.0001", "3").
std::string RopeNumberText(float value);

}  // namespace dangle
