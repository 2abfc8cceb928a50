#include "services/save/SaveFile.h"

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

bool Injected(SaveFile::Step step) {
    const auto& hook = FaultHook();
    if (hook && hook(step)) {
        errno = EIO;
        return true;
    }
    return false;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool Sync(int fd) {
    int rc;
    while ((rc = ::fsync(fd)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

// Some file systems cannot sync a directory; the rename has happened, so this is best effort.
void SyncDir(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    Sync(fd);
    ::close(fd);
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
    const char* step = nullptr;
    int err = 0;

    int fd = -1;
    if (Injected(Step::OpenTemp) ||
        (fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644)) < 0) {
        if (error) *error = "cannot write '" + file.string() + "' (create " + temp.filename().string() + "): " +
                            std::strerror(errno);
        return false;
    }
    if (Injected(Step::WriteTemp) || !WriteAll(fd, bytes.data(), bytes.size())) {
        step = "write";
        err = errno;
    } else if (Injected(Step::SyncTemp) || !Sync(fd)) {
        step = "flush";
        err = errno;
    }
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
    SyncDir(dir);
    return true;
}

fs::path SaveFile::MoveAside(const fs::path& file, std::chrono::system_clock::time_point now, std::string* error) {
    const std::string base = file.string() + ".damaged-" + LocalStamp(now);
    for (int n = 1; n <= 1000; ++n) {
        const fs::path aside = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        std::error_code ec;
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        // A hard link never replaces an existing file; where the file system has none,
        // rename to the name that was free a moment ago.
        if (::link(file.c_str(), aside.c_str()) == 0) {
            ::unlink(file.c_str());
        } else if (errno == EEXIST) {
            continue;
        } else if (::rename(file.c_str(), aside.c_str()) != 0) {
            if (error) *error = std::strerror(errno);
            return {};
        }
        SyncDir(file.parent_path());
        return aside;
    }
    if (error) *error = "too many damaged files named '" + base + "'";
    return {};
}
