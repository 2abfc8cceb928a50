/*
 * Drives one traffic vehicle by writing the throttle and steering inputs of its CarControl. The
 * fixed step turns the forward ray into gas or brake and starts a lane change once the pause has
 * run out; the frame update counts that pause down and ends the change by snapping to the target
 * x. isChanginLane, targetXPos and the steering input carry a change between the two. A crash
 * switches the fixed step to braking and, after contact with the player's bus, to a sideways
 * knock.
 */
#include "world/AIController.h"

#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/RunState.h"
#include "host/Audio.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "world/AIManager.h"
#include "world/ObjectPool.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr glm::vec3 kRoad{0.0f, 0.0f, 1.0f};   // world +z, for oncoming vehicles too
constexpr glm::vec3 kLeft{-1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};

int LaneCD() { return host::Random::Range(AIController::kMinLaneCD, AIController::kMaxLaneCD); }

// The tag that tells what a contact was with: the collider's own object, or, for a part
// of a vehicle (the bus's bumper and upper body), the vehicle it belongs to.
bool TaggedAs(host::GameObject* g, std::string_view tag) {
    return g && (g->CompareTag(tag) || g->root()->CompareTag(tag));
}
}  // namespace

AIController::OnHitPlayer AIController::onHitPlayer;
const host::StaticReset kStatics("AIController", &AIController::ResetStatics);

void AIController::ResetStatics() { onHitPlayer.Clear(); }

void AIController::Awake() {
    car = GetComponent<CarControl>();
    anim = GetComponent<host::Animator>();
    rigid = GetComponent<host::Rigidbody>();
}

// Vehicles come back from the pool, so the crash flags and the kinematic body of the previous life
// are undone here.
void AIController::OnEnable() {
    changeLaneCD = static_cast<float>(LaneCD());
    isCrash = false;
    hitPlayer_ = false;
    knocked_ = false;
    if (CarControl* c = car.get()) c->speed = static_cast<float>(host::Random::Range(kMinSpeed, kMaxSpeed));
    if (rigid) rigid->isKinematic = false;
    // The exact comparison works because a spawn x is copied from the lane list and not computed:
    // 3.5 gives lane 2.
    const float x = transform().position().x;
    for (int lane = 0; lane < kLaneCount; ++lane)
        if (x == kLaneX[lane]) laneID = lane;  // any other x keeps the template's lane
}

void AIController::FixedUpdate() {
    CarControl* c = car.get();
    if (!c) return;
    if (isCrash) {
        // The upper bound of 0 cuts the gas in the first step. With a 0.02 s step, an input of 1.0
        // becomes 0, then -0.1, and reaches full brake ten steps after the cut.
        c->verticalInput = std::clamp(c->verticalInput - kCrashBrakeRate * host::Time::deltaTime(), -1.0f, 0.0f);
        KnockStep();
    } else {
        RayStep(*c);
    }
    HoldLane(*c);
}

namespace {
float HalfWidth(const host::GameObject& g) {
    const auto* box = g.GetComponent<host::BoxCollider>();
    return box ? 0.5f * box->size.x * std::fabs(g.transform().lossyScale().x) : 0.0f;
}
}  // namespace

void AIController::KnockAside() {
    const CarControl* bus = PlayerController::Car();
    if (!bus) return;
    const float busX = bus->transform().position().x;
    const float x = transform().position().x;
    const float clear = HalfWidth(*bus->gameObject()) + HalfWidth(*gameObject()) + kKnockGap;
    // away from the bus; straight ahead of it, towards the middle of the road
    float side = x > busX ? 1.0f : x < busX ? -1.0f : (busX <= 0.0f ? 1.0f : -1.0f);
    // Example: bus at x 10.5, clearance 2.75, vehicle half width 1. The right side would reach
    // 10.5 + 2.75 + 1 = 14.25, past the edge at 14, so the vehicle goes left to 7.75.
    if (std::fabs(busX + side * clear) + HalfWidth(*gameObject()) > kRoadEdge) side = -side;
    knockX_ = busX + side * clear;
    knocked_ = true;
    isChanginLane = false;  // a wreck finishes no lane change
    holdLane_ = false;
    // Update clears the steering only when a lane change ends, and that change has just been
    // cancelled.
    if (CarControl* c = car.get()) c->horizontalInput = 0.0f;
}

void AIController::KnockStep() {
    // Outside play the knock waits with knocked_ still set and goes on from the same place
    // afterwards.
    if (!knocked_ || RunState::GameState != eGameState::STATE_PLAYING) return;
    glm::vec3 p = transform().position();
    const float step = kKnockSpeed * host::Time::deltaTime();
    // The last stretch is set exactly; a full step would overshoot and swing around knockX_.
    if (std::fabs(knockX_ - p.x) <= step) {
        p.x = knockX_;
        knocked_ = false;
    } else {
        p.x += std::copysign(step, knockX_ - p.x);
    }
    transform().SetPosition(p);
}

void AIController::HoldLane(CarControl& c) {
    if (!holdLane_ || isChanginLane) return;
    // The hold ends once the steering has settled, but the x is still corrected in this last step.
    if (std::fabs(c.SteerValue()) < kSteerSettled) holdLane_ = false;
    glm::vec3 p = transform().position();
    if (p.x == targetXPos) return;
    p.x = targetXPos;
    transform().SetPosition(p);
}

void AIController::RayStep(CarControl& c) {
    const float dt = host::Time::deltaTime();
    const glm::vec3 front = rayStartTransform ? rayStartTransform->transform().position() : transform().position();

    host::RaycastHit hit;
    isHit = host::Physics::Raycast(front, kRoad, &hit, kForwardRay, obstacleLayers) &&
            hit.gameObject->root() != gameObject()->root();

    const float v = c.speed;
    // A reference, so each assignment below goes straight to the vehicle's throttle input.
    float& u = c.verticalInput;
    const bool lampOn = c.brakeLampLeft && c.brakeLampLeft->activeSelf();
    auto lamps = [&c](bool on) {
        if (c.brakeLampLeft) c.brakeLampLeft->SetActive(on);
        if (c.brakeLampRight) c.brakeLampRight->SetActive(on);
    };
    if (isHit && v > 0.0f) {
        // At a 0.02 s step the input falls by 0.2. Coming from full gas, the first step only
        // reaches 0, so the lamps light in the second, at -0.2.
        u = std::clamp(u - kBrakeRate * dt, -1.0f, 0.0f);
        if (!lampOn && u < 0.0f) lamps(true);
    } else if (isHit) {
        // Standing behind an obstacle, the input climbs again so that the vehicle can creep up; as
        // soon as it moves, the branch above brakes it. The lamps keep their state here.
        u = std::clamp(u + kGasRate * dt, -1.0f, kCreepInput);
    } else {
        u = std::clamp(u + kGasRate * dt, -1.0f, 1.0f);
        if (lampOn) lamps(false);
    }

    if (changeLaneCD <= 0.0f && !isChanginLane) LaneChange(c);
}

void AIController::LaneChange(CarControl& c) {
    int direction = 0;
    if (!SideBlocked(-1)) {
        c.horizontalInput = kSteerLeft;
        direction = -1;
    } else if (!SideBlocked(1)) {
        c.horizontalInput = kSteerRight;
        direction = 1;
    } else {
        changeLaneCD = static_cast<float>(LaneCD());
        return;
    }
    // The target is read before laneID moves on; the other way round it would lie two lanes away.
    // From then on laneID names the lane being entered, even while the vehicle is still between
    // lanes.
    targetXPos = LaneX(laneID + direction);
    laneID += direction;
    isChanginLane = true;
}

bool AIController::SideBlocked(int direction) const {
    const int lane = laneID + direction;
    if (lane < 0 || lane >= kLaneCount) return true;  // no lane there: a driver never leaves the road
    const glm::vec3 front = rayStartTransform ? rayStartTransform->transform().position() : transform().position();
    const glm::vec3 rear = rayRearTransform ? rayRearTransform->transform().position() : transform().position();
    const glm::vec3 side = direction < 0 ? kLeft : kRight;
    // Unit length keeps the reach at kSideRay: a diagonal of 8 covers about 5.7 units sideways and
    // 5.7 along the road.
    const glm::vec3 ahead = glm::normalize(direction < 0 ? nwRay : neRay);
    const glm::vec3 behind = glm::normalize(direction < 0 ? swRay : seRay);
    // any hit counts, the vehicle's own colliders included
    return host::Physics::Raycast(front, side, kSideRay, obstacleLayers) ||
           host::Physics::Raycast(rear, ahead, kSideRay, obstacleLayers) ||
           host::Physics::Raycast(rear, behind, kSideRay, obstacleLayers);
}

// The spawner's lane list comes first, so that lane changes end on the same x values as spawns;
// the built-in table serves when there is no spawner or its list is too short.
float AIController::LaneX(int lane) const {
    const AIManager* m = AIManager::Instance.get();
    if (m && lane >= 0 && lane < static_cast<int>(m->xSpawnPosition.size()))
        return m->xSpawnPosition[static_cast<size_t>(lane)];
    return kLaneX[std::clamp(lane, 0, kLaneCount - 1)];
}

void AIController::Update() {
    if (removeAhead > 0.0f)
        if (const CarControl* bus = PlayerController::Car())
            if (transform().position().z - bus->transform().position().z > removeAhead) {
                Disable();
                return;
            }
    if (!canChangeLane) return;
    if (changeLaneCD > 0.0f) changeLaneCD -= host::Time::deltaTime();
    if (!isChanginLane) return;
    CarControl* c = car.get();
    const glm::vec3 p = transform().position();
    // within reach of the target, or past it (a step longer than the reach must not carry
    // the vehicle on across the road)
    const float h = c ? c->horizontalInput : 0.0f;
    // Example of the second test: steering left (-0.1) to 3.5, x 5.0 gives 1.5 * -0.1, negative,
    // so the change goes on; x 3.3 gives -0.2 * -0.1, positive, so the target was passed and the
    // change ends.
    if (std::fabs(p.x - targetXPos) <= kSnapDistance || (p.x - targetXPos) * h > 0.0f) {
        targetPosition = glm::vec3(targetXPos, p.y, p.z);
        if (c) c->horizontalInput = 0.0f;
        isChanginLane = false;
        holdLane_ = true;
        transform().SetPosition(targetPosition);
        changeLaneCD = static_cast<float>(LaneCD());
    }
}

void AIController::Disable() {
    if (gameObject()->pendingDestroy()) return;  // counted off once
    if (AIManager* m = AIManager::Instance.get()) m->ShowTotalAI(-1);
    // AIManager spawns vehicles by their CarControl, so that component is handed back to the pool
    // when there is one.
    if (car)
        ObjectPool::Recycle(car.get());
    else
        ObjectPool::Recycle(this);
}

void AIController::OnTriggerExit(host::Collider& other) {
    if (other.CompareTag("Limit")) {
        Disable();
    } else if (other.CompareTag("Vehicle")) {
        isHit = false;  // the next ray step sets it again
    }
}

void AIController::OnCollisionEnter(const host::Collision& collision) {
    const bool player = TaggedAs(collision.gameObject, "Player");
    if (!player && !TaggedAs(collision.gameObject, "Vehicle")) return;
    // the bus's own collider, its bumper and its upper body each report the same crash
    if (player && !hitPlayer_) {
        // hitPlayer_ is separate from isCrash, so a vehicle already wrecked by other traffic still
        // counts when it meets the bus.
        hitPlayer_ = true;
        host::Audio::Play("KlaksonCrash");
        onHitPlayer.Raise();
        KnockAside();
    }
    isCrash = true;
    // A kinematic body is not pushed by contacts, which leaves the sideways movement to KnockStep.
    if (rigid) rigid->isKinematic = true;
    if (anim) anim->SetTrigger("trigBlink");
}
