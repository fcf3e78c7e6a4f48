// 30 ropes of 14 segments, each holding a 1 kg character pulled to the side so that it swings,
// stepped for 1,000 fixed steps of 0.02 s:
//   through the engine: one frame of the loop per step (the ropes' per-frame step included, without
//   tubes), with the game's segment template and settings;
//   raw: the same bodies, shapes, masses and joints built directly in Box2D and stepped alone.
// BM_RopeStepEngineVsRaw runs the two in turn, five times each, and reports the median time of one
// step of each and the ratio engine / raw (the run ends by printing them beside the goal, 1.10).
// BM_RopeStepScaling does the same at 10, 30, 100 and 300 ropes (three turns each of 300 steps).
// For reference, BM_RopeStepWorldOnly times the physics system's own step (no frame around it) and
// BM_RopeStepEngineTube the engine in a drawn scene, every rope's tube built every second frame.
// Sleeping is off in both, so that every body is simulated in every step.
//
// Release build, AMD EPYC (15 vCPUs, shared with other builds), pinned to one core, 16 velocity and
// 6 position iterations, 480 bodies and 450 joints:
//   before the scene skipped components without frame callbacks (three runs):
//     engine median step 218-228 us, raw 175-183 us, engine / raw 1.24, 1.25, 1.29
//   after the scene skipped them (five alternating runs each):
//     engine (frame loop) median step  208.9 us
//     raw Box2D median step            174.6 us
//     engine / raw                     1.20 (CV 0.3 %)
//     physics system alone             208 us
//     engine with the 30 tubes         304 us per frame (tube work every second frame)
//   with quiet steps walking no parents (the sync still compared every body's, collider's and
//   hinge's fields with what Box2D was given), 2027-01-04, load 9-10, three runs of the program,
//   old and new in turn:
//     engine / raw 30 ropes            1.089, 1.093, 1.097  (engine 139-148 us, raw 127-135 us)
//     scaling 10 / 30 / 100 / 300      1.081-1.088 / 1.093-1.096 / 1.103-1.111 / 1.141-1.261
//     engine instructions a step       260 K beside Box2D's 1.47 M (callgrind); the sync 89 K
//   now, the setters marking what changed (a quiet step compares no component), same minutes:
//     engine / raw 30 ropes            1.040, 1.044, 1.054  (engine 135-142 us, raw 129-136 us)
//     scaling 10 / 30 / 100 / 300      1.045-1.049 / 1.048-1.061 / 1.062-1.087 / 1.081-1.176
//     engine instructions a step       175 K (the sync about 0; the write-back 129 K is the most
//                                      of what is left, then the ropes' frame 33 K)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "engine/content/content_library.h"
#include "engine/physics2d/physics2d_world.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"
#include "game/rope/rope.h"
#include "game/rope/rope_types.h"
#include "game/session/game_content.h"

namespace dangle {
namespace {

constexpr int ROPES = 30;
constexpr int STEPS = 1000;
constexpr int SCALING_STEPS = 300;
constexpr double GOAL = 1.10;
constexpr float STEP = 0.02f;
constexpr float SPACING = 3.0f;
// The character sits 7.25 units from its anchor: 14 segments with the level defaults 5 and 10.
const glm::vec2 CHARACTER_OFFSET(4.35f, -5.8f);
constexpr float CHARACTER_MASS = 1.0f;
constexpr float CHARACTER_RADIUS = 0.4f;

double g_engineMedian = 0, g_rawMedian = 0, g_ratioMedian = 0;
struct ScalingRow {
    int ropes;
    double engine, raw, ratio;
};
std::vector<ScalingRow> g_scaling;

// Stands for the window's renderer: a scene with it is drawn, so the ropes build their tubes.
struct SeenScene : SceneSystem {
    bool Draws() const override { return true; }
};

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

struct Content {
    ContentLibrary library{DANGLE_CONTENT_DIR};
    const SceneObject* segment = nullptr;
    DefaultRopeSettings settings;
    Content() {
        Log::SetConsoleEnabled(false);
        library.ApplyLayers();
        RegisterRopeTypes();
        ReadPhysics2DSettings(library, Physics2DSettings::Global());
        Physics2DSettings::Global().allowSleeping = false;
        segment = library.LoadTemplate("templates/rope_segment.json");
        if (auto s = library.LoadAsset<DefaultRopeSettings>("assets/default_rope_settings.json")) settings = *s;
    }
    static Content& Get() {
        static Content c;
        return c;
    }
};

// ---- through the engine ----------------------------------------------------------------------------------

struct EngineRig {
    Scene scene;
    FrameLoop loop{scene};
    std::vector<Rope*> ropes;
    std::vector<Body2D*> characters;

    explicit EngineRig(bool tubes, int ropeCount = ROPES) {
        Content& c = Content::Get();
        if (tubes) scene.AddSystem<SeenScene>();
        SceneObject* level = scene.CreateObject("Level");
        for (int r = 0; r < ropeCount; ++r) {
            const glm::vec2 a(SPACING * r, 0.0f);
            SceneObject* anchor = scene.CreateObject("Anchor", level);
            anchor->GetTransform().SetPosition({a, 0});
            anchor->Add<Body2D>()->SetBodyType(BodyType2D::Static);
            SceneObject* ch = scene.CreateObject("Character", level);
            ch->SetLayer(Layers::NameToLayer("Character"));
            ch->GetTransform().SetPosition({a + CHARACTER_OFFSET, 0});
            auto* body = ch->Add<Body2D>();
            body->SetMass(CHARACTER_MASS);
            body->SetLinearDrag(0.1f);
            body->SetAngularDrag(0.5f);
            ch->Add<Hinge2D>();
            SceneObject* holder = scene.CreateObject("Holder", ch);
            holder->SetLayer(ch->Layer());
            auto* col = holder->Add<Collider2D>();
            col->SetShape(ColliderShape2D::Circle);
            col->SetRadius(CHARACTER_RADIUS);
            SceneObject* ropeObject = scene.CreateObject("Rope", level);
            auto* rope = ropeObject->Add<Rope>();
            rope->startObject = anchor->Get<Body2D>();
            rope->endObject = body;
            rope->segmentTemplate = const_cast<SceneObject*>(c.segment);
            if (tubes) {
                SceneObject* tube = scene.CreateObject("Tube", ropeObject);
                auto* renderer = tube->Add<RopeRenderer>();
                tube->Add<MeshFilter>();
                renderer->meshRenderer = tube->Add<MeshRenderer>();
                rope->ropeRenderer1 = renderer;
                rope->radius = 0.08f;
            }
            rope->Init(c.settings);
            ropes.push_back(rope);
            characters.push_back(body);
        }
        loop.RunFrame(STEP);  // bodies and joints enter the world
    }
};

// ---- raw Box2D ----------------------------------------------------------------------------------------------

struct RawRig {
    std::unique_ptr<b2World> world;
    std::vector<b2Body*> characters;

    // Mass `mass` spread as the fixtures' shapes spread it: what Body2D does.
    static void SetMass(b2Body* body, float mass) {
        b2MassData shape;
        body->ResetMassData();
        body->GetMassData(&shape);
        const float shapeMass = body->GetMass();
        b2MassData md;
        md.mass = mass;
        md.center = shape.center;
        const float iCentre = shape.I - shapeMass * b2Dot(shape.center, shape.center);
        md.I = iCentre * (mass / shapeMass) + mass * b2Dot(shape.center, shape.center);
        body->SetMassData(&md);
    }

    explicit RawRig(int ropeCount = ROPES) {
        Content& c = Content::Get();
        const Physics2DSettings& ps = Physics2DSettings::Global();
        world = std::make_unique<b2World>(b2Vec2(ps.gravity.x, ps.gravity.y));
        world->SetAllowSleeping(false);
        const Body2D& segBody = *c.segment->Get<Body2D>();
        const Collider2D& segCol = *c.segment->Child(0)->Get<Collider2D>();
        const float d = glm::length(CHARACTER_OFFSET);
        const int n = static_cast<int>(d * c.settings.segmentCountForReferenceDistance / c.settings.referenceDistance);
        const float len = d / n;
        for (int r = 0; r < ropeCount; ++r) {
            const glm::vec2 a(SPACING * r, 0.0f);
            const glm::vec2 e = a + CHARACTER_OFFSET;
            const glm::vec2 dir = CHARACTER_OFFSET / d;
            b2BodyDef anchorDef;
            anchorDef.position.Set(a.x, a.y);
            b2Body* anchor = world->CreateBody(&anchorDef);
            b2Body* previous = anchor;
            for (int i = 0; i < n; ++i) {
                b2BodyDef def;
                def.type = b2_dynamicBody;
                const glm::vec2 p = a + dir * (len * i);
                def.position.Set(p.x, p.y);
                def.linearDamping = segBody.LinearDrag();
                def.angularDamping = segBody.AngularDrag();
                b2Body* seg = world->CreateBody(&def);
                b2PolygonShape box;
                box.SetAsBox(0.5f * segCol.Size().x * len, 0.5f * segCol.Size().y * len,
                             b2Vec2(segCol.Offset().x * len, segCol.Offset().y * len), 0.0f);
                b2FixtureDef fd;
                fd.shape = &box;
                fd.density = 1.0f;
                fd.filter.categoryBits = 0x0002;
                fd.filter.maskBits = 0;  // the rope layer collides with nothing
                seg->CreateFixture(&fd);
                SetMass(seg, segBody.Mass());
                b2RevoluteJointDef jd;
                jd.bodyA = seg;
                jd.bodyB = previous;
                jd.localAnchorA.Set(0.0f, i == 0 ? 0.0f : len);
                jd.localAnchorB.Set(0.0f, 0.0f);
                world->CreateJoint(&jd);
                previous = seg;
            }
            b2BodyDef cd;
            cd.type = b2_dynamicBody;
            cd.position.Set(e.x, e.y);
            cd.linearDamping = 0.1f;
            cd.angularDamping = 0.5f;
            b2Body* ch = world->CreateBody(&cd);
            b2CircleShape circle;
            circle.m_radius = CHARACTER_RADIUS;
            b2FixtureDef fd;
            fd.shape = &circle;
            fd.density = 1.0f;
            fd.filter.categoryBits = 0x0004;
            fd.filter.maskBits = 0x0004;
            ch->CreateFixture(&fd);
            SetMass(ch, CHARACTER_MASS);
            b2RevoluteJointDef jd;
            jd.bodyA = ch;
            jd.bodyB = previous;
            jd.localAnchorA.Set(0.0f, 0.0f);
            jd.localAnchorB = previous->GetLocalPoint(b2Vec2(e.x, e.y));
            world->CreateJoint(&jd);
            characters.push_back(ch);
        }
        world->Step(STEP, ps.velocityIterations, ps.positionIterations);  // as the engine's first step
    }
    void Step() {
        const Physics2DSettings& ps = Physics2DSettings::Global();
        world->Step(STEP, ps.velocityIterations, ps.positionIterations);
    }
};

template <class StepFn>
double TimeSteps(StepFn step, std::vector<double>& times, int steps = STEPS) {
    times.clear();
    for (int i = 0; i < steps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    return Median(times);
}

// Engine and raw runs alternate, each from a freshly built world, so that the load of the machine
// weighs on both alike; the ratio is that of the medians over the runs.
void BM_RopeStepEngineVsRaw(benchmark::State& state) {
    std::vector<double> times, engine, raw, ratio;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            state.PauseTiming();
            auto engineRig = std::make_unique<EngineRig>(false);
            state.ResumeTiming();
            engine.push_back(TimeSteps([&] { engineRig->loop.RunFrame(STEP); }, times));
            state.PauseTiming();
            if (!std::isfinite(engineRig->characters.front()->Position().y)) state.SkipWithError("non-finite position");
            engineRig.reset();
            auto rawRig = std::make_unique<RawRig>();
            state.ResumeTiming();
            raw.push_back(TimeSteps([&] { rawRig->Step(); }, times));
            state.PauseTiming();
            benchmark::DoNotOptimize(rawRig->characters.front()->GetPosition());
            rawRig.reset();
            ratio.push_back(engine.back() / raw.back());
            state.ResumeTiming();
        }
    }
    g_engineMedian = Median(engine);
    g_rawMedian = Median(raw);
    g_ratioMedian = Median(ratio);
    state.counters["engine_median_step_us"] = g_engineMedian;
    state.counters["raw_median_step_us"] = g_rawMedian;
    state.counters["engine_over_raw"] = g_ratioMedian;
    state.counters["bodies"] = ROPES * 15;
}
BENCHMARK(BM_RopeStepEngineVsRaw)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same comparison at other numbers of ropes, engine and raw in turn in this one process.
void BM_RopeStepScaling(benchmark::State& state) {
    const int ropes = static_cast<int>(state.range(0));
    std::vector<double> times, engine, raw, ratio;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            auto engineRig = std::make_unique<EngineRig>(false, ropes);
            engine.push_back(TimeSteps([&] { engineRig->loop.RunFrame(STEP); }, times, SCALING_STEPS));
            engineRig.reset();
            auto rawRig = std::make_unique<RawRig>(ropes);
            raw.push_back(TimeSteps([&] { rawRig->Step(); }, times, SCALING_STEPS));
            benchmark::DoNotOptimize(rawRig->characters.front()->GetPosition());
            rawRig.reset();
            ratio.push_back(engine.back() / raw.back());
        }
    }
    g_scaling.push_back({ropes, Median(engine), Median(raw), Median(ratio)});
    state.counters["engine_median_step_us"] = Median(engine);
    state.counters["raw_median_step_us"] = Median(raw);
    state.counters["engine_over_raw"] = Median(ratio);
}
BENCHMARK(BM_RopeStepScaling)->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

// The physics system alone, as the frame loop calls it once per fixed step.
void BM_RopeStepWorldOnly(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<EngineRig>(false);
        Physics2DWorld& world = rig->scene.System<Physics2DWorld>();
        state.ResumeTiming();
        state.counters["median_step_us"] = TimeSteps([&] { world.FixedStep(STEP); }, times);
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RopeStepWorldOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_RopeStepEngineTube(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<EngineRig>(true);
        state.ResumeTiming();
        state.counters["median_step_us"] = TimeSteps([&] { rig->loop.RunFrame(STEP); }, times);
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RopeStepEngineTube)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
}  // namespace dangle

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    if (dangle::g_engineMedian > 0 && dangle::g_rawMedian > 0)
        std::printf("rope_step: 30 ropes x 14 segments, median step engine %.1f us, raw Box2D %.1f us, engine / raw %.3f "
                    "(goal <= %.2f); load %.1f\n",
                    dangle::g_engineMedian, dangle::g_rawMedian, dangle::g_ratioMedian, dangle::GOAL, load[0]);
    for (const auto& row : dangle::g_scaling)
        std::printf("rope_step: %3d ropes, median step engine %8.1f us, raw Box2D %8.1f us, engine / raw %.3f (goal <= %.2f)\n",
                    row.ropes, row.engine, row.raw, row.ratio, dangle::GOAL);
    return 0;
}
