#include "driving/CarControl.h"

#include "driving/RunRules.h"
#include "driving/RunState.h"
#include "host/Runtime.h"

#include <algorithm>
#include <cmath>

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Moves `current` towards `target` by at most `maxDelta`, landing on it when closer.
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta) {
    const glm::vec3 to = target - current;
    const float sq = glm::dot(to, to);
    if (sq == 0.0f || (maxDelta >= 0.0f && sq <= maxDelta * maxDelta)) return target;
    return current + to / std::sqrt(sq) * maxDelta;
}

float TableEntry(const std::vector<float>& table, int index, float empty) {
    if (table.empty()) return empty;
    const size_t i = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(table.size()) - 1));
    return table[i];
}
}  // namespace

float CarControl::GearLimit(int gear) const { return TableEntry(changeGearLimit, gear, HUGE_VALF); }
float CarControl::GearHandling(int gear) const { return TableEntry(handling, gear, 0.0f); }

float CarControl::AccelerationTerm() const {
    if (verticalInput > 0.0f) return verticalInput * acceleration;
    if (verticalInput < 0.0f) return verticalInput * acceleration * brakePower;
    return -acceleration;  // coasting loses speed as fast as full gas gains it
}

float CarControl::Speed() {
    const float a = AccelerationTerm();
    const float dt = host::Time::deltaTime();
    const float s = isCrash ? speed - std::fabs(a * dt * kScrapeFactor) : speed + a * dt;
    if (s < static_cast<float>(minSpeed))
        speed = static_cast<float>(minSpeed);
    else if (s > static_cast<float>(maxSpeed))
        speed = static_cast<float>(maxSpeed);
    else
        speed = s;
    return speed;
}

float CarControl::Steer() {
    const float h = horizontalInput;
    const float dt = host::Time::deltaTime();
    if (h > -kSteerDeadZone && h < kSteerDeadZone) {
        const float t = Clamp01(dt * driftSpeed * 1.3f);
        steerInput += (0.0f - steerInput) * t;
    } else {
        steerInput = std::clamp(steerInput + h * dt * driftSpeed * 1.2f, -1.0f, 1.0f);
    }
    return steerInput;
}

void CarControl::ChangingGear(int gear) {
    if (gear > currentGear) {
        isChangeGear = true;
        // each upshift ends with its own callback; an earlier one may end a later change early
        Invoke("FinishChangeGear", kGearChangeTime, [this] { FinishChangeGear(); });
    }
    currentGear = std::clamp(gear, 0, totalGears);
}

void CarControl::FinishChangeGear() { isChangeGear = false; }

void CarControl::Awake() { rigid = GetComponent<host::Rigidbody>(); }

void CarControl::OnEnable() {
    // reverse rule: in the two-way mode the positive-x half of the road is the oncoming side
    if (RunMode::MODE != eGameMode::TWO_WAY) return;
    if (transform().position().x > 0.0f) {
        isReverse = true;
        const int s = host::Random::Range(kOncomingMinSpeed, kOncomingMaxSpeed);
        maxSpeed = s;
        speed = static_cast<float>(s);
    } else {
        isReverse = false;
    }
}

void CarControl::FixedUpdate() {
    if (RunState::GameState == eGameState::STATE_PAUSE || RunState::GameState == eGameState::STATE_OVER) return;
    const float dt = host::Time::deltaTime();

    // a separator that vanished (recycled road piece) while touching no longer slows us
    if (isCrash && (!c || !c->activeInHierarchy())) EndScrape();

    if (isChangeGear)
        vertRotation -= 2.0f * dt;
    else
        vertRotation += (verticalInput - vertRotation) * Clamp01(3.0f * dt);
    horiRotation += (horizontalInput - horiRotation) * Clamp01(10.0f * dt);

    if (chassis) chassis->transform().SetLocalEulerAngles({-3.0f * vertRotation, 0.0f, 3.0f * horiRotation});
    host::Transform& t = transform();
    t.SetEulerAngles({0.0f, (isReverse ? 180.0f : 0.0f) + 5.0f * horiRotation, 0.0f});

    const glm::vec3 position = t.position();
    const float d = isReverse ? -1.0f : 1.0f;
    targetPosition = position + glm::vec3(0.0f, 0.0f, kLookAhead * d);

    const float st = Steer();
    const float r1 = Speed();
    targetPosition.x += st * r1 * GearHandling(currentGear);

    // Nothing in the collision world pushes a vehicle back out of a separator: while it
    // scrapes one it cannot move further into it. It stays against it, in one unbroken
    // contact, until its steering takes it away.
    float wallSide = 0.0f;
    float release = 0.0f;
    if (isCrash && c) {
        wallSide = c->transform().position().x > position.x ? 1.0f : -1.0f;
        if ((targetPosition.x - position.x) * wallSide > 0.0f) targetPosition.x = position.x;
        if (horizontalInput * wallSide <= -kSteerDeadZone) release = -wallSide * kSeparatorRelease * dt;
    }

    const float r2 = Speed();
    glm::vec3 moved = MoveTowards(position, targetPosition, dt * r2);
    moved.x += release;
    t.SetPosition(moved);
    // Over once its steering no longer turns it back in: steered clear of the separator, or
    // let go and settled straight (a box still turned towards it would touch it again).
    if (leaving_) {
        const bool clear = (leftAtX_ - moved.x) * wallSide >= kScrapeLeave && steerInput * wallSide <= 0.0f;
        const bool settled = steerInput * wallSide < kSteerSettled && std::fabs(horiRotation) < kSteerSettled &&
                             horizontalInput * wallSide < kSteerDeadZone;
        if (clear || settled) EndScrape();
    }

    const float r3 = Speed();
    if (r3 >= GearLimit(currentGear)) {
        ChangingGear(currentGear + 1);
    } else if (currentGear >= 1) {
        const float r4 = Speed();
        if (r4 < GearLimit(currentGear - 1)) ChangingGear(currentGear - 1);
    }
}

void CarControl::OnCollisionEnter(const host::Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Separator")) return;
    c = collision.gameObject;
    isCrash = true;
    leaving_ = false;
}

void CarControl::OnCollisionExit(const host::Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Separator")) return;
    if (collision.gameObject == c.get()) {
        // not over yet: the vehicle is still at the separator until it steers away
        leaving_ = true;
        leftAtX_ = transform().position().x;
    }
}

void CarControl::EndScrape() {
    isCrash = false;
    c.reset();
    leaving_ = false;
    scrapeTaken_ = false;
}

bool CarControl::TakeScrapeStart() {
    if (scrapeTaken_) return false;
    scrapeTaken_ = true;
    return true;
}
