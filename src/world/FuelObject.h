#pragma once
// The fuel barrel: refills the bus when driven through, rides along with the bus for a
// moment, and drives the on-screen indicator that tells the player one is coming.
#include "host/Object.h"
#include "host/Physics.h"
#include "host/Routine.h"

#include <glm/glm.hpp>

class FloatingItem;

namespace host {
class Animator;
}

class FuelObject : public host::Behaviour<FuelObject> {
public:
    static constexpr float kRefill = 0.2f;
    static constexpr float kIndicatorScale = 11.5f;     // lane x to indicator x on screen
    static constexpr float kBlinkFrom = 300.0f;         // the indicator blinks inside this distance...
    static constexpr float kHideAt = 64.0f;             // ...and hides inside this one
    static constexpr glm::vec3 kRidePosition{0.0f, 2.34f, 10.0f};  // on the bus, after pick-up
    static constexpr float kRideSeconds = 1.0f;
    static constexpr float kRideSecondsCabin = 0.5f;     // with camera view 2
    // The indicator's states: a barrel is coming, and none is near (its first state too).
    static constexpr const char* kIndicatorShowState = "Blink";
    static constexpr const char* kIndicatorHideState = "Hide";
    // Tells the indicator's animator how each state looks.
    static void DescribeIndicator(host::Animator& indicator);

    host::Ref<FloatingItem> floatItem;
    bool isShow = false;
    glm::vec2 pos{0.0f};

    void OnEnable() override;
    void OnTriggerEnter(host::Collider& other) override;
    void LateUpdate() override;

    bool collected() const { return collected_; }

private:
    host::Routine Retrieve();
    bool collected_ = false;  // a barrel is taken once, however many of the bus's colliders touch it
    bool gone_ = false;       // recycled: no second barrel for this one
};
