#pragma once
// The number that rises above the bus after a close overtake.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <glm/glm.hpp>

class BonusCoinInfo : public host::Behaviour<BonusCoinInfo> {
public:
    host::Ref<host::Text> value;                 // shows the bonus
    glm::vec3 startPosition{0.0f, 7.0f, 7.0f};   // local to the bus
    glm::vec3 targetPosition{0.0f, 9.0f, 7.0f};  // local to the bus
    bool isAnimate = false;                      // placed and rising

    static constexpr float kPlacedZ = 7.0f;      // local z once placed on the bus
    static constexpr float kDoneDistance = 0.5f;

    // Recycles the label.
    void Deactivate();

    void OnEnable() override;
    void Update() override;
};
