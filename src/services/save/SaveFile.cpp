/*
 * Replaces a file through a temporary one and a rename, so a reader finds either the old bytes or
 * the new ones, and sets a damaged file aside under a free name. A write opens, fills, flushes,
 * closes and renames, and the first failure ends it. The fault hook is one function shared by the
 * whole process, so a test must set it before the write it is to break.
 */
#include "services/save/SaveFile.h"

#include "host/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::function<bool(SaveFile::Step)>& FaultHook() {
    static std::function<bool(SaveFile::Step)> hook;
    return hook;
}

// errno is set because callers read it straight after, as they would for a real failure. The || at
// each call site then skips the real system call.
bool Injected(SaveFile::Step step) {
    const auto& hook = FaultHook();
    if (hook && hook(step)) {
        errno = EIO;
        return true;
    }
    return false;
}

std::string LocalStamp(std::chrono::system_clock::time_point now) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

void SaveFile::SetFaultHook(std::function<bool(Step)> hook) { FaultHook() = std::move(hook); }

bool SaveFile::WriteAtomic(const fs::path& dir, const std::string& name, std::span<const uint8_t> bytes,
                           std::string* error) {
    const fs::path file = dir / name;
    const fs::path temp = dir / TempName(name);
    // Stays null while all goes well; the first failure sets it together with err.
    const char* step = nullptr;
    int err = 0;

    int fd = -1;
    // A leftover temporary file is emptied by O_TRUNC, and a symbolic link under that name makes
    // the open fail.
    if (Injected(Step::OpenTemp) ||
        (fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644)) < 0) {
        if (error) *error = "cannot write '" + file.string() + "' (create " + temp.filename().string() + "): " +
                            std::strerror(errno);
        return false;
    }
    if (Injected(Step::WriteTemp) || !host::WriteAllBytes(fd, bytes)) {
        step = "write";
        // Copied at once, since close and unlink may change errno.
        err = errno;
    } else if (Injected(Step::SyncTemp) || !host::SyncFile(fd)) {
        step = "flush";
        err = errno;
    }
    // Runs after a failed write too, so the descriptor is released; its own error counts only when
    // nothing failed earlier.
    if (::close(fd) != 0 && !step) {
        step = "close";
        err = errno;
    }
    if (!step && (Injected(Step::Rename) || ::rename(temp.c_str(), file.c_str()) != 0)) {
        step = "rename";
        err = errno;
    }
    if (step) {
        ::unlink(temp.c_str());
        if (error) *error = "cannot write '" + file.string() + "' (" + step + "): " + std::strerror(err);
        return false;
    }
    host::SyncDir(dir);
    return true;
}

fs::path SaveFile::MoveAside(const fs::path& file, std::chrono::system_clock::time_point now, std::string* error) {
    const std::string base = file.string() + ".damaged-" + LocalStamp(now);
    // Tries the bare name, then "-2" up to "-1000".
    for (int n = 1; n <= 1000; ++n) {
        const fs::path aside = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        std::error_code ec;
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        // A hard link never replaces an existing file; where the file system has none,
        // rename to the name that was free a moment ago.
        if (::link(file.c_str(), aside.c_str()) == 0) {
            ::unlink(file.c_str());
        } else if (errno == EEXIST) {
            // Another process took the name after the check, so the next number is tried.
            continue;
        } else if (::rename(file.c_str(), aside.c_str()) != 0) {
            if (error) *error = std::strerror(errno);
            return {};
        }
        host::SyncDir(file.parent_path());
        return aside;
    }
    if (error) *error = "too many damaged files named '" + base + "'";
    return {};
}
