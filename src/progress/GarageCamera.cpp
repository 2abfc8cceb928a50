/*
 * Places the camera at the start and again in LateUpdate whenever the layout's shape differs from
 * the one last framed; without a layout the wide shape applies.
 */
#include "progress/GarageCamera.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

void GarageCamera::Start() { Frame(layout ? layout->shape() : host::UiShape::Wide); }

void GarageCamera::LateUpdate() {
    const host::UiShape shape = layout ? layout->shape() : host::UiShape::Wide;
    if (static_cast<int>(shape) != framed_) Frame(shape);
}

void GarageCamera::Frame(host::UiShape shape) {
    framed_ = static_cast<int>(shape);
    if (!cam) return;
    const size_t i = static_cast<size_t>(shape);
    const float fov = fieldOfView[i];
    cam->fieldOfView = fov;
    // aiming below the stand by d·tan(δ) puts the stand δ above the middle of the view
    const float d = glm::length(look - eye);
    // The tangent of δ is `lift` times that of half the view angle: for 46° and 0.3 it is 0.424 ·
    // 0.3 ≈ 0.127, so δ is about 7.3°.
    const float delta = std::atan(lift[i] * std::tan(glm::radians(fov) * 0.5f));
    const glm::vec3 aim = look - glm::vec3(0.0f, d * std::tan(delta), 0.0f);
    host::Transform& t = cam->transform();
    t.localPosition = eye;
    t.localRotation = glm::quatLookAtLH(glm::normalize(aim - eye), glm::vec3(0.0f, 1.0f, 0.0f));
}
