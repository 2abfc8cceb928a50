#pragma once
// "BUS 3 / 12": the place of the garage's displayed bus in the carousel.
#include "host/Object.h"
#include "host/UiWidgets.h"

class BusCaption : public host::Behaviour<BusCaption> {
public:
    host::Ref<host::Text> label;
    void Update() override;

private:
    int shown_ = -1;
};
