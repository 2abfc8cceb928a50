// The service when its database fails under it: a PostgreSQL restart and connections
// ended from the database's side, a full disk, a read-only file system, a second
// instance on one SQLite file, and operator commands pointed at the wrong database.
#include "common/ServerProcess.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>

using testing_common::PostForm;
using testing_common::ServerProcess;
using testing_common::TestConfig;
using json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Runs a command through the shell and blocks until its output ends. Error output is merged in, so
// callers can search one string for messages from either stream.
std::string Shell(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    char buf[1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = ::pclose(p);
    // pclose gives a wait status, not an exit code: exit code 1 arrives as 256 and is unpacked to
    // 1 here. A command ended by a signal has no exit code and becomes -1, which no caller takes
    // for a success or an orderly refusal.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

const std::string kPgScript = std::string(PARAPAP_SOURCE_DIR) + "/scripts/postgres-temp";

// A PostgreSQL cluster of this test's own, so restarting it disturbs no other test.
class OwnPostgres {
public:
    // Starts the cluster with the script and learns its address and directory from what the script
    // prints. If either is missing, dir_ stays empty, ok() is false and the destructor has nothing
    // to stop.
    OwnPostgres() {
        const std::string out = Shell(kPgScript + " start");
        const size_t url = out.find("PARAPAP_TEST_PG="), dir = out.find("PARAPAP_PG_DIR=");
        if (url == std::string::npos || dir == std::string::npos) {
            ADD_FAILURE() << out;
            return;
        }
        // The 16 skipped characters are "PARAPAP_TEST_PG=", and the value runs to the next space.
        base_ = out.substr(url + 16, out.find(' ', url) - url - 16);
        // The 15 skipped characters are "PARAPAP_PG_DIR=". The rest of the output is taken as the
        // directory, so it has to come last; the loop below trims the trailing newline, which
        // would otherwise split the later shell commands.
        dir_ = out.substr(dir + 15);
        while (!dir_.empty() && std::isspace(static_cast<unsigned char>(dir_.back()))) dir_.pop_back();
        // PostgreSQL can only create a database from a connection to another one, hence "postgres"
        // here.
        Sql("postgres", "CREATE DATABASE game");
    }
    ~OwnPostgres() {
        if (!dir_.empty()) Shell(kPgScript + " stop " + dir_);
    }
    std::string db() const { return base_ + "/game"; }
    bool ok() const { return !dir_.empty(); }
    void Halt() { EXPECT_EQ(Run("halt"), 0); }
    void Resume() { EXPECT_EQ(Run("resume"), 0); }
    // Ends every connection of the service from the database's side.
    int TerminateOthers() {
        // COUNT makes the server call pg_terminate_backend once per matching row and returns how
        // many there were. The query's own backend is left out, since ending it would lose the
        // answer. An empty result becomes 0 through atoi.
        return std::atoi(Sql("game", "SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                     " WHERE datname = 'game' AND pid <> pg_backend_pid()")
                             .c_str());
    }

private:
    int Run(const std::string& what) {
        int status = 0;
        Shell(kPgScript + " " + what + " " + dir_, &status);
        return status;
    }
    // Connects anew for each statement, so it works across a halt and resume. It returns the first
    // column of the first row, or an empty string for a statement without rows. A failure also
    // gives an empty string, because libpq treats a null result as a fatal error and PQclear
    // accepts it.
    std::string Sql(const std::string& database, const std::string& sql) {
        PGconn* c = PQconnectdb((base_ + "/" + database).c_str());
        PGresult* r = PQexec(c, sql.c_str());
        std::string out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        PQfinish(c);
        return out;
    }
    std::string base_, dir_;
};

// Registers a new account and returns its token. A refusal is recorded as a failure but does not
// stop the test, and the empty token then makes later requests fail too.
std::string Token(httplib::Client& c, const std::string& email) {
    const auto [status, body] = PostForm(c, "/accounts/register", {{"email", email}, {"password", "long enough"}});
    EXPECT_EQ(status, 200) << body;
    return status == 200 ? json::parse(body).at("token").get<std::string>() : "";
}

// Polls /health until `want` is its status; the last body.
std::string HealthBecomes(ServerProcess& server, int want, std::chrono::seconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string body;
    while (std::chrono::steady_clock::now() < end) {
        // A new client each round keeps a connection broken in an earlier round from affecting
        // this one. The read timeout keeps a stalled answer from using up the whole limit.
        auto c = server.Client();
        c.set_read_timeout(2, 0);
        if (auto r = c.Get("/health")) {
            body = r->body;
            if (r->status == want) return body;
        }
        std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << "/health did not answer " << want << "; last: " << body;
    return body;
}

// Players keep uploading while the database stops, starts again, and then ends the
// service's connections itself: requests fail only while it is away, the service comes
// back by itself, and every acknowledged upload is kept.
TEST(Resilience, APostgresRestartAndKilledConnectionsAreSurvived) {
    // The variable only tells whether PostgreSQL is available to the tests. Its value is not used,
    // because this test halts its database and needs its own cluster.
    if (!std::getenv("PARAPAP_TEST_PG")) GTEST_SKIP() << "no PostgreSQL for tests (./scripts/test starts one)";
    OwnPostgres pg;
    ASSERT_TRUE(pg.ok());
    ServerProcess server(TestConfig(), pg.db());
    constexpr int kPlayers = 4;
    std::vector<std::string> tokens;
    {
        auto c = server.Client();
        for (int i = 0; i < kPlayers; ++i) tokens.push_back(Token(c, "p" + std::to_string(i) + "@example.com"));
    }
    // The main thread sets these flags around each outage, and the players read them to decide
    // which counter a failure belongs to.
    std::atomic<bool> stop{false}, away{false};
    std::atomic<int> failedWhileUp{0}, failedWhileAway{0};
    // Needs no lock: each player writes only its own element, and the main thread reads them after
    // the joins.
    std::vector<int> acknowledged(kPlayers, 0);
    std::vector<std::thread> players;
    for (int i = 0; i < kPlayers; ++i)
        players.emplace_back([&, i] {
            auto c = server.Client();
            const std::string email = "p" + std::to_string(i) + "@example.com";
            // n grows on every attempt, failed ones included, so each record's number is unique to
            // its upload and a larger number means a later one.
            for (int n = 1; !stop; ++n) {
                const auto [status, body] = PostForm(
                    c, "/cloud/upload", {{"email", email}, {"data", "{\"n\":" + std::to_string(n) + "}"}, {"token", tokens[i]}});
                if (status == 200)
                    acknowledged[i] = n;
                else
                    (away ? failedWhileAway : failedWhileUp)++;
                std::this_thread::sleep_for(5ms);
            }
        });
    std::this_thread::sleep_for(300ms);
    // Set before the halt, so that the first request to fail is already counted as part of the
    // outage. Players read the flag after their answer arrives, which is why it also stays set for
    // a while after the recovery.
    away = true;
    pg.Halt();
    const std::string down = HealthBecomes(server, 503);
    EXPECT_NE(down.find("database unavailable"), std::string::npos) << down;
    pg.Resume();
    HealthBecomes(server, 200);
    std::this_thread::sleep_for(3s);  // the pooled connections find out one by one, within their backoff
    away = false;
    std::this_thread::sleep_for(300ms);
    // connections ended from the database's side are opened again and the request retried
    away = true;
    // Zero would mean the service held no connections, and the step would have tested nothing.
    EXPECT_GT(pg.TerminateOthers(), 0);
    std::this_thread::sleep_for(300ms);
    away = false;
    std::this_thread::sleep_for(500ms);
    stop = true;
    for (auto& t : players) t.join();
    EXPECT_EQ(failedWhileUp, 0) << "failures while the database was up";
    EXPECT_GT(failedWhileAway, 0) << "the outage was seen";

    auto c = server.Client();
    for (int i = 0; i < kPlayers; ++i) {
        ASSERT_GT(acknowledged[i], 0);
        const auto [status, body] =
            PostForm(c, "/cloud/download", {{"email", "p" + std::to_string(i) + "@example.com"}, {"token", tokens[i]}});
        ASSERT_EQ(status, 200) << body;
        // player_data is a string that itself holds JSON, so it is parsed twice:
        // {"player_data":"{\"n\":57}"} gives {"n":57} and then 57.
        const int newest = json::parse(json::parse(body).at("player_data").get<std::string>()).at("n");
        // Not equality, because an upload can be stored and its answer still be lost. With 57
        // acknowledged and 58 stored but answered with an error, 58 is a correct result.
        EXPECT_GE(newest, acknowledged[i]) << "an acknowledged upload is kept";
    }
}

// A small file system of the test's own, to fill up.
class SmallDisk {
public:
    // Mounts a 4 MiB tmpfs over a fresh directory. Without the privilege to mount, the directory
    // stays an ordinary one, and the caller must check mounted() before filling it.
    SmallDisk() : dir_(testing_common::FreshDir("parapap-small-disk-")) {
        mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=4m") == 0;
    }
    ~SmallDisk() {
        // Detaching works even if a file is still open. It comes before remove_all, which cannot
        // remove a directory that is a mount point.
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool mounted() const { return mounted_; }
    const std::filesystem::path& dir() const { return dir_; }
    void Fill() {
        std::ofstream f(dir_ / "filler", std::ios::binary);
        const std::string block(64 * 1024, 'x');
        // The flush after each 64 KiB block pushes the data to the file system, so a full disk
        // shows up as a stream error and ends the loop. On 4 MiB that takes at most 64 blocks.
        while (f.write(block.data(), static_cast<std::streamsize>(block.size())) && f.flush()) {
        }
    }
    void Unfill() { std::filesystem::remove(dir_ / "filler"); }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
};

TEST(Resilience, AFullDiskAnswers507AndHealthSaysSo) {
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    // Declared after the disk and so destroyed before it: the server is gone by the time its file
    // system is unmounted.
    ServerProcess server(TestConfig(), (disk.dir() / "service.db").string());
    auto c = server.Client();
    const std::string token = Token(c, "disk@example.com");
    // About 60 KB, so that each upload needs many new pages and soon uses up the space SQLite can
    // still reuse.
    std::string record = R"({"pad":")" + std::string(60000, 'p') + "\"}";
    auto upload = [&] {
        return PostForm(c, "/cloud/upload", {{"email", "disk@example.com"}, {"data", record}, {"token", token}});
    };
    ASSERT_EQ(upload().first, 200);

    disk.Fill();
    std::pair<int, std::string> full;
    // full starts with status 0, so at least one upload is made. The limit of 20 keeps the loop
    // finite if the expected 507 does not come.
    for (int i = 0; i < 20 && full.first != 507; ++i) full = upload();  // the log's free pages go first
    EXPECT_EQ(full.first, 507) << full.second;
    EXPECT_NE(full.second.find("no room"), std::string::npos) << full.second;
    EXPECT_NE(HealthBecomes(server, 503).find("the disk is full"), std::string::npos);
    disk.Unfill();
    EXPECT_EQ(upload().first, 200) << "writes work again once there is room";
    HealthBecomes(server, 200);
}

// Files that nobody may write while this lives, not even their owner or root (the
// immutable flag: writes through descriptors opened before fail too).
class Unwritable {
public:
    // All or nothing: if the second file cannot be locked, the flag is taken off the first again
    // and ok() stays false.
    explicit Unwritable(std::vector<std::filesystem::path> files) : files_(std::move(files)) {
        for (const auto& f : files_) {
            if (!Set(f, true)) {
                Undo();
                return;
            }
            done_.push_back(f);
        }
        ok_ = true;
    }
    ~Unwritable() { Undo(); }
    bool ok() const { return ok_; }
    // May be called more than once, since done_ is emptied. The test calls it to restore writing,
    // and the destructor calls it on every other way out; an immutable file cannot be deleted, so
    // a flag left behind would block the cleanup.
    void Undo() {
        for (const auto& f : done_) Set(f, false);
        done_.clear();
        ok_ = false;
    }

private:
    static bool Set(const std::filesystem::path& file, bool on) {
        // Opening for reading is enough to change the flags, and is needed: once the file is
        // immutable, opening it for writing fails and the flag could not be cleared this way.
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // Changes one bit of the flags just read, so that other attributes of the file survive
        // both setting and clearing.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    std::vector<std::filesystem::path> files_, done_;
    bool ok_ = false;
};

// The database turns read-only under a running service: writes answer 507 with the
// reason and store nothing, /health says so, the stored record is still served, and once
// the file can be written again everything works as before.
TEST(Resilience, AReadOnlyDatabaseAnswers507AndStillServesReads) {
    ServerProcess server;
    auto c = server.Client();
    const std::string token = Token(c, "ro@example.com");
    auto upload = [&](const std::string& record) {
        return PostForm(c, "/cloud/upload", {{"email", "ro@example.com"}, {"data", record}, {"token", token}});
    };
    auto download = [&] { return PostForm(c, "/cloud/download", {{"email", "ro@example.com"}, {"token", token}}); };
    ASSERT_EQ(upload(R"({"coin":1})").first, 200);

    // With a write-ahead log SQLite commits to the -wal file first, so locking the main file alone
    // would still let uploads through. The upload above has already been written by now.
    Unwritable lock({server.db(), server.db() + "-wal"});
    if (!lock.ok()) GTEST_SKIP() << "cannot set the immutable flag here (needs root and a file system that has it)";
    const auto refused = upload(R"({"coin":2})");
    EXPECT_EQ(refused.first, 507) << refused.second << "\n" << server.Log();
    EXPECT_NE(refused.second.find("cannot be written"), std::string::npos) << refused.second;
    EXPECT_NE(HealthBecomes(server, 503).find("the database is read-only"), std::string::npos);
    const auto read = download();
    ASSERT_EQ(read.first, 200) << read.second;
    EXPECT_EQ(json::parse(read.second).at("player_data"), R"({"coin":1})") << "the refused upload left nothing";
    const auto signIn = PostForm(c, "/accounts/signin", {{"email", "ro@example.com"}, {"password", "long enough"}});
    EXPECT_EQ(signIn.first, 200) << signIn.second;

    lock.Undo();
    EXPECT_EQ(upload(R"({"coin":3})").first, 200) << "writes work again once the file can be written";
    HealthBecomes(server, 200);
    EXPECT_EQ(json::parse(download().second).at("player_data"), R"({"coin":3})");
}

TEST(Resilience, ASecondInstanceOnOneSqliteFileIsRefused) {
    ServerProcess first;
    int status = 0;
    // Port 0 lets the system choose a free port, so a port clash cannot be the reason for the
    // exit. If the second instance did start serving, timeout would end it with status 124 instead
    // of leaving the test hanging.
    const std::string out =
        Shell("timeout 20 " + testing_common::ServerBinary() + " --port 0 --db '" + first.db() + "'", &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("another parapap-server serves"), std::string::npos) << out;
    auto c = first.Client();
    EXPECT_EQ(c.Get("/health")->status, 200) << "the first one serves on";
}

TEST(Resilience, OperatorCommandsRefuseAMistypedDatabase) {
    ServerProcess server;
    // A name that does not exist in the server's directory; the check below makes sure that the
    // command did not create it.
    const std::filesystem::path typo = server.dir() / "servcie.db";
    int status = 0;
    std::string out = Shell(testing_common::ServerBinary() + " --db '" + typo.string() + "' uploads a@example.com", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("there is no database"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(typo)) << "nothing is created";
    // a SQLite file that is not the service's
    const std::filesystem::path other = server.dir() / "other.db";
    // Where the sqlite3 tool is missing, an empty file stands in for the foreign database. The
    // same refusal is expected for both.
    Shell("sqlite3 '" + other.string() + "' 'CREATE TABLE t(x)' || printf '' > '" + other.string() + "'");
    out = Shell(testing_common::ServerBinary() + " --db '" + other.string() + "' restore a@example.com 1", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("holds no parapap-server data"), std::string::npos) << out;
}

}  // namespace
