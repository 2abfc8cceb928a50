#pragma once
// The click sound of a close button: a UIButton that plays "BtnClose".
#include "progress/UIButton.h"

class UIButtonClose : public host::Behaviour<UIButtonClose, UIButton> {
public:
    void Start() override;
};
