// One frame of the host runtime with a scene of the size a run has.
#include "host/Log.h"
#include "host/Physics.h"
#include "host/Runtime.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace host;

namespace {

// The small per-object work every scene object does.
class Ticker : public Behaviour<Ticker> {
public:
    float phase = 0.0f;
    void FixedUpdate() override { phase += Time::deltaTime(); }
    void Update() override {
        if (phase > 10.0f) phase -= 10.0f;
    }
};

// Drives its object along +z, wrapping round a stretch of road.
class Driver : public Behaviour<Driver> {
public:
    float speed = 10.0f;
    float wrapAt = 240.0f;
    void FixedUpdate() override {
        glm::vec3 p = transform().localPosition;
        p.z += speed * Time::deltaTime();
        if (p.z > wrapAt) p.z -= wrapAt;
        transform().localPosition = p;
    }
};

// Counts what it is told, so the reports are not optimised away.
class Counter : public Behaviour<Counter> {
public:
    long long reports = 0;
    void OnCollisionEnter(const Collision&) override { ++reports; }
    void OnCollisionExit(const Collision&) override { ++reports; }
    void OnTriggerEnter(Collider&) override { ++reports; }
    void OnTriggerExit(Collider&) override { ++reports; }
};

constexpr int kObjects = 200;
constexpr int kMovingColliders = 60;
constexpr float kLaneX[4] = {-10.5f, -3.5f, 3.5f, 10.5f};

struct BenchScene {
    Runtime rt{[] {
        Runtime::Options o;
        o.seed = 1;
        return o;
    }()};
    int colliders = 0;

    BenchScene() { Log::SetEcho(false); }

    GameObject* Plain(const std::string& name) {
        GameObject* g = NewObject(name);
        g->AddComponent<Ticker>();
        return g;
    }
    BoxCollider* Box(GameObject* g, glm::vec3 size, glm::vec3 centre = glm::vec3(0.0f), bool trigger = false) {
        auto* c = g->AddComponent<BoxCollider>();
        c->size = size;
        c->center = centre;
        c->isTrigger = trigger;
        ++colliders;
        return c;
    }
    int objects = 0;
};

// Road traffic in four lanes at lane speeds, and the player's bus overtaking in lane 1
// with its body, bumper, overtake zone and the long zone that trails it, so contacts and
// trigger overlaps begin and end all the time.
BenchScene* TrafficScene() {
    auto* s = new BenchScene;
    GameObject* bus = s->Plain("bus");
    bus->transform().localPosition = {kLaneX[1], 0.0f, 0.0f};
    bus->AddComponent<Rigidbody>();
    bus->AddComponent<Counter>();
    auto* driver = bus->AddComponent<Driver>();
    driver->speed = 55.0f;
    s->Box(bus, {2.5f, 3.0f, 10.0f});                                      // body
    s->Box(bus, {2.5f, 1.0f, 0.5f}, {0.0f, -0.5f, 5.2f});                  // bumper
    s->Box(bus, {16.0f, 3.0f, 14.0f}, glm::vec3(0.0f), true);              // overtake zone
    s->Box(bus, {40.0f, 10.0f, 80.0f}, {0.0f, 0.0f, -20.0f}, true);        // trailing zone
    s->objects = 1;
    for (int i = 0; s->colliders < kMovingColliders; ++i, ++s->objects) {
        GameObject* car = s->Plain("car" + std::to_string(i));
        const int lane = i % 4;
        car->transform().localPosition = {kLaneX[lane], 0.0f, 17.0f * static_cast<float>(i / 4)};
        car->AddComponent<Rigidbody>();
        car->AddComponent<Counter>();
        car->AddComponent<Driver>()->speed = 30.0f + 3.0f * static_cast<float>(lane);
        s->Box(car, {2.0f, 2.0f, 4.0f});
    }
    for (; s->objects < kObjects; ++s->objects) s->Plain("prop" + std::to_string(s->objects));
    for (int i = 0; i < 50; ++i) s->rt.Step(0.02f);
    return s;
}

// The same objects, but every vehicle drives through the others of its lane: a crowded
// worst case with dozens of boxes touching at any time.
BenchScene* CrowdedScene() {
    auto* s = new BenchScene;
    for (int i = 0; s->colliders < kMovingColliders; ++i, ++s->objects) {
        GameObject* car = s->Plain("car" + std::to_string(i));
        car->transform().localPosition = {kLaneX[i % 4], 0.0f, 16.0f * static_cast<float>(i / 4)};
        car->AddComponent<Rigidbody>();
        car->AddComponent<Counter>();
        car->AddComponent<Driver>()->speed = 30.0f + static_cast<float>(i % 7) * 3.0f;
        s->Box(car, {2.0f, 2.0f, 4.0f});
    }
    for (; s->objects < kObjects; ++s->objects) s->Plain("prop" + std::to_string(s->objects));
    for (int i = 0; i < 50; ++i) s->rt.Step(0.02f);
    return s;
}

// One frame of 0.02 s, which is exactly one physics step: 200 active objects with a
// small component, 60 of them moving box colliders.
void RunFrames(benchmark::State& state, BenchScene* (*make)()) {
    std::unique_ptr<BenchScene> scene(make());
    size_t touching = 0;
    long long frames = 0;
    for (auto _ : state) {
        scene->rt.Step(0.02f);
        touching += scene->rt.physics().touchingPairCount();
        ++frames;
    }
    state.counters["colliders"] = static_cast<double>(scene->rt.physics().colliderCount());
    state.counters["touching"] = frames ? static_cast<double>(touching) / static_cast<double>(frames) : 0.0;
}
void BM_HostFrame(benchmark::State& state) { RunFrames(state, TrafficScene); }
void BM_HostFrameCrowded(benchmark::State& state) { RunFrames(state, CrowdedScene); }
BENCHMARK(BM_HostFrame)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_HostFrameCrowded)->Repetitions(9)->ReportAggregatesOnly(true);

// The rays one traffic driver casts in a physics step (one forward, six sideways).
void BM_PhysicsTrafficRays(benchmark::State& state) {
    std::unique_ptr<BenchScene> scene(TrafficScene());
    const glm::vec3 origin(kLaneX[2], 0.0f, 50.0f);
    const glm::vec3 dirs[7] = {{0, 0, 1}, {-1, 0, 0}, {-1, 0, 1}, {-1, 0, -1}, {1, 0, 0}, {1, 0, 1}, {1, 0, -1}};
    for (auto _ : state) {
        int hits = Physics::Raycast(origin, dirs[0], 25.0f);
        for (int i = 1; i < 7; ++i) hits += Physics::Raycast(origin, dirs[i], 8.0f);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PhysicsTrafficRays);

}  // namespace
