#pragma once
// A second zone on the player's bus: a traffic vehicle leaving it while the bus is fast
// plays the passing sound.
#include "host/Object.h"
#include "host/Physics.h"

class CarControl;

class TakeOver : public host::Behaviour<TakeOver> {
public:
    host::Ref<CarControl> car;  // the player's bus

    static constexpr float kMinSpeed = 70.0f;

    void OnTriggerExit(host::Collider& other) override;
};
