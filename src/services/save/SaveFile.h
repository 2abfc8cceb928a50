#pragma once
// The save file on disk. A save never leaves a half-written file: the bytes go to a
// temporary file in the same directory, which is flushed to the device and renamed over
// the save, and the directory is synced so the rename itself survives a power cut. A file
// that cannot be used is moved aside under a dated name, never overwritten.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

struct SaveFile {
    // The steps of a write, in order; tests make one of them fail.
    enum class Step { OpenTemp, WriteTemp, SyncTemp, Rename };

    // Called before each step; returning true makes that step fail as a full or broken
    // device would. An empty function removes the hook.
    static void SetFaultHook(std::function<bool(Step)> hook);

    // Replaces `dir`/`name` with `bytes`. On failure the previous file is untouched, the
    // temporary file is removed and `error` names the step and the cause.
    static bool WriteAtomic(const std::filesystem::path& dir, const std::string& name, std::span<const uint8_t> bytes,
                            std::string* error = nullptr);

    // "<name>.tmp": the temporary file of a write in progress.
    static std::string TempName(const std::string& name) { return name + ".tmp"; }
    // "<name>.bak": the previous good save.
    static std::string BackupName(const std::string& name) { return name + ".bak"; }

    // Renames `file` to "<file>.damaged-<local time>" (with "-2", "-3"... when that name is
    // taken). Returns the new path, or an empty path and `error`.
    static std::filesystem::path MoveAside(const std::filesystem::path& file, std::chrono::system_clock::time_point now,
                                           std::string* error = nullptr);
};
