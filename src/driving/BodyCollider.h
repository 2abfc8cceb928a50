#pragma once
// The bus's body collider: vehicle contacts on it follow the bus's crash rule without
// slowing the bus and without looking at the mode.
#include "host/Object.h"
#include "host/Physics.h"

class PlayerController;
class CarControl;

class BodyCollider : public host::Behaviour<BodyCollider> {
public:
    host::Ref<PlayerController> player;
    host::Ref<CarControl> car;  // taken from PlayerController.Car when this starts

    void Start() override;
    void OnCollisionEnter(const host::Collision& collision) override;
};
