#pragma once
// Turns the garage's stand with the bus on it, slowly.
#include "host/Object.h"

class GarageTurntable : public host::Behaviour<GarageTurntable> {
public:
    float degreesPerSecond = 14.0f;
    void Update() override;
};
