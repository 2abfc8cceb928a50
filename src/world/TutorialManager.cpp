/*
 * Runs the lessons as a chain in which each stage starts the next: timed calls lead from the
 * steering hint to the horn lesson, the horn button leads to the last lesson, and that lesson's
 * button ends the tutorial. A lesson halts the run by setting STATE_PAUSE, and its Finish method
 * must set the run going again. While waiting for something to meet, the horn lesson looks through
 * a repeating call and the last one through FixedUpdate and watch_.
 */
#include "world/TutorialManager.h"

#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/RunState.h"
#include "driving/UIManager.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "world/AIController.h"
#include "world/AIManager.h"
#include "world/GameManager.h"
#include "world/KidGroup.h"
#include "world/KidManager.h"

#include <cmath>
#include <utility>
#include <vector>


bool TutorialManager::Driving() {
    // a run paused by the player (or by the revive offer) or over must not be taken over by
    // a lesson: its button would set the run going again
    return RunState::GameState == eGameState::STATE_PLAYING;
}

void TutorialManager::Show(const host::Ref<host::GameObject>& g, bool shown) {
    if (g) g->SetActive(shown);
}

bool TutorialManager::Shown(const host::Ref<host::GameObject>& g) { return g && g->activeSelf(); }

void TutorialManager::Start() {
    // When this mode's tutorial is already done, nothing is scheduled and watch_ stays None, so
    // FixedUpdate has no work.
    finishTut = TutorialDone(GameManager::MODE);
    Show(camera, finishTut);
    if (!finishTut) ControlTutorial();
}

// ---- 1. the controls

void TutorialManager::ControlTutorial() {
    const int steer = host::Runtime::Current().prefs().GetInt("Steer", 0);
    // A missing preference counts as 0; any value other than 0 and 1 shows control3.
    Show(steer == 0 ? control : steer == 1 ? control2 : control3, true);
    for (const auto* g : {&health, &timer, &distanceScore, &parapapScore, &opposite, &highspeedScore, &horn})
        Show(*g, false);
    Invoke("HideControl", kControlTime, [this] { HideControl(); });
}

void TutorialManager::HideControl() {
    // All three are hidden, so it does not matter if the steering preference has changed since the
    // hint came up.
    Show(control, false);
    Show(control2, false);
    Show(control3, false);
    Invoke("ParapapTutorial", kGapTime, [this] { ParapapTutorial(); });
}

// ---- 2. the horn for the kids

void TutorialManager::ParapapTutorial() {
    if (KidManager* kids = KidManager::Instance.get()) kids->SpawnKid();
    if (hornBtn) hornBtn->onClick.AddListener(this, [this] { FinishParapap(); });
    InvokeRepeating("CheckParapap", 0.0f, kCheckPeriod, [this] { CheckParapap(); });
}

void TutorialManager::CheckParapap() {
    if (Shown(parapap) || !Driving()) return;
    const KidManager* kids = KidManager::Instance.get();
    const KidGroup* group = kids && !kids->groups.empty() ? kids->groups.front().get() : nullptr;
    const CarControl* bus = PlayerController::Car();
    if (!group || !bus) return;  // no group yet: the lesson waits
    const float dz = group->transform().position().z - bus->transform().position().z;
    // With the bus at z 500, groups at 401 and 599 trigger the lesson, one at 600 does not.
    if (std::fabs(dz) >= kKidReach) return;
    Show(horn, true);
    RunState::GameState = eGameState::STATE_PAUSE;
    Show(parapap, true);
    CancelInvoke("CheckParapap");
}

void TutorialManager::FinishParapap() {
    RunState::GameState = eGameState::STATE_PLAYING;
    // A listener left here would start the last lesson again at the next press of the horn.
    if (hornBtn) hornBtn->onClick.RemoveAllListeners();
    Show(parapapScore, true);
    Show(parapap, false);
    LastTutorial();
}

// ---- 3. the health/fuel bar or the rush clock

void TutorialManager::LastTutorial() {
    // The traffic must be placed before Vehicle() is called, which then picks `ai` from the new
    // list.
    PlaceLessonTraffic();
    ai.reset();
    Vehicle();
    if (GameManager::MODE == eGameMode::RUSH) {
        if (timerBtn) timerBtn->onClick.AddListener(this, [this] { FinishTimer(); });
        watch_ = Watch::Timer;
    } else {
        if (healthBtn) healthBtn->onClick.AddListener(this, [this] { FinishHealth(); });
        watch_ = Watch::Health;
    }
}

void TutorialManager::FixedUpdate() {
    if (watch_ == Watch::Health) CheckHealth();
    else if (watch_ == Watch::Timer) CheckTimer();
}

int TutorialManager::BusLane() {
    const AIManager* traffic = AIManager::Instance.get();
    const CarControl* bus = PlayerController::Car();
    if (!traffic || !bus || traffic->xSpawnPosition.empty()) return kSecondLane;
    const float x = bus->transform().position().x;
    int best = 0;
    // The strict comparison keeps the lower lane on a tie: with centres at -7, 0 and 7, a bus at x
    // 3.5 is in lane 1.
    for (size_t i = 1; i < traffic->xSpawnPosition.size(); ++i)
        if (std::fabs(traffic->xSpawnPosition[i] - x) < std::fabs(traffic->xSpawnPosition[static_cast<size_t>(best)] - x))
            best = static_cast<int>(i);
    return best;
}

std::pair<int, int> TutorialManager::LessonLanes(int busLane, int lanes) {
    // the two nearest lanes beside the bus's own, the left one first when both are as near
    std::vector<int> beside;
    // The search widens one lane at a time: of 4 lanes, bus lane 1 gives 0 and 2, lane 0 gives 1
    // and 2, lane 3 gives 2 and 1.
    for (int d = 1; d < lanes && beside.size() < 2; ++d)
        for (int lane : {busLane - d, busLane + d})
            if (lane >= 0 && lane < lanes && beside.size() < 2) beside.push_back(lane);
    if (beside.empty()) return {kFirstLane, kSecondLane};
    // With only two lanes there is one beside the bus, and both vehicles share it.
    return {beside[0], beside.size() > 1 ? beside[1] : beside[0]};
}

void TutorialManager::PlaceLessonTraffic() {
    AIManager* traffic = AIManager::Instance.get();
    if (!traffic) return;
    lessonTraffic_.clear();
    // beside the bus, never in its lane: the lesson's pause ends with the bus at speed a few
    // metres behind the vehicle it met
    const auto [first, second] = LessonLanes(BusLane(), static_cast<int>(traffic->xSpawnPosition.size()));
    // A Spawn that gives no car, or a car without an AIController, adds nothing, so the list may
    // end up with fewer than two entries.
    for (const auto& [id, lane] : {std::pair{kFirstVehicle, first}, std::pair{kSecondVehicle, second}})
        if (CarControl* car = traffic->Spawn(id, lane))
            if (AIController* driver = car->GetComponent<AIController>()) lessonTraffic_.emplace_back(driver);
}

void TutorialManager::ClearBusLane() {
    const CarControl* bus = PlayerController::Car();
    const AIManager* traffic = AIManager::Instance.get();
    if (!bus || !traffic) return;
    const float x = bus->transform().position().x, z = bus->transform().position().z;
    std::vector<AIController*> vehicles, inTheWay;
    host::FindObjectsOfType(vehicles);
    for (AIController* v : vehicles) {
        const glm::vec3 p = v->transform().position();
        // For a bus at x 0, z 100, a vehicle at x 3.4, z 189 is taken; one at x 3.5, at z 190 or
        // level at z 100 stays.
        if (std::fabs(p.x - x) < kLaneHalfWidth && p.z > z && p.z - z < kClearAhead) inTheWay.emplace_back(v);
    }
    for (AIController* v : inTheWay) v->Disable();
}

AIController* TutorialManager::Vehicle() {
    const CarControl* bus = PlayerController::Car();
    auto nearest = [&]() -> AIController* {
        AIController* best = nullptr;
        float bestDz = 0.0f;
        for (const auto& v : lessonTraffic_) {
            AIController* c = v.get();
            if (!c || c->gameObject()->pendingDestroy() || !c->gameObject()->activeInHierarchy()) continue;
            // Without a bus all distances are 0 and the first usable vehicle wins.
            const float dz = bus ? c->transform().position().z - bus->transform().position().z : 0.0f;
            // The distance is signed: between a vehicle 60 ahead and one 15 behind, the one behind
            // (-15) is chosen.
            if (!best || dz < bestDz) best = c, bestDz = dz;
        }
        return best;
    };
    AIController* v = nearest();
    // A filled list without a usable vehicle means that the placed ones are gone; an empty list
    // does not lead to a new placing.
    if (!v && !lessonTraffic_.empty()) {
        PlaceLessonTraffic();  // outrun and removed: the lesson's vehicles come again
        v = nearest();
    }
    if (!v && lessonTraffic_.empty() && !AIManager::Instance)
        if (host::GameObject* g = host::FindWithTag("Vehicle")) v = g->GetComponent<AIController>();  // no spawner
    // Null is stored too, so `ai` does not keep a vehicle that no longer qualifies.
    ai = v;
    return v;
}

bool TutorialManager::PauseAtVehicle(const host::Ref<host::GameObject>& shown) {
    // Tested before Vehicle(), which may spawn traffic: nothing is placed while the run is paused
    // or over.
    if (Shown(shown) || !Driving()) return false;
    const AIController* v = Vehicle();
    const CarControl* bus = PlayerController::Car();
    if (!v || !bus) return false;  // nothing to meet yet: the lesson waits
    // With the bus at z 100, a vehicle at 119 pauses the run and one at 120 does not; one already
    // passed gives a negative distance and pauses it as well.
    if (v->transform().position().z - bus->transform().position().z >= kVehicleReach) return false;
    RunState::GameState = eGameState::STATE_PAUSE;
    return true;
}

void TutorialManager::CheckHealth() {
    if (!PauseAtVehicle(health)) return;
    Show(health, true);
    Show(healthGO, true);
    // RUSH does not come here through FixedUpdate, since LastTutorial gives it Watch::Timer; that
    // leaves twoHealth for TWO_WAY.
    Show(GameManager::MODE == eGameMode::FUEL ? fuelHealth : twoHealth, true);
    // Ends the looking. The bar itself stays on screen after the lesson; FinishHealth hides
    // healthGO alone.
    watch_ = Watch::None;
}

void TutorialManager::CheckTimer() {
    if (!PauseAtVehicle(timer)) return;
    Show(timer, true);
    Show(timerGO, true);
    watch_ = Watch::None;
}

void TutorialManager::FinishHealth() {
    if (healthBtn) healthBtn->onClick.RemoveAllListeners();
    Show(healthGO, false);
    Show(distanceScore, true);
    Show(highspeedScore, true);
    if (GameManager::MODE == eGameMode::TWO_WAY) {
        MarkTutorialDone(eGameMode::TWO_WAY);
        Show(opposite, true);
    } else if (GameManager::MODE == eGameMode::FUEL) {
        MarkTutorialDone(eGameMode::FUEL);
    }
    Show(camera, true);
    // Set before the run goes on, because a run with its tutorial unfinished does not count.
    finishTut = true;
    // The lane is cleared while the run is still paused, so the bus does not move off into a
    // vehicle ahead of it.
    ClearBusLane();
    if (UIManager* ui = UIManager::Instance.get()) ui->Resume();
    else RunState::GameState = eGameState::STATE_PLAYING;  // no countdown to run: never stay paused
    if (AIManager* traffic = AIManager::Instance.get()) traffic->ResetCoolDown();
}

// The RUSH counterpart of FinishHealth. Both keep the same order: listener off, mode marked as
// done, finishTut set, lane cleared, and only then the run resumed, so a change to one usually
// concerns the other.
void TutorialManager::FinishTimer() {
    if (timerBtn) timerBtn->onClick.RemoveAllListeners();
    Show(camera, true);
    Show(timerGO, false);
    Show(distanceScore, true);
    Show(highspeedScore, true);
    MarkTutorialDone(eGameMode::RUSH);
    finishTut = true;
    ClearBusLane();
    if (UIManager* ui = UIManager::Instance.get()) ui->Resume();
    else RunState::GameState = eGameState::STATE_PLAYING;  // no countdown to run: never stay paused
    if (AIManager* traffic = AIManager::Instance.get()) traffic->ResetCoolDown();
}

