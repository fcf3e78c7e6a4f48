/*
 * Walks an authored level and turns broken preconditions into a list of problem records, changing
 * nothing in the level. CheckLevel runs a short-lived Checker, which stops at once when the root
 * has no LevelView. Otherwise a gathering pass fills the lists of characters, joints, ropes,
 * chains and pipes and two sets of rope-end bodies, and the later checks read these, so gathering
 * has to come first. The checks append to one shared list, whose order is therefore the order of
 * the checks. CheckIndex stands apart and looks at nothing but the number of levels.
 */
#include "game/level/level_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/physics2d/hinge2d.h"
#include "game/level/fixed_point_view.h"
#include "game/level/level_view.h"
#include "game/level/runtime_rope_character_generator.h"
#include "game/rope/chain.h"
#include "game/rope/default_rope_settings.h"

namespace dangle {
namespace {

// Meant for one Run per instance: Gather appends to pipes_ and Add to problems_ without clearing
// them, so a second Run would repeat entries. The root and the file name are held by reference and
// must outlive the checker.
class Checker {
public:
    Checker(const SceneObject& root, const std::string& file) : root_(root), file_(file) {}

    std::vector<LevelProblem> Run() {
        const LevelView* level = root_.Get<LevelView>();
        if (!level) {
            // The remaining checks read fields of the LevelView, so this problem is returned
            // alone.
            Add(root_, "the level's root has no LevelView");
            return problems_;
        }
        Gather(*level);
        CheckRopes(*level);
        CheckNodes();
        CheckChains();
        CheckPipes(*level);
        CheckColours(*level);
        CheckMergeArea();
        return problems_;
    }

private:
    static bool HasHinge(const Body2D* b) { return b && b->Object().Get<Hinge2D>(); }
    static std::string PathOf(const Body2D* b) { return b ? b->Object().Path() : "(none)"; }

    void Add(const SceneObject& o, std::string problem) { problems_.push_back({file_, o.Path(), std::move(problem)}); }

    void Gather(const LevelView& level) {
        characters_ = root_.FindAllInTree<CharacterColorView>(false);
        joints_ = root_.FindAllInTree<DynamicJointView>(false);
        ropes_ = root_.FindAllInTree<Rope>(false);
        chains_ = root_.FindAllInTree<Chain>(false);
        // Pipes come from the level's own list, not from the tree; empty entries are dropped here.
        // CheckPipes later compares this list with the tree.
        for (const auto& h : level.runtimeRopeCharacterGenerator)
            if (const RuntimeRopeCharacterGenerator* p = h.Get()) pipes_.push_back(p);
        // Two sets with different meanings: ropeEnds_ takes both ends of any rope, while
        // endedByBuiltRope_ takes just the second end of a rope that is built in play. A pre-built
        // rope (isRuntime) therefore adds to the first set alone.
        for (const Rope* r : ropes_) {
            if (const Body2D* b = r->startObject.Get()) ropeEnds_.insert(b);
            if (const Body2D* b = r->endObject.Get()) {
                ropeEnds_.insert(b);
                if (!r->isRuntime) endedByBuiltRope_.insert(b);
            }
        }
        // These records name their ends directly, so the tree search for Rope does not cover them;
        // go2 plays the part of endObject.
        for (const auto& rr : level.ropeRuntimes) {
            if (const Body2D* b = rr.go1.Get()) ropeEnds_.insert(b);
            if (const Body2D* b = rr.go2.Get()) {
                ropeEnds_.insert(b);
                endedByBuiltRope_.insert(b);
            }
        }
        for (const RuntimeRopeCharacterGenerator* p : pipes_) {
            if (const Body2D* b = p->fixedPoint.Get()) ropeEnds_.insert(b);
            // The last end point counts as tied by a rope only if the pipe is set to use one and
            // has at least one entry; with no entries there is no last character to tie.
            if (const Body2D* b = p->lastEndPoint.Get(); b && p->setRuntimeRopeForLastPoint && !p->datas.empty()) {
                ropeEnds_.insert(b);
                endedByBuiltRope_.insert(b);
            }
        }
    }

    // What every rope needs to be built and drawn: a built rope copies its segments from
    // segmentTemplate; every rope draws its tube with ropeRenderer1 (without one it is an invisible
    // rope that can still be cut).
    void CheckRopeParts(const Rope& r, const SceneObject& where, const std::string& prefix) {
        // `where` need not be the rope's own object: a template is reported at the level root or
        // at the pipe that uses it, and `prefix` tells which template is meant.
        if (!r.isRuntime && !r.segmentTemplate) Add(where, prefix + "rope segment template missing (segmentTemplate)");
        if (!r.ropeRenderer1) Add(where, prefix + "rope tube renderer missing (ropeRenderer1)");
    }

    void CheckRopes(const LevelView& level) {
        for (const Rope* r : ropes_) {
            CheckRopeParts(*r, r->Object(), "");
            if (r->isRuntime) continue;  // pre-built: its ends are inside its own template
            if (!r->startObject) Add(r->Object(), "rope end missing (startObject)");
            if (!r->endObject) Add(r->Object(), "rope end missing (endObject)");
            // Testing endObject first keeps an empty end from being reported a second time as a
            // missing hinge.
            if (r->endObject && !HasHinge(r->endObject.Get()))
                Add(r->Object(), "built rope's end body " + PathOf(r->endObject.Get()) + " has no hinge joint");
            // CheckSegmentCount dereferences both ends, so it may run only when both are set.
            if (r->startObject && r->endObject) CheckSegmentCount(level, *r);
        }
        for (size_t i = 0; i < level.ropeRuntimes.size(); ++i) {
            const auto& rr = level.ropeRuntimes[i];
            // A record has no scene object of its own, so its problems go to the root and the
            // index in the text tells them apart.
            const std::string which = "run-time rope " + std::to_string(i);
            if (!rr.go1) Add(root_, which + ": run-time rope end missing (go1)");
            if (!rr.go2) Add(root_, which + ": run-time rope end missing (go2)");
            if (rr.go2 && !HasHinge(rr.go2.Get()))
                Add(root_, which + ": built rope's end body " + PathOf(rr.go2.Get()) + " has no hinge joint");
        }
        if (!level.ropeRuntimes.empty() && !level.ropeTemplate)
            Add(root_, "ropeRuntimes are authored but the level has no ropeTemplate");
        // The template's parts matter only if something will be built from it: a ropeRuntimes
        // record, or a pipe that ties its last character with a rope. An unused template may stay
        // incomplete.
        bool templateUsed = !level.ropeRuntimes.empty();
        for (const RuntimeRopeCharacterGenerator* p : pipes_)
            templateUsed = templateUsed || (p->setRuntimeRopeForLastPoint && p->lastEndPoint && !p->datas.empty());
        if (const Rope* t = level.ropeTemplate.Get(); t && templateUsed) CheckRopeParts(*t, root_, "ropeTemplate: ");
    }

    // Measures in the x-y plane and ignores z: from (0, 0, 5) to (3, 4, -2) the result is 5.
    static float Distance(const Body2D& a, const Body2D& b) {
        const glm::vec3 p = a.Object().GetTransform().Position(), q = b.Object().GetTransform().Position();
        return glm::length(glm::vec2(q.x - p.x, q.y - p.y));
    }

    // The same upper bounds the rope and the chain apply when they are built.
    void CheckSegmentCount(const LevelView& level, const Rope& r) {
        // The rope's own override wins, then the level's settings; with neither, the defaults of
        // DefaultRopeSettings stay in force.
        DefaultRopeSettings settings;
        if (r.hasOverride) {
            settings.referenceDistance = r.referenceDistance;
            settings.segmentCountForReferenceDistance = r.segmentCountForReferenceDistance;
        } else if (level.defaultRopeSettings) {
            settings = *level.defaultRopeSettings;
        }
        const float needed = Rope::SegmentsNeeded(Distance(*r.startObject, *r.endObject), settings.referenceDistance,
                                                  settings.segmentCountForReferenceDistance);
        // The bound leaves room for a fraction: with a maximum of 500, a need of 500.9 passes and
        // 501.0 is reported. The cap of 1e18 keeps the cast inside the range of long long, since
        // converting a larger float would be undefined.
        if (std::isfinite(needed) && needed >= Rope::MAX_SEGMENT_COUNT + 1.0f)
            Add(r.Object(), "rope needs " + std::to_string(static_cast<long long>(std::min(needed, 1e18f))) +
                                " segments, more than " + std::to_string(Rope::MAX_SEGMENT_COUNT));
    }

    // Enters bodies the way LevelView::UpdateGraph does, characters first and then free joints,
    // and counts how often each one arrives. A body carrying both components reaches 2 and is
    // reported once.
    void CheckNodes() {
        std::map<const Body2D*, int> count;
        // The map is sorted by address, which can differ between runs; this list keeps first-seen
        // order so the problems come out in a stable order.
        std::vector<const Body2D*> order;
        auto enter = [&](const Body2D* b) {
            if (!b) return;
            if (count[b]++ == 0) order.push_back(b);
        };
        for (const CharacterColorView* c : characters_) enter(c->Object().Get<Body2D>());
        for (const DynamicJointView* j : joints_) enter(j->Object().Get<Body2D>());
        for (const Body2D* b : order)
            if (count[b] > 1) Add(b->Object(), "body enters the graph's node list twice");
        for (const DynamicJointView* j : joints_) {
            const Body2D* b = j->Object().Get<Body2D>();
            if (!b) {
                Add(j->Object(), "free joint body has no 2D body");
                continue;
            }
            // A hinge here is fine when a built rope has this body as its second end. Being the
            // start of a rope is not enough, which is why endedByBuiltRope_ is asked and not
            // ropeEnds_.
            if (HasHinge(b) && !endedByBuiltRope_.count(b))
                Add(j->Object(), "free joint body's own hinge joint ties nothing (no rope ends at it), so it pins the body in place");
        }
    }

    // Covers the bodies that UpdateGraph makes nodes of. Chains add no nodes there, so a chain end
    // outside this group would leave its edge without a node.
    bool IsNodeOrRopeEnd(const Body2D* b) const {
        if (!b) return false;
        const SceneObject& o = b->Object();
        return o.Get<CharacterColorView>() || o.Get<DynamicJointView>() || ropeEnds_.count(b);
    }

    void CheckChains() {
        for (const Chain* c : chains_) {
            if (!c->rb1) Add(c->Object(), "chain end missing (rb1)");
            if (!c->rb2) Add(c->Object(), "chain end missing (rb2)");
            if (c->rb1 && c->rb2) {
                const float needed = Chain::LinksNeeded(Distance(*c->rb1, *c->rb2));
                // Written as a negated comparison so that NaN, which compares false with
                // everything, is reported too. NaN and infinity are printed as "endless" because
                // they cannot be cast to an integer.
                if (!(needed <= static_cast<float>(Chain::MAX_LINK_COUNT)))
                    Add(c->Object(), "chain needs " +
                                         (std::isfinite(needed) ? std::to_string(static_cast<long long>(std::min(needed, 1e18f)))
                                                                : std::string("endless")) +
                                         " links, more than " + std::to_string(Chain::MAX_LINK_COUNT));
            }
            // Each end is tested by itself, so a missing end does not hide a wrong one on the
            // other side.
            for (const Body2D* b : {c->rb1.Get(), c->rb2.Get()})
                if (b && !IsNodeOrRopeEnd(b))
                    Add(c->Object(), "chain end " + PathOf(b) + " is neither a character, a free joint body nor a rope end");
        }
    }

    void CheckPipes(const LevelView& level) {
        std::set<const RuntimeRopeCharacterGenerator*> listed(pipes_.begin(), pipes_.end());
        // A pipe found only in the tree gets this one problem; the checks below go through the
        // listed pipes.
        for (const RuntimeRopeCharacterGenerator* p : root_.FindAllInTree<RuntimeRopeCharacterGenerator>(false))
            if (!listed.count(p)) Add(p->Object(), "pipe is not in the level's runtimeRopeCharacterGenerator list, so it never builds");
        for (const RuntimeRopeCharacterGenerator* p : pipes_) {
            const SceneObject& o = p->Object();
            const Body2D* anchor = p->fixedPoint.Get();
            if (!anchor || !anchor->Object().Get<FixedPointView>()) Add(o, "pipe anchor is not a fixed point");
            if (p->datas.empty() && p->lastEndPoint) Add(o, "pipe has no entries but a lastEndPoint");
            // A pipe without entries produces no characters, so its templates and its tie are not
            // required. The lastEndPoint test above has to come before this exit.
            if (p->datas.empty()) continue;
            const Rope* rope = p->rope_template.Get();
            // Each chain of tests stops at its first failure, so one template yields one cause at
            // a time; the rope's parts are looked at only once it is known to be pre-built.
            if (!rope) Add(o, "pipe has no rope_template");
            else if (!rope->isRuntime) Add(o, "pipe's rope_template is not a pre-built rope (isRuntime false)");
            else CheckRopeParts(*rope, o, "rope_template: ");
            const CharacterColorView* character = p->character_template.Get();
            if (!character) Add(o, "pipe has no character_template");
            else if (!character->Object().Get<Hinge2D>()) Add(o, "pipe's character_template has no hinge joint");
            else if (character->Object().Get<DynamicJointView>()) Add(o, "pipe's characters would enter the graph's node list twice");
            if (const Body2D* end = p->lastEndPoint.Get()) {
                // Both ways of tying need a hinge on the end body; the rope way also needs the
                // level's ropeTemplate.
                if (p->setRuntimeRopeForLastPoint) {
                    if (!level.ropeTemplate) Add(o, "pipe ties lastEndPoint with a rope but the level has no ropeTemplate");
                    if (!HasHinge(end)) Add(o, "built rope's end body " + PathOf(end) + " has no hinge joint");
                } else if (!HasHinge(end)) {
                    Add(o, "pipe's lastEndPoint " + PathOf(end) + " has no hinge joint to tie the last character with");
                }
            }
        }
    }

    void CheckColours(const LevelView& level) {
        const CharacterToEnumMapping* mapping = level.characterToEnumMapping.get();
        // Pipe entries count as characters too, so a level with nothing hanging at the start can
        // still need the mapping.
        const bool anyCharacter = !characters_.empty() || [&] {
            for (const auto* p : pipes_)
                if (!p->datas.empty()) return true;
            return false;
        }();
        // Returns with or without a report, because the lambdas below dereference the mapping. A
        // level without any characters may leave it out.
        if (!mapping) {
            if (anyCharacter) Add(root_, "the level has no characterToEnumMapping");
            return;
        }
        auto hasRow = [&](CharacterColorType colour) {
            // A row with the right colour but an empty template_ does not count.
            for (const auto& row : mapping->char2EnumMap)
                if (row.characterColorType == colour && row.template_) return true;
            return false;
        };
        // Each missing colour is reported once, at its first user: three red characters without a
        // row give one problem. Hanging characters are visited before pipes.
        std::set<CharacterColorType> reported;
        auto check = [&](const SceneObject& where, CharacterColorType colour) {
            if (hasRow(colour) || reported.count(colour)) return;
            reported.insert(colour);
            Add(where, "colour " + ColorName(colour) + " has no row in the character mapping");
        };
        for (const CharacterColorView* c : characters_) {
            check(c->Object(), c->characterColorType);
            if (c->isBlack && !mapping->hiddenChacacter) Add(c->Object(), "hidden character but the mapping has no hidden look");
        }
        for (const RuntimeRopeCharacterGenerator* p : pipes_)
            for (const auto& d : p->datas) check(p->Object(), d.characterColorType);
    }

    void CheckMergeArea() {
        int characters = static_cast<int>(characters_.size());
        for (const RuntimeRopeCharacterGenerator* p : pipes_) characters += static_cast<int>(p->datas.size());
        // Hanging characters and pipe entries are added up: one hanging character and a pipe with
        // one entry make 2, so a scatter point is needed.
        if (characters >= 2) {
            const RandomPointsView* points = root_.FindInTree<RandomPointsView>(false);
            // One non-empty handle is enough; a missing RandomPointsView is treated like an array
            // of empty handles.
            bool any = false;
            if (points)
                for (const auto& h : points->randomPointsArray) any = any || h;
            if (!any) Add(root_, "characters can wait but the level has no scatter point");
        }
        if (root_.FindAllInTree<Blocks>(false).size() < 2) Add(root_, "fewer than two merge slots");
    }

    const SceneObject& root_;
    const std::string& file_;
    std::vector<LevelProblem> problems_;
    std::vector<CharacterColorView*> characters_;
    std::vector<DynamicJointView*> joints_;
    std::vector<Rope*> ropes_;
    std::vector<Chain*> chains_;
    std::vector<const RuntimeRopeCharacterGenerator*> pipes_;
    std::set<const Body2D*> ropeEnds_;
    // Bodies whose own hinge has a rope to hold; CheckNodes uses it to tell a useful hinge from
    // one that pins its body.
    std::set<const Body2D*> endedByBuiltRope_;
};

}  // namespace

std::vector<LevelProblem> LevelCheck::CheckLevel(const SceneObject& root, const std::string& file) {
    return Checker(root, file).Run();
}

// A count of 0 or 1 gives one record, 2 or more an empty list.
std::vector<LevelProblem> LevelCheck::CheckIndex(size_t levelCount, const std::string& file) {
    if (levelCount >= 2) return {};
    return {{file, "/levels", "the index lists fewer than two levels"}};
}

}  // namespace dangle
