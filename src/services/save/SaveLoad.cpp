#include "services/save/SaveLoad.h"

#include "host/Files.h"
#include "host/Log.h"
#include "host/Runtime.h"
#include "services/save/GarageCounts.h"
#include "services/save/Nrbf.h"
#include "services/save/SaveFile.h"

#include <system_error>

namespace fs = std::filesystem;
using host::Log;

namespace {
// Tunes a file from before the horn-tune list gets: the first one owned.
constexpr int kOldFileTunes = 10;
constexpr uintmax_t kMaxSaveBytes = GameData::kMaxFileBytes;

bool PathExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

std::chrono::system_clock::time_point LocalNow() {
    if (host::Runtime* rt = host::Runtime::CurrentOrNull()) return rt->Now();
    return std::chrono::system_clock::now();
}
}  // namespace

std::optional<GameData> SaveLoad::data;
const std::string SaveLoad::filename = "parapap.wk";
bool SaveLoad::saveBlocked_ = false;

fs::path SaveLoad::DataDirectory() {
    if (host::Runtime* rt = host::Runtime::CurrentOrNull()) return rt->data().path();
    return host::DataDir::DefaultDir();
}

void SaveLoad::Load() {
    const GarageCounts garage = GarageCounts::Load();
    LoadFrom(DataDirectory(), garage.buses, garage.hornTunes, LocalNow());
}

bool SaveLoad::Save() { return SaveTo(DataDirectory(), LocalNow()); }

void SaveLoad::Reset() {
    data.reset();
    saveBlocked_ = false;
}

GameData SaveLoad::NewRecord(int buses, int tunes) {
    GameData record;
    for (int i = 0; i < buses; ++i) record.unlocked.Add(i == 0);
    for (int i = 0; i < buses; ++i) record.shdUnlocked->Add(false);
    for (int i = 0; i < buses; ++i) record.busStats.Add(BusUpgrade{});
    for (int i = 0; i < tunes; ++i) record.klaksonUnlocked->Add(i == 0);
    return record;
}

void SaveLoad::Repair(GameData& record, int buses, int tunes) {
    if (!record.klaksonUnlocked) {
        record.klaksonUnlocked.emplace();
        for (int i = 0; i < kOldFileTunes; ++i) record.klaksonUnlocked->Add(i == 0);
    }
    while (record.klaksonUnlocked->Count() < tunes) record.klaksonUnlocked->Add(false);

    if (const int missing = buses - record.unlocked.Count(); missing > 0) {
        Log::Info("kurang bus " + std::to_string(missing));
        for (int i = 0; i < missing; ++i) record.unlocked.Add(false);
    }
    if (const int missing = buses - record.busStats.Count(); missing > 0) {
        Log::Info("kurang stats " + std::to_string(missing));
        for (int i = 0; i < missing; ++i) record.busStats.Add(BusUpgrade{});
    }
    if (!record.shdUnlocked) {
        Log::Info("No SHD");
        record.shdUnlocked.emplace();
        for (int i = 0; i < record.unlocked.Count(); ++i) record.shdUnlocked->Add(false);
    } else {
        while (record.shdUnlocked->Count() < buses) record.shdUnlocked->Add(false);
    }
}

std::optional<GameData> SaveLoad::ReadFile(const fs::path& file, std::string* error) {
    std::string why;
    const std::optional<std::vector<uint8_t>> bytes = host::ReadFileBytes(file, &why, kMaxSaveBytes);
    if (!bytes) {
        if (error) *error = why;
        return std::nullopt;
    }
    GameDataResult r = GameData::FromBytes(*bytes);
    if (!r) {
        if (error) *error = r.error;
        return std::nullopt;
    }
    return std::move(r.record);
}

void SaveLoad::LoadFrom(const fs::path& dir, int buses, int tunes, std::chrono::system_clock::time_point now) {
    const fs::path file = dir / filename;
    if (!PathExists(file)) {
        Log::Info("new");
        data = NewRecord(buses, tunes);
        return;
    }
    Log::Info(file.string());
    std::string why;
    std::optional<GameData> record = ReadFile(file, &why);
    GameData live = record ? std::move(*record) : Recover(dir, file, why, buses, tunes, now);
    Repair(live, buses, tunes);
    data = std::move(live);
}

// The file exists but cannot be used: keep it for a person to look at, and carry on with
// the backup or, failing that, a new record. One line says what happened.
GameData SaveLoad::Recover(const fs::path& dir, const fs::path& file, const std::string& why, int buses, int tunes,
                           std::chrono::system_clock::time_point now) {
    std::string line = "save file '" + file.string() + "' is damaged (" + why + ")";
    std::string moveError;
    const fs::path aside = SaveFile::MoveAside(file, now, &moveError);
    if (aside.empty()) {
        saveBlocked_ = true;
        line += " and could not be moved aside (" + moveError + "), so progress will not be saved this session;";
    } else {
        line += "; moved it to '" + aside.string() + "' and";
    }
    const fs::path backup = dir / SaveFile::BackupName(filename);
    std::optional<GameData> record;
    if (PathExists(backup)) {
        std::string backupWhy;
        record = ReadFile(backup, &backupWhy);
        line += record ? " loaded the backup '" + backup.string() + "'"
                       : " started a new record (the backup is damaged too: " + backupWhy + ")";
    } else {
        line += " started a new record (there is no backup)";
    }
    Log::Warning(line);
    return record ? std::move(*record) : NewRecord(buses, tunes);
}

bool SaveLoad::SaveTo(const fs::path& dir, std::chrono::system_clock::time_point now) {
    Log::Info("Save");
    if (!data) {
        Log::Warning("Save: no player record is loaded yet; nothing written");
        return false;
    }
    if (saveBlocked_) {
        Log::Warning("Save: the damaged save file is still in the way; nothing written");
        return false;
    }
    const std::vector<uint8_t> bytes = nrbf::Encode(*data);
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path file = dir / filename;

    // Keep the file being replaced as the backup, if it is a good one; a file that does
    // not decode is moved aside instead of being overwritten.
    if (PathExists(file)) {
        std::string why;
        const std::optional<std::vector<uint8_t>> old = host::ReadFileBytes(file, &why, kMaxSaveBytes);
        GameDataResult decoded;
        if (old) {
            decoded = GameData::FromBytes(*old);
            if (!decoded) why = decoded.error;
        }
        if (decoded) {
            std::string backupError;
            if (!SaveFile::WriteAtomic(dir, SaveFile::BackupName(filename), *old, &backupError))
                Log::Warning("Save: could not keep a backup: " + backupError);
        } else {
            std::string moveError;
            const fs::path aside = SaveFile::MoveAside(file, now, &moveError);
            if (aside.empty()) {
                Log::Error("Save: save file '" + file.string() + "' is damaged (" + why +
                           ") and could not be moved aside (" + moveError + "); nothing written");
                return false;
            }
            Log::Warning("Save: save file '" + file.string() + "' is damaged (" + why + "); moved it to '" +
                         aside.string() + "'");
        }
    }

    std::string error;
    if (!SaveFile::WriteAtomic(dir, filename, bytes, &error)) {
        Log::Error("Save: " + error + "; the previous save is kept");
        return false;
    }
    return true;
}
