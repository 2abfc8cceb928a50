#pragma once
// A crashed traffic vehicle's "trigBlink": its hazard lamps come on and stay on.
#include "host/Animator.h"
#include "host/Object.h"

class TrafficBlink : public host::Behaviour<TrafficBlink> {
public:
    host::Ref<host::Animator> anim;
    host::Ref<host::GameObject> hazard;

    void Update() override;
};
