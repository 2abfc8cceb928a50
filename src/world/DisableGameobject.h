#pragma once
// Switches its own object off; what an animation calls at its end.
#include "host/Object.h"

class DisableGameobject : public host::Behaviour<DisableGameobject> {
public:
    void Disable() { gameObject()->SetActive(false); }
};
