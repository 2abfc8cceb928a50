/*
 * Keeps files whole across crashes and keeps callers inside one directory. WriteFileAtomic fills a
 * temporary file beside the target, flushes it and renames it over the target;
 * RemoveStaleTempFiles clears what a killed process left behind, and MoveAside puts a damaged file
 * away under a new name. DataDir accepts plain names, joins them to its directory and passes the
 * work to these functions. DirLock is a separate advisory lock on a directory, which the DataDir
 * methods do not take themselves.
 */
#include "host/Files.h"

#include "host/DateTime.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

namespace host {
namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string ErrnoText(int err) { return std::strerror(err); }

// ".<name>.tmp-": what every temporary file of `name` starts with; the pid and a counter follow.
std::string TempPrefix(const std::string& name) { return "." + name + ".tmp-"; }

// The temporary file sits in the target's own directory because a rename cannot cross file
// systems. The pid separates processes, the atomic counter separates threads and repeated writes.
fs::path TempNameFor(const fs::path& file) {
    static std::atomic<unsigned> counter{0};
    const std::string name = TempPrefix(file.filename().string()) + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1));
    return file.parent_path() / name;
}

// Returned by reference, so SetWriteFaultHook can replace the hook held here.
std::function<bool(WriteStep, const fs::path&)>& FaultHook() {
    static std::function<bool(WriteStep, const fs::path&)> hook;
    return hook;
}

// True when the test hook makes `step` fail (errno is then EIO, as from a broken device).
bool Injected(WriteStep step, const fs::path& file) {
    const auto& hook = FaultHook();
    if (hook && hook(step, file)) {
        errno = EIO;
        return true;
    }
    return false;
}

std::string LocalStamp(std::chrono::system_clock::time_point now) { return FormatLocal(now, "%Y%m%d-%H%M%S"); }

// Renames `from` to `to` only while `to` does not exist. EEXIST when it does.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two mean that the kernel or file system lacks the flag. Any other error, EEXIST
    // included, goes back to the caller in errno.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link never replaces a file either.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        // After the link the file has both names; the unlink takes the old one away.
        return true;
    }
    return false;
}

}  // namespace

// An empty function switches the injected failures off.
void SetWriteFaultHook(std::function<bool(WriteStep, const fs::path&)> hook) { FaultHook() = std::move(hook); }

void KillPoint(std::string_view point) {
    static const std::string wanted = [] {
        const char* v = std::getenv("PARAPAP_KILL_AT");
        return std::string(v ? v : "");
    }();
    if (wanted.empty()) return;
    static std::string name;
    static long target = 1;
    static bool parsed = false;
    if (!parsed) {
        parsed = true;
        // Without a '#', rfind gives npos and substr takes the whole text as the name.
        const size_t hash = wanted.rfind('#');
        name = wanted.substr(0, hash);
        if (hash != std::string::npos) target = std::strtol(wanted.c_str() + hash + 1, nullptr, 10);
    }
    static long reached = 0;
    // Arrivals count only when the name matches. The count starts at 1, so a target of 0, which is
    // also what strtol gives for non-numeric text, never kills.
    if (point == name && ++reached == target) ::kill(::getpid(), SIGKILL);
}

// write may take fewer bytes than offered: of 100 bytes it may take 60, and the next round offers
// the other 40. On false, errno still holds the reason, which WriteFileAtomic reports.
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

// A rename or unlink lasts through a power cut only once the directory itself is flushed. This is
// best effort, with no result for the caller. A bare file name has an empty parent path, hence the
// ".".
void SyncDir(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    SyncFile(fd);
    ::close(fd);
}

// Until the rename the target is untouched, so a failure or crash before it leaves the old
// content; after it, a reader opening the name finds the complete new content.
bool WriteFileAtomic(const fs::path& file, std::span<const uint8_t> bytes, std::string* error) {
    if (file.filename().empty()) {
        SetError(error, "cannot write '" + file.string() + "': not a file name");
        return false;
    }
    const std::string name = file.filename().string();
    const fs::path temp = TempNameFor(file);
    int fd = -1;
    // The injected failure is tested first, so no file is created when it strikes. O_EXCL refuses
    // a name that already exists instead of writing into it.
    if (Injected(WriteStep::OpenTemp, file) ||
        (fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644)) < 0) {
        SetError(error, "cannot write '" + file.string() + "': " + ErrnoText(errno));
        return false;
    }
    const char* step = nullptr;
    int savedErrno = 0;
    if (Injected(WriteStep::WriteTemp, file) || !WriteAllBytes(fd, bytes)) step = "write";
    else if (Injected(WriteStep::SyncTemp, file) || !SyncFile(fd)) step = "flush";
    // Saved at once, because the close below may overwrite errno.
    if (step) savedErrno = errno;
    // close can report a write error that was delayed until now. It is called in every case, but
    // an earlier failure keeps its place in the message.
    if (::close(fd) != 0 && !step) {
        step = "close";
        savedErrno = errno;
    }
    if (!step) {
        // A kill here leaves the old target and a complete temporary file, the case
        // RemoveStaleTempFiles is there for.
        KillPoint(name + ":written");
        if (Injected(WriteStep::Rename, file) || ::rename(temp.c_str(), file.c_str()) != 0) {
            step = "rename";
            savedErrno = errno;
        }
    }
    if (step) {
        ::unlink(temp.c_str());
        SetError(error, "cannot write '" + file.string() + "' (" + step + "): " + ErrnoText(savedErrno));
        return false;
    }
    // The new content now stands under its name, though the directory entry may not have reached
    // the disk yet.
    KillPoint(name + ":renamed");
    SyncDir(file.parent_path());
    return true;
}

// Deletes leftover temporary files of one target and returns how many went; a directory that
// cannot be listed gives 0. This process's own files count as leftovers, so call it while no write
// of that target is under way here.
int RemoveStaleTempFiles(const fs::path& dir, const std::string& name) {
    const std::string prefix = TempPrefix(name);
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.rfind(prefix, 0) != 0) continue;
        // strtol stops at the dash before the counter: ".a.dat.tmp-4711-3" gives 4711.
        const long pid = std::strtol(entry.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 sends nothing and just tests whether the process exists; failing with EPERM
        // still means that it does. The pid <= 0 test must come first, since kill would take such
        // a number for a process group.
        const bool gone = pid <= 0 || pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
        std::error_code timeError;
        const auto written = fs::last_write_time(it->path(), timeError);
        // The age covers a pid that has since been given to an unrelated process.
        const bool old = !timeError && now - written > std::chrono::minutes(10);
        if ((gone || old) && ::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

// The stamp counts whole seconds, so a second file within the same second needs a suffix:
// "a.dat.damaged-20260302-093000", then the same with "-2", and so on up to "-1000".
fs::path MoveAside(const fs::path& file, std::string* error, std::chrono::system_clock::time_point now) {
    const std::string base = file.string() + ".damaged-" + LocalStamp(now);
    for (int n = 1; n <= 1000; ++n) {
        const fs::path aside = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        if (RenameNoReplace(file, aside)) {
            SyncDir(file.parent_path());
            return aside;
        }
        // Only a taken name is worth another try; any other error would meet the next name too.
        if (errno != EEXIST) {
            SetError(error, ErrnoText(errno));
            return {};
        }
    }
    SetError(error, "too many damaged files named '" + base + "'");
    return {};
}

// Returns the whole file or nothing, never a part. An empty file gives an empty vector, which is
// not the same as nullopt.
std::optional<std::vector<uint8_t>> ReadFileBytes(const fs::path& file, std::string* error, uintmax_t maxBytes) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        SetError(error, "cannot read '" + file.string() + "': " + ErrnoText(errno));
        return std::nullopt;
    }
    // The check goes through the open descriptor, so it concerns the very file that is read, even
    // if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        SetError(error, "cannot read '" + file.string() + "': not a regular file");
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Checked before the reserve below, so an oversized file costs no memory.
    if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        SetError(error, "cannot read '" + file.string() + "': file too large (" + std::to_string(st.st_size) +
                            " bytes, at most " + std::to_string(maxBytes) + ")");
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept because the close may change errno before the message is built.
            const int err = errno;
            ::close(fd);
            SetError(error, "cannot read '" + file.string() + "': " + ErrnoText(err));
            return std::nullopt;
        }
        if (n == 0) break;
        // The file may grow while it is read; the limit holds all the same.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            SetError(error, "cannot read '" + file.string() + "': file too large (at most " +
                                std::to_string(maxBytes) + " bytes)");
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

// Takes the XDG variable when it holds an absolute path, otherwise homeRelative under HOME, then
// under the password entry's home, and at last under the current directory. A relative XDG value
// is ignored.
fs::path UserBaseDir(const char* xdgVar, const fs::path& homeRelative) {
    if (const char* xdg = std::getenv(xdgVar); xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg);
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
    }
    return (home && *home ? fs::path(home) : fs::path(".")) / homeRelative;
}

// ---------------------------------------------------------------------------------------
// DirLock

DirLock::~DirLock() { Release(); }

// The source gives up its descriptor; otherwise its destructor would close it and drop the lock
// the new object holds.
DirLock::DirLock(DirLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

DirLock& DirLock::operator=(DirLock&& other) noexcept {
    // Without this test a self-assignment would release the lock it is meant to keep.
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

// Closing the descriptor drops the flock. The lock file stays on disk, and a second call does
// nothing.
void DirLock::Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Never waits for the lock. An object already holding one answers Acquired without looking at dir,
// so release it before locking another directory.
DirLock::Result DirLock::TryAcquire(const fs::path& dir, std::string* error) {
    if (Held()) return Result::Acquired;
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path file = dir / kFileName;
    // If the directory could not be created, this open fails and reports it. O_CLOEXEC keeps a
    // program started from here from inheriting the descriptor and holding the lock on.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        SetError(error, "cannot lock '" + dir.string() + "': " + ErrnoText(errno));
        return Result::Failed;
    }
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        // Another holder is an expected outcome, so the error text stays unset.
        if (err == EWOULDBLOCK) return Result::Busy;
        SetError(error, "cannot lock '" + dir.string() + "': " + ErrnoText(err));
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Acquired;
}

// ---------------------------------------------------------------------------------------
// DataDir

DataDir::DataDir(fs::path dir) : dir_(std::move(dir)) {}

fs::path DataDir::DefaultDir() { return UserBaseDir("XDG_DATA_HOME", fs::path(".local") / "share") / "parapap"; }

// Refuses ".." anywhere, so "a..b" is turned down as well. A zero byte would cut the name short in
// the C calls.
bool DataDir::IsValidName(const std::string& name) {
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && name.find("..") == std::string::npos;
}

// A refused name gives an empty path, which callers must check for.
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

// The directory is made on the first write, not when the DataDir is constructed.
bool DataDir::Write(const std::string& name, std::span<const uint8_t> bytes, std::string* error) {
    if (!CheckName(name, error) || !EnsureDir(error)) return false;
    return WriteFileAtomic(dir_ / name, bytes, error);
}

// An existing file of that name is replaced by an empty one.
bool DataDir::Create(const std::string& name, std::string* error) { return Write(name, {}, error); }

bool DataDir::Remove(const std::string& name, std::string* error) {
    if (!CheckName(name, error)) return false;
    const fs::path file = dir_ / name;
    std::error_code ec;
    // Looks at the link itself, not its target: a dangling link can be removed, and unlink takes
    // away the link alone.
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

// An existing file named `to` is replaced without a warning.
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
    // Both names lie in the same directory, so one flush covers the old and the new entry.
    SyncDir(dir_);
    return true;
}

}  // namespace host
