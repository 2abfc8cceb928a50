// One frame of a whole run at top speed, with the endless road laying and removing
// pieces, the traffic, the kids and (FUEL) the barrel chain live:
// BM_RunFrame/1 a RUSH run (the target), BM_RunFrame/0 a FUEL run with its barrels;
// BM_RunFrameKeyboard/1 the same RUSH run with the keyboard the device in use (its keys
// steer the wheel every frame and tap the horn now and then, as the desktop does), and
// BM_RunFrameAutopilot/1 with the autopilot driving (it presses the on-screen controls
// before every frame, as in a headless run; `pilot_us` is the processor time of its own
// choices and presses a frame, sampled on one frame in 16 so that reading the thread's clock
// stays out of the figure). Each should cost what the plain one does. Every repetition
// plays the same fixed number of frames from the same start, so two builds, or two
// drivers, are timed over the same stretch of road.
#include "app/Autopilot.h"
#include "common/GameStatics.h"
#include "common/ScratchRuntime.h"
#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/UIManager.h"
#include "host/Log.h"
#include "host/Physics.h"
#include "host/PrefStore.h"
#include "host/ControlPresser.h"
#include "host/Runtime.h"
#include "driving/RunControls.h"
#include "scenes/RunScene.h"
#include "scenes/TrafficBuilder.h"
#include "scenes/WorldBuilder.h"
#include "services/save/SaveLoad.h"
#include "world/GameManager.h"
#include "world/RoadManager.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMeasuredFrames = 20000;  // a repetition: about 5.5 minutes of play at top speed
constexpr long long kPilotSample = 16;  // the pilot's own time is read on one frame in this many

struct Run {
    testcommon::ScratchDir scratch{"parapap-run-bench"};
    std::unique_ptr<host::Runtime> rt;
    CarControl* car = nullptr;
    PlayerController* bus = nullptr;

    explicit Run(int mode) {
        testcommon::ResetGameStatics();
        host::Runtime::Options o = scratch.Options(7);
        o.headless = true;
        rt = std::make_unique<host::Runtime>(o);
        rt->prefs().SetInt("Mode", mode);
        for (const char* key : {"FinishTut", "FinishTimerTut", "FinishTwoTut"}) rt->prefs().SetInt(key, 1);
        scenes::RegisterRunScene(*rt);
        rt->LoadScene(scenes::kRunSceneBuildIndex);
        rt->Step(kFrame);
        car = PlayerController::Car();
        bus = PlayerController::_Instance.get();
        if (!car || !bus || !RunControls::Find()) return;
        RunControls::Find()->Hold("gas");
        for (int i = 0; i < 6000 && car->speed < static_cast<float>(car->maxSpeed); ++i) {
            bus->health = bus->maxHealth;
            rt->Step(kFrame);
        }
        // From here the bus holds its top speed whatever it touches, so every measured
        // frame lays road and meets traffic at the highest rate a run has; and the
        // game-over summary no longer listens, so neither a crash nor the rush clock
        // stops the run (a game-over frame writes files, which is not what is measured).
        car->minSpeed = car->maxSpeed;
        if (UIManager::Instance) GameManager::OnGameOver.Remove(UIManager::Instance.get());
    }
    ~Run() { rt.reset(); }
    bool Over() const { return UIManager::GameState == eGameState::STATE_OVER; }
};

enum class Driver { Plain, Keyboard, Autopilot };

// Processor time of this thread (the benchmark's CPU column counts the same).
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void RunFrames(benchmark::State& state, Driver driver) {
    const int mode = static_cast<int>(state.range(0));
    auto run = std::make_unique<Run>(mode);
    if (!run->car || !RoadManager::instance()) {
        state.SkipWithError("the run scene has no bus or no road");
        return;
    }
    std::unique_ptr<app::Autopilot> pilot;
    if (driver == Driver::Autopilot) pilot = std::make_unique<app::Autopilot>(*run->rt, 7);
    int restarts = 0;
    long long frame = 0;
    double pilotSeconds = 0.0;  // of the sampled frames, the autopilot's own choices and presses
    long long pilotSampled = 0;
    for (auto _ : state) {
        run->bus->health = run->bus->maxHealth;  // crashes and the fuel drain never end the run
        if (driver == Driver::Keyboard) {
            // what the desktop does for held steering keys and a horn key: the device in
            // use is the keyboard, the wheel follows the keys every frame
            run->rt->input.lastDevice = host::InputDevice::Keyboard;
            run->rt->input.PressKey(frame % 120 < 60 ? "Left" : "Right");
            if (host::ControlPresser* p = host::FindControlPresser()) {
                p->Axis("wheel", frame % 120 < 60 ? -0.3f : 0.3f);
                if (frame % 90 == 0) p->Tap("horn");
            }
        }
        if (pilot && frame % kPilotSample == 0) {
            const double t0 = ThreadSeconds();
            pilot->Tick();
            pilotSeconds += ThreadSeconds() - t0;
            ++pilotSampled;
        } else if (pilot) {
            pilot->Tick();
        }
        run->rt->Step(kFrame);
        ++frame;
        if (run->Over()) {  // should not happen (see Run); a fresh run, off the clock, counted
            state.PauseTiming();
            pilot.reset();
            run.reset();
            run = std::make_unique<Run>(mode);
            if (driver == Driver::Autopilot) pilot = std::make_unique<app::Autopilot>(*run->rt, 7);
            ++restarts;
            state.ResumeTiming();
        }
    }
    state.counters["pairs"] = static_cast<double>(run->rt->physics().touchingPairCount());
    state.counters["bpairs"] = static_cast<double>(run->rt->physics().broadphasePairCount());
    state.counters["colliders"] = static_cast<double>(run->rt->physics().colliderCount());
    state.counters["restarts"] = restarts;
    if (driver == Driver::Autopilot && pilotSampled > 0)
        state.counters["pilot_us"] = pilotSeconds / static_cast<double>(pilotSampled) * 1e6;
    state.counters["t"] = run->rt->time();
    state.counters["speed"] = run->car ? run->car->speed : 0.0f;
    state.counters["z"] = run->car ? run->car->transform().position().z : 0.0f;
}

void BM_RunFrame(benchmark::State& state) { RunFrames(state, Driver::Plain); }
void BM_RunFrameKeyboard(benchmark::State& state) { RunFrames(state, Driver::Keyboard); }
void BM_RunFrameAutopilot(benchmark::State& state) { RunFrames(state, Driver::Autopilot); }
BENCHMARK(BM_RunFrame)->Arg(1)->Arg(0)->Iterations(kMeasuredFrames)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RunFrameKeyboard)->Arg(1)->Iterations(kMeasuredFrames)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RunFrameAutopilot)->Arg(1)->Iterations(kMeasuredFrames)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
