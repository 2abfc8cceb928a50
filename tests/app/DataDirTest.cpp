// Which folders a game plays on: one it cannot lock is refused before anything is played or
// saved, and the demo of ./scripts/play keeps out of the player's own folders.
#include "GameProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using apptest::GameDirs;

// Each case builds fresh directories, spoils the data folder and starts the game on it twice. The
// exit code must be 5, which differs from the 3 that DataSafetyTest expects when another game
// holds the folder.
TEST(DataDir, AFolderThatCannotBeLockedIsRefusedBeforeThePlayBegins) {
    struct Case {
        const char* what;
        void (*spoil)(const GameDirs&);
        std::string (*dir)(const GameDirs&);  // the data directory given to the game
    };
    const Case cases[] = {
        {"a file where the folder belongs",
         [](const GameDirs& g) { std::ofstream(g.data()) << "not a folder"; },
         [](const GameDirs& g) { return g.data().string(); }},
        {"inside a file", [](const GameDirs& g) { std::ofstream(g.root() / "file") << "x"; },
         [](const GameDirs& g) { return (g.root() / "file" / "data").string(); }},
        {"a directory where the lock file belongs",
         [](const GameDirs& g) { fs::create_directories(g.data() / "parapap.lock"); },
         [](const GameDirs& g) { return g.data().string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDirs g;
        c.spoil(g);
        // The first set of options would play a whole rush run and store its result; the second,
        // without --headless, covers the start with a window.
        for (const char* args : {"--headless --mode rush --autopilot --skip-tutorials", "--frames 1"}) {
            SCOPED_TRACE(args);
            // The command is built here because GameDirs::Game always passes g.data(), while the
            // second case needs a folder below a plain file. After 60 s the kill turns a hang into
            // a wrong exit code.
            const auto r = testing_common::RunCommand("timeout -s KILL 60 " + apptest::GameBinary() + " " + args +
                                                      " --data-dir " + c.dir(g) + " --config-dir " +
                                                      g.config().string() + " 2>" + g.stderrFile().string());
            EXPECT_EQ(r.code, 5);
            EXPECT_TRUE(r.out.empty()) << "nothing played: " << r.out;
            const std::string err = g.Stderr();
            EXPECT_NE(err.find("cannot lock"), std::string::npos) << err;
            EXPECT_NE(err.find("--data-dir"), std::string::npos) << "says what to do: " << err;
            EXPECT_EQ(err.find("playing on"), std::string::npos) << err;
            EXPECT_FALSE(fs::exists(g.config() / "prefs.json")) << "nothing stored either";
        }
    }
}

// Without a display the script plays the headless demo: in a throw-away folder unless the
// folders are named.
TEST(DataDir, ThePlayScriptsDemoKeepsOutOfThePlayersFolders) {
    GameDirs g;
    const fs::path home = g.root() / "home";
    fs::create_directories(home);
    // Both display variables are removed so that the script picks the headless demo. HOME and the
    // XDG folders point into the scratch directory, where a stray write would show, and TMPDIR
    // puts the demo's own folder where the loop below can look for it.
    const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + home.string() + " XDG_DATA_HOME=" +
                            (home / "share").string() + " XDG_CONFIG_HOME=" + (home / "config").string() +
                            " TMPDIR=" + g.root().string() + " PARAPAP_BIN=" + apptest::GameBinary() + " ";
    const std::string play = std::string(PARAPAP_SOURCE_DIR) + "/scripts/play --mode rush --skip-tutorials";
    const auto r = testing_common::RunCommand(env + play + " 2>/dev/null");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("throw-away"), std::string::npos) << r.out;
    // The script prints text before the summary, so parsing starts at the first brace. Without a
    // brace substr throws and the test fails.
    const nlohmann::json j = nlohmann::json::parse(r.out.substr(r.out.find('{')));
    EXPECT_TRUE(j["game_over"].get<bool>()) << "the demo played a run";
    EXPECT_TRUE(fs::is_empty(home)) << "nothing of the demo in the player's folders";
    // rfind with position 0 matches only at the start of a name, so npos means the entry does not
    // begin with the demo's prefix.
    for (const auto& e : fs::directory_iterator(g.root()))
        EXPECT_EQ(e.path().filename().string().rfind("parapap-demo", 0), std::string::npos) << "the folder is removed";

    // told where, it plays there
    const auto named = testing_common::RunCommand(env + play + " --data-dir " + g.data().string() + " --config-dir " +
                                                  g.config().string() + " 2>/dev/null");
    ASSERT_EQ(named.code, 0) << named.out;
    EXPECT_TRUE(fs::exists(g.data() / "parapap.wk"));
    EXPECT_TRUE(fs::exists(g.config() / "prefs.json"));
    EXPECT_TRUE(fs::is_empty(home));
}
