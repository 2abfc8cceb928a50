#include "host/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace host {
namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string ErrnoText(int err) { return std::strerror(err); }

fs::path TempNameFor(const fs::path& file) {
    static std::atomic<unsigned> counter{0};
    const std::string name = "." + file.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1));
    return file.parent_path() / name;
}

}  // namespace

bool WriteAllBytes(int fd, std::span<const uint8_t> bytes) {
    const uint8_t* data = bytes.data();
    size_t size = bytes.size();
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

bool SyncFile(int fd) {
    int rc;
    while ((rc = ::fsync(fd)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

void SyncDir(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    SyncFile(fd);
    ::close(fd);
}

bool WriteFileAtomic(const fs::path& file, std::span<const uint8_t> bytes, std::string* error) {
    if (file.filename().empty()) {
        SetError(error, "cannot write '" + file.string() + "': not a file name");
        return false;
    }
    const fs::path temp = TempNameFor(file);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetError(error, "cannot write '" + file.string() + "': " + ErrnoText(errno));
        return false;
    }
    const char* step = nullptr;
    if (!WriteAllBytes(fd, bytes)) step = "write";
    else if (!SyncFile(fd)) step = "flush";
    int savedErrno = errno;
    if (::close(fd) != 0 && !step) {
        step = "close";
        savedErrno = errno;
    }
    if (!step && ::rename(temp.c_str(), file.c_str()) != 0) {
        step = "rename";
        savedErrno = errno;
    }
    if (step) {
        ::unlink(temp.c_str());
        SetError(error, "cannot write '" + file.string() + "' (" + step + "): " + ErrnoText(savedErrno));
        return false;
    }
    SyncDir(file.parent_path());
    return true;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const fs::path& file, std::string* error, uintmax_t maxBytes) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot read '" + file.string() + "': " + ErrnoText(errno));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        SetError(error, "cannot read '" + file.string() + "': not a regular file");
        return std::nullopt;
    }
    if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        SetError(error, "cannot read '" + file.string() + "': file too large (" + std::to_string(st.st_size) +
                            " bytes)");
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            SetError(error, "cannot read '" + file.string() + "': " + ErrnoText(err));
            return std::nullopt;
        }
        if (n == 0) break;
        // The file may grow while it is read; the limit holds all the same.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            SetError(error, "cannot read '" + file.string() + "': file too large");
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

fs::path UserBaseDir(const char* xdgVar, const fs::path& homeRelative) {
    if (const char* xdg = std::getenv(xdgVar); xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg);
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
    }
    return (home && *home ? fs::path(home) : fs::path(".")) / homeRelative;
}

// ---------------------------------------------------------------------------------------
// DataDir

DataDir::DataDir(fs::path dir) : dir_(std::move(dir)) {}

fs::path DataDir::DefaultDir() { return UserBaseDir("XDG_DATA_HOME", fs::path(".local") / "share") / "parapap"; }

bool DataDir::IsValidName(const std::string& name) {
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && name.find("..") == std::string::npos;
}

fs::path DataDir::PathOf(const std::string& name) const { return IsValidName(name) ? dir_ / name : fs::path(); }

bool DataDir::EnsureDir(std::string* error) {
    std::error_code ec;
    if (fs::is_directory(dir_, ec)) return true;
    fs::create_directories(dir_, ec);
    if (ec || !fs::is_directory(dir_)) {
        SetError(error, "cannot create data directory '" + dir_.string() + "': " +
                            (ec ? ec.message() : std::string("not a directory")));
        return false;
    }
    return true;
}

static bool CheckName(const std::string& name, std::string* error) {
    if (DataDir::IsValidName(name)) return true;
    SetError(error, "refused file name '" + name + "': only plain file names are allowed");
    return false;
}

bool DataDir::Exists(const std::string& name) const {
    if (!IsValidName(name)) return false;
    std::error_code ec;
    return fs::is_regular_file(dir_ / name, ec);
}

std::optional<std::vector<uint8_t>> DataDir::Read(const std::string& name, std::string* error) const {
    if (!CheckName(name, error)) return std::nullopt;
    return ReadFileBytes(dir_ / name, error);
}

bool DataDir::Write(const std::string& name, std::span<const uint8_t> bytes, std::string* error) {
    if (!CheckName(name, error) || !EnsureDir(error)) return false;
    return WriteFileAtomic(dir_ / name, bytes, error);
}

bool DataDir::Create(const std::string& name, std::string* error) { return Write(name, {}, error); }

bool DataDir::Remove(const std::string& name, std::string* error) {
    if (!CheckName(name, error)) return false;
    const fs::path file = dir_ / name;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(file, ec);
    if (!fs::exists(st) || fs::is_directory(st)) {
        SetError(error, "cannot remove '" + file.string() + "': no such file");
        return false;
    }
    if (::unlink(file.c_str()) != 0) {
        SetError(error, "cannot remove '" + file.string() + "': " + ErrnoText(errno));
        return false;
    }
    SyncDir(dir_);
    return true;
}

bool DataDir::Rename(const std::string& from, const std::string& to, std::string* error) {
    if (!CheckName(from, error) || !CheckName(to, error)) return false;
    const fs::path src = dir_ / from;
    const fs::path dst = dir_ / to;
    std::error_code ec;
    if (!fs::is_regular_file(src, ec)) {
        SetError(error, "cannot rename '" + src.string() + "': no such file");
        return false;
    }
    if (fs::is_directory(dst, ec)) {
        SetError(error, "cannot rename '" + src.string() + "' to '" + dst.string() + "': target is a directory");
        return false;
    }
    if (::rename(src.c_str(), dst.c_str()) != 0) {
        SetError(error, "cannot rename '" + src.string() + "' to '" + dst.string() + "': " + ErrnoText(errno));
        return false;
    }
    SyncDir(dir_);
    return true;
}

}  // namespace host
