#pragma once
// Coins flying from the free gift up to the garage's balance, shown once per redemption;
// the burst switches itself off when the last coin has arrived.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <glm/glm.hpp>

#include <vector>

class CoinBurst : public host::Behaviour<CoinBurst> {
public:
    std::vector<host::Ref<host::RectTransform>> coins;
    glm::vec2 from{0.0f}, to{0.0f};
    float duration = 0.9f;

    void OnEnable() override { t_ = 0.0f; }
    void Update() override;

private:
    float t_ = 0.0f;
};
