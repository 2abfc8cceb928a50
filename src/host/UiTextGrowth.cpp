/*
 * Each update scales from the size saved in Awake, not the current one, so growth does not
 * compound.
 */
#include "host/UiTextGrowth.h"

#include "host/Runtime.h"
#include "host/Ui.h"

#include <algorithm>

namespace host {

void UiTextGrowth::Awake() {
    built_ = transform().localScale;
    Update();
}

void UiTextGrowth::Update() {
    // Text scale 1.5 with growth 0.3 gives 1.3; 0.8 gives 1.
    const float k = 1.0f + std::clamp(Runtime::Current().ui().textScale - 1.0f, 0.0f, std::max(growth, 0.0f));
    applied_ = k;
    transform().localScale = glm::vec3(built_.x * k, built_.y * k, built_.z);
}

}  // namespace host
