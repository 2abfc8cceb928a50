#pragma once
// The static holder of the live player record and its save file "parapap.wk" in the
// persistent data directory.
#include "services/save/GameData.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

class SaveLoad {
public:
    SaveLoad() = delete;

    // The live record; absent until Load has run.
    static std::optional<GameData> data;
    static const std::string filename;  // "parapap.wk"
    static const std::string backupName;  // "parapap.wk.bak": the previous good save
    // True while the live record is one that Load started new (there was no save file, or
    // nothing could be recovered) and the start credit of MemoryManager has not been paid.
    // Code that replaces the live record (the cloud restore) saves it and then calls Load,
    // which clears this because the file now exists.
    static bool startedNew;

    // Makes the file's record (or a new one) the live record and repairs it for the
    // garage's buses and horn tunes (data/garage.json). The data directory is the
    // runtime's. A save file that cannot be used (damaged, too large, not a regular file)
    // is moved aside and the backup, when it is good, is put back in its place on disk
    // before the game goes on; without a good backup a new record starts.
    static void Load();
    // Writes the live record to the file, keeping the previous good file as
    // "parapap.wk.bak". False (with a log line) when nothing was written.
    static bool Save();
    // Why the last Save wrote nothing, naming the file; empty after a save that was written.
    static std::string lastSaveError;

    // The same for a given directory, garage and wall-clock time, which dates a damaged
    // file moved aside (tests, the save tool).
    static void LoadFrom(const std::filesystem::path& dir, int buses, int tunes,
                         std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
    static bool SaveTo(const std::filesystem::path& dir,
                       std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    // The record of a first start: bus 0 and tune 0 owned, all levels 0.
    static GameData NewRecord(int buses, int tunes);
    // Brings an older or shorter record up to `buses` and `tunes` (lists only grow), with
    // the debug lines "kurang bus ", "kurang stats " and "No SHD".
    static void Repair(GameData& record, int buses, int tunes);

    // Decodes the save file at `file`; empty and `error` when it is missing or unusable.
    static std::optional<GameData> ReadFile(const std::filesystem::path& file, std::string* error = nullptr);

    // The runtime's persistent data directory (the user's default without a runtime).
    static std::filesystem::path DataDirectory();

    // Forgets the live record and any refusal to save (each test starts clean).
    static void Reset();

private:
    static GameData Recover(const std::filesystem::path& dir, const std::string& why, int buses, int tunes,
                            std::chrono::system_clock::time_point now);
    // Set when a damaged file could not be moved aside: it must not be overwritten.
    static bool saveBlocked_;
};
