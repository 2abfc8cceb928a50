#pragma once
// The settings button that cycles the side of the steering control ("SteerPos": 0 left,
// 1 right), shows it, and tells the placement managers.
#include "host/Event.h"
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <string>
#include <vector>

class ButtonSteerPosition : public host::Behaviour<ButtonSteerPosition> {
public:
    using OnSteerPositionChangedEventHandler = host::Event<int>;

    host::Ref<host::Button> btn;
    host::Ref<host::Text> prefLabel;
    std::vector<std::string> steerPos{"LEFT", "RIGHT"};
    std::vector<std::string> steerPosInd{"KIRI", "KANAN"};
    static OnSteerPositionChangedEventHandler onChange;  // raised with the new "SteerPos"

    void SetText(int id);
    void Cycle();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void ResetStatics();
};
