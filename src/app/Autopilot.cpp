#include "app/Autopilot.h"

#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/UIManager.h"
#include "host/Physics.h"
#include "scenes/RunScene.h"
#include "world/FuelObject.h"
#include "world/GameManager.h"
#include "world/KidGroup.h"
#include "world/KidManager.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {
int NearestLane(float x) {
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (std::fabs(Autopilot::kLanes[i] - x) < std::fabs(Autopilot::kLanes[best] - x)) best = i;
    return best;
}
}  // namespace

Autopilot::Autopilot(host::Runtime& rt, uint64_t seed) : rt_(rt), rng_(static_cast<uint32_t>(seed * 2654435761u)) {}

void Autopilot::Press(const std::string& control, bool down) {
    bool& state = pressed_[control];
    if (state == down) return;
    scenes::RunControls* controls = scenes::RunControls::Instance.get();
    if (!controls) return;
    if (down)
        controls->Hold(control);
    else
        controls->Release(control);
    state = down;
}

bool Autopilot::LaneBlocked(float laneX, float busZ, float range) const {
    // three rays along the lane, from just ahead of the bus's nose
    for (float dx : {-1.2f, 0.0f, 1.2f}) {
        host::RaycastHit hit;
        const glm::vec3 origin(laneX + dx, 1.0f, busZ + 7.0f);
        if (host::Physics::Raycast(origin, glm::vec3(0, 0, 1), &hit, range) && hit.gameObject &&
            hit.gameObject->root()->CompareTag("Vehicle"))
            return true;
        if (hit.gameObject && hit.collider && hit.gameObject->CompareTag("Vehicle")) return true;
    }
    return false;
}

bool Autopilot::TargetFuel(int& lane) const {
    if (GameManager::MODE != eGameMode::FUEL) return false;
    std::vector<FuelObject*> barrels;
    host::FindObjectsOfType(barrels);
    CarControl* car = PlayerController::Car();
    float bestZ = 1e9f;
    for (FuelObject* f : barrels) {
        const glm::vec3 p = f->transform().position();
        const float ahead = p.z - car->transform().position().z;
        if (ahead > 5.0f && ahead < 400.0f && ahead < bestZ) {
            bestZ = ahead;
            lane = NearestLane(p.x);
        }
    }
    return bestZ < 1e9f;
}

int Autopilot::ChooseLane(int current, float busX, float busZ) const {
    std::vector<int> allowed;
    const bool twoWay = GameManager::MODE == eGameMode::TWO_WAY;
    for (int i = 0; i < 4; ++i) {
        const bool oncoming = kLanes[i] > 0.0f;
        if (twoWay && oncoming != wantOncoming_) continue;
        allowed.push_back(i);
    }
    int wanted = current;
    if (std::find(allowed.begin(), allowed.end(), current) == allowed.end())
        wanted = allowed.front() + (kLanes[allowed.front()] < busX ? static_cast<int>(allowed.size()) - 1 : 0);
    int fuelLane;
    if (TargetFuel(fuelLane)) wanted = fuelLane;
    if (!LaneBlocked(kLanes[wanted], busZ, kLookAhead)) return wanted;
    // the nearest free lane, neighbours first
    for (int step = 1; step < 4; ++step)
        for (int dir : {-1, 1}) {
            const int l = wanted + dir * step;
            if (l < 0 || l > 3) continue;
            if (!LaneBlocked(kLanes[l], busZ, kLookAhead)) return l;
        }
    return wanted;
}

bool Autopilot::KidsAhead(float busZ) {
    KidManager* kids = KidManager::Instance.get();
    if (!kids) return false;
    for (auto& g : kids->groups) {
        if (!g || g->isHappy) continue;
        const float ahead = g->transform().position().z - busZ;
        if (ahead > PlayerController::kHornMinAhead + 5.0f && ahead < 120.0f) return true;
    }
    return false;
}

void Autopilot::Tick() {
    CarControl* car = PlayerController::Car();
    if (!car || UIManager::GameState == eGameState::STATE_OVER) {
        for (auto& [name, down] : pressed_)
            if (down) Press(name, false);
        return;
    }
    const double now = rt_.time();
    const glm::vec3 p = car->transform().position();

    if (GameManager::MODE == eGameMode::TWO_WAY && now >= oncomingSwitch_) {
        wantOncoming_ = !wantOncoming_;
        oncomingSwitch_ = now + kOncomingStretch * std::uniform_real_distribution<double>(0.7, 1.3)(rng_);
    }
    if (now >= nextLaneThink_) {
        const int chosen = ChooseLane(lane_, p.x, p.z);
        if (chosen != lane_) ++laneChanges_;
        lane_ = chosen;
        nextLaneThink_ = now + 0.25;
    }

    // speed: full gas unless something is close ahead in the lane the bus is in
    const bool close = LaneBlocked(p.x, p.z, kBrakeDistance + car->speed * 0.15f);
    Press("brake", close);
    Press("gas", !close);

    // steering: aim for the lane centre, easing off early by the steering already applied
    const float error = kLanes[lane_] - p.x;
    const float predicted = error - car->horizontalInput * 4.0f;
    Press("right", predicted > kLaneTolerance);
    Press("left", predicted < -kLaneTolerance);

    if (KidsAhead(p.z) && now - lastHorn_ > 1.5) {
        if (scenes::RunControls* controls = scenes::RunControls::Instance.get()) controls->Tap("horn");
        lastHorn_ = now;
        ++horns_;
    }
}

void Autopilot::Report(nlohmann::ordered_json& out) const {
    out["autopilot"] = {{"lane_changes", laneChanges_}, {"horns", horns_}};
}

}  // namespace app
