/*
 * Shows one level as a still picture with its design-time drawings. RunDesignView turns the user's
 * index or file name into a level file, opens a window and has DesignView::Create copy the level
 * into a scene with its behaviour disabled. Each time the window calls back, it asks the view for
 * its lines again and hands them to the scene's DebugLines, then draws the title. The view holds
 * plain pointers to the scene and to the copied level inside it, so it is usable only while that
 * scene and its objects exist. Failures travel back as a `problem` text, which becomes an error
 * line and an exit status.
 */
#include "apps/dangle/design_view.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

#include "apps/dangle/game_app.h"
#include "apps/dangle/game_look.h"
#include "engine/content/content_library.h"
#include "engine/physics2d/body2d.h"
#include "engine/physics2d/hinge2d.h"
#include "engine/render/camera.h"
#include "engine/render/debug_lines.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/ui/graphic.h"
#include "game/graph/path_finding.h"
#include "game/level/fixed_point_view.h"
#include "game/level/level_index.h"
#include "game/session/game_content.h"
#include "game/merge/character_color_view.h"
#include "game/rope/chain.h"
#include "game/rope/rope.h"
#include "game/rope/rope_segment_view.h"
#include "game/ui/grid_debug.h"

namespace dangle {
namespace {

// The components that only show something: they stay on in the design view.
bool IsLook(const Component& c) {
    // The casts also accept subclasses. Whatever is not listed here gets disabled, so a new kind
    // of visible component must be added to this line to show up in the design view.
    return dynamic_cast<const MeshFilter*>(&c) || dynamic_cast<const MeshRenderer*>(&c) || dynamic_cast<const Text*>(&c);
}

// Disables components only and leaves each object's own active flag alone, so parts authored as
// inactive stay hidden.
void SwitchOffAllButLooks(SceneObject& o) {
    for (const auto& c : o.Components())
        if (!IsLook(*c)) c->SetEnabled(false);
    for (const auto& child : o.Children()) SwitchOffAllButLooks(*child);
}

// The limit of nine digits keeps the value at 999999999 or less, so std::stoul in RunDesignView
// cannot overflow. An empty, signed or longer text is not an index and is tried as a level file
// instead.
bool AllDigits(const std::string& s) {
    return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Lines does not use the Grid colour: it draws each grid in that grid's own gridColor. The return
// after the switch only serves a value outside the enum.
Color DesignView::LineColor(Kind kind) {
    switch (kind) {
        case Kind::Rope: return Color(1.0f, 0.93f, 0.35f, LINE_ALPHA);
        case Kind::Segment: return Color(0.35f, 0.92f, 1.0f, LINE_ALPHA);
        case Kind::Chain: return Color(0.82f, 0.84f, 0.90f, LINE_ALPHA);
        case Kind::Joint: return Color(1.0f, 0.55f, 0.1f, LINE_ALPHA);
        case Kind::Grid: return Color(1.0f, 1.0f, 1.0f, LINE_ALPHA);
        case Kind::Path: return Color(1.0f, 0.0f, 0.0f, LINE_ALPHA);
    }
    return Color(1, 1, 1, 1);
}

std::unique_ptr<DesignView> DesignView::Create(Scene& scene, ContentLibrary& library, const std::string& file,
                                               std::string& problem) {
    std::vector<ContentError> errors;
    const SceneObject* tpl = library.LoadTemplate(file, &errors);
    if (!tpl) {
        // The loader may fail without listing an error, so a general message stands in and
        // `problem` is never left empty on this path.
        problem = errors.empty() ? file + ": /: cannot be loaded" : errors.front().ToString();
        return nullptr;
    }
    std::unique_ptr<DesignView> view(new DesignView());
    view->scene_ = &scene;
    view->file_ = file;

    // The game's camera and light, so the level is seen as the player sees it.
    if (const SceneObject* game = library.LoadTemplate(GameSession::GAME_TEMPLATE, &errors)) {
        for (const char* name : {"Main Camera", "Sun"})
            if (const SceneObject* part = game->FindChild(name)) scene.Copy(*part);
    }
    // Reached without a main camera when the game's template cannot be loaded or has none. That
    // does not fail the view: a plain camera is placed instead, 22 units back on the z axis.
    if (!Camera::Main(scene)) {
        SceneObject* cam = scene.CreateObject("Main Camera");
        cam->SetTag(Camera::MAIN_CAMERA_TAG);
        cam->GetTransform().SetPosition({0.0f, 1.5f, -22.0f});
        cam->Add<Camera>();
    }

    SceneObject* holder = scene.CreateObject("Design View");
    // The holder stays inactive while the level is copied and its components are disabled, so
    // nothing in the copy is active in the scene with its behaviour still on.
    holder->SetActive(false);
    SceneObject* level = scene.Copy(*tpl, holder);
    SwitchOffAllButLooks(*level);
    // Segments find their joint on their first frame, which never comes here.
    for (RopeSegmentView* s : level->FindAllInTree<RopeSegmentView>(true)) s->joint = s->Object().Get<Hinge2D>();
    view->level_ = level;

    // The search passes true because everything below the holder is still inactive at this point;
    // Lines runs after the holder is activated and passes false.
    for (CharacterColorView* c : level->FindAllInTree<CharacterColorView>(true)) {
        CharacterColorView::DesignGizmo g;
        // A character whose colour has no debug colour costs only its own figure: it is logged,
        // left out of figures_, and the rest of the level is still shown.
        try {
            g = c->GetDesignGizmo();
        } catch (const std::out_of_range&) {
            Log::Error(file + ": " + c->Object().Path() + ": the colour has no debug colour; no figure drawn");
            continue;
        }
        // Figures hang from the holder, not from the level, so the tree that Lines searches holds
        // only what the level file brought.
        SceneObject* figure = scene.CreateObject("Figure " + c->Object().Name(), holder);
        figure->GetTransform().SetPosition(g.position);
        // The size is an edge length for a cube but a radius for a sphere, hence the doubling: a
        // sphere of radius 0.6 gets scale 1.2, the same as a cube of edge 1.2.
        figure->GetTransform().SetLocalScale(glm::vec3(g.cube ? g.size : g.size * 2.0f));
        figure->Add<MeshFilter>()->mesh = SharedPrimitiveMesh(g.cube ? PrimitiveMesh::Box : PrimitiveMesh::Sphere);
        Material m = Material::Lit(g.color);
        m.specular = 0.35f;
        figure->Add<MeshRenderer>()->material = m;
        ++view->figures_;
    }
    holder->SetActive(true);
    return view;
}

// Nothing is cached: each call reads the current positions again. The points a and b are shared
// scratch space, used only when DebugLine returns true.
std::vector<DesignView::Line> DesignView::Lines() const {
    std::vector<Line> out;
    if (!level_) return out;
    glm::vec3 a, b;
    for (const Rope* r : level_->FindAllInTree<Rope>(false))
        if (r->DebugLine(a, b)) out.push_back({a, b, LineColor(Kind::Rope)});
    for (const RopeSegmentView* s : level_->FindAllInTree<RopeSegmentView>(false))
        if (s->DebugLine(a, b)) out.push_back({a, b, LineColor(Kind::Segment)});
    for (const Chain* c : level_->FindAllInTree<Chain>(false))
        if (c->rb1 && c->rb2)
            out.push_back({c->rb1->Object().GetTransform().Position(), c->rb2->Object().GetTransform().Position(),
                           LineColor(Kind::Chain)});
    // Free joints, where ropes meet: a small cross.
    for (const DynamicJointView* j : level_->FindAllInTree<DynamicJointView>(false)) {
        const glm::vec3 p = j->GetTransform().Position();
        // Half the width each way: with 0.5 across, a joint at x = 1 gets a horizontal stroke from
        // 0.75 to 1.25. Each joint adds two lines to the count that RunDesignView prints.
        const float h = JOINT_CROSS * 0.5f;
        out.push_back({p - glm::vec3(h, 0, 0), p + glm::vec3(h, 0, 0), LineColor(Kind::Joint)});
        out.push_back({p - glm::vec3(0, h, 0), p + glm::vec3(0, h, 0), LineColor(Kind::Joint)});
    }
    for (const GridDebug* g : level_->FindAllInTree<GridDebug>(false))
        for (const auto& [p, q] : g->DesignLines()) out.push_back({p, q, g->gridColor});
    for (const PathFinding* p : level_->FindAllInTree<PathFinding>(false))
        for (const auto& [u, v] : p->DesignLines()) out.push_back({u, v, LineColor(Kind::Path)});
    return out;
}

std::string DesignView::Title() const {
    return "Design view: " + (level_ ? level_->Name() : std::string("?")) + " (" + file_ + ")";
}

// Needs o.viewLevel to hold a value; GameMain calls this only when it does. `content` owns the
// library and is declared first, so it outlives the window and the scene.
int RunDesignView(const GameOptions& o, std::ostream& out, std::ostream& err) {
    RegisterGameContent();
    GameContent content(o.contentRoot);
    ContentLibrary& library = content.Library();
    content.ApplyLayers();
    std::string problem;
    std::string file;
    const std::string& given = *o.viewLevel;
    // Digits are always read as an index, in base ten: "7" and "007" both pick levels[7], and a
    // file named with up to nine digits alone is not looked up as a file.
    if (AllDigits(given)) {
        const LevelIndex* index = content.Index(problem);
        if (!index) {
            err << "dangle: " << problem << "\n";
            return GameOptions::EXIT_BAD_INPUT;
        }
        const size_t i = std::stoul(given);
        if (i >= index->levels.size()) {
            err << "dangle: --view-level " << given << ": no such level: " << LevelIndex::PATH << " lists "
                << index->levels.size() << " levels (0 to " << index->levels.size() - 1 << ")\n";
            return GameOptions::EXIT_BAD_INPUT;
        }
        file = index->levels[i];
    } else {
        std::optional<std::string> resolved = LevelIndex::ResolveFile(given, o.contentRoot, problem);
        if (!resolved) {
            err << "dangle: --view-level: " << problem << "\n";
            return GameOptions::EXIT_BAD_INPUT;
        }
        file = *resolved;
    }
    // A broken level is named before a window opens.
    {
        std::vector<ContentError> errors;
        if (!library.LoadTemplate(file, &errors)) {
            err << "dangle: " << (errors.empty() ? file + ": /: cannot be loaded" : errors.front().ToString()) << "\n";
            return GameOptions::EXIT_BAD_INPUT;
        }
    }

    AppWindow::Options wo = o.window;
    if (std::string settingsProblem = wo.TakeSettings(library.Settings()); !settingsProblem.empty()) {
        err << "dangle: " << settingsProblem << "\n";
        return GameOptions::EXIT_BAD_INPUT;
    }
    wo.title = "Dangle design view: " + file;
    std::unique_ptr<AppWindow> window = AppWindow::Open(wo, problem);
    if (!window) {
        err << "dangle: " << problem << "\n";
        return AppWindow::EXIT_NO_WINDOW;
    }
    // The default points into the local `content`, so it must be cleared before returning. The
    // early returns above come before it is set and need no clean-up.
    ContentLibrary::SetDefault(&library);
    int code = 0;
    {
        auto scene = std::make_unique<Scene>();
        Scene::SetCurrent(scene.get());
        std::unique_ptr<DesignView> view = DesignView::Create(*scene, library, file, problem);
        if (!view) {
            err << "dangle: " << problem << "\n";
            code = GameOptions::EXIT_BAD_INPUT;
        } else {
            window->Attach(*scene);
            Renderer* renderer = window->GetRenderer();
            GameLook::Apply(*scene, *renderer);
            out << view->Title() << ": " << view->FigureCount() << " characters, " << view->Lines().size()
                << " design lines\n";
            DebugLines& lines = scene->System<DebugLines>();
            lines.enabled = true;
            code = window->Run(*scene, [&] {
                for (const DesignView::Line& l : view->Lines()) lines.AddLine(l.a, l.b, l.color);
                if (std::shared_ptr<Font> font = Font::Default()) {
                    const glm::vec2 size = Service<Screen>::Get().Size();
                    // Text height is a fiftieth of the screen height, but at least 12 pixels, a
                    // floor that takes over below a height of 600. On 1920 x 1080 it is 21.6, and
                    // the plate runs from (76.8, 21.6) to (1843.2, 60.48).
                    const float px = std::max(12.0f, size.y / 50.0f);
                    const glm::vec2 min(size.x * 0.04f, size.y * 0.02f), max(size.x * 0.96f, min.y + px * 1.8f);
                    DrawList2D& ui = renderer->Overlay();
                    ui.RoundedRect(min, max, Color(0.05f, 0.07f, 0.12f, 0.7f), px * 0.8f);
                    // Keeps a long level name or path from being drawn outside the plate.
                    ui.PushClip(min, max);
                    ui.TextInBox(*font, view->Title(), min, max, px, Color(1, 1, 1, 0.95f));
                    ui.PopClip();
                }
            });
        }
        // The objects go while their scene is still the current one, then the current pointer is
        // cleared before the block's end frees the scene. All of this happens before
        // window.reset(), so the window outlives the scene attached to it.
        scene->DestroyAll();
        Scene::SetCurrent(nullptr);
    }
    ContentLibrary::SetDefault(nullptr);
    window.reset();
    return code;
}

}  // namespace dangle
