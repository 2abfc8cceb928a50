#include "app/Autopilot.h"

#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/RunControls.h"
#include "driving/RunState.h"
#include "driving/UIInput.h"
#include "host/Physics.h"
#include "scenes/RunScene.h"
#include "world/FuelObject.h"
#include "world/GameManager.h"
#include "world/KidGroup.h"
#include "world/KidManager.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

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

bool Autopilot::Held(std::string_view control) const {
    RunControls* controls = RunControls::Find();
    host::GameObject* w = controls ? controls->Widget(control) : nullptr;
    if (!w) return false;
    // the button's own state is the truth: a finger that went down on a panel over it, or
    // whose press the screen ended (the control hidden for a revive offer), holds nothing
    if (const UIInput* in = w->GetComponent<UIInput>()) return in->isPressed;
    return controls->IsHeld(control);
}

void Autopilot::Press(std::string_view control, bool down) {
    RunControls* controls = RunControls::Find();
    if (!controls) return;
    const bool finger = controls->IsHeld(control);
    if (!down) {
        if (finger) controls->Release(control);
        return;
    }
    if (Held(control)) return;
    // a finger that holds nothing real is lifted first, then put down again once the
    // control can take it (not while a panel lies over it)
    if (finger) controls->Release(control);
    host::GameObject* w = controls->Widget(control);
    if (!w || !w->activeInHierarchy()) return;
    controls->HoldIfOnTop(control);
}

namespace {
// What the pilot's rays look for: traffic, whatever part of a vehicle they meet.
bool IsVehicle(const host::Collider& c) { return c.gameObject() && c.gameObject()->root()->CompareTag("Vehicle"); }
}  // namespace

float Autopilot::ClearAhead(float laneX, float fromZ, float range) const {
    // three rays along the lane: the nearest traffic vehicle within range, or range
    const float dxs[] = {-1.3f, 0.0f, 1.3f};
    glm::vec3 origins[3];
    for (int i = 0; i < 3; ++i) origins[i] = glm::vec3(laneX + dxs[i], 1.0f, fromZ);
    host::RaycastHit hits[3];
    bool found[3];
    host::Physics::RaycastFan(origins, glm::vec3(0, 0, 1), range, IsVehicle, hits, found);
    float nearest = range;
    for (int i = 0; i < 3; ++i)
        if (found[i]) nearest = std::min(nearest, hits[i].point.z - fromZ);
    return nearest;
}

bool Autopilot::InPath(const host::GameObject& vehicle, float x) {
    return std::fabs(vehicle.transform().position().x - x) < kPathHalfWidth;
}

float Autopilot::RoomNeeded(const host::GameObject& vehicle, float busSpeed) {
    const CarControl* other = vehicle.GetComponent<CarControl>();
    const float otherSpeed = other ? other->speed * (vehicle.transform().forward().z < 0.0f ? -1.0f : 1.0f) : 0.0f;
    const float closing = std::max(0.0f, busSpeed - otherSpeed);
    // room to shed the closing speed at the bus's braking rate, with a margin
    return kBrakeDistance + closing * kHeadway + closing * closing / (2.0f * kBusBraking);
}

bool Autopilot::PathClosing(float x, float fromZ, float busSpeed) const {
    // a fan of rays wide enough to see a vehicle pulling in from the next lane; a vehicle
    // counts when its body overlaps the bus's path, and is too close when the gap is less
    // than the bus covers in kHeadway seconds at the speed it closes in
    const float range = std::min(kBrakeDistance + busSpeed * kHeadway + busSpeed * busSpeed / kBusBraking, 250.0f);
    const float dxs[] = {-3.2f, -1.6f, -0.6f, 0.6f, 1.6f, 3.2f};
    constexpr int kRays = 6;
    glm::vec3 origins[kRays];
    for (int i = 0; i < kRays; ++i) origins[i] = glm::vec3(x + dxs[i], 1.0f, fromZ);
    // The rays can only find a vehicle too close when one in the path has a box that begins
    // nearer than the room the bus needs for it; without one the answer is no, whatever the
    // rays would meet, and they are not cast. (A hit lies in its box's bounds; the slack is
    // far beyond rounding, also far down the road where the coordinates are large.)
    const float slack = 1.0f + 1.0e-4f * std::fabs(fromZ + range);
    const auto worth = [&](std::span<const host::ColliderBounds> boxes) {
        for (const host::ColliderBounds& box : boxes) {
            const host::GameObject& v = *box.collider->gameObject()->root();
            if (InPath(v, x) && box.lo.z - slack - fromZ < RoomNeeded(v, busSpeed)) return true;
        }
        return false;
    };
    host::RaycastHit hits[kRays];
    bool found[kRays];
    host::Physics::RaycastFanIf(origins, glm::vec3(0, 0, 1), range, IsVehicle, worth, hits, found);
    for (int i = 0; i < kRays; ++i) {
        if (!found[i]) continue;
        const host::RaycastHit& hit = hits[i];
        const host::GameObject& v = *hit.gameObject->root();
        if (InPath(v, x) && hit.point.z - fromZ < RoomNeeded(v, busSpeed)) return true;
    }
    return false;
}

bool Autopilot::LaneBlocked(float laneX, float busZ, float range) const {
    // from beside the bus's tail, so a lane change never cuts into a vehicle alongside
    const float from = busZ - kBusHalfLength - kSideMargin;
    return ClearAhead(laneX, from, range + busZ - from) < range + busZ - from;
}

float Autopilot::LookAhead(int lane, float speed) const {
    const bool oncoming = GameManager::MODE == eGameMode::TWO_WAY && kLanes[lane] > 0.0f;
    // oncoming traffic closes at the sum of both speeds, so look much further there
    return oncoming ? 80.0f + speed * 2.5f : 30.0f + speed * 1.0f;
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

int Autopilot::ChooseLane(int current, float busX, float busZ, float speed) const {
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
    auto freeLane = [&](int l) { return !LaneBlocked(kLanes[l], busZ, LookAhead(l, speed)); };
    // one lane at a time, and only into a lane that is clear beside the bus
    auto towards = [&](int target) {
        if (target == current) return current;
        const int next = current + (target > current ? 1 : -1);
        return LaneBlocked(kLanes[next], busZ, 25.0f + speed * 0.3f) ? current : next;
    };
    if (freeLane(wanted)) return towards(wanted);
    // the nearest free lane, neighbours first
    for (int step = 1; step < 4; ++step)
        for (int dir : {-1, 1}) {
            const int l = wanted + dir * step;
            if (l >= 0 && l <= 3 && freeLane(l)) return towards(l);
        }
    // nothing free: the neighbour with clearly more room ahead, if any
    int best = current;
    float room = ClearAhead(kLanes[current], busZ, 300.0f);
    for (int l : {current - 1, current + 1}) {
        if (l < 0 || l > 3 || LaneBlocked(kLanes[l], busZ, 15.0f)) continue;
        const float r = ClearAhead(kLanes[l], busZ, 300.0f);
        if (r > room + 10.0f) best = l, room = r;
    }
    return best;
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

bool Autopilot::PlayLesson(double now) {
    RunControls* controls = RunControls::Find();
    if (!controls) return false;
    // a lesson popup waits for its button: read it for a moment, as a new player would, then tap
    // (the horn lesson asks for the horn itself)
    const std::pair<const char*, const char*> lessons[kLessons] = {
        {"tutorial-horn", "horn"}, {"tutorial-health", "tutorial-health"}, {"tutorial-timer", "tutorial-timer"}};
    // the lesson widgets are fixed once the control set is built: looked up again only for
    // another control set
    if (lessonControls_.get() != controls) {
        lessonControls_ = controls;
        for (int i = 0; i < kLessons; ++i) lessonWidgets_[i] = controls->Widget(lessons[i].first);
    }
    for (int i = 0; i < kLessons; ++i) {
        const char* press = lessons[i].second;
        host::GameObject* lesson = lessonWidgets_[i].get();
        if (!lesson || !lesson->activeInHierarchy()) continue;
        if (lessonSeen_ < 0.0) lessonSeen_ = now;
        if (now - lessonSeen_ >= kReadingTime) {
            controls->Tap(press);
            ++lessons_;
            lessonSeen_ = -1.0;
        }
        return true;
    }
    lessonSeen_ = -1.0;
    return false;
}

void Autopilot::Tick() {
    CarControl* car = PlayerController::Car();
    // the controls are laid out in the scene's first frame: a press before it would land on a
    // control set that is about to be swapped
    if (rt_.frameCount() == 0) return;
    if (!car || RunState::GameState == eGameState::STATE_OVER) {
        for (const char* control : kDriven) Press(control, false);
        return;
    }
    const double now = rt_.time();
    const glm::vec3 p = car->transform().position();
    if (PlayLesson(now)) return;
    // paused (a panel, the countdown): nothing to steer round; the fingers stay as they are
    if (RunState::GameState == eGameState::STATE_PAUSE) return;

    if (GameManager::MODE == eGameMode::TWO_WAY && now >= oncomingSwitch_) {
        wantOncoming_ = !wantOncoming_;
        oncomingSwitch_ = now + kOncomingStretch * std::uniform_real_distribution<double>(0.7, 1.3)(rng_);
    }
    // a new lane is chosen only once the bus has settled in the one it moved to
    const bool settled = std::fabs(kLanes[lane_] - p.x) < 1.0f;
    if (now >= nextLaneThink_ && settled) {
        const int chosen = ChooseLane(lane_, p.x, p.z, car->speed);
        if (chosen != lane_) ++laneChanges_;
        lane_ = chosen;
        nextLaneThink_ = now + 0.2;
    }

    // speed: full gas unless a vehicle is close ahead in the bus's path; while moving over
    // to a free lane keep a crawl so the steering still bites
    const bool movingOver = std::fabs(kLanes[lane_] - p.x) > 1.5f;
    const float nose = p.z + kBusHalfLength;
    const bool close = PathClosing(p.x, nose, car->speed) || (movingOver && PathClosing(kLanes[lane_], nose, car->speed));
    // an oncoming vehicle in the way: braking does not help, leave for the own side now
    if (close && GameManager::MODE == eGameMode::TWO_WAY && kLanes[lane_] > 0.0f && wantOncoming_) {
        wantOncoming_ = false;
        oncomingSwitch_ = now + kOncomingStretch;
        const int chosen = ChooseLane(lane_, p.x, p.z, car->speed);
        if (chosen != lane_) ++laneChanges_;
        lane_ = chosen;
    }
    // stopped behind something with no lane to move to: after a moment pick a neighbour
    // that is clear beside the bus and creep over
    if (close && !movingOver && car->speed < 1.0f) {
        if (stoppedSince_ < 0.0) stoppedSince_ = now;
        const double stopped = now - stoppedSince_;
        if (stopped > 1.5) {
            int pick = -1;
            for (int l : {lane_ - 1, lane_ + 1})
                if (pick < 0 && l >= 0 && l <= 3 && !LaneBlocked(kLanes[l], p.z, 4.0f)) pick = l;
            // hemmed in for long: squeeze towards the side with more road
            if (pick < 0 && stopped > 4.0) pick = lane_ > 0 ? lane_ - 1 : lane_ + 1;
            if (pick >= 0) {
                lane_ = pick;
                ++laneChanges_;
                stoppedSince_ = now;
            }
        }
    } else {
        stoppedSince_ = -1.0;
    }
    bool gas = !close, brake = close;
    if (close && std::fabs(kLanes[lane_] - p.x) > 1.5f) {
        gas = car->speed < kCrawlSpeed;
        brake = car->speed > kCrawlSpeed * 1.5f;
    }
    Press("brake", brake);
    Press("gas", gas);

    // steering: a sideways speed towards the lane centre that eases off as the bus nears it
    const double dt = now - lastTick_;
    const float vx = dt > 0.0 && lastTick_ >= 0.0 ? static_cast<float>((p.x - lastX_) / dt) : 0.0f;
    lastTick_ = now;
    lastX_ = p.x;
    const float error = kLanes[lane_] - p.x;
    const float wantVx = std::clamp(error * kSteerGain, -kMaxSideSpeed, kMaxSideSpeed);
    const float tolerance = std::fabs(error) < kLaneTolerance ? 0.8f : 0.4f;
    Press("right", vx < wantVx - tolerance);
    Press("left", vx > wantVx + tolerance);

    if (KidsAhead(p.z) && now - lastHorn_ > 1.5) {
        if (RunControls* controls = RunControls::Find()) controls->Tap("horn");
        lastHorn_ = now;
        ++horns_;
    }
}

void Autopilot::Report(nlohmann::ordered_json& out) const {
    out["autopilot"] = {{"lane_changes", laneChanges_}, {"horns", horns_}, {"lessons", lessons_}};
}

}  // namespace app
