#include "services/MemoryManager.h"

#include "host/Log.h"
#include "host/Runtime.h"
#include "services/save/SaveLoad.h"

#include <algorithm>
#include <limits>

using host::Log;

MemoryManager* MemoryManager::Instance = nullptr;

namespace {
int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
}  // namespace

void MemoryManager::Awake() { host::KeepSingleInstance(Instance, this); }

void MemoryManager::Start() {
    if (Instance != this) return;
    SaveLoad::Load();
    data = SaveLoad::data ? &*SaveLoad::data : nullptr;
}

void MemoryManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

int MemoryManager::Coin() const {
    if (!SaveLoad::data) {
        Log::Warning("Coin: no player record is loaded");
        return 0;
    }
    Log::Info("Coin: " + std::to_string(SaveLoad::data->coin));
    return BalanceFromStored(SaveLoad::data->coin);
}

void MemoryManager::Coin(int value) {
    if (!SaveLoad::data) {
        Log::Warning("Coin: no player record is loaded; the balance is not changed");
        return;
    }
    SaveLoad::data->coin = StoredFromBalance(value);
    Log::Info("lalala");
}

bool MemoryManager::IsUnlocked(int id) const {
    if (!SaveLoad::data || !SaveLoad::data->unlocked.InRange(id)) {
        Log::Warning("IsUnlocked: no bus " + std::to_string(id) + " in the player record");
        return false;
    }
    return SaveLoad::data->unlocked[static_cast<size_t>(id)];
}

BusUpgrade* MemoryManager::GetBusUpgrade(int id) const {
    if (!IsUnlocked(id) || !SaveLoad::data->busStats.InRange(id)) return nullptr;
    return &SaveLoad::data->busStats[static_cast<size_t>(id)];
}

void MemoryManager::UseMoney(int value) {
    Coin(ClampToInt32(int64_t{Coin()} - value));
    SaveLoad::Save();
}

void MemoryManager::GetMoney(int value) {
    Coin(ClampToInt32(int64_t{value} + Coin()));
    SaveLoad::Save();
}
