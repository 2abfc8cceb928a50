/*
 * Counts events of the run through listeners that Awake adds and OnDestroy removes. The listeners
 * capture this object, so they must be gone before it is.
 */
#include "progress/RunStatistics.h"

#include "host/StaticResets.h"
#include "world/AIController.h"
#include "world/AIManager.h"
#include "world/KidManager.h"
#include "world/SalipManager.h"

host::Ref<RunStatistics> RunStatistics::Instance;
const host::StaticReset kStatics("RunStatistics", &RunStatistics::ResetStatics);

void RunStatistics::Awake() {
    Instance = this;
    AIManager::onSpawn.Add(this, [this] { ++trafficSpawned; });
    AIController::onHitPlayer.Add(this, [this] { ++crashes; });
    SalipManager::onOvertake.Add(this, [this](float) { ++overtakes; });
    KidManager::onSpawnGroup.Add(this, [this] { ++kidGroups; });
}

void RunStatistics::OnDestroy() {
    AIManager::onSpawn.Remove(this);
    AIController::onHitPlayer.Remove(this);
    SalipManager::onOvertake.Remove(this);
    KidManager::onSpawnGroup.Remove(this);
    // Clears the pointer only if it still names this object, so a successor that has already woken
    // stays registered.
    if (Instance.get() == this) Instance.reset();
}

void RunStatistics::ResetStatics() { Instance.reset(); }
