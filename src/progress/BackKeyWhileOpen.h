#pragma once
// While a garage screen is open the back key presses its close button; once it closes,
// the button the screen was opened from (the garage's own back button) again.
#include "host/Object.h"
#include "host/UiWidgets.h"

class BackKeyWhileOpen : public host::Behaviour<BackKeyWhileOpen> {
public:
    host::Ref<host::Button> close;
    host::Ref<host::Button> after;
    void OnEnable() override;
    void OnDisable() override;
};
