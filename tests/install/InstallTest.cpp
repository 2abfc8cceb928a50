// The installed game: `cmake --install` into a temporary prefix, then runs of the installed
// program from a folder outside the source and build trees, with its data intact, missing
// or damaged.
#include "common/TextFile.h"
#include "common/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <filesystem>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_common::CommandResult;
using testing_common::RunCommand;

namespace {

// Binary mode keeps the bytes exactly as given, and an existing file is truncated. The stream is a
// temporary that closes at the end of the statement, so the text is on disk before a game is
// started on it.
void Spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// One installation serves the whole suite: it is made once, and the tests then only read the
// prefix. A test that removes or damages files does so in a copy under `root_`, and a new test
// must do the same or it breaks those that run after it. The save and settings folders under
// `root_` are shared between the runs too.
class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps two test programs running at the same time out of each other's
        // folder. Ids are reused, so whatever an earlier process left under the same name is
        // deleted before the install.
        root_ = fs::temp_directory_path() / ("parapap-install-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        const CommandResult r = RunCommand(std::string(PARAPAP_CMAKE_COMMAND) + " --install " + PARAPAP_BUILD_DIR +
                                           " --prefix " + Prefix().string() + " 2>&1");
        // The outcome is only stored here. SetUp asserts it, so after a failed install each test
        // fails with the install log instead of with a puzzling missing file.
        installLog_ = r.out;
        installed_ = r.code == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // half-made prefix.
    void SetUp() override { ASSERT_TRUE(installed_) << installLog_; }

    static fs::path Prefix() { return root_ / "prefix"; }

    // The game of `prefix`, started in the temporary folder with its own save and settings
    // folders; `env` goes before the command (say "PARAPAP_GAME_DATA=...").
    static CommandResult Play(const fs::path& prefix, const std::string& args, const std::string& env = "") {
        // `env -u` drops a value inherited from the caller's shell, and an assignment in `env`
        // comes after it and so takes effect: `env -u PARAPAP_GAME_DATA PARAPAP_GAME_DATA=/tmp/x
        // .../bin/parapap` runs with /tmp/x. Stderr goes to a file, which keeps it out of the
        // output that the tests parse or compare.
        const std::string cmd = "cd " + root_.string() + " && env -u PARAPAP_GAME_DATA " + env + " " +
                                (prefix / "bin" / "parapap").string() + " --headless --data-dir " +
                                (root_ / "save").string() + " --config-dir " + (root_ / "config").string() + " " +
                                args + " 2>" + (root_ / "stderr.txt").string();
        return RunCommand(cmd);
    }
    // Each run overwrites the file, so this gives the messages of the latest run only; read it
    // before starting another.
    static std::string Stderr() { return testcommon::ReadText(root_ / "stderr.txt"); }

    // A copy of the installed data files to damage.
    static fs::path DataCopy(const std::string& name) {
        // The old copy is removed first, so files damaged or added under the same name earlier
        // cannot survive into the new one.
        const fs::path dir = root_ / name;
        fs::remove_all(dir);
        fs::copy(Prefix() / "share" / "parapap" / "data", dir, fs::copy_options::recursive);
        return dir;
    }

    // Static because GoogleTest builds a new fixture object for each test, while the install
    // happens once, before the first of them exists.
    static fs::path root_;
    static std::string installLog_;
    static bool installed_;
};

fs::path InstallTest::root_;
std::string InstallTest::installLog_;
bool InstallTest::installed_ = false;

TEST_F(InstallTest, PutsTheGameItsDataAndADesktopEntryUnderThePrefix) {
    const fs::path p = Prefix();
    // The paths are relative to the prefix. EXPECT rather than ASSERT lets one run report every
    // file that is absent, and a folder of the same name does not pass.
    for (const char* file : {"bin/parapap", "lib/parapap/parapap-desktop.so", "share/parapap/data/road.json", "share/parapap/data/traffic.json",
                             "share/parapap/data/vehicles.json", "share/parapap/data/balancing.json",
                             "share/parapap/data/garage.json", "share/parapap/data/sounds.json",
                             "share/applications/parapap.desktop", "share/icons/hicolor/scalable/apps/parapap.svg"})
        EXPECT_TRUE(fs::is_regular_file(p / file)) << file;
    const std::string entry = testcommon::ReadText(p / "share" / "applications" / "parapap.desktop");
    EXPECT_NE(entry.find("Exec=parapap"), std::string::npos);
    EXPECT_NE(entry.find("Icon=parapap"), std::string::npos);
}

TEST_F(InstallTest, InstalledGamePlaysARushRunFromOutsideTheSourceTree) {
    const CommandResult r = Play(Prefix(), "--mode rush --autopilot --skip-tutorials --seed 5");
    // Stop here on a failed run: without a summary in the output, the parse below would throw and
    // hide the messages on stderr.
    ASSERT_EQ(r.code, 0) << Stderr();
    // The summary is the last line of the output. Starting at size - 2 steps over the final
    // newline: for "a\nb\n" (size 4) the search begins at index 2, finds the newline at 1, and
    // substr(2) gives "b\n". With a single line nothing is found and the whole output is parsed.
    const size_t nl = r.out.find_last_of('\n', r.out.size() - 2);
    const nlohmann::json summary = nlohmann::json::parse(nl == std::string::npos ? r.out : r.out.substr(nl + 1));
    EXPECT_EQ(summary["mode"], "rush");
    EXPECT_TRUE(summary["game_over"].get<bool>()) << "the rush clock ends the run";
    EXPECT_GT(summary["distance"].get<double>(), 1.0);
    EXPECT_GT(summary["traffic_spawned"].get<int>(), 0) << "the traffic tables were read";
}

// The window comes from the installed desktop module: a screenshot of a run on a private
// display (xvfb-run), from outside the source and build trees; without the module the game
// says where it looked.
TEST_F(InstallTest, InstalledGameOpensItsDesktopModuleForAWindow) {
    if (RunCommand("command -v xvfb-run >/dev/null").code != 0) GTEST_SKIP() << "no xvfb-run (scripts/setup-deps)";
    const fs::path shot = root_ / "installed-shot.png";
    // Built by hand because Play adds --headless, and this run needs a window. `-a` lets xvfb-run
    // pick a free display number, and leak detection is off so that a leak report from an
    // AddressSanitizer build cannot turn the exit code into a failure.
    const std::string cmd = "cd " + root_.string() + " && ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 640x360x24' " +
                            (Prefix() / "bin" / "parapap").string() + " --data-dir " + (root_ / "save").string() +
                            " --config-dir " + (root_ / "config").string() + " --screenshot " + shot.string() +
                            " --width 320 --height 180 --frames 2 --mode rush --skip-tutorials 2>" +
                            (root_ / "stderr.txt").string();
    ASSERT_EQ(RunCommand(cmd).code, 0) << Stderr();
    EXPECT_GT(fs::file_size(shot), 0u);

    // The module is deleted from a copy, since the other tests still need it in the prefix.
    const fs::path copy = root_ / "no-module";
    fs::remove_all(copy);
    fs::copy(Prefix(), copy, fs::copy_options::recursive);
    fs::remove(copy / "lib" / "parapap" / "parapap-desktop.so");
    const CommandResult r = RunCommand("cd " + root_.string() + " && " + (copy / "bin" / "parapap").string() +
                                       " --data-dir " + (root_ / "save").string() + " --config-dir " +
                                       (root_ / "config").string() + " --frames 1 2>" + (root_ / "stderr.txt").string());
    EXPECT_EQ(r.code, 1);
    // The message must name the copy's folder and not the prefix it was copied from, which shows
    // that the module is looked for relative to the program that runs.
    EXPECT_NE(Stderr().find((copy / "lib" / "parapap").string()), std::string::npos) << Stderr();
}

// A copy of the whole installation without one data file: the program must read the data
// beside itself, not any folder it was built from.
TEST_F(InstallTest, InstalledGameReadsOnlyItsOwnDataFolder) {
    const fs::path copy = root_ / "moved";
    fs::remove_all(copy);
    fs::copy(Prefix(), copy, fs::copy_options::recursive);
    // The original prefix still has its vehicles.json, so a program that had kept that path would
    // find the file and play instead of failing.
    const fs::path gone = copy / "share" / "parapap" / "data" / "vehicles.json";
    fs::remove(gone);
    const CommandResult r = Play(copy, "--mode fuel --autopilot --skip-tutorials --max-seconds 5");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(Stderr().find(gone.string()), std::string::npos) << Stderr();
    EXPECT_EQ(r.out, "") << "no run was played";
}

TEST_F(InstallTest, AMissingOrDamagedDataFileStopsTheGameNamingTheFile) {
    // The cases cover different ways to fail: a file that is absent, JSON cut off in the middle,
    // well-formed JSON with unusable content, and an array where an object is expected. `why` is a
    // fragment that the message must contain.
    struct Case {
        const char* file;
        const char* content;  // null: the file is removed
        const char* why;
    } cases[] = {
        {"road.json", nullptr, "cannot be read"},
        {"traffic.json", "{\"spawner\": {\"minCD\": 2,", "not valid JSON"},
        // an empty strength table would give the bus no health and end the run at once
        {"balancing.json",
         R"({"strValue": [], "spdValue": [80], "brkValue": [1.5], "handlValue": [2],
             "strUpgradeCost": [], "elseUpgradeCost": []})",
         "strValue"},
        {"vehicles.json", R"({"bus": {"acceleration": 1.5}})", "vehicle 'bus'"},
        {"garage.json", R"({"buses": 0, "hornTunes": 10})", "buses"},
        {"sounds.json", "[]", "not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case damages one file in a fresh folder named after it (for road.json a folder
        // called "data-road.json"), so the file named in the error can only be the one this case
        // changed.
        const fs::path dir = DataCopy(std::string("data-") + c.file);
        if (c.content) Spit(dir / c.file, c.content);
        else fs::remove(dir / c.file);
        // The installed program itself stays intact; the variable alone points it to the damaged
        // folder. The time limit bounds the run should the data be accepted after all.
        const CommandResult r =
            Play(Prefix(), "--mode fuel --autopilot --skip-tutorials --max-seconds 5", "PARAPAP_GAME_DATA=" + dir.string());
        EXPECT_EQ(r.code, 1);
        const std::string err = Stderr();
        EXPECT_NE(err.find((dir / c.file).string()), std::string::npos) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
    }
}

TEST_F(InstallTest, PackageIsADebianPackageOfTheGameWithItsLibraries) {
    const fs::path out = root_ / "package";
    const CommandResult made = RunCommand(std::string(PARAPAP_CPACK_COMMAND) + " -G DEB -B " + out.string() +
                                          " --config " + PARAPAP_BUILD_DIR + "/CPackConfig.cmake 2>&1");
    ASSERT_EQ(made.code, 0) << made.out;
    fs::path deb;
    // The package's file name is not fixed here, so it is found by its extension, directly in the
    // output folder.
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty()) << made.out;
    // `dpkg-deb -c` lists paths from the package root with a leading "./", here under usr and not
    // under the test prefix. If the command fails, its listing lacks these paths and the checks
    // below fail.
    const std::string files = RunCommand("dpkg-deb -c " + deb.string()).out;
    for (const char* file : {"./usr/bin/parapap", "./usr/lib/parapap/parapap-desktop.so",
                             "./usr/share/parapap/data/balancing.json",
                             "./usr/share/applications/parapap.desktop", "./usr/share/icons/hicolor/scalable/apps/parapap.svg"})
        EXPECT_NE(files.find(file), std::string::npos) << file << " in\n" << files;
    // Only the start of each package name is searched for, so a suffix or version bound does not
    // matter: "libsdl2" also matches "libsdl2-2.0-0".
    const std::string depends = RunCommand("dpkg-deb -f " + deb.string() + " Depends").out;
    for (const char* package : {"libsdl2", "libopenal", "libbullet", "fonts-dejavu-core", "libcurl4"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
}

TEST_F(InstallTest, TheDataVariableMustNameAFolder) {
    // Nothing creates this folder. The error must name the variable, because that is what the user
    // has to correct.
    const CommandResult r = Play(Prefix(), "--max-seconds 1", "PARAPAP_GAME_DATA=" + (root_ / "nowhere").string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(Stderr().find("PARAPAP_GAME_DATA"), std::string::npos) << Stderr();
}

}  // namespace
