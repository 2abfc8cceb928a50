// Sharing a screenshot for coins (the reward cycle, one share per tap burst, failures that
// pay nothing and block nothing, a run without a screen), the reminders scheduled on focus
// loss and quit and cancelled on focus gain, and the debug overlay's counter and log.
#include "SaveTestUtil.h"

#include "host/DateTime.h"
#include "host/Log.h"
#include "host/Notifications.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/Share.h"
#include "host/UiWidgets.h"
#include "services/MemoryManager.h"
#include "services/MiscManager.h"
#include "services/NotificationManager.h"
#include "services/ShareImage.h"
#include "services/save/SaveLoad.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A 4 × 2 screen of one colour.
class FakeScreen : public host::ScreenCapture {
public:
    // Each call adds one to reads and fills 4 × 2 × 3 = 24 bytes, three to a pixel. It never
    // fails, so a failure in a test that keeps this screen comes from the write or the hand-over.
    bool Capture(host::RgbImage& out, std::string*) override {
        ++reads;
        out.width = 4;
        out.height = 2;
        out.pixels.assign(4 * 2 * 3, 200);
        return true;
    }
    int reads = 0;
};

// The fixture keeps raw pointers (share_, shared, screenReads) into objects that the runtime owns.
// They hold only until TearDown resets rt, or until a test puts another screen or share in place.
class ShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Log::SetEcho(false);
        // The record is static state, so one left by an earlier test would change the coins
        // counted here.
        SaveLoad::Reset();
        host::Runtime::Options o;
        o.dataDir = dir.path() / "data";
        o.configDir = dir.path() / "config";
        // A fixed start time makes the file names and the stored wait start depend on the clock
        // moves a test makes itself.
        o.clock = std::chrono::system_clock::from_time_t(1'780'000'000);
        rt = std::make_unique<host::Runtime>(o);
        auto screen = std::make_unique<FakeScreen>();
        // The address is taken before the move. Moving the unique_ptr leaves the screen where it
        // is on the heap, so the pointer stays good.
        screenReads = &screen->reads;
        rt->SetScreen(std::move(screen));
        auto share = std::make_unique<host::RecordingShare>();
        shared = share.get();
        rt->SetShare(std::move(share));
        {
            host::BuildScope build;
            rt->CreateObject("Memory")->AddComponent<MemoryManager>();
            host::GameObject* popup = rt->CreateObject("SharePopup");
            share_ = popup->AddComponent<ShareImage>();
            share_->shareGO = popup;
            share_->incentive = rt->CreateObject("Marker");
            share_->toast = host::AddText(rt->CreateObject("Toast", rt->CreateObject("ToastPanel")), "", 20,
                                          host::TextAnchor::MiddleCenter, false, glm::vec4(1.0f));
        }
        rt->Step(0.02f);
        MemoryManager::Instance->GetMoney(0);  // a new record's start credit, paid with its first change
        // Taken after the start credit has been paid, so Coins() counts only what the test itself
        // earned.
        coinsAtStart = MemoryManager::Instance->Coin();
    }
    // The runtime goes first, so its components are destroyed before the static record is dropped.
    void TearDown() override {
        rt.reset();
        SaveLoad::Reset();
    }
    // A tap on the share button and the frame it happens in.
    void Tap(int taps = 1) {
        // A successful share closes the pop-up, so it is opened again before each tap. A test can
        // then call Tap() repeatedly.
        share_->shareGO->SetActive(true);
        // All the calls come before the step, so they fall into the same frame.
        for (int i = 0; i < taps; ++i) share_->shareImage();
        rt->Step(0.02f);
    }
    // The share pop-up opened again some time later (its component becomes active).
    void Reopen(std::chrono::seconds later) {
        rt->SetClock(rt->Now() + later);
        // Switching off first matters: the component reacts to becoming active, and a pop-up that
        // is already open would not change state.
        share_->gameObject()->SetActive(false);
        share_->gameObject()->SetActive(true);
    }
    int Coins() const { return MemoryManager::Instance->Coin() - coinsAtStart; }
    bool Marker() const { return share_->incentive->activeSelf(); }
    host::PrefStore& prefs() { return rt->prefs(); }
    // Counts the screenshots in the data directory; each comparison adds 1 or 0.
    int PngFiles() const {
        int n = 0;
        // directory_iterator throws on a path that is no directory, so a missing directory, or a
        // file in its place, counts as no pictures.
        if (!fs::is_directory(dir.path() / "data")) return 0;
        for (const auto& e : fs::directory_iterator(dir.path() / "data")) n += e.path().extension() == ".png";
        return n;
    }

    // Declared before the runtime and therefore destroyed after it, so the directory outlives what
    // works in it.
    savetest::ScratchDir dir;
    std::unique_ptr<host::Runtime> rt;
    ShareImage* share_ = nullptr;
    host::RecordingShare* shared = nullptr;
    int* screenReads = nullptr;
    int coinsAtStart = 0;
};

// Coins go 100, 200, 300 over the first three shares. The fourth pays nothing and stores the wait
// start; the fifth, an hour later, must leave that stored time alone, or a player who keeps
// sharing would push the next reward away.
TEST_F(ShareTest, ThreeSharesPayThenTheFourthStartsTheWaitAndAFifthDoesNotMoveIt) {
    EXPECT_TRUE(Marker());
    for (int i = 1; i <= 3; ++i) {
        rt->SetClock(rt->Now() + 10s);  // a file of its own each time
        Tap();
        EXPECT_EQ(Coins(), 100 * i);
        // The marker shows while a paid share is left: on after shares 1 and 2, off after share 3.
        EXPECT_EQ(Marker(), i < 3) << "share " << i;
        EXPECT_FALSE(share_->shareGO->activeSelf()) << "the pop-up closes after a share";
    }
    // Using up the last paid share does not start the wait; the next unpaid share does.
    EXPECT_FALSE(prefs().HasKey(ShareImage::kLastKey));
    rt->SetClock(rt->Now() + 10s);
    Tap();
    EXPECT_EQ(Coins(), 300);
    ASSERT_TRUE(prefs().HasKey(ShareImage::kLastKey));
    const std::string started = prefs().GetString(ShareImage::kLastKey, "");
    rt->SetClock(rt->Now() + 1h);
    Tap();
    EXPECT_EQ(prefs().GetString(ShareImage::kLastKey, ""), started);
    EXPECT_EQ(Coins(), 300);
    EXPECT_EQ(shared->requests.size(), 5u) << "every share opens the share, paid or not";
    // The clock moved before each of the five taps, so no picture overwrote another.
    EXPECT_EQ(PngFiles(), 5);
    const host::ShareRequest& r = shared->requests.back();
    EXPECT_EQ(r.text, share_->shareText + share_->gameLink);
    EXPECT_EQ(r.subject, "Play Now!");
    EXPECT_TRUE(fs::exists(r.imagePath));
    // The name is made from the clock, which the test has not moved since the last tap, so Now()
    // still gives the same name.
    EXPECT_EQ(fs::path(r.imagePath).filename().string(), ShareImage::FileName(rt->Now()));
}

// The limit itself counts: 23 h 59 min after the start the count is still 0, and one more minute,
// 24 h exactly, brings it back to 3 and removes the stored start.
TEST_F(ShareTest, TheCountComesBackTwentyFourHoursAfterTheWaitStarted) {
    prefs().SetInt(ShareImage::kCountKey, 0);
    prefs().SetString(ShareImage::kLastKey, host::FormatDateTime(rt->Now()));
    Reopen(23h + 59min);
    // The fallback is the value that would fail the check (3 here, 0 further down), so a missing
    // key cannot pass for the expected count.
    EXPECT_EQ(prefs().GetInt(ShareImage::kCountKey, 3), 0);
    EXPECT_FALSE(Marker());
    Reopen(1min);
    EXPECT_EQ(prefs().GetInt(ShareImage::kCountKey, 0), 3);
    EXPECT_FALSE(prefs().HasKey(ShareImage::kLastKey));
    EXPECT_TRUE(Marker());
}

// "soon" does not parse as a time. Reopening replaces it with the current time, and the usual 24
// hours run from there.
TEST_F(ShareTest, ADamagedWaitStartRestartsTheWaitInsteadOfHoldingRewardsForGood) {
    prefs().SetInt(ShareImage::kCountKey, 0);
    prefs().SetString(ShareImage::kLastKey, "soon");
    Reopen(1s);
    // The first reopening must have stored a readable time; without one the 24 hours below would
    // have nothing to count from.
    ASSERT_TRUE(host::ParseDateTime(prefs().GetString(ShareImage::kLastKey, "")));
    Reopen(24h);
    EXPECT_EQ(prefs().GetInt(ShareImage::kCountKey, 0), 3);
}

// The second call arrives before the frame has run, while the first share is still under way, so
// it must add neither a capture nor a payment.
TEST_F(ShareTest, TwoTapsInOneFrameGiveOneScreenshotAndOneReward) {
    Tap(2);
    EXPECT_EQ(*screenReads, 1);
    EXPECT_EQ(shared->requests.size(), 1u);
    EXPECT_EQ(Coins(), 100);
}

// Three attempts in a row: the write fails, then the write works but the hand-over fails, then
// both work. Only the last one pays.
TEST_F(ShareTest, AFailedWriteOrHandOverPaysNothingAndTheNextShareWorks) {
    // the data directory cannot be written: a file stands where it should be
    fs::remove_all(dir.path() / "data");
    { std::ofstream(dir.path() / "data") << "not a directory"; }
    Tap();
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(shared->requests.empty());
    EXPECT_FALSE(share_->isProcessing);
    EXPECT_TRUE(share_->shareGO->activeSelf()) << "the pop-up stays for another try";
    EXPECT_TRUE(host::Log::Contains("Cannot save the screenshot"));
    // the player reads it in the game's language, with no path of the system's
    EXPECT_EQ(share_->toast->text, "Tidak bisa menyimpan tangkapan layar.");

    // With the blocking file gone the directory can be made again, so the next attempt gets past
    // the write and fails at the hand-over.
    fs::remove(dir.path() / "data");
    shared->fail = true;
    Tap();
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(host::Log::Contains("could not be shared"));
    // The text differs from the first failure because the picture does exist by now.
    EXPECT_EQ(share_->toast->text, "Tangkapan layar tersimpan, tetapi tidak bisa dibagikan.");

    shared->fail = false;
    Tap();
    EXPECT_EQ(Coins(), 100);
    // The failed hand-over left no request behind, so the one counted here is the successful
    // share.
    EXPECT_EQ(shared->requests.size(), 1u);
}

TEST_F(ShareTest, WithoutAScreenNothingIsWrittenAndTheRunSaysSo) {
    // This takes the FakeScreen out of the runtime, so screenReads must not be read from here on.
    rt->SetScreen(std::make_unique<host::NoScreen>());
    Tap();
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(PngFiles(), 0);
    EXPECT_TRUE(host::Log::Contains("no renderer"));
    EXPECT_FALSE(share_->isProcessing);
}

// Focus loss schedules three reminders in the order of ids 4, 6, 5, and focus gain empties the
// list. The second half counts calls as well as pending entries, because scheduling twice must not
// leave six reminders waiting.
TEST(Reminders, ScheduledOnEachFocusLossAndQuitAndCancelledOnFocusGain) {
    host::Log::SetEcho(false);
    savetest::ScratchDir dir;
    host::Runtime::Options o;
    o.dataDir = dir.path() / "data";
    o.configDir = dir.path() / "config";
    host::Runtime rt(o);
    auto service = std::make_unique<host::RecordingNotifications>();
    host::RecordingNotifications* notes = service.get();
    rt.SetNotifications(std::move(service));
    rt.CreateObject("Reminders")->AddComponent<NotificationManager>();
    rt.Step(0.02f);

    // The language is set before the focus change because the texts are chosen when the reminders
    // are scheduled.
    rt.prefs().SetInt("Localization", 0);
    rt.Focus(false);
    ASSERT_EQ(notes->pending.size(), 3u);
    EXPECT_EQ(notes->pending[0].id, 4);
    EXPECT_EQ(notes->pending[1].id, 6);
    EXPECT_EQ(notes->pending[2].id, 5);
    EXPECT_EQ(notes->pending[0].title, "Om parapap om!!!");
    EXPECT_EQ(notes->pending[0].message, "The kids are waiting for your parapap. Let's give it to them now!");
    EXPECT_TRUE(notes->pending[0].repeating);
    // Times are in seconds: 7200 is two hours, the 21600 below is six hours and 3600 is one hour.
    EXPECT_EQ(notes->pending[0].repeatSeconds, 7200.0);
    EXPECT_EQ(notes->pending[1].delaySeconds, 21600.0);
    EXPECT_FALSE(notes->pending[2].repeating);
    EXPECT_EQ(notes->pending[2].delaySeconds, 3600.0);
    EXPECT_TRUE(notes->pending[2].inexact);
    // The colour parts run from 0 to 255 here, not from 0 to 1.
    EXPECT_EQ(notes->pending[2].color, glm::vec4(255, 68, 68, 255));

    rt.Focus(true);
    EXPECT_TRUE(notes->pending.empty());

    rt.prefs().SetInt("Localization", 1);
    // Drops the history of the first round, so that only the calls from the coming focus loss and
    // quit are counted.
    notes->calls.clear();
    rt.Focus(false);
    rt.Quit();
    int schedules = 0;
    // The flag adds 1 for a scheduling call and 0 for any other.
    for (const auto& c : notes->calls) schedules += c.schedule;
    EXPECT_EQ(schedules, 6) << "focus loss then quit schedules them twice";
    // Six were scheduled but three remain: the round on quit takes the place of the one on focus
    // loss.
    ASSERT_EQ(notes->pending.size(), 3u);
    EXPECT_EQ(notes->pending[1].title, "Jangan lupa simpan data kamu di cloud ya.");
}

// Runs 300 frames of 1/60 s and skips the first 60 while the counter settles. The 240 left are
// four seconds, so four updates a second give 16, with one more or less depending on where the
// first one falls.
TEST(DebugOverlay, TheCounterReadsASteadySixtyAndUpdatesFourTimesASecond) {
    host::Runtime rt;
    MiscManager* misc = nullptr;
    host::Text* label = nullptr;
    {
        host::BuildScope build;
        host::GameObject* g = rt.CreateObject("Misc");
        misc = g->AddComponent<MiscManager>();
        label = rt.CreateObject("FPS")->AddComponent<host::Text>();
        misc->fpsLabel = label;
        misc->isFPS = true;
    }
    int updates = 0;
    for (int frame = 0; frame < 60 * 5; ++frame) {
        // A placeholder the counter never writes; if it is still there after the step, this frame
        // brought no update.
        label->text = "-";
        rt.Step(1.0f / 60.0f);
        if (label->text == "-") continue;
        if (frame >= 60) {
            ++updates;
            EXPECT_EQ(label->text, "FPS: 60.00") << "frame " << frame;
        }
    }
    EXPECT_NEAR(updates, 16, 1) << "four updates a second over four seconds";
}

TEST(DebugOverlay, MessagesAppendWarningsAndErrorsAreDroppedAndF3SwitchesIt) {
    host::Log::SetEcho(false);
    // DebugLog is static and so is the state behind it, so the test resets it at both ends.
    MiscManager::ResetStatics();
    host::Runtime rt;
    MiscManager* misc = nullptr;
    host::Text* log = nullptr;
    {
        host::BuildScope build;
        misc = rt.CreateObject("Misc")->AddComponent<MiscManager>();
        log = rt.CreateObject("Log")->AddComponent<host::Text>();
        misc->debugLabel = log;
    }
    rt.Step(0.02f);
    MiscManager::DebugLog("hidden while off");
    EXPECT_EQ(log->text, "");
    // The key is held over one step so that the component sees it, then released.
    rt.input.PressKey("F3");
    rt.Step(0.02f);
    rt.input.ReleaseKey("F3");
    ASSERT_TRUE(misc->isDebug);
    MiscManager::DebugLog("one");
    MiscManager::DebugLog(2);
    MiscManager::DebugLog("careful", eLogType::TYPE_WARNING);
    MiscManager::DebugLog("broken", eLogType::TYPE_ERROR);
    // The newline, "one", another newline and "2" make 6 characters, hence the cut at size - 6.
    EXPECT_EQ(log->text.substr(log->text.size() - 6), "\none\n2");
    EXPECT_EQ(log->text.find("careful"), std::string::npos);
    EXPECT_EQ(log->text.find("broken"), std::string::npos);
    // A message sent while the overlay was off is dropped, not held back until it is switched on.
    EXPECT_EQ(log->text.find("hidden"), std::string::npos);

    // the game's own log lines show too, the latest ones only, warnings and errors marked
    host::Log::Warning("no audio item");
    EXPECT_NE(log->text.find("\nwarning: no audio item"), std::string::npos);
    for (int i = 0; i < 40; ++i) host::Log::Info("Coin: " + std::to_string(i));
    EXPECT_EQ(log->text.find("\none"), std::string::npos) << "the oldest lines scroll away";
    EXPECT_NE(log->text.find("\nCoin: 39"), std::string::npos);
    size_t lines = 0;
    // Each message starts with a newline, so counting newlines counts the lines shown.
    for (char c : log->text) lines += c == '\n';
    EXPECT_EQ(lines, MiscManager::kShownLines);
    MiscManager::ResetStatics();
}

// The limit is 200 bytes. Twenty lines of at least 12 bytes each exceed it, so the file has to
// move aside to the ".1" name at least once.
TEST(DebugOverlay, TheLogFileKeepsLinesAndMovesAsideWhenFull) {
    host::Log::SetEcho(false);
    savetest::ScratchDir dir;
    const fs::path file = dir.path() / "parapap.log";
    ASSERT_TRUE(MiscManager::KeepLogFile(file, nullptr, 200));
    for (int i = 0; i < 20; ++i) host::Log::Info("line " + std::to_string(i));
    // The empty path ends the logging before the files are measured and read.
    MiscManager::KeepLogFile({});
    ASSERT_TRUE(fs::exists(file.string() + ".1"));
    // The 20 bytes over the limit leave room for the line that crosses it.
    EXPECT_LE(fs::file_size(file), 220u);
    // The newest line belongs in the current file, not in the one moved aside.
    EXPECT_NE(savetest::ReadText(file).find("info line 19"), std::string::npos);
    { std::ofstream(dir.path() / "blocker") << "a file, not a folder"; }
    // A file stands where the parent folder should be, so the log cannot be opened and the call
    // reports false.
    EXPECT_FALSE(MiscManager::KeepLogFile(dir.path() / "blocker" / "x.log"));
}

}  // namespace
