#pragma once
// Makes a pick-up bob: it moves in turn to each of a list of heights.
#include "host/Object.h"

#include <vector>

class FloatingItem : public host::Behaviour<FloatingItem> {
public:
    static constexpr float kArriveDistance = 0.1f;

    float speed = 1.0f;                  // units per second (scene value)
    std::vector<float> yPointPos{1.0f};  // heights visited in turn (scene values)
    glm::vec3 targetPosition{0.0f};
    int posIndex = 0;

    void OnEnable() override;
    void FixedUpdate() override;
};
