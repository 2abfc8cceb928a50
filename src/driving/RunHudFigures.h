#pragma once
// Keeps the figures of the run's head-up display that no other component writes: the
// run's coins so far and the rush clock's seconds ("1:05"). Held still while paused.
#include "host/Object.h"
#include "host/UiWidgets.h"

class UIManager;

class RunHudFigures : public host::Behaviour<RunHudFigures> {
public:
    host::Ref<host::Text> coins;
    host::Ref<host::Text> clock;
    host::Ref<UIManager> ui;

    void Update() override;
};
