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
    // int32 limits rather than wrapping round. A record still owed the start credit gets
    // it in the same change and save (see PayStartCredit).
    void UseMoney(int value);
    // Balance plus `value`, then save (same limits and start credit).
    void GetMoney(int value);

    // The one-time start credit, called by the garage's screen start (and by the run when
    // it is the first scene), also before this component's own start: the record is then
    // loaded first. A new record's stored coin is 0, which reads as minus the bias; the
    // credit of the bias brings its balance to exactly 0.
    //
    // The rule: the credit is owed by the record that Load started new in this process
    // (there was no save file, or one that could not be used and no good backup:
    // SaveLoad::startedNew) and by no other record. It is paid once, by the first call of
    // this function or by that record's first coin change, whichever comes first, and it
    // always reaches the disk in the same save as that record's first save. A record read
    // from a file has been credited already and is never paid again.
    //
    // Why it holds: a new record exists only in memory until it is first saved, and that
    // one atomic write carries the credit; a process killed at any instant has left either
    // a save with the credit or no save at all, and then the next start is a first start
    // again. The preference store plays no part: the preference "test01" is still written
    // after the credit, but never read, so a lost, damaged or unwritable preference file
    // or config directory cannot pay it a second time. Returns true when it paid now.
    bool PayStartCredit();

    // The bias arithmetic itself (two's complement, so every int32 balance round-trips).
    static int32_t StoredFromBalance(int32_t balance) {
        return static_cast<int32_t>(static_cast<uint32_t>(balance) + static_cast<uint32_t>(kCoinBias));
    }
    static int32_t BalanceFromStored(int32_t stored) {
        return static_cast<int32_t>(static_cast<uint32_t>(stored) - static_cast<uint32_t>(kCoinBias));
    }

private:
    // SaveLoad::Load once, when this live component starts or is first asked for the credit.
    void LoadRecord();
    // Balance plus `delta` (with the start credit when it is owed), then save.
    void ChangeBalance(int64_t delta);

    bool loaded_ = false;
};
