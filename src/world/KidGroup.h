#pragma once
// One group of roadside kids: calls while it waits, cheers when pleased by the horn.
#include "host/Object.h"

class KidGroup : public host::Behaviour<KidGroup> {
public:
    bool isHappy = false;

    // The bus pleased the group.
    void Action();

    void OnEnable() override;
    void OnDisable() override;
};
