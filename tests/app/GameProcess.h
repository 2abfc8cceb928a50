#pragma once
// The parapap executable as a child process, for tests of what a player's machine does to
// it: starts killed at a chosen point, damaged or strange files, two games at once.
#include "common/TextFile.h"
#include "common/Command.h"
#include "services/SaveTestUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace apptest {

// The game built beside this test binary (or PARAPAP_BIN when ctest names it).
inline std::string GameBinary() { return testing_common::GameBinary(); }

// A fresh data and config directory under the system's temporary directory, removed
// afterwards, and the game run on them.
class GameDirs {
public:
    std::filesystem::path root() const { return scratch_.path(); }
    std::filesystem::path data() const { return root() / "data"; }
    std::filesystem::path config() const { return root() / "config"; }
    std::filesystem::path stderrFile() const { return root() / "stderr.txt"; }

    // `env` is put before the command ("PARAPAP_KILL_AT=..."); standard error goes to
    // stderrFile(). The run gives up after `seconds`.
    testing_common::CommandResult Game(const std::string& args = "--headless --frames 10", const std::string& env = "",
                                       int seconds = 120) const {
        return testing_common::RunCommand(env + " timeout -s KILL " + std::to_string(seconds) + " " + GameBinary() +
                                          " " + args + " --data-dir " + data().string() + " --config-dir " +
                                          config().string() + " 2>" + stderrFile().string());
    }
    testing_common::CommandResult Tool(const std::string& args) const {
        return testing_common::RunCommand("timeout -s KILL 60 " + GameBinary() + " save " + args + " --data-dir " +
                                          data().string() + " 2>" + stderrFile().string());
    }
    // The balance `parapap save show --json` reports; INT32_MIN (and a test failure) when
    // there is no readable save.
    int Balance() const {
        const testing_common::CommandResult r = Tool("show --json");
        EXPECT_EQ(r.code, 0) << r.out;
        if (r.code != 0) return INT32_MIN;
        return nlohmann::json::parse(r.out)["balance"].get<int>();
    }
    std::string Stderr() const { return testcommon::ReadText(stderrFile()); }

private:
    savetest::ScratchDir scratch_;
};

// A child killed by a signal: the shell reports 128 + the signal, popen a failed exit.
inline bool Killed(const testing_common::CommandResult& r) { return r.code == -1 || r.code == 128 + 9; }

}  // namespace apptest
