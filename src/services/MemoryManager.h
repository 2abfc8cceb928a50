#pragma once
// The one component that loads the player record and does all coin arithmetic. It lives
// for the whole process: a copy that a later scene load creates removes itself.
#include "host/Object.h"
#include "services/save/BusUpgrade.h"
#include "services/save/GameData.h"

#include <cstdint>

class MemoryManager : public host::Behaviour<MemoryManager> {
public:
    // The stored coin field always holds the balance plus this amount (with int32
    // wrap-around). The garage's first-start credit pays exactly this much, which brings
    // a new record's balance to 0.
    static constexpr int32_t kCoinBias = 1000;

    static MemoryManager* Instance;
    // The live record once loaded (readers use SaveLoad::data).
    GameData* data = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The balance: the stored coin minus the bias. Logs "Coin: " and the stored value.
    int Coin() const;
    // Sets the balance (stored coin = value plus the bias); logs "lalala"; does not save.
    void Coin(int value);

    // Entry `id` of the owned buses; false for an index outside the list.
    bool IsUnlocked(int id) const;
    // The upgrade levels of bus `id` when it is owned, otherwise none.
    BusUpgrade* GetBusUpgrade(int id) const;

    // Balance minus `value`, then save. The balance may go below zero; it stops at the
    // int32 limits rather than wrapping round.
    void UseMoney(int value);
    // Balance plus `value`, then save (same limits).
    void GetMoney(int value);

    // The bias arithmetic itself (two's complement, so every int32 balance round-trips).
    static int32_t StoredFromBalance(int32_t balance) {
        return static_cast<int32_t>(static_cast<uint32_t>(balance) + static_cast<uint32_t>(kCoinBias));
    }
    static int32_t BalanceFromStored(int32_t stored) {
        return static_cast<int32_t>(static_cast<uint32_t>(stored) - static_cast<uint32_t>(kCoinBias));
    }
};
