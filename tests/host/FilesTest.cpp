/*
 * Checks the file layer against the real file system: whole-file access by bare name inside one
 * directory, replacement of a file by rename, reading with a size limit, moving damaged files
 * aside, clearing leftover temporary files and locking a directory. The fixture gives each test a
 * fresh temporary directory and deletes it afterwards, so a test can list it and compare the
 * complete set of names. Two tests fork child processes, one to race writers and one to obtain the
 * id of a finished process. The last test works without the fixture and changes environment
 * variables of the whole process, which it then puts back.
 */
#include "common/TextFile.h"
#include "host/Files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>

namespace fs = std::filesystem;
using host::DataDir;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Sorted because directory_iterator gives entries in no fixed order, so a test can compare with a
// literal list. Names with a leading dot are included, so a leftover hidden temporary file shows
// up too.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in the buffer it is given, so the pattern has to
        // be a writable string, and root is taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "parapap-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    // Runs even when an ASSERT ended the test body early.
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(FilesTest, WholeFileOperationsCreateTheDirectoryOnFirstWrite) {
    // Neither level exists yet, so the first write has to make the parent as well as the directory
    // itself.
    DataDir data(root / "deep" / "data");
    EXPECT_FALSE(data.Exists("save.dat"));
    EXPECT_FALSE(fs::exists(data.path())) << "reading must not create the directory";

    // The zero bytes and 0xff show that content is handled as raw bytes: treated as a C string,
    // this payload would end before its first byte.
    const std::vector<uint8_t> payload = {0, 1, 2, 0xff, 0, 'x'};
    ASSERT_TRUE(data.Write("save.dat", payload));
    EXPECT_TRUE(fs::is_directory(root / "deep" / "data"));
    EXPECT_TRUE(data.Exists("save.dat"));
    EXPECT_EQ(data.Read("save.dat"), payload);

    ASSERT_TRUE(data.Write("save.dat", Bytes("second")));
    EXPECT_EQ(data.Read("save.dat"), Bytes("second"));

    // Create replaces an existing file by an empty one.
    ASSERT_TRUE(data.Create("save.dat"));
    // An empty file reads as an optional that holds an empty vector, which is not the same as the
    // empty optional expected for a missing file further down.
    EXPECT_EQ(data.Read("save.dat"), std::vector<uint8_t>{});

    // Rename replaces the target in one step.
    ASSERT_TRUE(data.Write("new.dat", Bytes("new")));
    ASSERT_TRUE(data.Rename("new.dat", "save.dat"));
    EXPECT_FALSE(data.Exists("new.dat"));
    EXPECT_EQ(data.Read("save.dat"), Bytes("new"));

    std::string error;
    EXPECT_FALSE(data.Rename("gone.dat", "other.dat", &error));
    EXPECT_NE(error.find("gone.dat"), std::string::npos) << error;

    EXPECT_TRUE(data.Remove("save.dat"));
    EXPECT_FALSE(data.Exists("save.dat"));
    // Cleared before each call, so the text checked afterwards can only come from that call.
    error.clear();
    EXPECT_FALSE(data.Remove("save.dat", &error));
    EXPECT_FALSE(error.empty());

    error.clear();
    EXPECT_FALSE(data.Read("save.dat", &error).has_value());
    EXPECT_NE(error.find("save.dat"), std::string::npos) << error;

    EXPECT_EQ(Entries(data.path()), std::vector<std::string>{}) << "no temporary files left behind";
}

// One rule for names guards every operation: a bad name makes IsValidName false and PathOf empty,
// and each file operation fails without touching the disk.
TEST_F(FilesTest, NamesThatLeaveTheDirectoryAreRefused) {
    DataDir data(root / "data");
    ASSERT_TRUE(data.Write("ok.dat", Bytes("ok")));
    fs::create_directories(root / "data" / "sub");
    std::ofstream(root / "outside.dat") << "precious";

    // Covers the empty name, the dot entries, separators at the front, middle and end, and two
    // dots in a row anywhere, so even a..b is refused. The explicit length 3 keeps the embedded
    // zero byte; without it the string would stop after the a and be an ordinary name.
    const std::string names[] = {"", ".", "..", "../outside.dat", "sub/x", "/tmp/x", "a..b", "..hidden",
                                 std::string("a\0b", 3), "sub/"};
    for (const std::string& name : names) {
        SCOPED_TRACE("name '" + name + "'");
        std::string error;
        EXPECT_FALSE(DataDir::IsValidName(name));
        EXPECT_TRUE(data.PathOf(name).empty());
        EXPECT_FALSE(data.Write(name, Bytes("evil"), &error));
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
        EXPECT_FALSE(data.Create(name));
        EXPECT_FALSE(data.Exists(name));
        EXPECT_FALSE(data.Read(name).has_value());
        EXPECT_FALSE(data.Remove(name));
        // The bad name is tried as target and as source. ok.dat must survive both, which is
        // checked after the loop.
        EXPECT_FALSE(data.Rename("ok.dat", name));
        EXPECT_FALSE(data.Rename(name, "ok.dat"));
    }
    EXPECT_EQ(testcommon::ReadText(root / "outside.dat"), "precious");
    EXPECT_EQ(data.Read("ok.dat"), Bytes("ok"));
    // Complete listings of both levels show that no refused call left anything inside the
    // directory or beside it.
    EXPECT_EQ(Entries(root / "data"), (std::vector<std::string>{"ok.dat", "sub"}));
    EXPECT_EQ(Entries(root), (std::vector<std::string>{"data", "outside.dat"}));

    // A single leading dot is allowed, in contrast to ..hidden above.
    EXPECT_TRUE(DataDir::IsValidName(".save"));
    EXPECT_TRUE(DataDir::IsValidName("Par_1.dat"));
}

TEST_F(FilesTest, AtomicWriteNeverTouchesTheOldFileInPlace) {
    const fs::path file = root / "record.dat";
    ASSERT_TRUE(host::WriteFileAtomic(file, Bytes("old complete content")));
    // A hard link keeps the old inode visible: a write in place (truncate and rewrite)
    // would change what the link shows; a replace by rename leaves it whole.
    fs::create_hard_link(file, root / "snapshot");
    ASSERT_TRUE(host::WriteFileAtomic(file, Bytes("new")));
    EXPECT_EQ(testcommon::ReadText(file), "new");
    EXPECT_EQ(testcommon::ReadText(root / "snapshot"), "old complete content");
    // The temporary file must be gone after a successful write as well.
    EXPECT_EQ(Entries(root), (std::vector<std::string>{"record.dat", "snapshot"}));
}

TEST_F(FilesTest, FailedAtomicWriteKeepsTheOldFileAndCleansUp) {
    std::string error;
    // WriteFileAtomic fails when the parent directory is missing, unlike DataDir::Write, which
    // makes its directory first.
    EXPECT_FALSE(host::WriteFileAtomic(root / "missing-dir" / "f", Bytes("x"), &error));
    EXPECT_NE(error.find("missing-dir"), std::string::npos) << error;

    // The target is a directory: the rename fails after the temporary file was written.
    fs::create_directories(root / "target" / "inner");
    error.clear();
    EXPECT_FALSE(host::WriteFileAtomic(root / "target", Bytes("x"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(root / "target" / "inner"));
    EXPECT_EQ(Entries(root), std::vector<std::string>{"target"}) << "temporary file must be removed";

    // A data directory that cannot be created.
    std::ofstream(root / "blocker") << "file";
    // blocker is a regular file, so no directory can be made beneath it and the write fails before
    // there is a place for save.dat.
    DataDir data(root / "blocker" / "data");
    error.clear();
    EXPECT_FALSE(data.Write("save.dat", Bytes("x"), &error));
    EXPECT_NE(error.find("data directory"), std::string::npos) << error;
}

TEST_F(FilesTest, ReadRefusesOversizedAndNonRegularFiles) {
    const fs::path file = root / "big";
    ASSERT_TRUE(host::WriteFileAtomic(file, std::vector<uint8_t>(100, 7)));
    std::string error;
    // The limit is inclusive: a file of 100 bytes is refused at 99 and read whole at 100.
    EXPECT_FALSE(host::ReadFileBytes(file, &error, 99).has_value());
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_EQ(host::ReadFileBytes(file, nullptr, 100)->size(), 100u);
    EXPECT_FALSE(host::ReadFileBytes(root, &error).has_value());
}

// A plain open for reading waits on a FIFO that has no writer, /dev/zero never ends, and /dev/null
// would pass for an empty file, so the kind of file must be settled before any content is read.
TEST_F(FilesTest, AFifoOrADeviceIsRefusedAtOnce) {
    const fs::path fifo = root / "prefs.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const fs::path& p : {fifo, fs::path("/dev/zero"), fs::path("/dev/null")}) {
        SCOPED_TRACE(p.string());
        std::string error;
        // Reading on another thread turns a hang into a failure after five seconds. The future
        // from std::async waits for its thread when destroyed, so a blocked reader has to be let
        // go before FAIL returns.
        auto read = std::async(std::launch::async, [&] { return host::ReadFileBytes(p, &error); });
        if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // lets a blocked reader go
            FAIL() << "reading blocked";
        }
        EXPECT_FALSE(read.get().has_value());
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
}

// Processes replacing one file at the same moment never see each other's temporary file:
// every write succeeds and the file is always one writer's whole content.
TEST_F(FilesTest, ConcurrentWritersOfOneFileNeverMixTheirBytes) {
    const fs::path file = root / "parapap.wk";
    constexpr int kWriters = 6, kWrites = 60;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        // The child leaves through _exit, so it never returns into the test framework and never
        // reaches TearDown, which would delete root under the other writers.
        if (pid == 0) {
            // Each writer has its own letter and size: writer 0 writes 4096 bytes of a, writer 5
            // writes 9216 bytes of f. The first byte of the file therefore tells how long it must
            // be and what every other byte must be.
            const std::vector<uint8_t> content(4096 + 1024 * w, static_cast<uint8_t>('a' + w));
            int failures = 0;
            for (int i = 0; i < kWrites; ++i) failures += host::WriteFileAtomic(file, content) ? 0 : 1;
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (int i = 0; i < 200; ++i) {  // meanwhile every read is one writer's whole file
        const std::string text = testcommon::ReadText(file);
        // Before the first writer has put the file in place there is nothing to check.
        if (text.empty()) continue;
        // A file starting with c must hold 4096 + 2 * 1024 = 6144 bytes, all of them c.
        ASSERT_EQ(text.size(), size_t(4096 + 1024 * (text[0] - 'a')));
        ASSERT_EQ(std::count(text.begin(), text.end(), text[0]), static_cast<long>(text.size()));
    }
    // All children are reaped before the directory is listed; a writer still at work could have
    // its temporary file in there.
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    EXPECT_EQ(Entries(root), std::vector<std::string>{"parapap.wk"});
}

TEST_F(FilesTest, MoveAsideKeepsEveryDamagedFileAndNeverReplacesOne) {
    // One time for all calls gives them the same stamp, which forces the name clash that the
    // suffixes -2 and -3 resolve.
    const auto now = std::chrono::system_clock::now();
    const fs::path file = root / "prefs.json";
    std::vector<fs::path> aside;
    for (const char* content : {"first", "second", "third"}) {
        // The unnamed stream closes at the end of the statement, so the content is in the file
        // before it is moved.
        std::ofstream(file) << content;
        aside.push_back(host::MoveAside(file, nullptr, now));
        ASSERT_FALSE(aside.back().empty());
        EXPECT_FALSE(fs::exists(file));
    }
    const std::string base = aside[0].filename().string();
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(base.rfind("prefs.json.damaged-", 0), 0u) << base;
    EXPECT_EQ(aside[1].filename().string(), base + "-2");
    EXPECT_EQ(aside[2].filename().string(), base + "-3");
    EXPECT_EQ(testcommon::ReadText(aside[0]), "first");
    EXPECT_EQ(testcommon::ReadText(aside[2]), "third");

    // a FIFO moves aside like any file; nothing to move is an error
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    EXPECT_FALSE(host::MoveAside(file, nullptr, now).empty());
    std::string error;
    // The FIFO has just been moved away, so the result is an empty path and an error text.
    EXPECT_TRUE(host::MoveAside(file, &error, now).empty());
    EXPECT_FALSE(error.empty());
}

TEST_F(FilesTest, StaleTemporaryFilesOfKilledWritersAreRemoved) {
    // A child that ends at once and is then reaped yields a process id that was real but is no
    // longer in use.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);  // a process that no longer runs
    // The names carry a process id and a second number after tmp-. The parent process serves as a
    // live process other than this one.
    const std::string dead = std::to_string(child), self = std::to_string(::getpid()),
                      alive = std::to_string(::getppid());
    for (const std::string& name : {".prefs.json.tmp-" + dead + "-0", ".prefs.json.tmp-" + self + "-4",
                                    ".prefs.json.tmp-" + alive + "-1", ".prefs.json.tmp-" + alive + "-2",
                                    ".parapap.wk.tmp-" + dead + "-0", std::string("prefs.json")})
        std::ofstream(root / name) << "x";
    // a writer that is alive but started an hour ago is gone all the same
    fs::last_write_time(root / (".prefs.json.tmp-" + alive + "-2"),
                        fs::file_time_type::clock::now() - std::chrono::hours(1));

    // The three removed are those of the dead process, of this process although it runs, and the
    // hour-old one of the parent. The parent's fresh file stays, and so does the leftover of
    // parapap.wk, because only temporary files of the named file are cleared.
    EXPECT_EQ(host::RemoveStaleTempFiles(root, "prefs.json"), 3);
    EXPECT_EQ(Entries(root), (std::vector<std::string>{".parapap.wk.tmp-" + dead + "-0",
                                                       ".prefs.json.tmp-" + alive + "-1", "prefs.json"}));
}

// Two locks within one process already exclude each other, so a lock belongs to its object and not
// to the process.
TEST_F(FilesTest, OneLockHolderPerDirectory) {
    host::DirLock first, second;
    // Nothing has made data before this call, so TryAcquire creates the directory itself.
    EXPECT_EQ(first.TryAcquire(root / "data"), host::DirLock::Result::Acquired);
    EXPECT_TRUE(fs::exists(root / "data" / host::DirLock::kFileName));
    EXPECT_EQ(second.TryAcquire(root / "data"), host::DirLock::Result::Busy);
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(second.TryAcquire(root / "data"), host::DirLock::Result::Acquired);

    std::ofstream(root / "file") << "x";
    std::string error;
    host::DirLock third;
    // Busy means that someone else holds the lock; Failed means that it could not be attempted,
    // here because the path is a regular file.
    EXPECT_EQ(third.TryAcquire(root / "file", &error), host::DirLock::Result::Failed);
    EXPECT_NE(error.find("cannot lock"), std::string::npos) << error;
}

TEST(FilesDefaults, DataDirFollowsXdgDataHome) {
    // A later setenv may invalidate what getenv returned, so the values are copied. The pointers
    // are afterwards only compared with null, to tell an unset variable from an empty one.
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::string xdgCopy = savedXdg ? savedXdg : "";
    const char* savedHome = std::getenv("HOME");
    const std::string homeCopy = savedHome ? savedHome : "";

    setenv("HOME", "/home/tester", 1);
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(DataDir::DefaultDir(), fs::path("/xdg/data/parapap"));
    setenv("XDG_DATA_HOME", "relative/path", 1);  // relative values are to be ignored
    EXPECT_EQ(DataDir::DefaultDir(), fs::path("/home/tester/.local/share/parapap"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataDir::DefaultDir(), fs::path("/home/tester/.local/share/parapap"));

    // XDG_DATA_HOME is unset at this point, so it needs no else branch; HOME still holds the test
    // value and does.
    if (savedXdg) setenv("XDG_DATA_HOME", xdgCopy.c_str(), 1);
    if (savedHome) setenv("HOME", homeCopy.c_str(), 1);
    else unsetenv("HOME");
}

}  // namespace
