#pragma once
// The motion model every vehicle of a run shares: two input axes become a speed, a lagged
// steering value, a new position along the road, a gear and a cosmetic tilt of the body.
// Positions and rotations are written directly; the physics body is there only so that
// contacts are reported.
#include "host/Object.h"
#include "host/Physics.h"

#include <glm/glm.hpp>

#include <vector>

class CarControl : public host::Behaviour<CarControl> {
public:
    host::Ref<host::GameObject> chassis;  // visible body; only its local pitch and roll are written
    host::Ref<host::Rigidbody> rigid;     // looked up on creation; the motion step never uses it
    float verticalInput = 0.0f;           // gas > 0, brake < 0, coasting at exactly 0
    float horizontalInput = 0.0f;         // steering, negative left
    float speed = 0.0f;                   // world units per second
    float acceleration = 1.5f;            // speed gained per second at full gas; also the coasting loss
    float brakePower = 2.0f;              // multiplier of acceleration while braking
    float driftSpeed = 2.0f;              // rate of the steering lag
    int minSpeed = 0;
    int maxSpeed = 80;

private:
    glm::vec3 targetPosition{0.0f};

public:
    int currentGear = 0;
    int totalGears = 4;                   // highest gear index
    std::vector<float> changeGearLimit;   // per gear: speed at which the next gear is selected
    std::vector<float> handling;          // per gear: lateral gain of the steering

private:
    float steerInput = 0.0f;
    bool isCrash = false;                 // scraping a road separator
    host::Ref<host::GameObject> c;        // the separator whose contact set isCrash

public:
    bool isReverse = false;               // oncoming vehicle
    bool isChangeGear = false;            // true for 0.5 s after each upshift
    host::Ref<host::GameObject> brakeLampLeft;
    host::Ref<host::GameObject> brakeLampRight;

private:
    float vertRotation = 0.0f;
    float horiRotation = 0.0f;

public:
    static constexpr float kLookAhead = 20.0f;         // the target point lies this far ahead
    static constexpr float kGearChangeTime = 0.5f;     // seconds of an upshift
    static constexpr float kScrapeFactor = 5.0f;       // a separator contact slows five times the input's effect
    static constexpr float kSteerDeadZone = 0.1f;      // |horizontalInput| below this lets the steering return
    static constexpr int kOncomingMinSpeed = 45;       // oncoming speed drawn from [45, 60)
    static constexpr int kOncomingMaxSpeed = 60;
    // The box of a vehicle turns with its cosmetic yaw, so a vehicle sliding along a
    // separator touches and leaves it as its steering changes. A scrape therefore lasts
    // until the vehicle has steered this far away from where its last contact ended.
    static constexpr float kScrapeLeave = 1.0f;
    static constexpr float kSteerSettled = 0.02f;  // lagged steering and yaw this small count as straight
    // A vehicle steered away from a separator slides off it at this many units per second,
    // even one the scrape has slowed to a stop.
    static constexpr float kSeparatorRelease = 2.0f;

    // The integrating read: each read advances `speed` by one step of the current
    // callback's delta time and clamps it to [minSpeed, maxSpeed].
    float Speed();

    // Read-only views for drivers, the trace and tests (no integration).
    float SteerValue() const { return steerInput; }
    bool IsCrash() const { return isCrash; }
    // True once per scrape, for whoever sounds it first (the bus's scrape sound).
    bool TakeScrapeStart();
    float VertRotation() const { return vertRotation; }
    float HoriRotation() const { return horiRotation; }
    const glm::vec3& TargetPosition() const { return targetPosition; }
    // Gear-table entries; an index outside a table reads its last entry (0 for an empty one).
    float GearLimit(int gear) const;
    float GearHandling(int gear) const;

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const host::Collision& collision) override;
    void OnCollisionExit(const host::Collision& collision) override;

private:
    void EndScrape();
    bool leaving_ = false;   // the contact with `c` has ended; the scrape lasts until the vehicle moves away
    float leftAtX_ = 0.0f;   // x where it ended
    bool scrapeTaken_ = false;

    float AccelerationTerm() const;
    float Steer();
    void ChangingGear(int gear);
    void FinishChangeGear();
};
