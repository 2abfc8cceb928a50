#pragma once
// Puts the materials of its object's renderers (its own and those of the parts below it,
// such as a vehicle's lamps, and the pools of light they throw) under the world bend of the CurvedManager. A renderer's
// material is shared by the copies of one template: they all bend alike.
#include "host/Object.h"
#include "host/Render.h"

#include <vector>

class CurvedEntity : public host::Behaviour<CurvedEntity> {
public:
    host::MaterialRef material;  // its own renderer's, if it has one

    void OnEnable() override;
};
