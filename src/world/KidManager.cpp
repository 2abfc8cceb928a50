/*
 * Counts down play time to place kid groups, and passes the bus's horn to the group at the front
 * of the list. Update runs the timer and calls SpawnKid; the horn arrives through
 * PlayerController::onHorn and ends in HearHorn. The listener is keyed by the static Instance, so
 * the two have to be set and cleared together.
 */
#include "world/KidManager.h"

#include "driving/PlayerController.h"
#include "driving/RunState.h"
#include "driving/ScoreManager.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "world/KidGroup.h"
#include "world/ObjectPool.h"
#include "world/TutorialManager.h"

host::Ref<KidManager> KidManager::Instance;
KidManager::OnSpawnGroup KidManager::onSpawnGroup;
const host::StaticReset kStatics("KidManager", &KidManager::ResetStatics);

KidGroup* KidManager::FirstGroup() const {
    for (const auto& g : groups)
        if (g) return g.get();
    return nullptr;
}

void KidManager::Awake() {
    Instance = this;
    // one listener for whichever manager is the Instance, as the bus asks only that one
    PlayerController::onHorn.Add(&Instance, [](float busZ) {
        if (KidManager* kids = Instance.get()) kids->HearHorn(busZ);
    });
}

void KidManager::OnDestroy() {
    // A manager that has been replaced must leave the Instance and the listener to its successor.
    if (Instance.get() != this) return;
    Instance.reset();
    PlayerController::onHorn.Remove(&Instance);
}

void KidManager::HearHorn(float busZ) {
    if (groups.empty()) return;
    KidGroup* g = groups.front().get();
    if (!g) return;
    const float dz = g->transform().position().z - busZ;
    // UpdateParapap is asked last, so a tune out of range or for a group already happy does not
    // reach the run's count.
    if (dz > PlayerController::kHornMinAhead && dz < PlayerController::kHornMaxAhead && !g->isHappy &&
        ScoreManager::UpdateParapap(1)) {
        g->Action();
        PlayerController::onSuccessParapap.Raise(1.0f);
    }
}

void KidManager::Update() {
    if (RunState::GameState != eGameState::STATE_PLAYING || !TutorialManager::finishTut) return;
    // A countdown set to 0 or less from outside stops the spawning until it is set above 0 again.
    if (spawnCD <= 0.0f) return;
    spawnCD -= host::Time::deltaTime();
    if (spawnCD <= 0.0f) {
        SpawnKid();
        spawnCD = kSpawnPeriod;
    }
}

void KidManager::SpawnKid() {
    if (groupTemplates.empty() || !spawnTransform) return;
    const float z = spawnTransform->transform().position().z;
    const float x = host::Random::Range(0, 10) < 5 ? -kRoadsideX : kRoadsideX;
    KidGroup* prefab = groupTemplates[static_cast<size_t>(host::Random::Range(0, static_cast<int>(groupTemplates.size())))].get();
    if (!prefab) return;
    KidGroup* group = ObjectPool::Spawn(prefab, glm::vec3(x, 0.0f, z));
    if (!group) return;
    group->transform().SetEulerAngles({0.0f, 10.0f * x, 0.0f});  // ±180°: facing the oncoming bus
    onSpawnGroup.Raise();
}

void KidManager::ResetStatics() {
    Instance.reset();
    onSpawnGroup.Clear();
    // With the Instance cleared, OnDestroy returns early, so the listener has to be removed here.
    PlayerController::onHorn.Remove(&Instance);
}
