#pragma once
// The mission panel of the menu: the time left until midnight, today's mission sentence,
// the progress, the prize and a marker once the mission is done.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <string>

class MissionManager;

class MissionUIManager : public host::Behaviour<MissionUIManager> {
public:
    host::Ref<host::Text> countDown, target, progress, type, prize;
    host::Ref<host::GameObject> complete;
    int oneDay = 24 * 60 * 60;  // seconds
    host::Ref<MissionManager> mission;  // unset: the one MissionManager

    void OnEnable() override;
    void OnDisable() override;

    void CalculateTime();
    void UpdateProgress();

    // "{0:00}:{1:00}:{2:00}" of the hours, minutes and seconds components of a span, each
    // held to its clock range (a whole day shows 00:00:00).
    static std::string CountdownText(long long seconds);
};
