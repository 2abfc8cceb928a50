// The desktop module: a headless run loads none of the display, sound and notification
// libraries (they come with parapap-desktop.so, which the game opens only for a window),
// nor, when it asks the network nothing, libcurl and its TLS libraries (opened at the first
// request); a window run on the display (Xvfb when there is none) opens the module and draws.
#include "common/Command.h"
#include "common/TextFile.h"
#include "render/DrawingTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every library the desktop module brings, as the dynamic linker names the files.
const char* const kDesktopLibraries[] = {"parapap-desktop.so", "libSDL2", "libopenal", "libnotify", "libepoxy",
                                         "libGL", "libX11"};
// What the HTTP client brings when it opens libcurl.
const char* const kNetworkLibraries[] = {"libcurl", "libssl", "libcrypto", "libgnutls", "libkrb5", "libldap"};

class DesktopModuleTest : public testing_render::DrawingTest {
protected:
    void SetUp() override {
        bin_ = testing_common::GameBinary();
        ASSERT_TRUE(fs::exists(bin_)) << bin_ << " is not built";
        SetUpDrawing("parapap-module-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // Runs the game with the dynamic linker's record of the files it loads (LD_DEBUG=files),
    // and gives the names of those files.
    std::set<std::string> LoadedFiles(const std::string& args, int* code) {
        const fs::path log = dir_ / "ld.txt";
        const testing_common::CommandResult r = testing_common::RunCommand(
            "ASAN_OPTIONS=detect_leaks=0 LD_DEBUG=files LD_DEBUG_OUTPUT=" + log.string() + " " + bin_ +
            " --data-dir " + (dir_ / "data").string() + " --config-dir " + (dir_ / "config").string() + " " + args +
            " 2>" + (dir_ / "stderr.txt").string());
        *code = r.code;
        std::set<std::string> files;
        for (const auto& e : fs::directory_iterator(dir_)) {  // ld.txt.PID, one a process
            if (e.path().filename().string().rfind("ld.txt.", 0) != 0) continue;
            std::ifstream in(e.path());
            for (std::string line; std::getline(in, line);) {
                const size_t at = line.find("file=");
                if (at == std::string::npos) continue;
                const size_t end = line.find_first_of(" [", at);
                files.insert(fs::path(line.substr(at + 5, end - at - 5)).filename().string());
            }
        }
        return files;
    }

    static std::string Found(const std::set<std::string>& files, const std::string& name) {
        for (const std::string& f : files)
            if (f.rfind(name, 0) == 0) return f;
        return "";
    }

    std::string bin_;
};

TEST_F(DesktopModuleTest, AHeadlessRunLoadsNoDesktopLibrary) {
    int code = -1;
    const std::set<std::string> files = LoadedFiles("--headless --mode rush --skip-tutorials --frames 120", &code);
    ASSERT_EQ(code, 0) << testcommon::ReadText(dir_ / "stderr.txt");
    ASSERT_FALSE(Found(files, "libBulletCollision").empty()) << "the record lists no libraries at all";
    for (const char* lib : kDesktopLibraries) EXPECT_EQ(Found(files, lib), "") << lib;
    for (const char* lib : kNetworkLibraries) EXPECT_EQ(Found(files, lib), "") << lib;
}

TEST_F(DesktopModuleTest, AWindowRunOpensTheModuleWithItsLibrariesAndDraws) {
    int code = -1;
    const fs::path shot = dir_ / "shot.png";
    const std::set<std::string> files =
        LoadedFiles("--screenshot " + shot.string() + " --frames 3 --mode rush --skip-tutorials", &code);
    ASSERT_EQ(code, 0) << testcommon::ReadText(dir_ / "stderr.txt");
    for (const char* lib : {"parapap-desktop.so", "libSDL2", "libopenal", "libnotify", "libepoxy"})
        EXPECT_NE(Found(files, lib), "") << lib;
    EXPECT_GT(testing_render::LoadPicture(shot).w, 0);
}

}  // namespace
