// The desktop's reminders: shown when they fall due (a repeating one comes round again,
// once after a long sleep, not in a burst), kept in a small file across runs so the next
// start can cancel or replace them, and a damaged file or a missing notification service
// never stops the game.
#include "host/Log.h"
#include "platform/DesktopNotifications.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using platform::DesktopNotifications;

namespace {

// Time and the desktop are both replaced: `now` moves only when a test moves it, and `shown`
// collects the ids in the order they were shown, so hours pass without waiting.
class DesktopNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Log::SetEcho(false);
        dir_ = fs::temp_directory_path() / ("parapap-notes-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code the removal reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Each object made here works on the same file, which is how a test plays several runs of the
    // game. The callbacks capture the fixture and read `now` at each call, so advancing it also
    // affects objects already made.
    DesktopNotifications Make(bool serviceThere = true) {
        return DesktopNotifications(
            file(),
            [this, serviceThere](const host::LocalNotification& n) {
                if (serviceThere) shown.push_back(n.id);
                return serviceThere;
            },
            [this] { return now; });
    }
    static host::LocalNotification Note(int id, double first, bool repeating) {
        host::LocalNotification n;
        n.id = id;
        n.delaySeconds = first;
        n.repeating = repeating;
        // The period equals the first delay: Note(4, 7200, true) falls due after two hours and
        // then every two hours.
        n.repeatSeconds = repeating ? first : 0.0;
        n.title = "title " + std::to_string(id);
        return n;
    }
    fs::path file() const { return dir_ / "notifications.json"; }

    fs::path dir_;
    DesktopNotifications::Clock::time_point now = DesktopNotifications::Clock::from_time_t(1'780'000'000);
    std::vector<int> shown;
};

TEST_F(DesktopNotificationsTest, DueOnesShowOnceAndRepeatingOnesComeRoundAgain) {
    DesktopNotifications notes = Make();
    notes.Schedule(Note(4, 7200, true));
    notes.Schedule(Note(5, 3600, false));
    notes.Poll();
    EXPECT_TRUE(shown.empty());
    now += 1h;
    notes.Poll();
    // A second poll at the same moment must not show note 5 again.
    notes.Poll();
    EXPECT_EQ(shown, std::vector<int>{5});
    now += 1h;
    notes.Poll();
    EXPECT_EQ(shown, (std::vector<int>{5, 4}));
    ASSERT_EQ(notes.pending().size(), 1u);
    now += 10h;  // the machine slept through five periods
    notes.Poll();
    EXPECT_EQ(shown, (std::vector<int>{5, 4, 4}));
    // Note 4 was next due at 4 h and the clock now stands at 12 h. Its due time must have moved
    // past now, not by just one period to 6 h, or the following polls would show the missed ones
    // after all.
    EXPECT_GT(notes.pending()[0].due, now);
}

TEST_F(DesktopNotificationsTest, PendingOnesOutliveTheRunAndAreCancelledOrReplacedAtTheNext) {
    {
        // The object ends with this block, so the next one can know the notes only from the file.
        DesktopNotifications notes = Make();
        notes.Schedule(Note(4, 7200, true));
        notes.Schedule(Note(6, 21600, true));
        notes.Schedule(Note(5, 3600, false));
    }
    DesktopNotifications next = Make();
    ASSERT_EQ(next.pending().size(), 3u);
    EXPECT_EQ(next.pending()[0].n.title, "title 4");
    next.Schedule(Note(4, 60, true));  // the same id replaces
    next.Cancel(5);
    next.Cancel(6);
    // `next` is still alive here, so its changes must already be in the file: Schedule and Cancel
    // cannot leave the saving to the destructor.
    DesktopNotifications third = Make();
    ASSERT_EQ(third.pending().size(), 1u);
    EXPECT_EQ(third.pending()[0].n.id, 4);
    EXPECT_EQ(third.pending()[0].due, now + 60s);
}

TEST_F(DesktopNotificationsTest, ADamagedFileOrNoNotificationServiceStopsNothing) {
    // In turn: text that is not JSON, a list in which no entry has both a usable id and a due
    // time, and valid JSON that is not a list.
    for (const char* text : {"{not json", "[{\"id\":\"x\",\"due\":1}, 7, {\"id\":4}]", "{\"id\":4}"}) {
        std::ofstream(file()) << text;
        DesktopNotifications notes = Make();
        EXPECT_TRUE(notes.pending().empty()) << text;
    }
    std::ofstream(file()) << "[{\"id\":4,\"due\":1,\"repeating\":\"yes\",\"repeat\":-5,\"title\":3}]";
    DesktopNotifications kept = Make();
    ASSERT_EQ(kept.pending().size(), 1u) << "a well-formed core is kept, odd fields cleared";
    EXPECT_FALSE(kept.pending()[0].n.repeating);

    DesktopNotifications silent = Make(false);
    silent.Schedule(Note(5, 1, false));
    now += 2s;
    silent.Poll();
    // The callback returned false, yet the note is gone: one that could not be shown is dropped,
    // not tried again at each poll.
    EXPECT_TRUE(silent.pending().empty());
    EXPECT_TRUE(shown.empty());
}

}  // namespace
