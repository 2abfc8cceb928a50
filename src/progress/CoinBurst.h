#pragma once
// The free gift's coin animation, shown once per redemption: the coins it paid fly from the
// gift to the garage's balance (drawn by the screen, see host::UiFeedback, to wherever the
// window's shape puts the balance); this object stands for the animation while it plays and
// switches itself off when the last coin has landed.
#include "host/Object.h"
#include "host/UiFeedback.h"

class CoinBurst : public host::Behaviour<CoinBurst> {
public:
    float duration = static_cast<float>(host::UiFeedback::kFlightDelay + host::UiFeedback::kFlightSeconds);

    void OnEnable() override { t_ = 0.0f; }
    void Update() override;

private:
    float t_ = 0.0f;
};
