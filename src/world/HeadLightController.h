#pragma once
// The pool of light a vehicle's headlights throw on the road: shown only under the night
// sky, in the colour and strength of the vehicle's headlight.
#include "host/Object.h"
#include "host/Render.h"

class HeadLightController : public host::Behaviour<HeadLightController> {
public:
    host::Ref<host::Projector> projector;
    host::Ref<host::Light> light;

    void OnEnable() override;
};
