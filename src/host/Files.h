#pragma once
// Whole-file storage: the persistent data directory and the atomic file replace that the
// preference store and the save file share.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

// Replaces `file` with `bytes` so that a reader sees either the old or the new content,
// never a mix: the bytes go to a temporary file in the same directory, which is flushed
// to disk and renamed over `file`; the directory is then synced so the rename survives a
// power cut. The parent directory must exist. On failure the old file is untouched, the
// temporary file is removed and `error` (if given) says what went wrong.
bool WriteFileAtomic(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                     std::string* error = nullptr);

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
// regular file, larger than `maxBytes` or unreadable.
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
