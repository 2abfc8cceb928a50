#pragma once
// The small mission panel of the in-run display: today's short title and the progress
// against the target. Hidden when today's mission is already done.
#include "host/Object.h"
#include "host/UiWidgets.h"

class MissionDashboard : public host::Behaviour<MissionDashboard> {
public:
    host::Ref<host::Text> progress, target, desc;

    void SetText(int language);

    void OnEnable() override;
    void OnDisable() override;
};
