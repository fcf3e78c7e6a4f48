#include "game/session/game_session.h"

#include "engine/audio/audio_source.h"
#include "engine/services/log.h"
#include "engine/physics2d/physics2d_world.h"
#include "engine/scene/scene_services.h"
#include "game/session/game_types.h"
#include "game/ui/level_feedback_bridge.h"
#include "game/ui/mechanic_hint.h"
#include "game/ui/ui_manager.h"
#include "game/ui/undo_button.h"

namespace dangle {

namespace {

// A level file's template, or nullptr with `problem` (one line).
const LevelView* LoadLevel(ContentLibrary& library, const std::string& path, std::string& problem) {
    std::vector<ContentError> errors;
    const SceneObject* tpl = library.LoadTemplate(path, &errors);
    if (!tpl) {
        problem = errors.empty() ? path + ": /: cannot be loaded" : errors.front().ToString();
        return nullptr;
    }
    const LevelView* view = tpl->Get<LevelView>();
    if (!view) problem = path + ": /components: the root has no LevelView";
    return view;
}

// The cuts of a level's stored plan (0: none); a broken solution is said on the error log.
int PlanCutsOf(ContentLibrary& library, const std::string& path) {
    std::string problem;
    const int cuts = LevelProgress::PlanCuts(library, path, problem);
    if (!problem.empty()) Log::Error(problem + " (the level's stars are not measured)");
    return cuts;
}

}  // namespace

std::unique_ptr<GameSession> GameSession::Create(GameContent& content, const Options& options, std::string& problem) {
    std::unique_ptr<GameSession> s(new GameSession());
    s->content_ = &content;
    if (!s->Build(options, problem)) return nullptr;
    return s;
}

bool GameSession::Build(const Options& o, std::string& problem) {
    RegisterGameTypes();
    InstallLevelFeedbackBridge();

    ContentLibrary& library = content_->Library();
    content_->ApplyLayers();
    std::vector<ContentError> errors;
    physics_ = Physics2DSettings{};
    if (!content_->ReadPhysics(physics_, problem)) return false;
    ContentLibrary::SetDefault(&library);

    if (o.dataDir.empty()) {
        store_ = std::make_unique<MemoryStore>();
    } else {
        std::error_code ec;
        std::filesystem::create_directories(o.dataDir, ec);
        std::unique_ptr<SqliteStore> sqlite = SqliteStore::Open(o.dataDir / STORE_FILE, o.storeDurability);
        // A new store takes the values written until the first frame has run in one commit (see
        // FinishSetUp).
        sqlite->BeginSetUp();
        sqlite_ = sqlite.get();
        store_ = std::move(sqlite);
        file_ = std::make_unique<JsonLinesAnalyticsSink>(o.dataDir / ANALYTICS_FILE, MakeRunId());
    }
    Service<KeyValueStore>::Provide(store_.get());
    analytics_.AddSink(&sink_);
    if (file_) analytics_.AddSink(file_.get());
    Service<Analytics>::Provide(&analytics_);
    random_.Seed(o.seed);
    Service<Random>::Provide(&random_);
    Service<Screen>::Provide(&screen_);

    // Every level template first (on demand: the one to start with): a broken one stops the run
    // before anything is sent or stored.
    const bool onDemand = o.levelsOnDemand && o.startIndex && *o.startIndex >= 0 &&
                          *o.startIndex < static_cast<int>(o.levels.size());
    auto wanted = [&](size_t i) { return !onDemand || static_cast<int>(i) == *o.startIndex; };
    std::vector<const LevelView*> templates(o.levels.size(), nullptr);
    const bool checkOnly = !onDemand && !o.keepCheckedLevels;
    if (checkOnly) {
        // Every level is checked as it would load, then let go (its template, the templates it
        // places and the files read for it go with the library).
        ContentLibrary check(library.Root());
        for (const std::string& level : o.levels)
            if (!LoadLevel(check, level, problem)) return false;
    } else {
        for (size_t i = 0; i < o.levels.size(); ++i) {
            if (!wanted(i)) continue;
            templates[i] = LoadLevel(library, o.levels[i], problem);
            if (!templates[i]) return false;
        }
    }
    const std::optional<StarRule> starRule = StarRule::FromSettings(library.Settings(), problem);
    if (!starRule) return false;
    // Each level's best plan, for its stars; a broken solution costs only the stars of its level.
    std::vector<int> planCuts(o.levels.size(), 0);
    for (size_t i = 0; i < o.levels.size(); ++i)
        if (wanted(i)) planCuts[i] = PlanCutsOf(library, o.levels[i]);
    const SceneObject* game = library.LoadTemplate(GAME_TEMPLATE, &errors);
    if (!game) {
        problem = errors.empty() ? std::string(GAME_TEMPLATE) + ": /: cannot be loaded" : errors.front().ToString();
        return false;
    }

    scene_ = std::make_unique<Scene>();
    // The scene's own services before anything enters it: its parts reach these, never another
    // session's (the process-wide ones above serve code that has no scene to ask).
    SceneServices& services = scene_->System<SceneServices>();
    services.Provide<KeyValueStore>(store_.get());
    services.Provide<Analytics>(&analytics_);
    services.Provide<LevelProgressClient>(&analytics_.LevelProgress());
    services.Provide<DesignEventClient>(&analytics_.Design());
    services.Provide<Random>(&random_);
    services.Provide<Screen>(&screen_);
    feedback_ = MakeLevelFeedbackBridge(*scene_);
    services.Provide<LevelFeedback>(feedback_.get());
    trace_ = LevelTrace(o.trace);
    services.Provide<LevelTrace>(&trace_);
    // The world before anything enters it: made from the content's settings, not the defaults.
    scene_->AddSystem<Physics2DWorld>(*scene_, physics_);
    Scene::SetCurrent(scene_.get());
    driver_ = std::make_unique<HeadlessDriver>(*scene_, o.frameTime);
    analytics_.clock = [scene = scene_.get()] { return scene->Clock().realTime; };
    scene_->Copy(*game);
    if (!o.mechanicHints)
        for (MechanicHint* hint : scene_->FindAll<MechanicHint>()) hint->SetEnabled(false);
    undo_ = std::make_unique<UndoBooster>(*scene_);
    if (UIManager* ui = UIManager::In(scene_.get()))
        for (UndoButton* button : ui->Object().FindAllInTree<UndoButton>(true)) button->booster = undo_.get();

    if (o.startIndex) {
        store_->SetInt("lvl", *o.startIndex);
        store_->SetInt("dummyLvl", *o.startIndex);
    }
    SceneObject* holder = scene_->CreateObject("Level Manager");
    holder->SetActive(false);
    LevelManager* manager = holder->Add<LevelManager>();
    for (const LevelView* t : templates) manager->levelViews.emplace_back(t);
    manager->levelFiles = o.levels;
    manager->planCuts = planCuts;
    manager->starRule = *starRule;
    if (onDemand || checkOnly)
        manager->fetchLevel = [this, onDemand](LevelManager& m, int index) {
            if (index < 0 || index >= static_cast<int>(m.levelFiles.size())) return;
            ContentLibrary& lib = content_->Library();
            const std::string& path = m.levelFiles[static_cast<size_t>(index)];
            std::string why;
            if (const LevelView* view = LoadLevel(lib, path, why)) m.levelViews[static_cast<size_t>(index)] = Handle<LevelView>(view);
            else Log::Error("LevelManager: " + why);
            // (Checked levels had their plans read with the others.)
            if (onDemand && index < static_cast<int>(m.planCuts.size()))
                m.planCuts[static_cast<size_t>(index)] = PlanCutsOf(lib, path);
        };
    manager_ = manager;
    if (o.daily) AddDaily(*o.daily);
    holder->SetActive(true);
    return true;
}

bool GameSession::AddDaily(const Options::Extra& daily) {
    LevelManager* manager = manager_.Get();
    if (!manager) return false;
    auto library = std::make_unique<ContentLibrary>(daily.contentRoot);
    std::vector<ContentError> errors;
    const SceneObject* tpl = library->LoadTemplate(daily.file, &errors);
    const LevelView* view = tpl ? tpl->Get<LevelView>() : nullptr;
    if (!view) {
        Log::Error("The daily level is left out: " +
                   (errors.empty() ? daily.file + ": /components: the root has no LevelView" : errors.front().ToString()));
        return false;
    }
    manager->dailyLevel = Handle<LevelView>(view);
    manager->dailyFile = daily.starsFile;
    manager->dailyPlanCuts = daily.planCuts;
    manager->dailyNumber = daily.number;
    // (A daily level shown from an earlier library is not replaced while it plays: it is a copy.)
    dailyLibrary_ = std::move(library);
    return true;
}

GameSession::~GameSession() {
    if (scene_) {
        scene_->DestroyAll();
        if (Scene::Current() == scene_.get()) Scene::SetCurrent(nullptr);
    }
    driver_.reset();
    scene_.reset();
    undo_.reset();
    if (Service<Screen>::Provided() == &screen_) Service<Screen>::Provide(nullptr);
    if (Service<Random>::Provided() == &random_) Service<Random>::Provide(nullptr);
    if (Service<Analytics>::Provided() == &analytics_) Service<Analytics>::Provide(nullptr);
    if (Service<KeyValueStore>::Provided() == store_.get()) Service<KeyValueStore>::Provide(nullptr);
    if (content_ && &ContentLibrary::Default() == &content_->Library()) ContentLibrary::SetDefault(nullptr);
}

}  // namespace dangle
