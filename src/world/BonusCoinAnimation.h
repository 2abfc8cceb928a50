#pragma once
// For an animation of the bonus label to call at its end: switches its own object off.
#include "host/Object.h"

class BonusCoinAnimation : public host::Behaviour<BonusCoinAnimation> {
public:
    void Deactivate();
};
