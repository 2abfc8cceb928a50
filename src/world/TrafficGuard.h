#pragma once
// Keeps a guard collider of the road's edge (or, in TWO_WAY only, of its centre line)
// level with the bus along the road. Guards are long, so they are moved only once the bus
// has drifted well away from where they were put.
#include "host/Object.h"

class TrafficGuard : public host::Behaviour<TrafficGuard> {
public:
    host::Ref<host::GameObject> follow;
    float offsetZ = 0.0f;
    bool twoWayOnly = false;  // the centre-line guard

    static constexpr float kSlack = 50.0f;

    void Start() override;
    void Update() override { Follow(); }

private:
    void Follow();
};
