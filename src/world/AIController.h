#pragma once
// The driver of a traffic vehicle: it works the vehicle's motion model through its two
// input axes, brakes for what a forward ray sees, changes lanes after a random pause when
// the side rays find the way free, reacts to crashes and removes the vehicle once the
// "Limit" zone that trails the bus has left it.
#include "host/Animator.h"
#include "host/Event.h"
#include "host/Object.h"
#include "host/Physics.h"

#include <glm/glm.hpp>

class CarControl;

class AIController : public host::Behaviour<AIController> {
public:
    host::Ref<CarControl> car;                   // looked up on creation
    host::Ref<host::GameObject> rayStartTransform;  // front ray origin (forward and sideways)
    host::Ref<host::GameObject> rayRearTransform;   // rear ray origin (diagonals)
    int obstacleLayers = host::kAllLayers;
    bool isHit = false;          // the forward ray sees an obstacle
    bool isCrash = false;        // crashed into the bus or another vehicle
    bool isChanginLane = false;  // a lane change is in progress
    bool canChangeLane = false;  // scene value; false: the lane-change pause never runs down
    float changeLaneCD = 0.0f;   // seconds until the next lane-change attempt
    float targetXPos = 0.0f;     // x of the lane being changed to
    host::Ref<host::Animator> anim;  // receives "trigBlink"
    using OnHitPlayer = host::Event<>;
    static OnHitPlayer onHitPlayer;  // raised once for each vehicle that crashes into the bus
    glm::vec3 nwRay{-1.0f, 0.0f, 1.0f};
    glm::vec3 neRay{1.0f, 0.0f, 1.0f};
    glm::vec3 swRay{-1.0f, 0.0f, -1.0f};
    glm::vec3 seRay{1.0f, 0.0f, -1.0f};
    int laneID = 0;              // 0-3 from x = -10.5 to x = 10.5
    glm::vec3 targetPosition{0.0f};  // snap point at the end of a lane change
    host::Ref<host::Rigidbody> rigid;  // kinematic after a crash
    // Scene value. The "Limit" zone trails the bus, so a vehicle faster than a slow bus
    // would never meet it and would drive on ahead for ever: one that gets this far ahead
    // of the player's bus is counted off and removed as well. 0: never.
    float removeAhead = 0.0f;

    static constexpr float kForwardRay = 25.0f;
    static constexpr float kSideRay = 8.0f;
    static constexpr float kSteerLeft = -0.1f;   // just outside the motion model's dead zone
    static constexpr float kSteerRight = 0.1f;   // its mirror
    static constexpr float kSnapDistance = 0.1f;
    static constexpr float kSteerSettled = 1e-4f;  // the motion model's lagged steering counts as straight
    static constexpr int kMinLaneCD = 5;         // lane-change pause, whole seconds in [5, 8)
    static constexpr int kMaxLaneCD = 8;
    static constexpr int kMinSpeed = 30;         // speed on spawning, in [30, 40)
    static constexpr int kMaxSpeed = 40;
    static constexpr float kBrakeRate = 10.0f;
    static constexpr float kGasRate = 8.0f;
    static constexpr float kCreepInput = 0.5f;   // stopped behind an obstacle: at most half throttle
    static constexpr float kCrashBrakeRate = 5.0f;
    static constexpr int kLaneCount = 4;
    // A vehicle that crashes into the player's bus is knocked aside at this speed until it
    // stands this far clear of the bus's side (never past the road's edge), so that the bus
    // does not drive on through it.
    static constexpr float kKnockSpeed = 25.0f;
    static constexpr float kKnockGap = 0.5f;
    static constexpr float kRoadEdge = 14.0f;
    static constexpr float kLaneX[kLaneCount] = {-10.5f, -3.5f, 3.5f, 10.5f};

    // Counts the vehicle off and recycles it.
    void Disable();

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;
    void OnTriggerExit(host::Collider& other) override;
    void OnCollisionEnter(const host::Collision& collision) override;

    static void ResetStatics();

private:
    void RayStep(CarControl& c);
    void LaneChange(CarControl& c);
    // Whether one side (-1 left, +1 right) is blocked: by its three rays, or because there
    // is no lane for this vehicle on that side.
    bool SideBlocked(int direction) const;
    float LaneX(int lane) const;
    // After a lane change the motion model's lagged steering takes a moment to return to
    // straight; until it has, the driver keeps the vehicle on its new lane's centre line
    // instead of letting it drift on towards the next lane or off the road.
    void HoldLane(CarControl& c);
    // Picks the side and the x the vehicle is knocked to after hitting the player's bus.
    void KnockAside();
    void KnockStep();

    bool holdLane_ = false;
    bool hitPlayer_ = false;  // the crash with the player's bus has been handled (its horn, the count)
    bool knocked_ = false;    // being knocked aside towards knockX_
    float knockX_ = 0.0f;
};
