// The menu's small widgets in the garage: click sounds that do not pile up, purchase
// checks, new-content markers that stay gone, and the free gift's rest period.
#include "MenuFixture.h"

#include "host/DateTime.h"
#include "progress/ButtonBuy.h"
#include "progress/FreeGift.h"

#include <cstdio>

using namespace menu_test;

namespace {

// Goes through the host's own date parser, so the test clock and the stored gift time share one
// format. The parts must form a real date, since the parsed result is dereferenced at once.
std::chrono::system_clock::time_point Local(int h, int m, int s, int day = 2) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-03-%02d %02d:%02d:%02d", day, h, m, s);
    return *host::ParseDateTime(text);
}

// Five rounds of showing and hiding would leave five listeners on the close button if each showing
// added one and hiding took none away.
TEST_F(MenuTest, APopupShownManyTimesKeepsOneClickSoundPerButton) {
    Open();
    host::Button* close = Find("tune-close")->GetComponent<host::Button>();
    host::Button* lock = Find("tune-2-lock")->GetComponent<host::Button>();
    for (int i = 0; i < 5; ++i) {
        Tap("tune-2-lock");
        Tap("tune-close");
    }
    EXPECT_EQ(close->onClick.listenerCount(), 0u) << "hidden: no listener";
    Tap("tune-2-lock");
    EXPECT_EQ(close->onClick.listenerCount(), 1u);
    EXPECT_EQ(lock->onClick.listenerCount(), 1u) << "the coin check only";
    audio().ClearHistory();
    Tap("tune-close");
    EXPECT_EQ(audio().CountStarted("BtnClose"), 1);
}

// Each check is tried one coin below the price and at exactly the price, so a comparison that
// refused an equal balance would fail here.
TEST_F(MenuTest, PurchaseChecksCountAnEqualBalanceAsEnough) {
    Open();
    Tap("garage-next");
    struct Case {
        int balance;
        const char* sound;
    };
    for (const Case& c : {Case{UIMenuManager::kBusPrice - 1, "NotEnough"}, Case{UIMenuManager::kBusPrice, "BtnClick"}}) {
        SetBalance(c.balance);
        audio().ClearHistory();
        Tap("bus-buy");
        EXPECT_EQ(Played(), std::vector<std::string>{c.sound}) << c.balance;
        Tap("bus-buy-close");
    }
    // the upgrade check prices the pending level
    SetBalance(299);
    audio().ClearHistory();
    Tap("upgrade-spd");
    EXPECT_EQ(Played(), std::vector<std::string>{"NotEnough"});
    Tap("upgrade-close");
    // One coin more turns the same tap from "NotEnough" into "BusUpgrade", so the pending level
    // costs 300.
    SetBalance(300);
    audio().ClearHistory();
    Tap("upgrade-spd");
    EXPECT_EQ(Played(), std::vector<std::string>{"BusUpgrade"});
}

TEST_F(MenuTest, ANewMarkerGoesForGoodAfterItsFirstClick) {
    Open();
    EXPECT_TRUE(Shown("NewMode"));
    Tap("mode-two-way");
    EXPECT_FALSE(Shown("NewMode"));
    EXPECT_EQ(prefs().GetInt("NewTwoWay", 0), 1);
    // The stored "NewTwoWay" value has to outlive the restart, or the marker would come back with
    // the new scene.
    Restart();
    Open();
    EXPECT_FALSE(Shown("NewMode"));
}

class FreeGiftTest : public MenuTest {
protected:
    std::string Countdown() { return Find("gift")->Find("Countdown/CountdownLabel")->GetComponent<host::Text>()->text; }
    bool Available() { return Find("gift")->GetComponent<host::Button>()->interactable && Shown("Badge"); }
};

TEST_F(FreeGiftTest, RestsThreeHoursAcrossARestart) {
    Restart(Local(10, 0, 0));
    Open();
    ASSERT_TRUE(Available());
    const int before = Balance();
    Tap("gift");
    EXPECT_EQ(Balance(), before + scenes::MenuTuning::Load().giftCoins);
    EXPECT_TRUE(audio().WasStarted("GetCoin"));
    EXPECT_TRUE(Shown("GiftCoins")) << "the coin animation";
    EXPECT_FALSE(Available());
    // Taken at 10:00:00, the gift is due at 13:00:00. A little time has already passed, and the
    // countdown drops the fraction of a second.
    EXPECT_EQ(Countdown(), "02:59:59");
    EXPECT_EQ(host::ParseDateTime(prefs().GetString("FreeGift", "")), Local(10, 0, 0));
    EXPECT_NE(TapFails("gift"), "") << "resting: not interactable";

    // Two seconds before the gift is due, so slightly less than two seconds remain at the first
    // tick and the label reads 00:00:01.
    Restart(Local(12, 59, 58));
    Open();
    EXPECT_FALSE(Available());
    EXPECT_NE(TapFails("gift"), "") << "resting after a restart: the button takes no tap";
    EXPECT_EQ(Countdown(), "00:00:01");
    Seconds(1.0f);
    EXPECT_FALSE(Available()) << "12:59:59 and a little";
    Seconds(1.0f);
    EXPECT_TRUE(Available()) << "due at 13:00:00";
    EXPECT_EQ(Countdown(), "AMBIL");
}

TEST_F(FreeGiftTest, AClockSetBackLengthensTheWaitAndHoursStayUnderADay) {
    // A gift taken at 10:00 on the 5th is due at 13:00 that day. At 10:00 on the 3rd that is 51
    // hours away, and the label leaves out the two whole days: 51 - 48 = 3, shown as 02:59:59.
    prefs().SetString("FreeGift", host::FormatDateTime(Local(10, 0, 0, 5)));
    struct Case {
        std::chrono::system_clock::time_point now;
        const char* shown;
    };
    // the first tick comes a frame after the start: just under 4 hours, and just under 51
    const Case cases[] = {{Local(9, 0, 0, 5), "03:59:59"}, {Local(10, 0, 0, 3), "02:59:59"}};
    for (const Case& c : cases) {
        Restart(c.now);
        Open();
        EXPECT_FALSE(Available());
        EXPECT_EQ(Countdown(), c.shown);
    }
    prefs().SetString("FreeGift", "not a date");
    Restart();
    Open();
    EXPECT_TRUE(Available()) << "an unreadable time is no reason to withhold the gift";
}

}  // namespace
