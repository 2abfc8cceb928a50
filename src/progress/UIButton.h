#pragma once
// A click sound on a menu button: the listener is added while the widget is active and
// removed when it becomes inactive, so a popup shown and hidden many times keeps one.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <string>

class UIButton : public host::Behaviour<UIButton> {
public:
    host::Ref<host::Button> btn;
    std::string sfxID;

    void Awake() override;
    void Start() override;  // sets the sound: "BtnClick"
    void OnEnable() override;
    void OnDisable() override;
};
