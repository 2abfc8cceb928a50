/*
 * Gives the game its access to the player record: coin balance, unlocked buses and their upgrades.
 * The record itself lives in SaveLoad::data and is loaded once by the single instance; reads and
 * writes go directly to it. Spending and earning both pass through ChangeBalance, which also pays
 * a new player's start credit and saves.
 */
#include "services/MemoryManager.h"

#include "host/Files.h"
#include "host/Log.h"
#include "host/PrefStore.h"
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
    if (Instance == this) LoadRecord();
}

void MemoryManager::LoadRecord() {
    // Start and PayStartCredit can both get here first; the flag keeps the second call from
    // loading over changes made since.
    if (loaded_) return;
    loaded_ = true;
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
    // A locked or unknown bus gives null. Otherwise the pointer leads into the record itself, so
    // changes through it alter the loaded data but are not saved here.
    if (!IsUnlocked(id) || !SaveLoad::data->busStats.InRange(id)) return nullptr;
    return &SaveLoad::data->busStats[static_cast<size_t>(id)];
}

// Widened before the sign is turned, since the lowest int has no positive counterpart in 32 bits.
void MemoryManager::UseMoney(int value) { ChangeBalance(-int64_t{value}); }

void MemoryManager::GetMoney(int value) { ChangeBalance(value); }

void MemoryManager::ChangeBalance(int64_t delta) {
    const bool credit = SaveLoad::data && SaveLoad::startedNew;
    if (credit) {
        delta += kCoinBias;
        // Cleared before saving, so the credit joins only the first balance change of a new
        // record.
        SaveLoad::startedNew = false;
    }
    // Added in 64 bits and then clamped: 2147483647 plus 10 stays 2147483647 instead of wrapping
    // to a negative balance.
    Coin(ClampToInt32(int64_t{Coin()} + delta));
    SaveLoad::Save();
    if (!credit) return;
    host::KillPoint("start-credit:saved");
    Log::Info("start credit of " + std::to_string(kCoinBias) + " paid");
    if (host::Runtime* rt = host::Runtime::CurrentOrNull()) rt->prefs().SetInt("test01", 0);
}

bool MemoryManager::PayStartCredit() {
    if (Instance == this) LoadRecord();  // a screen that starts before this component
    if (!SaveLoad::data || !SaveLoad::startedNew) return false;
    // A change of zero adds just the credit and saves it.
    ChangeBalance(0);
    return true;
}
