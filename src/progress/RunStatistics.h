#pragma once
// What a run did that the headless summary reports and the player's screen never shows:
// the traffic vehicles placed, the traffic that crashed into the bus, the close overtakes
// and the kid groups placed. It only listens to the game's events and counts; the parts
// that raise them keep no figures for it. The run scene carries one, so every run counts
// from zero.
#include "host/Object.h"

class RunStatistics : public host::Behaviour<RunStatistics> {
public:
    static host::Ref<RunStatistics> Instance;  // the current run's

    int trafficSpawned = 0;
    int crashes = 0;  // traffic vehicles that crashed into the player's bus
    int overtakes = 0;
    int kidGroups = 0;

    void Awake() override;
    void OnDestroy() override;

    static void ResetStatics();
};
