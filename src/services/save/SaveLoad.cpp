/*
 * Keeps the player's record in one shared optional and moves it between memory and a live file
 * with one backup beside it. A load takes the live file, else the backup, else a new record, then
 * lengthens its lists to the garage's counts before publishing it in data. A save encodes that
 * record, keeps the live file as the backup if it still decodes, and then replaces it. Loading
 * must come first, since saving without a record is refused, and a damaged file that cannot be
 * moved blocks saving until Reset.
 */
#include "services/save/SaveLoad.h"

#include "host/Files.h"
#include "host/Log.h"
#include "host/Runtime.h"
#include "services/save/GarageCounts.h"
#include "services/save/Nrbf.h"

#include <system_error>

namespace fs = std::filesystem;
using host::Log;

namespace {
// Tunes a file from before the horn-tune list gets: the first one owned.
constexpr int kOldFileTunes = 10;
// Reads and writes share this limit, so a save never produces a file that the next load would
// refuse for its size.
constexpr uintmax_t kMaxSaveBytes = GameData::kMaxFileBytes;

// Looks at the link itself, so a dangling symbolic link counts as present and is handled as an
// unusable file, not as a first start.
bool PathExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The bytes of the save file at `file` and the record they hold; empty and `error` when it
// is missing or unusable.
std::optional<GameData> ReadRecord(const fs::path& file, std::vector<uint8_t>* bytesOut, std::string* error) {
    std::string why;
    std::optional<std::vector<uint8_t>> bytes = host::ReadFileBytes(file, &why, kMaxSaveBytes);
    if (!bytes) {
        if (error) *error = why;
        return std::nullopt;
    }
    GameDataResult r = GameData::FromBytes(*bytes);
    if (!r) {
        if (error) *error = r.error;
        return std::nullopt;
    }
    // Moved out only after decoding, which reads these bytes; on failure the caller's vector stays
    // untouched.
    if (bytesOut) *bytesOut = std::move(*bytes);
    return std::move(r.record);
}
}  // namespace

std::optional<GameData> SaveLoad::data;
const std::string SaveLoad::filename = "parapap.wk";
const std::string SaveLoad::backupName = "parapap.wk.bak";
bool SaveLoad::startedNew = false;
std::string SaveLoad::lastSaveError;
// Set by Recover when a damaged file stays in place; SaveTo then writes nothing.
bool SaveLoad::saveBlocked_ = false;

fs::path SaveLoad::DataDirectory() {
    if (host::Runtime* rt = host::Runtime::CurrentOrNull()) return rt->data().path();
    return host::DataDir::DefaultDir();
}

void SaveLoad::Load() {
    const GarageCounts garage = GarageCounts::Load();
    LoadFrom(DataDirectory(), garage.buses, garage.hornTunes);
}

bool SaveLoad::Save() { return SaveTo(DataDirectory()); }

void SaveLoad::Reset() {
    data.reset();
    startedNew = false;
    saveBlocked_ = false;
    lastSaveError.clear();
}

// Only the first bus and the first tune start unlocked. The entries are appended one by one
// because capacity and change counter go into the file too: with 6 buses, unlocked grows from room
// for 5 to room for 10 and its counter ends at 6.
GameData SaveLoad::NewRecord(int buses, int tunes) {
    GameData record;
    for (int i = 0; i < buses; ++i) record.unlocked.Add(i == 0);
    for (int i = 0; i < buses; ++i) record.shdUnlocked->Add(false);
    for (int i = 0; i < buses; ++i) record.busStats.Add(BusUpgrade{});
    for (int i = 0; i < tunes; ++i) record.klaksonUnlocked->Add(i == 0);
    return record;
}

// Only appends, so a record with more entries than the garage offers loses none. A file without
// horn tunes gets 10, the first one owned, and is then filled up: with 12 tunes, two more locked
// entries follow.
void SaveLoad::Repair(GameData& record, int buses, int tunes) {
    if (!record.klaksonUnlocked) {
        record.klaksonUnlocked.emplace();
        for (int i = 0; i < kOldFileTunes; ++i) record.klaksonUnlocked->Add(i == 0);
    }
    while (record.klaksonUnlocked->Count() < tunes) record.klaksonUnlocked->Add(false);

    // The shortfall is taken once, before Add changes the count: 4 stored buses against 6 give 2
    // locked entries.
    if (const int missing = buses - record.unlocked.Count(); missing > 0) {
        Log::Info("kurang bus " + std::to_string(missing));
        for (int i = 0; i < missing; ++i) record.unlocked.Add(false);
    }
    if (const int missing = buses - record.busStats.Count(); missing > 0) {
        Log::Info("kurang stats " + std::to_string(missing));
        for (int i = 0; i < missing; ++i) record.busStats.Add(BusUpgrade{});
    }
    // Must come after unlocked is extended, because an absent list takes its length from there: 8
    // stored buses against a garage of 6 give 8 entries.
    if (!record.shdUnlocked) {
        Log::Info("No SHD");
        record.shdUnlocked.emplace();
        for (int i = 0; i < record.unlocked.Count(); ++i) record.shdUnlocked->Add(false);
    } else {
        while (record.shdUnlocked->Count() < buses) record.shdUnlocked->Add(false);
    }
}

std::optional<GameData> SaveLoad::ReadFile(const fs::path& file, std::string* error) {
    return ReadRecord(file, nullptr, error);
}

void SaveLoad::LoadFrom(const fs::path& dir, int buses, int tunes, std::chrono::system_clock::time_point now) {
    // temporary files of writers that were killed (and the fixed name of older versions)
    host::RemoveStaleTempFiles(dir, filename);
    host::RemoveStaleTempFiles(dir, backupName);
    std::error_code ec;
    fs::remove(dir / (filename + ".tmp"), ec);

    startedNew = false;
    const fs::path file = dir / filename;
    // A missing live file alone does not mean a new player; only when the backup is missing too
    // does the load start fresh without a warning.
    if (!PathExists(file)) {
        if (!PathExists(dir / backupName)) {
            Log::Info("new");
            data = NewRecord(buses, tunes);
            startedNew = true;
            return;
        }
        // a save moved aside by an earlier start that then never saved again
        GameData live = Recover(dir, "there is no save file", buses, tunes, now);
        Repair(live, buses, tunes);
        data = std::move(live);
        return;
    }
    Log::Info(file.string());
    std::string why;
    std::optional<GameData> record = ReadFile(file, &why);
    GameData live = record ? std::move(*record) : Recover(dir, why, buses, tunes, now);
    // Recover returns its record unrepaired, so both sources pass through here. The added entries
    // exist only in memory until the next save.
    Repair(live, buses, tunes);
    data = std::move(live);
}

// The live file is missing or cannot be used: keep a damaged one for a person to look at,
// and carry on with the backup, which goes back in the live file's place at once so that
// every later start finds it there; failing that, a new record. One line says what happened.
GameData SaveLoad::Recover(const fs::path& dir, const std::string& why, int buses, int tunes,
                           std::chrono::system_clock::time_point now) {
    const fs::path file = dir / filename;
    std::string line = "save file '" + file.string() + "' ";
    if (PathExists(file)) {
        line += "is damaged (" + why + ")";
        std::string moveError;
        const fs::path aside = host::MoveAside(file, &moveError, now);
        if (aside.empty()) {
            // Set before the backup is looked at, because the branch below then loads the backup
            // without writing over the damaged file.
            saveBlocked_ = true;
            line += " and could not be moved aside (" + moveError + "), so progress will not be saved this session;";
        } else {
            line += "; moved it to '" + aside.string() + "' and";
            // Here the live file is gone and the backup not yet restored; a start after a stop at
            // this point finds only the backup and recovers from it.
            host::KillPoint("save:moved-aside");
        }
    } else {
        line += "is missing (" + why + ");";
    }
    const fs::path backup = dir / backupName;
    std::optional<GameData> record;
    if (PathExists(backup)) {
        std::string backupWhy;
        std::vector<uint8_t> bytes;
        record = ReadRecord(backup, &bytes, &backupWhy);
        if (!record) {
            line += " started a new record (the backup is damaged too: " + backupWhy + ")";
        } else if (saveBlocked_) {
            line += " loaded the backup '" + backup.string() + "'";
        } else {
            std::string writeError;
            // Writes the backup's own bytes, not a fresh encoding. If that fails, the decoded
            // record is still used for this session.
            line += host::WriteFileAtomic(file, bytes, &writeError)
                        ? " restored the backup '" + backup.string() + "' as the save file"
                        : " loaded the backup '" + backup.string() + "' but could not put it in place (" +
                              writeError + ")";
        }
    } else {
        line += " started a new record (there is no backup)";
    }
    Log::Warning(line);
    if (record) return std::move(*record);
    startedNew = true;
    return NewRecord(buses, tunes);
}

// Refusals that need no disk access come first, so a missing record, a blocked save or an
// oversized record leaves both files as they were.
bool SaveLoad::SaveTo(const fs::path& dir, std::chrono::system_clock::time_point now) {
    Log::Info("Save");
    const fs::path file = dir / filename;
    lastSaveError.clear();
    auto fail = [&](const std::string& why) {
        lastSaveError = "'" + file.string() + "': " + why;
        return false;
    };
    if (!data) {
        Log::Warning("Save: no player record is loaded yet; nothing written");
        return fail("no player record is loaded yet");
    }
    if (saveBlocked_) {
        Log::Warning("Save: the damaged save file is still in the way; nothing written");
        return fail("the damaged save file could not be moved out of the way");
    }
    // The stream without the zero padding ToBytes adds; decoding ignores whatever follows the end
    // record.
    const std::vector<uint8_t> bytes = nrbf::Encode(*data);
    if (bytes.size() > kMaxSaveBytes) {
        Log::Error("Save: the record would take " + std::to_string(bytes.size()) + " bytes, more than the " +
                   std::to_string(kMaxSaveBytes) + " a save file may have; nothing written");
        return fail("the record is too large to save");
    }
    std::error_code ec;
    fs::create_directories(dir, ec);

    // Keep the file being replaced as the backup, if it is a good one; a file that does
    // not decode is moved aside instead of being overwritten.
    if (PathExists(file)) {
        std::string why;
        const std::optional<std::vector<uint8_t>> old = host::ReadFileBytes(file, &why, kMaxSaveBytes);
        // Starts without a record and so tests false, which sends an unreadable file down the same
        // path as one that does not decode.
        GameDataResult decoded;
        if (old) {
            decoded = GameData::FromBytes(*old);
            if (!decoded) why = decoded.error;
        }
        // Only bytes that just decoded may replace the backup, so a damaged live file cannot push
        // out the last good copy. Failing to write the backup only warns, and the save goes on.
        if (decoded) {
            std::string backupError;
            if (!host::WriteFileAtomic(dir / backupName, *old, &backupError))
                Log::Warning("Save: could not keep a backup: " + backupError);
        } else {
            std::string moveError;
            const fs::path aside = host::MoveAside(file, &moveError, now);
            if (aside.empty()) {
                Log::Error("Save: save file '" + file.string() + "' is damaged (" + why +
                           ") and could not be moved aside (" + moveError + "); nothing written");
                // Leaves saveBlocked_ alone, so the next save tries the move again.
                return fail("it is damaged and could not be moved aside (" + moveError + ")");
            }
            Log::Warning("Save: save file '" + file.string() + "' is damaged (" + why + "); moved it to '" +
                         aside.string() + "'");
        }
    }

    std::string error;
    if (!host::WriteFileAtomic(file, bytes, &error)) {
        Log::Error("Save: " + error + "; the previous save is kept");
        lastSaveError = error;
        return false;
    }
    return true;
}
