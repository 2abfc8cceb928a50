#pragma once
// A real parapap-server for tests: started on 127.0.0.1 on a free port with its own
// scratch directory (SQLite file, configuration, log), stopped with SIGTERM.
#include "common/TextFile.h"
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_common {

// The parapap-server binary: beside the test binaries in the build directory.
inline std::string ServerBinary() {
    if (const char* s = std::getenv("PARAPAP_SERVER_BIN")) return s;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "parapap-server").string();
}

inline std::filesystem::path FreshDir(const std::string& prefix) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The configuration tests use: fast password hashing, no limits, a fixed key; `changes`
// replaces any of these settings.
inline std::string TestConfig(const nlohmann::json& changes = nlohmann::json::object()) {
    nlohmann::json config = {{"token_key", "test-key-0123456789abcdef0123456789abcdef"},
                             {"password_hash", "low"},
                             {"rate_per_second", 0},
                             {"sign_in_per_second", 0},
                             {"threads", 8},
                             {"db_connections", 4}};
    config.merge_patch(changes);
    return config.dump();
}

class ServerProcess {
public:
    // `db`: empty for a SQLite file in the scratch directory, else a connection string.
    explicit ServerProcess(const std::string& config = TestConfig(), const std::string& db = "",
                           std::filesystem::path dir = {})
        : dir_(dir.empty() ? FreshDir("parapap-server-test-") : std::move(dir)), ownsDir_(true) {
        db_ = db.empty() ? (dir_ / "service.db").string() : db;
        std::ofstream(dir_ / "server.json") << config;
        Start();
    }
    ~ServerProcess() {
        Stop();
        if (ownsDir_) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // SIGTERM and wait; the exit code (-1 when it did not exit normally).
    int Stop() {
        if (pid_ <= 0) return exitCode_;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitCode_;
    }
    void Terminate() const { ::kill(pid_, SIGTERM); }

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const std::string& db() const { return db_; }
    const std::filesystem::path& dir() const { return dir_; }
    std::string Log() const { return testcommon::ReadText(dir_ / "server.log"); }
    // The log once it holds `fragment` (a request's line is written just after its reply),
    // or as it is after two seconds.
    std::string LogWith(const std::string& fragment) const {
        std::string text = Log();
        for (int i = 0; i < 200 && text.find(fragment) == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            text = Log();
        }
        return text;
    }
    httplib::Client Client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(10, 0);
        return c;
    }

    // Runs an operator command (restore, uploads) against the same database.
    std::pair<int, std::string> Operator(const std::string& args) const {
        const std::string cmd = ServerBinary() + " --db '" + db_ + "' " + args + " 2>&1";
        std::string out;
        FILE* p = ::popen(cmd.c_str(), "r");
        char buf[1024];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        const int status = ::pclose(p);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
    }

private:
    void Start() {
        const std::string bin = ServerBinary();
        const std::string log = (dir_ / "server.log").string(), cfg = (dir_ / "server.json").string();
        std::vector<std::string> args = {bin, "--port", "0", "--db", db_, "--config", cfg};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&pid_, bin.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ASSERT_EQ(rc, 0) << "cannot start " << bin;
        const std::string marker = "listening on http://127.0.0.1:";
        for (int i = 0; i < 1000 && port_ == 0; ++i) {
            const std::string text = testcommon::ReadText(log);
            if (const size_t at = text.find(marker); at != std::string::npos) {
                port_ = std::atoi(text.c_str() + at + marker.size());
                break;
            }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                FAIL() << "parapap-server exited at start: " << text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(port_, 0) << "parapap-server did not start: " << testcommon::ReadText(log);
    }

    std::filesystem::path dir_;
    bool ownsDir_;
    std::string db_;
    pid_t pid_ = 0;
    int port_ = 0;
    int exitCode_ = -1;
};

// A URL-encoded form post; returns status and body (status 0 when there was no reply).
inline std::pair<int, std::string> PostForm(httplib::Client& c, const std::string& path, const httplib::Params& form) {
    auto r = c.Post(path.c_str(), form);
    if (!r) return {0, ""};
    return {r->status, r->body};
}

}  // namespace testing_common
