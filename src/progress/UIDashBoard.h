#pragma once
// The in-run head-up display of the score: oncoming-lane distance, speed, distance, horn
// successes and high-speed time.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <string>

class UIDashBoard : public host::Behaviour<UIDashBoard> {
public:
    host::Ref<host::Text> oppositeLabel;
    host::Ref<host::Text> speedLabel;
    host::Ref<host::Text> distanceLabel;
    host::Ref<host::Text> parapaplabel;
    host::Ref<host::Text> highspeedLabel;

    void Start() override;
    void Update() override;

};
