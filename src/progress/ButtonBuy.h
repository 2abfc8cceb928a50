#pragma once
// A purchase button's coin check: a click plays `audioID` when the balance covers `price`,
// "NotEnough" otherwise. The purchase itself is the button's own wired action.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <string>

class ButtonBuy : public host::Behaviour<ButtonBuy> {
public:
    host::Ref<host::Button> btn;
    int price = 0;
    std::string audioID;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;  // drops every run-time listener of the button

    void Check() const;
};
