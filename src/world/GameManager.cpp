/*
 * Sets a run up and closes it down. Awake stores the mode, which Start needs: Start fits the bus
 * with the chosen body and paint, places a barrel in the fuel mode, and raises OnRunStart last,
 * once bus and UI are set. OnDestroy raises OnRunLeft, but only from the manager that is still the
 * Instance.
 */
#include "world/GameManager.h"

#include "driving/PlayerController.h"
#include "driving/ScoreManager.h"
#include "driving/UIManager.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "services/MemoryManager.h"
#include "services/save/SaveLoad.h"
#include "world/FuelObject.h"
#include "world/ObjectPool.h"

host::Ref<GameManager> GameManager::Instance;
const host::StaticReset kStatics("GameManager", &GameManager::ResetStatics);

void GameManager::SpawnFuel() {
    if (!fuelBarrel || xSpawnPosition.empty()) return;
    const float x = xSpawnPosition[static_cast<size_t>(host::Random::Range(0, static_cast<int>(xSpawnPosition.size())))];
    const float y = fuelBarrel->transform().position().y;
    // With nothing driven and totalFuel at 1 the barrel stands at z = 800; with totalFuel at 2 it
    // would stand at 1600.
    const float z = kFuelSpacing * ScoreManager::Distance() + kFuelSpacing * static_cast<float>(totalFuel);
    ObjectPool::Spawn(fuelBarrel.get(), glm::vec3(x, y, z));
    totalFuel += 1;
}

void GameManager::Awake() {
    Instance = this;
    MODE = ChosenMode();
}

void GameManager::Start() {
    host::PrefStore& prefs = host::Runtime::Current().prefs();

    const int bus = MemoryManager::ChosenBus();  // the preference stays
    if (!MemoryManager::ShdOwned(bus)) prefs.SetInt("BusBody", 0);  // a body not owned is not kept
    const int body = MemoryManager::ChosenBody();
    // A negative body turns into a huge size_t, so this one test rejects both ends of the range.
    if (busFilter && static_cast<size_t>(body) < meshVariation.size()) busFilter->mesh = meshVariation[body];
    if (busRenderer && bus >= 0 && static_cast<size_t>(bus) < busMaterial.size())
        busRenderer->sharedMaterial = busMaterial[static_cast<size_t>(bus)];
    // Body 1 stretches the brake by a fifth in height; other bodies set it back to plain scale.
    if (PlayerController::_Instance && PlayerController::_Instance->brake)
        PlayerController::_Instance->brake->transform().localScale = body == 1 ? glm::vec3(1, 1.2f, 1) : glm::vec3(1);

    if (MODE == eGameMode::FUEL) SpawnFuel();

    if (UIManager::Instance) UIManager::Instance->SetUI(MODE);
    OnRunStart.Raise();
}

void GameManager::OnDestroy() {
    if (Instance.get() != this) return;
    // a run left without a game over takes its mission sources with it
    OnRunLeft.Raise();
    Instance.reset();
}

void GameManager::ResetStatics() {
    Instance.reset();
}
