#pragma once
// The bus's bumper: vehicle contacts on it follow the bus's crash rule and then, whatever
// the outcome, halve the bus's speed.
#include "host/Object.h"
#include "host/Physics.h"

class PlayerController;
class CarControl;

class BumperCollider : public host::Behaviour<BumperCollider> {
public:
    host::Ref<PlayerController> player;
    host::Ref<CarControl> car;  // taken from PlayerController.Car when this starts

    void Start() override;
    void OnCollisionEnter(const host::Collision& collision) override;
};
