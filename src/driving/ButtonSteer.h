#pragma once
// The settings button that cycles the control method ("Steer": 0 touch, 1 tilt, 2 wheel)
// and shows its name in the current language.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <string>
#include <vector>

class ButtonSteer : public host::Behaviour<ButtonSteer> {
public:
    host::Ref<host::Button> btn;
    host::Ref<host::Text> steerLabel;
    std::vector<std::string> steerMethod{"TOUCH", "TILT"};      // English labels
    std::vector<std::string> steerMethodInd{"TOMBOL", "TILT"};  // Indonesian labels

    // Relabel for language id (0 English, otherwise Indonesian).
    void SetText(int id);
    // The click: next method, stored and shown.
    void Cycle();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
