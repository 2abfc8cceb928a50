#pragma once
// A small widget (a badge, a pill with a word in it) that grows with the player's text size,
// by up to `growth` (0.3: 30 %) about its pivot, so the word in it can grow too. Its scale as
// built is the one at 100 %.
#include "host/Object.h"

#include <glm/glm.hpp>

namespace host {

class UiTextGrowth : public Behaviour<UiTextGrowth> {
public:
    float growth = 0.3f;
    // the scale it gives now for the text size (1: none)
    float applied() const { return applied_; }

    void Awake() override;
    void Update() override;

private:
    glm::vec3 built_{1.0f};
    float applied_ = 1.0f;
};

}  // namespace host
