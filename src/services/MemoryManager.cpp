/*
 * Loads the player record once and routes coin changes through a single path that also saves them.
 * LoadRecord fingerprints the save file, loads it and settles reward notes left by an earlier run.
 * Payments, purchases and the start credit all end in ChangeBalance, which alters the live record,
 * saves it and hands the outcome to AfterSave. PayReward first writes a note to the preferences,
 * and that note is removed only after a successful save, so the order of these steps matters.
 */
#include "services/MemoryManager.h"

#include "host/Files.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "services/SaveNotice.h"
#include "services/save/SaveLoad.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <limits>

using host::Log;
using nlohmann::json;

MemoryManager* MemoryManager::Instance = nullptr;
std::string MemoryManager::saveError_;
const host::StaticReset kStatics("MemoryManager", &MemoryManager::ResetStatics);

namespace {
int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// None when no runtime exists; callers must check.
host::PrefStore* Prefs() {
    host::Runtime* rt = host::Runtime::CurrentOrNull();
    return rt ? &rt->prefs() : nullptr;
}

// The event's name in the Indonesian notice.
std::string Indonesian(const std::string& event) {
    if (event == "gift") return "hadiah koin gratis";
    if (event == "mission prize") return "hadiah misi";
    if (event == "share reward") return "hadiah berbagi";
    return event;
}

// The notes of rewards not yet known to be in the save file (an array, empty when none).
json Notes(const host::PrefStore& prefs) {
    // Parsing runs without exceptions, so damaged text yields a value that is not an array and
    // reads as no notes.
    json notes = json::parse(prefs.GetString(MemoryManager::kPendingKey, "[]"), nullptr, false);
    return notes.is_array() ? notes : json::array();
}
}  // namespace

// Combines the file's size and a hash of its bytes, so a save that changes the content gives a
// different text. "none" is a usable basis too: a reward noted before the first save still matches
// if no file was ever written.
std::string MemoryManager::SaveFingerprint() {
    const std::optional<std::vector<uint8_t>> bytes =
        host::ReadFileBytes(SaveLoad::DataDirectory() / SaveLoad::filename, nullptr, GameData::kMaxFileBytes);
    if (!bytes) return "none";
    uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bits
    for (const uint8_t b : *bytes) h = (h ^ b) * 1099511628211ull;
    char text[32];
    std::snprintf(text, sizeof text, "%zu-%016llx", bytes->size(), static_cast<unsigned long long>(h));
    return text;
}

void MemoryManager::Awake() {
    host::KeepSingleInstance(Instance, this);
    if (Instance == this) saveError_.clear();  // a new process (or a test's new runtime)
}

void MemoryManager::Start() {
    if (Instance == this) LoadRecord();
}

void MemoryManager::LoadRecord() {
    if (loaded_) return;
    // Set before the work starts, so the file is loaded once even if that yields no record.
    loaded_ = true;
    const std::string fingerprint = SaveFingerprint();  // before Load may put a backup in place
    SaveLoad::Load();
    data = SaveLoad::data ? &*SaveLoad::data : nullptr;
    SettlePending(fingerprint);
}

void MemoryManager::SettlePending(const std::string& fingerprint) {
    host::PrefStore* prefs = Prefs();
    // Without a record the notes stay in the store, so a later start can still pay them.
    if (!prefs || !prefs->HasKey(kPendingKey) || !SaveLoad::data) return;
    int64_t owed = 0;
    for (const json& note : Notes(*prefs)) {
        if (!note.is_object() || !note.value("amount", json()).is_number_integer()) continue;
        const std::string event = note.value("event", std::string("?"));
        const int64_t amount = note["amount"].get<int64_t>();
        // The basis was taken just before the payment. If the file still has that fingerprint, the
        // coins never reached it. After a failed save several notes can share one basis, and their
        // amounts are added up: 50 and 100 give 150.
        const bool missing = note.value("basis", std::string()) == fingerprint;
        Log::Info("coins of " + event + " (" + std::to_string(amount) + ") " +
                  (missing ? "never reached the save file: paid now" : "are in the save file"));
        // The limits keep a damaged note from taking coins away or adding more than an int32
        // holds.
        if (missing) owed += std::clamp<int64_t>(amount, 0, std::numeric_limits<int32_t>::max());
    }
    if (owed > 0) {
        ChangeBalance(owed);  // its save removes the notes
    } else {
        prefs->DeleteKey(kPendingKey);
    }
}

bool MemoryManager::PayReward(const std::string& event, int amount,
                              const std::function<void(host::PrefStore&)>& marks) {
    // Loading first also settles older notes, so they are not mixed up with the one added below.
    if (Instance == this) LoadRecord();  // a tap before this component's start
    host::PrefStore* prefs = Prefs();
    if (!SaveLoad::data || !prefs) {
        Log::Warning(event + ": not paid, no player record is loaded");
        return false;
    }
    json notes = Notes(*prefs);
    // The fingerprint must be taken before ChangeBalance saves; taken afterwards, it would match
    // the paid file and the reward would be paid again at the next start.
    notes.push_back({{"event", event}, {"amount", amount}, {"basis", SaveFingerprint()}});
    {
        // Groups the caller's markers and the note into one write. The coins are added only after
        // the commit has succeeded.
        host::PrefStore::Transaction t(*prefs);
        if (marks) marks(*prefs);
        prefs->SetString(kPendingKey, notes.dump());
        if (!t.Commit()) {
            Log::Warning(event + ": not paid, the preferences file '" + prefs->File().string() +
                         "' cannot be written");
            SaveNotice::Show("Could not store the " + event + " in '" + prefs->File().string() +
                                 "', so it is not paid yet. Free some disk space or make the folder writable, "
                                 "then try again.",
                             "Tidak dapat menyimpan " + Indonesian(event) + " di '" + prefs->File().string() +
                                 "', jadi belum dibayar. Kosongkan ruang disk atau izinkan folder ditulis, "
                                 "lalu coba lagi.");
            return false;
        }
    }
    // If this save fails the reward still counts as paid: the live record has the coins and the
    // note stays for the next start.
    ChangeBalance(amount);
    return true;
}

int MemoryManager::ChosenBus() {
    host::PrefStore* prefs = Prefs();
    const int bus = prefs ? prefs->GetInt("Bus", 0) : 0;
    // The range check comes first because the preference can hold any number, and it guards the
    // index that follows.
    const bool owned = SaveLoad::data && SaveLoad::data->unlocked.InRange(bus) &&
                       SaveLoad::data->unlocked[static_cast<size_t>(bus)];
    return owned ? bus : 0;
}

bool MemoryManager::ShdOwned(int bus) {
    return SaveLoad::data && SaveLoad::data->shdUnlocked && SaveLoad::data->shdUnlocked->InRange(bus) &&
           (*SaveLoad::data->shdUnlocked)[static_cast<size_t>(bus)];
}

int MemoryManager::ChosenBody() {
    host::PrefStore* prefs = Prefs();
    // Ownership is checked for the bus really driven, not for the raw "Bus" preference, which may
    // name a bus the player lacks.
    return prefs && prefs->GetInt("BusBody", 0) == 1 && ShdOwned(ChosenBus()) ? 1 : 0;
}

void MemoryManager::AfterSave(bool saved) {
    if (saved) {
        // Only a save that follows a failed one hides the notice.
        if (!saveError_.empty()) {
            Log::Info("the save file is written again");
            SaveNotice::Hide();
        }
        saveError_.clear();
        // The file now holds the whole live record, including the coins of earlier rewards whose
        // saves failed, so all the notes can go.
        if (host::PrefStore* prefs = Prefs(); prefs && prefs->HasKey(kPendingKey)) prefs->DeleteKey(kPendingKey);
        return;
    }
    saveError_ = SaveLoad::lastSaveError.empty() ? std::string("the save file cannot be written")
                                                 : SaveLoad::lastSaveError;
    SaveNotice::Show("Could not save your coins and progress: " + saveError_ +
                         ". Free some disk space or make the folder writable; the game tries again at your "
                         "next change and keeps your last save until then.",
                     "Koin dan progresmu tidak dapat disimpan: " + saveError_ +
                         ". Kosongkan ruang disk atau izinkan folder ditulis; game mencoba lagi pada perubahan "
                         "berikutnya dan menyimpan data terakhirmu sampai saat itu.");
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
    // A stored 1250 reads as a balance of 250.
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
    // The upgrade list is checked separately because its length need not match the list of owned
    // buses. The returned pointer leads into the live record, so changes through it alter that
    // record.
    if (!IsUnlocked(id) || !SaveLoad::data->busStats.InRange(id)) return nullptr;
    return &SaveLoad::data->busStats[static_cast<size_t>(id)];
}

// Widened before the sign changes, because the lowest int has no positive counterpart in 32 bits.
void MemoryManager::UseMoney(int value) { ChangeBalance(-int64_t{value}); }

void MemoryManager::GetMoney(int value) { ChangeBalance(value); }

void MemoryManager::ChangeBalance(int64_t delta) {
    if (!SaveLoad::data) {
        Log::Warning("Coin: no player record is loaded; the balance is not changed");
        return;
    }
    const bool credit = SaveLoad::startedNew;
    if (credit) {
        // A new record stores 0, which reads as -1000. If its first change is +50, the delta
        // becomes 1050, the balance 50 and the stored coin 1050.
        delta += kCoinBias;
        // Cleared before the save, so the credit is added once even if the save fails; the live
        // record then carries it to the next save.
        SaveLoad::startedNew = false;
    }
    // The sum is formed in 64 bits and then limited: 2147483000 plus 1000 stops at 2147483647.
    Coin(ClampToInt32(int64_t{Coin()} + delta));
    AfterSave(SaveLoad::Save());
    if (!credit) return;
    host::KillPoint("start-credit:saved");
    Log::Info("start credit of " + std::to_string(kCoinBias) + " paid");
    if (host::Runtime* rt = host::Runtime::CurrentOrNull()) rt->prefs().SetInt("test01", 0);
}

bool MemoryManager::PayStartCredit() {
    if (Instance == this) LoadRecord();  // a screen that starts before this component
    // Tested after the load, because settling an old note there may already have paid the credit
    // along with it.
    if (!SaveLoad::data || !SaveLoad::startedNew) return false;
    // A change of 0 is enough, since ChangeBalance adds the credit itself and saves it.
    ChangeBalance(0);
    return true;
}
