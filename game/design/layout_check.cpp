/*
 * Lists what a player could not see properly at the start of a level, or would see go wrong. Check
 * runs the level in a temporary session until it has settled; CheckRunning examines a session that
 * already exists. Either way one Layout object first gathers the obstacles (labels and buttons,
 * slot row, pipe badges), then turns hanging things into circles on the screen and tests them
 * against those. Screen y grows downwards here, while world y grows upwards. A circle is reported
 * only for the first rule it breaks.
 */
#include "game/design/layout_check.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "game/session/game_session.h"
#include "engine/physics2d/collider2d.h"
#include "engine/scene/scene_services.h"
#include "engine/physics2d/physics2d_settings.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/level/final_trigger.h"
#include "game/level/fixed_point_view.h"
#include "game/level/level_view.h"
#include "game/level/rope_pipe_view.h"
#include "game/level/runtime_rope_character_generator.h"
#include "game/merge/character_color_view.h"
#include "game/rope/rope.h"
#include "game/session/scratch_dir.h"

namespace dangle {
namespace fs = std::filesystem;

namespace {

struct Circle {
    glm::vec2 centre;
    float radius;
};

struct Box {
    std::string name;
    glm::vec2 min, max;
};

// The nearest point of the box is the centre clamped into it, which is the centre itself when it
// lies inside. Merely touching does not count: a centre 3 pixels from the edge with radius 3
// passes.
bool Overlaps(const Circle& c, const Box& b) {
    const glm::vec2 nearest = glm::clamp(c.centre, b.min, b.max);
    return glm::length(c.centre - nearest) < c.radius;
}

// One object serves one Run, since the gathered lists are never cleared. The object pointers are
// borrowed from the scene, which must not step or change meanwhile.
class Layout {
public:
    Layout(GameSession& session, const std::string& file) : session_(session), file_(file) {}

    std::vector<LevelProblem> Run() {
        LevelView* level = session_.Level();
        camera_ = session_.MainCamera();
        if (!level || !camera_) {
            problems_.push_back({file_, "/", "the level did not start"});
            return problems_;
        }
        level_ = &level->Object();
        const glm::vec2 size = ServiceIn<Screen>(&session_.GetScene()).Size();
        screen_ = {"screen", {0.0f, 0.0f}, size};
        // The band comes before the pipes, whose tubes are tested against it as they are gathered.
        // The badges and the sets of pipe characters and pipe anchors must be complete before the
        // loops below use them.
        GatherBand();
        GatherRow(*level);
        GatherPipes(*level);
        for (const auto& h : level->characterList) {
            const CharacterColorView* c = h.Get();
            // Characters still inside a pipe are skipped because they do not hang yet; the pipe
            // mouth is tested in their place.
            if (!c || !c->Object().ActiveInTree() || hiddenInPipe_.count(c)) continue;
            Place(c->Object(), CHARACTER, c->isBlack ? "hidden character" : "character");
            if (c->isBlack) CheckReveal(*c);
        }
        for (const FixedPointView* a : level_->FindAllInTree<FixedPointView>(false))
            if (!pipeAnchors_.count(&a->Object())) Place(a->Object(), ANCHOR, "anchor");
        for (const DynamicJointView* j : level_->FindAllInTree<DynamicJointView>(false)) Place(j->Object(), ANCHOR, "joint");
        for (const Rope* r : level_->FindAllInTree<Rope>(false)) {
            if (!r->isRendererEnable || r->hasBeenCut) continue;
            std::vector<glm::vec3> points;
            r->ChainPositions(points);
            for (const glm::vec3& p : points)
                if (Report(r->Object(), Project(p, LayoutCheck::ROPE_RADIUS), "rope")) break;
        }
        for (const auto& [pipe, mouth] : mouths_) Report(*pipe, mouth, "pipe mouth");
        for (const auto& [pipe, badge] : badges_)
            for (const Box& b : band_)
                if (Overlaps(badge, b)) Add(*pipe, "pipe badge lies behind the " + b.name);
        return problems_;
    }

private:
    static constexpr float CHARACTER = LayoutCheck::CHARACTER_RADIUS;
    static constexpr float ANCHOR = LayoutCheck::ANCHOR_RADIUS;

    void Add(const SceneObject& o, std::string problem) {
        // The root ends in a slash, so a sibling whose name merely begins like the level's is not
        // cut short. With the level at "/Level", "/Level/Red 0" becomes "Red 0"; a path outside
        // keeps its full form.
        const std::string full = o.Path(), root = level_->Path() + "/";
        problems_.push_back({file_, full.rfind(root, 0) == 0 ? full.substr(root.size()) : full, std::move(problem)});
    }

    // A world point and a world radius on the screen (the radius measured sideways at that depth).
    Circle Project(const glm::vec3& world, float radius) const {
        const glm::vec2 c(camera_->WorldToScreenPoint(world));
        // The second point lies one radius along world x, and its distance on the screen is the
        // projected radius: 270 and 300 give 30 pixels.
        const glm::vec2 side(camera_->WorldToScreenPoint(world + glm::vec3(radius, 0.0f, 0.0f)));
        return {c, std::abs(side.x - c.x)};
    }

    void Place(const SceneObject& o, float radius, const std::string& what) {
        Report(o, Project(o.GetTransform().Position(), radius), what);
    }

    // One line for the first rule the circle breaks; true when it broke one.
    bool Report(const SceneObject& o, const Circle& c, const std::string& what) {
        if (c.centre.x - c.radius < screen_.min.x || c.centre.x + c.radius > screen_.max.x || c.centre.y - c.radius < screen_.min.y ||
            c.centre.y + c.radius > screen_.max.y) {
            Add(o, what + " lies outside the camera's view");
            return true;
        }
        for (const Box& b : band_)
            if (Overlaps(c, b)) {
                Add(o, what + " lies behind the " + b.name);
                return true;
            }
        // A pipe and the things below it in the tree are exempt from that pipe's own badge, but
        // not from another pipe's.
        for (const auto& [pipe, badge] : badges_)
            if (pipe != &o && !IsInside(o, *pipe) && glm::length(c.centre - badge.centre) < c.radius + badge.radius) {
                Add(o, what + " lies behind the pipe badge of " + pipe->Name());
                return true;
            }
        // This test comes last, so something past the bottom edge is reported as out of view, not
        // as in the row.
        if (c.centre.y + c.radius > rowTop_) {
            Add(o, what + " lies in the slot row");
            return true;
        }
        return false;
    }

    static bool IsInside(const SceneObject& o, const SceneObject& ancestor) {
        for (const SceneObject* p = &o; p; p = p->Parent())
            if (p == &ancestor) return true;
        return false;
    }

    void GatherBand() {
        Scene& scene = session_.GetScene();
        for (RectTransform* rt : scene.FindAll<RectTransform>()) {
            const std::string& name = rt->Object().Name();
            if (std::find(std::begin(LayoutCheck::TOP_BAND), std::end(LayoutCheck::TOP_BAND), name) == std::end(LayoutCheck::TOP_BAND))
                continue;
            UiRect r = rt->ScreenRect();
            // A label covers its text, not its whole box: the text's width at about 0.62 of the
            // font size per character, its height about 1.2 font sizes, centred in the box.
            if (const Text* t = rt->Object().Get<Text>(); t && !t->text.empty()) {
                const UiRect canvas = rt->CanvasRect();
                // Font sizes are in canvas units and `r` is in screen pixels. A box 200 units wide
                // shown 100 pixels wide gives 0.5; ten characters at size 20 then take 10 x 20 x
                // 0.62 x 0.5 = 62 by 12 pixels. A canvas rectangle without width falls back to 1.
                const float scale = canvas.size.x > 0.0f ? r.size.x / canvas.size.x : 1.0f;
                const glm::vec2 text(static_cast<float>(t->text.size()) * static_cast<float>(t->fontSize) * 0.62f * scale,
                                     static_cast<float>(t->fontSize) * 1.2f * scale);
                const glm::vec2 size = glm::min(r.size, text);
                // Center() has to be read while the size is still that of the full box.
                r.min = r.Center() - size * 0.5f;
                r.size = size;
            }
            static const std::map<std::string, std::string> SAID = {{"Level Label", "level label"},
                                                                    {"Moves Caption", "moves caption"},
                                                                    {"Moves Counter", "moves counter"},
                                                                    {"Retry Button", "retry button"},
                                                                    {"Settings Button", "settings button"},
                                                                    {"Map Button", "map button"},
                                                                    {"Undo Button", "undo button"}};
            // `at` throws for a missing key, so a name added to TOP_BAND needs its wording in SAID
            // as well.
            band_.push_back({SAID.at(name), r.min, r.Max()});
        }
    }

    void GatherRow(LevelView& level) {
        // The smallest y wins, which is the highest slot top. Without slots the row starts at the
        // bottom edge and reports nothing, as the view test has already caught whatever reaches
        // past it.
        rowTop_ = screen_.max.y;
        for (const auto& h : level.blocksArray)
            if (const Blocks* b = h.Get()) {
                const glm::vec3 p = b->Object().GetTransform().Position();
                const glm::vec2 top(camera_->WorldToScreenPoint(p + glm::vec3(0.0f, LayoutCheck::SLOT_HALF_HEIGHT, 0.0f)));
                rowTop_ = std::min(rowTop_, top.y);
            }
    }

    void GatherPipes(LevelView& level) {
        for (const auto& h : level.runtimeRopeCharacterGenerator) {
            const RuntimeRopeCharacterGenerator* p = h.Get();
            if (!p) continue;
            const auto& chars = p->Characters();
            // `counter` is taken as the index of the last character still inside: at 1 with three
            // characters, 0 and 1 are inside and 2 is placed like the rest. At -1 none is inside.
            for (int i = 0; i <= p->counter && i < static_cast<int>(chars.size()); ++i)
                if (const CharacterColorView* c = chars[static_cast<size_t>(i)].Get()) hiddenInPipe_.insert(c);
            if (const Body2D* anchor = p->fixedPoint.Get()) {
                pipeAnchors_.insert(&anchor->Object());
                // The mouth gets a character's radius rather than an anchor's, so the test asks
                // for room for a character there.
                mouths_.emplace_back(&p->Object(), Project(anchor->Object().GetTransform().Position(), CHARACTER));
            }
            // The tube comes down from above the screen, beside the labels, clear of the buttons.
            if (const SceneObject* look = p->Object().FindChild("Look"))
                for (const MeshRenderer* renderer : look->FindAllInTree<MeshRenderer>(false)) {
                    const SceneObject* part = &renderer->Object();
                    const glm::vec3 c = part->GetTransform().Position(), half = part->GetTransform().LossyScale() * 0.5f;
                    const glm::vec2 a(camera_->WorldToScreenPoint(c - glm::vec3(half.x, half.y, 0.0f)));
                    const glm::vec2 b(camera_->WorldToScreenPoint(c + glm::vec3(half.x, half.y, 0.0f)));
                    // Screen y runs opposite to world y, so the two corners have to be sorted on
                    // each axis into a minimum and a maximum.
                    const Box tube{"", glm::min(a, b), glm::max(a, b)};
                    for (const Box& band : band_)
                        if (tube.min.x < band.max.x && tube.max.x > band.min.x &&
                            tube.min.y < band.max.y && tube.max.y > band.min.y) {
                            Add(p->Object(), "pipe lies behind the " + band.name);
                            break;
                        }
                }
            for (const RopePipeView* v : p->Object().FindAllInTree<RopePipeView>(false))
                badges_.emplace_back(&p->Object(), Project(v->Object().GetTransform().Position(), LayoutCheck::BADGE_RADIUS));
        }
    }

    // A hidden character reveals itself on the way down; the catch must not come first.
    void CheckReveal(const CharacterColorView& c) {
        // The highest catch counts, as a falling character meets it first. If the value stays this
        // low there is no catch, and the check is skipped.
        float catchTop = -1e9f;
        for (const FinalTriggerForFallObjects* t : level_->FindAllInTree<FinalTriggerForFallObjects>(false)) {
            const Collider2D* box = t->Object().Get<Collider2D>();
            const float half = box ? 0.5f * box->Size().y * t->Object().GetTransform().LossyScale().y : 0.0f;
            catchTop = std::max(catchTop, t->Object().GetTransform().Position().y + half);
        }
        if (catchTop < -1e8f) return;
        const float g = std::abs(session_.Physics().gravity.y) * Rope::DROP_GRAVITY_SCALE;
        // The drop is measured from the character's lower edge, not its centre. At y = 1.0 above a
        // top at -0.5 it is 1.0 - 0.6 + 0.5 = 0.9; under g = 20 that takes sqrt(2 x 0.9 / 20) =
        // 0.3 s, less than 0.4, so it is reported. A drop of zero or less counts as 0 s.
        const float drop = c.Object().GetTransform().Position().y - CHARACTER - catchTop;
        const double t = drop > 0.0f && g > 0.0f ? std::sqrt(2.0 * drop / g) : 0.0;
        if (t < LayoutCheck::REVEAL_SECONDS) {
            char b[32];
            std::snprintf(b, sizeof b, "%.2f", t);
            Add(c.Object(), std::string("hidden character is caught ") + b + " s after it is cut (its reveal takes 0.4 s)");
        }
    }

    GameSession& session_;
    std::string file_;
    Camera* camera_ = nullptr;
    const SceneObject* level_ = nullptr;
    Box screen_;
    std::vector<Box> band_;
    float rowTop_ = 0.0f;
    std::set<const CharacterColorView*> hiddenInPipe_;
    std::set<const SceneObject*> pipeAnchors_;
    std::vector<std::pair<const SceneObject*, Circle>> mouths_, badges_;
    std::vector<LevelProblem> problems_;
};

}  // namespace

std::vector<LevelProblem> LayoutCheck::CheckRunning(GameSession& session, const std::string& levelFile) {
    return Layout(session, levelFile).Run();
}

std::vector<LevelProblem> LayoutCheck::Check(const std::string& levelFile, const fs::path& contentRoot) {
    // Declared first so that it is destroyed last, after the session whose data lies in it.
    const ScratchDir scratch("dangle-layout-");
    if (scratch.Path().empty()) return {{levelFile, "/", "no temporary data directory could be made"}};
    std::string problem;
    GameSession::Options o;
    o.dataDir = scratch.Path();
    o.storeDurability = SqliteStore::Durability::UntilExit;  // removed at the end
    o.levels = {levelFile};
    o.startIndex = 0;
    GameContent content(contentRoot);
    std::unique_ptr<GameSession> session = GameSession::Create(content, o, problem);
    if (!session) return {{levelFile, "/", problem}};
    const int frames = static_cast<int>(std::lround(SETTLE_SECONDS / session->Driver().FrameTime()));
    session->Driver().Step(frames);
    return CheckRunning(*session, levelFile);
}

}  // namespace dangle
