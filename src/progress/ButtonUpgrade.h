#pragma once
// The upgrade popup's coin check: the price of the pending upgrade (the garage's displayed
// bus and active stat) against the balance; "BusUpgrade" or "NotEnough", and a plain
// "BtnClick" for a stat already at its maximum.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <string>

class ButtonUpgrade : public host::Behaviour<ButtonUpgrade> {
public:
    host::Ref<host::Button> btn;
    std::string audioID = "BusUpgrade";

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;  // drops every run-time listener of the button

    // The cost of one more level of the active stat; 0 for another stat index, and 0 at
    // the maximum level, where nothing is left to buy.
    static int PendingPrice();
    // The active stat of the displayed bus is at its last level.
    static bool PendingAtMaximum();
    void Check() const;
};
