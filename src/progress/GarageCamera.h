#pragma once
// The garage's camera frames the bus on its stand for the window's shape: from the front
// in a wide window; a little wider in a square one, where the bus stands between the two
// panels; wider still and tilted down in a tall one, so the bus stands in the upper part of
// the screen above the panels.
#include "host/Object.h"
#include "host/Render.h"
#include "host/UiShapeLayout.h"

#include <array>

class GarageCamera : public host::Behaviour<GarageCamera> {
public:
    host::Ref<host::UiShapeLayout> layout;  // the garage canvas's
    host::Ref<host::Camera> cam;
    glm::vec3 eye{0.0f, 13.0f, -50.0f};
    glm::vec3 look{0.0f, 2.2f, 0.0f};
    // per shape (wide, square, tall): the vertical field of view, and how far above the
    // screen's middle the stand shows, as a part of the half-height
    std::array<float, 3> fieldOfView{36.0f, 40.0f, 46.0f};
    std::array<float, 3> lift{0.0f, 0.0f, 0.3f};

    void Start() override;
    void LateUpdate() override;

private:
    void Frame(host::UiShape shape);
    int framed_ = -1;
};
