/*
 * Spawns traffic in waves. Update lowers the cool-down by the distance the bus covers; when it
 * runs out, the run distance and mode give the wave size, each vehicle gets a free lane and a
 * weighted template, and a new cool-down starts. SpawnAt is the common end of both Spawn
 * overloads: it checks the template, counts the vehicle and raises onSpawn before the copy is
 * made.
 */
#include "world/AIManager.h"

#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/RunState.h"
#include "driving/ScoreManager.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "world/GameManager.h"
#include "world/ObjectPoolExtensions.h"
#include "world/TutorialManager.h"

#include <string>

host::Ref<AIManager> AIManager::Instance;
AIManager::OnSpawn AIManager::onSpawn;
const host::StaticReset kStatics("AIManager", &AIManager::ResetStatics);

void AIManager::Awake() { Instance = this; }

void AIManager::OnDestroy() {
    // A newer manager may already have taken over Instance; its entry must survive this one's end.
    if (Instance.get() == this) Instance.reset();
}

void AIManager::ResetStatics() {
    Instance.reset();
    onSpawn.Clear();
}

void AIManager::Start() {
    // without the tutorial flag the spawner waits for the tutorial to call ResetCoolDown
    if (TutorialDone(GameManager::MODE)) ResetCoolDown();
}

void AIManager::ResetCoolDown() {
    if (GameManager::MODE == eGameMode::RUSH) {
        // The bounds themselves are overwritten, so the scene's values are gone for this manager
        // after a rush reset.
        minCD = maxCD = kRushCD;
        cdValue = kRushCD;
    } else {
        cdValue = host::Random::Range(minCD, maxCD);
    }
}

// The upper bound is exclusive. Outside rush, d = 2.2 gives [2, 5), so 2 to 4 vehicles; in rush, d
// = 2.6 gives [3, 4), so exactly 3.
void AIManager::WaveSize(float d, eGameMode mode, int& low, int& high) {
    const bool rush = mode == eGameMode::RUSH;
    low = d > 2.5f ? 3 : rush ? 2 : d < 2.0f ? 1 : 2;
    high = rush || d < 2.0f ? 4 : 5;
}

void AIManager::Update() {
    if (RunState::GameState == eGameState::STATE_PAUSE || RunState::GameState == eGameState::STATE_OVER) return;
    if (cdValue <= 0.0f) return;
    CarControl* bus = PlayerController::Car();
    if (!bus) return;  // no bus, no distance driven
    cdValue -= host::Time::deltaTime() * bus->Speed() / ScoreManager::kDistanceUnit;
    if (cdValue > 0.0f) return;

    int low = 1, high = 2;
    WaveSize(ScoreManager::Distance(), GameManager::MODE, low, high);
    Spawn(host::Random::Range(low, high));
    ResetCoolDown();
}

void AIManager::Spawn(int total) {
    // Works on a copy, since lanes are struck off as they are used; a total above the lane count
    // ends when the copy is empty.
    lanes_ = xSpawnPosition;
    const bool twoWay = GameManager::MODE == eGameMode::TWO_WAY;
    const glm::quat facing = host::Transform::Euler({0.0f, -180.0f, 0.0f});
    for (int i = 0; i < total && !lanes_.empty(); ++i) {
        const int k = host::Random::Range(0, static_cast<int>(lanes_.size()));
        const float x = lanes_[static_cast<size_t>(k)];
        lanes_.erase(lanes_.begin() + k);  // no two vehicles of a wave share a lane
        const int id = AIindex();
        SpawnAt(id, x, twoWay && x > 0.0f ? facing : glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
}

CarControl* AIManager::Spawn(int id, int posId) {
    if (posId < 0 || posId >= static_cast<int>(xSpawnPosition.size())) {
        host::Log::Warning("AIManager: no lane " + std::to_string(posId));
        return nullptr;
    }
    return SpawnAt(id, xSpawnPosition[static_cast<size_t>(posId)], glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

CarControl* AIManager::SpawnAt(int id, float x, const glm::quat& rotation) {
    // Also catches the -1 that AIindex returns for an empty template list.
    if (id < 0 || id >= static_cast<int>(traffic.size()) || !traffic[static_cast<size_t>(id)]) {
        host::Log::Warning("AIManager: no traffic template " + std::to_string(id));
        return nullptr;
    }
    glm::vec3 at(x, 0.0f, 0.0f);
    if (spawnTransform) {
        const glm::vec3 p = spawnTransform->transform().position();
        at.y = p.y;
        at.z = p.z;
    }
    ShowTotalAI(1);
    onSpawn.Raise();
    return ObjectPoolExtensions::Spawn(traffic[static_cast<size_t>(id)].get(), at, rotation);
}

// Example with 12 templates: draws 0-6 (70%) pick from 0-5, draws 7 and 8 (20%) from the group
// 6-10, and draw 9 (10%) takes 11.
int AIManager::AIindex() {
    const int L = static_cast<int>(traffic.size());
    if (L < kMinTemplates) return L > 0 ? host::Random::Range(0, L) : -1;  // too short to weigh
    const int r = host::Random::Range(0, 10);
    if (r == 9) return L - 1;
    if (r >= 7) return host::Random::Range(L - 1 - kGroupSize, L - 1);
    return host::Random::Range(0, L - 1 - kGroupSize);
}

void AIManager::ShowTotalAI(int i) {
    totalAI += i;
    if (totalLabel) totalLabel->text = std::to_string(totalAI);
}
