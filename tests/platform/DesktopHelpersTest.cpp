// The desktop helpers the game starts (xdg-open for web addresses and for shared pictures)
// get what they open as one argument that no shell reads.
#include "platform/DesktopShare.h"
#include "platform/SystemWebAddressOpener.h"

#include "common/TextFile.h"
#include "host/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// A stand-in for xdg-open that writes each argument it gets on a line of its own.
class DesktopHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Log::SetEcho(false);
        dir_ = fs::temp_directory_path() / ("parapap-open-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        recorder_ = dir_ / "recorder";
        std::ofstream(recorder_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                                 << (dir_ / "args").string() << "'\n";
        fs::permissions(recorder_, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Args() const { return testcommon::ReadText(dir_ / "args"); }
    fs::path dir_, recorder_;
};

TEST_F(DesktopHelpersTest, TheAddressIsOneArgumentThatNoShellReads) {
    platform::SystemWebAddressOpener opener(recorder_.string());
    // read by a shell, bare or inside single quotes, this would create the file
    const std::string pwned = (dir_ / "pwned").string();
    const std::string address = "https://example.org/p?a=1;touch${IFS}" + pwned + ";b=';touch${IFS}" + pwned + ";'";
    ASSERT_TRUE(opener.OpenURL(address));
    opener.WaitAll();
    EXPECT_EQ(Args(), address + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(DesktopHelpersTest, RefusedAddressesAndAMissingProgramStartNothing) {
    platform::SystemWebAddressOpener opener(recorder_.string());
    EXPECT_FALSE(opener.OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(opener.OpenURL("--version"));
    opener.WaitAll();
    EXPECT_FALSE(fs::exists(dir_ / "args"));

    host::Log::Clear();
    platform::SystemWebAddressOpener missing((dir_ / "no-such-program").string());
    EXPECT_FALSE(missing.OpenURL("https://example.org"));
    EXPECT_TRUE(host::Log::Contains("cannot start"));
}

TEST_F(DesktopHelpersTest, TheSharedPictureIsOneArgumentAndAMissingViewerIsAClearError) {
    platform::DesktopShare share(recorder_.string());
    host::ShareRequest request;
    // read by a shell, this would create the file
    request.imagePath = (dir_ / "2026-03-02-093000.png").string() + " $(touch " + (dir_ / "pwned").string() + ") ';'";
    request.text = "Parapap!";
    std::string error;
    ASSERT_TRUE(share.Share(request, &error)) << error;
    share.WaitAll();
    EXPECT_EQ(Args(), request.imagePath + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));

    platform::DesktopShare missing((dir_ / "no-such-viewer").string());
    EXPECT_FALSE(missing.Share(request, &error));
    EXPECT_NE(error.find("cannot start"), std::string::npos) << error;
}

}  // namespace
