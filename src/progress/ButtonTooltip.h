#pragma once
// Says what a button is while a mouse rests on it or the keyboard's or pad's focus is on
// it: `tip` is shown then and hidden otherwise.
#include "host/Object.h"
#include "host/UiWidgets.h"

class ButtonTooltip : public host::Behaviour<ButtonTooltip> {
public:
    host::Ref<host::Button> btn;      // taken from its own object when unset
    host::Ref<host::GameObject> tip;  // the tip's panel

    void Awake() override;
    void Update() override;
    void OnDisable() override;
};
