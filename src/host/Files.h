#pragma once
// Whole-file storage: the persistent data directory, the one atomic file replace and the one
// way to move a damaged file aside that the preference store and the save file share, and the
// lock that lets one game at a time own a data directory.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Replaces `file` with `bytes` so that a reader sees either the old or the new content,
// never a mix: the bytes go to a temporary file of a name no other writer uses
// (".<name>.tmp-<pid>-<n>" in the same directory), which is flushed to disk and renamed over
// `file`; the directory is then synced so the rename survives a power cut. The parent
// directory must exist. On failure the old file is untouched, the temporary file is removed
// and `error` (if given) says what went wrong.
bool WriteFileAtomic(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                     std::string* error = nullptr);

// The steps of WriteFileAtomic, in order. Tests make one fail as a full or broken device
// would (the hook returns true for the step that is to fail; an empty function removes it).
enum class WriteStep { OpenTemp, WriteTemp, SyncTemp, Rename };
void SetWriteFaultHook(std::function<bool(WriteStep, const std::filesystem::path& file)> hook);

// Removes the temporary files that writers of `dir`/`name` left behind when they were killed:
// those of a process that no longer runs, of this process (it is not writing now), or older
// than ten minutes. Returns how many were removed.
int RemoveStaleTempFiles(const std::filesystem::path& dir, const std::string& name);

// Moves a file that cannot be used out of the way, keeping it for a person to look at:
// renamed to "<file>.damaged-<YYYYmmdd-HHMMSS>" in local time of `now` (the wall clock), or
// with "-2", "-3"... when that name is taken. It never replaces an existing file. Returns the
// new path, or an empty path and `error`.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string* error = nullptr,
                                std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Named points where a test may have the process killed: when the environment variable
// PARAPAP_KILL_AT is "<point>" or "<point>#<n>", the process sends itself SIGKILL the first
// (or n-th) time it reaches that point. WriteFileAtomic has the points "<name>:written" (the
// temporary file is complete and synced, not yet renamed) and "<name>:renamed" (renamed, the
// directory not yet synced), with <name> the file's name.
void KillPoint(std::string_view point);

// The steps of a durable write, for writers that handle their files themselves. All retry
// after a signal; on failure errno says why.
// Writes all `bytes` to the open file `fd`.
bool WriteAllBytes(int fd, std::span<const uint8_t> bytes);
// Flushes the open file `fd` to disk.
bool SyncFile(int fd);
// Syncs a directory so that a finished rename in it survives a power cut (an empty path is
// the working directory). Some file systems cannot sync a directory and the rename has
// already happened, so this is best effort.
void SyncDir(const std::filesystem::path& dir);

// Reads a whole regular file. Empty optional (and `error`) when it is missing, not a
// regular file, larger than `maxBytes` or unreadable. A FIFO or a device in its place is
// refused at once, never waited on.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& file,
                                                  std::string* error = nullptr,
                                                  uintmax_t maxBytes = uintmax_t{1} << 30);

// An XDG base directory: $<xdgVar> when it holds an absolute path, otherwise
// $HOME/<homeRelative> (the home from the user database when HOME is unset).
std::filesystem::path UserBaseDir(const char* xdgVar, const std::filesystem::path& homeRelative);

// The application's persistent data directory (`--data-dir`). Files are addressed by
// plain names: a name that is empty, ".", contains '/', a NUL byte or ".." is refused,
// so no operation can reach outside the directory. The directory is created on the
// first operation that writes. Operations never throw; they return false (or an empty
// optional) and, if `error` is given, a message naming the file and the cause.
// Holds a directory for this process: an exclusive lock on "<dir>/parapap.lock", released
// when the process ends however it ends. Another process asking for the same directory
// finds it Busy.
class DirLock {
public:
    enum class Result { Acquired, Busy, Failed };

    DirLock() = default;
    ~DirLock();
    DirLock(DirLock&& other) noexcept;
    DirLock& operator=(DirLock&& other) noexcept;
    DirLock(const DirLock&) = delete;
    DirLock& operator=(const DirLock&) = delete;

    static constexpr const char* kFileName = "parapap.lock";

    // Creates `dir` when needed and tries to lock it without waiting. Failed (with `error`)
    // when the directory or its lock file cannot be made.
    Result TryAcquire(const std::filesystem::path& dir, std::string* error = nullptr);
    bool Held() const { return fd_ >= 0; }
    void Release();

private:
    int fd_ = -1;
};

class DataDir {
public:
    explicit DataDir(std::filesystem::path dir);

    // $XDG_DATA_HOME/parapap, or $HOME/.local/share/parapap.
    static std::filesystem::path DefaultDir();
    // True when `name` is a plain file name the directory accepts.
    static bool IsValidName(const std::string& name);

    const std::filesystem::path& path() const { return dir_; }
    // Full path of a file in the directory; empty path for an invalid name.
    std::filesystem::path PathOf(const std::string& name) const;

    // True when a regular file of that name exists.
    bool Exists(const std::string& name) const;
    std::optional<std::vector<uint8_t>> Read(const std::string& name, std::string* error = nullptr) const;
    // Atomic whole-file replace (see WriteFileAtomic).
    bool Write(const std::string& name, std::span<const uint8_t> bytes, std::string* error = nullptr);
    // Creates the file empty; an existing file of that name is replaced by an empty one.
    bool Create(const std::string& name, std::string* error = nullptr);
    // True when the file existed and is now gone.
    bool Remove(const std::string& name, std::string* error = nullptr);
    // Renames `from` to `to` in one step, replacing an existing `to`.
    bool Rename(const std::string& from, const std::string& to, std::string* error = nullptr);

private:
    bool EnsureDir(std::string* error);

    std::filesystem::path dir_;
};

}  // namespace host
