#pragma once
// The one component that loads the player record and does all coin arithmetic. It lives
// for the whole process: a copy that a later scene load creates removes itself.
#include "host/Object.h"
#include "services/save/BusUpgrade.h"
#include "services/save/GameData.h"

#include <cstdint>
#include <functional>
#include <string>

namespace host {
class PrefStore;
}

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

    // ---- Coins and the preference file: the one rule.
    //
    // Every coin change is one atomic rewrite of the save file (parapap.wk); the preference
    // file (prefs.json) is another file, so an event that writes both could be split by a
    // kill between the two writes or by a preference file that cannot be written. Such
    // events follow this order:
    //
    //  A. Rewards that come with a preference marker of their own (the free gift and its
    //     time "FreeGift", the mission prize and "MissionProgress", the share reward and
    //     "ShareCount") go through PayReward:
    //     1. the marker AND a note of the payment ("CoinsPending": the event, the amount,
    //        and a fingerprint of the save file as it stands on disk) reach the preference
    //        file in ONE write. When that write fails nothing is paid and nothing is
    //        marked: an unwritable preference file can never pay the same event twice;
    //     2. the coins go into the live record, which is saved;
    //     3. after a save that was written, the notes are removed (they are all on disk).
    //     When the record loads (next start), a note whose fingerprint is still the save
    //     file's is a payment that never reached it: it is paid now, exactly once; a note
    //     whose fingerprint no longer matches was saved already and is dropped. A kill at
    //     any write thus leaves nothing (before 1: the marker is not stored either), or
    //     the marker and the note (paid at the next start), or marker, note and coins (the
    //     note is dropped): never a second payment and never a lost one.
    //  B. Credits without a marker (a run's coins at game over, the double-coin credit)
    //     are one save each, which is atomic by itself. Whatever they store in the
    //     preference file (the best score) is written after the save.
    //  C. Purchases save the spend and the thing bought in one record; a choice they also
    //     store ("BusBody", "ParapapID") is written after that save, so a kill between the
    //     two leaves the purchase owned and paid once, only not chosen.
    //  D. The start credit is owed by a record that Load started new and by nothing else
    //     (see PayStartCredit); the preference "test01" is written after it, never read.
    //
    // A save that cannot be written keeps the coins in the live record (the old save file
    // and its backup stay as they were), says so on screen (SaveError), and is tried again
    // at every later change; notes of rewards stay until a save is written.
    //
    // Pays `amount` for `event` and stores its preference marker(s) by calling `marks`.
    // False when nothing was paid (no record, or the preference file cannot be written).
    bool PayReward(const std::string& event, int amount, const std::function<void(host::PrefStore&)>& marks);
    static constexpr const char* kPendingKey = "CoinsPending";

    // The bus a run drives and the garage shows first: the preference "Bus" when the player
    // owns that bus, otherwise bus 0 (the preference stays as it is).
    static int ChosenBus();
    // Whether the record owns the special SHD body of `bus`.
    static bool ShdOwned(int bus);
    // The body the chosen bus drives with: 1 (SHD) when the preference "BusBody" is 1 and the
    // player owns that body, otherwise 0 (DEF).
    static int ChosenBody();

    // Why the latest save could not be written (the file and the cause), or empty while the
    // save file holds the live record.
    static const std::string& SaveError() { return saveError_; }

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

    // Pays the notes of rewards that never reached the save file (read before the load).
    void SettlePending(const std::string& fingerprintBefore);
    // Records the outcome of a save: the on-screen notice, the notes.
    void AfterSave(bool saved);

    bool loaded_ = false;
    static std::string saveError_;

public:
    // A fingerprint of the save file as it is on disk ("none" when there is none).
    static std::string SaveFingerprint();
    static void ResetStatics() {
        Instance = nullptr;  // the live one clears it itself when it goes
        saveError_.clear();
    }
};
