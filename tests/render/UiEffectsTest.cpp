// The feedback the screen shows (no display needed: the effects' items and texts are
// worked out without GL): rolling figures written as their labels write them, the gift's
// and a run's coins flying to the coin counter wherever the window's shape puts it, the
// counter and the game-over tally ending on the exact figure while the balance stays what
// the game paid, a press skipping the tally, and less motion keeping everything still.
#include "scenes/MenuFixture.h"

#include "driving/UIManager.h"
#include "host/Adverts.h"
#include "host/Ui.h"
#include "render/UiEffects.h"
#include "scenes/RunScene.h"
#include "world/GameManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using host::UiFeedback;

// FigureIn reads the number out of a label's text, and RollText writes another number in its place
// in the same style. Both are run on each row, so a row fixes what counts as the figure as well as
// how it is rewritten.
TEST(UiEffectsTest, ARollingFigureIsWrittenAsItsLabelWritesIt) {
    // `exact` is the label's final text and `shown` the number to display partway. `figure` is
    // what FigureIn must read, nullopt where the text holds no digits, and `rolled` is the
    // expected text.
    struct Case {
        std::string exact;
        long long shown;
        std::optional<long long> figure;
        std::string rolled;
    };
    // Group size decides what a dot means. In "10.000" three digits follow it, so the figure is
    // 10000 and 5000 comes out as "5.000". In "12.50 km" only two follow, so the figure is 12 and
    // 3 comes out as "3.50 km". Separators are placed afresh for the shorter number: 617 in the
    // style of "1,250" has none. Text without a figure comes back unchanged whatever `shown` is.
    const Case cases[] = {
        {"1234", 617, 1234, "617"},
        {"1,250", 617, 1250, "617"},
        {"12,345,678", 1234567, 12345678, "1,234,567"},
        {"10.000", 5000, 10000, "5.000"},           // the Indonesian separator
        {"+300 coins", 10, 300, "+10 coins"},
        {"12.50 km", 3, 12, "3.50 km"},             // decimals are no thousands: only the whole part rolls
        {"x 2", 1, 2, "x 1"},
        {"no figure", 5, std::nullopt, "no figure"},
        {"", 5, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(render::FigureIn(c.exact), c.figure) << c.exact;
        EXPECT_EQ(render::RollText(c.exact, c.shown), c.rolled) << c.exact;
        // Rows with nullopt are skipped here, since there is no figure to dereference.
        if (c.figure) {
            EXPECT_EQ(render::RollText(c.exact, *c.figure), c.exact) << "the exact figure gives the label's own text";
        }
    }
}

TEST(UiEffectsTest, CoinsLeaveInTurnAndTheLastLandsWhenTheFlightEnds) {
    const glm::vec2 from(100.0f, 100.0f), to(700.0f, 650.0f);
    const float end = static_cast<float>(UiFeedback::kFlightSeconds);
    float share = 0.0f;
    // Steps at 60 frames a second and runs 0.05 s past the end, so the last sample lies after the
    // landing and `share` must have reached exactly 1.
    for (float age = 0.0f; age <= end + 0.05f; age += 1.0f / 60.0f) {
        const float now = render::LandedShare(age);
        EXPECT_GE(now, share) << "landed coins stay landed";
        share = now;
        // The last 0.02 s are left unjudged, because a sample that close to the end may fall on
        // either side of the landing.
        if (age < end - 0.02f) {
            EXPECT_LT(now, 1.0f) << age;
        }
    }
    EXPECT_EQ(share, 1.0f);
    for (int i = 0; i < render::kFlightCoins; ++i) {
        const render::FlyingCoin c = render::CoinInFlight(i, render::kFlightCoins, end, from, to);
        EXPECT_TRUE(c.landed) << i;
        EXPECT_EQ(c.position, to) << i;
    }
    EXPECT_FALSE(render::CoinInFlight(render::kFlightCoins - 1, render::kFlightCoins, 0.1f, from, to).flying)
        << "the last coin waits its turn";
}

// Adds a drawn frame to the menu fixture, so a test can compare what the effects display with the
// label's text and the stored balance, which must not follow the animation.
class CoinFeedbackTest : public menu_test::MenuTest {
protected:
    // Read afresh on every call, because a test changes the window's size while it runs.
    glm::vec2 Screen() const { return rt->input.screenSize; }
    host::UiRect Bounds(const host::GameObject* g) { return host::UiSystem::FrameOf(*g, Screen()).ScreenBounds(); }
    static bool Inside(glm::vec2 p, const host::UiRect& r) {
        return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y;
    }
    // One frame of the game and of the effects, as a window draws it.
    void DrawnFrame() {
        // The order matters: the game moves on first, then the widgets are listed, then the
        // effects append their own items. Shown() is read after this, so it reflects the frame
        // just drawn.
        Frames(1);
        std::vector<host::UiDrawItem> items;
        rt->ui().CollectDrawList(Screen(), items);
        effects.Collect(*rt, Screen(), items);
    }
    // The counter's figures as drawn until the flight is over, checking each against the
    // balance the game keeps and the label's own text.
    std::vector<long long> Rolled(const host::Text& counter, int balance) {
        // Returns one figure for each of 120 drawn frames. The first entry is the first frame
        // after the call, so callers call this before drawing anything else if they want to see
        // the old balance. The counter's text must hold a figure, as the optional is dereferenced
        // unchecked.
        std::vector<long long> out;
        for (int i = 0; i < 120; ++i) {
            DrawnFrame();
            EXPECT_EQ(Balance(), balance) << "drawing never changes the coins";
            EXPECT_EQ(counter.text, std::to_string(balance)) << "the label keeps the exact figure";
            out.push_back(*render::FigureIn(effects.Shown(counter)));
        }
        return out;
    }
    // One object for the whole test, since a count carries on from frame to frame and from one
    // label text to the next.
    render::UiEffects effects;
};

TEST_F(CoinFeedbackTest, TheGiftsCoinsFlyToTheCounterAtEveryWindowShapeAndItRollsToTheExactBalance) {
    Open();
    const host::Text& counter = *garage().coinLabel;
    // Wide, square and upright windows, all in one session, so the counter's place has to be
    // worked out from the current size each time.
    for (const glm::vec2 size : {glm::vec2(640, 360), glm::vec2(720, 720), glm::vec2(800, 1000), glm::vec2(1280, 720),
                                 glm::vec2(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        rt->input.screenSize = size;
        rt->SetClock(rt->Now() + std::chrono::hours(3) + std::chrono::seconds(2));  // the gift is due again
        Seconds(1.2f);
        // The balance is read right before and right after the tap: the coins are paid at once,
        // and the flight only delays what the counter displays.
        const int before = Balance();
        Tap("gift");
        const int after = Balance();
        ASSERT_GT(after, before);
        ASSERT_FALSE(rt->ui().feedback.flights().empty());
        // The newest flight is the last one, as flights of earlier rounds may still be listed.
        const UiFeedback::Flight& flight = rt->ui().feedback.flights().back();
        EXPECT_EQ(flight.before, before);
        EXPECT_EQ(flight.after, after);
        EXPECT_TRUE(Inside(render::UiEffects::FlightStart(flight, Screen()), Bounds(Find("gift"))));
        const std::optional<glm::vec2> end = render::UiEffects::FlightEnd(flight, Screen());
        ASSERT_TRUE(end.has_value());
        EXPECT_TRUE(Inside(*end, Bounds(garage().coinIcon.get()))) << "the coins land on the balance's coin as laid out for this shape";

        const std::vector<long long> shown = Rolled(counter, after);
        EXPECT_EQ(shown.front(), before) << "the counter shows the old balance until coins land";
        for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]);
        EXPECT_EQ(effects.Shown(counter), counter.text) << "it ends on the exact figure";
    }
}

TEST_F(CoinFeedbackTest, ARunsCoinsFlyIntoTheCounterBackInTheGarageAndSpendingFliesNothing) {
    Open();
    const int start = Balance();
    Tap("garage-play");
    ASSERT_EQ(rt->activeScene().name(), scenes::kRunSceneName);
    Frames(30);
    MemoryManager::Instance->GetMoney(1200);  // what a run's game over pays
    Tap("pause");
    Tap("pause-garage");
    // Waits at most ten frames for the scene change and stops at the first frame in the garage, so
    // the flight has hardly begun when Rolled takes its first figure.
    for (int i = 0; i < 10 && rt->activeScene().name() != scenes::kMenuSceneName; ++i) Frames(1);
    ASSERT_EQ(rt->activeScene().name(), scenes::kMenuSceneName);
    ASSERT_FALSE(rt->ui().feedback.flights().empty());
    const UiFeedback::Flight& flight = rt->ui().feedback.flights().back();
    EXPECT_EQ(flight.before, start);
    EXPECT_EQ(flight.after, start + 1200);
    EXPECT_EQ(render::UiEffects::FlightStart(flight, Screen()), Screen() * 0.5f) << "from the middle of the screen";
    const std::vector<long long> shown = Rolled(*garage().coinLabel, start + 1200);
    EXPECT_EQ(shown.front(), start);
    EXPECT_EQ(shown.back(), start + 1200);

    Tap("tune-2-lock");
    Tap("tune-buy");
    ASSERT_EQ(Balance(), start + 1200 - UIMenuManager::kParapapPrice);
    // The flight from the run may still be listed, but it ends at start + 1200, not at the balance
    // left after the price.
    for (const UiFeedback::Flight& f : rt->ui().feedback.flights()) EXPECT_NE(f.after, Balance()) << "a purchase flies no coins";
    ASSERT_FALSE(rt->ui().feedback.bursts().empty()) << "it sparkles on the tune instead";
    EXPECT_EQ(rt->ui().feedback.bursts().back().item.get(), Find("tune-2-lock")->parent());
}

TEST_F(CoinFeedbackTest, TheGameOverTallyCountsUpEndsOnTheExactFigureAndAPressSkipsIt) {
    Open();
    Tap("garage-play");
    ASSERT_EQ(rt->activeScene().name(), scenes::kRunSceneName);
    Frames(30);
    GameManager::GameOver();
    // Read after the game over, so that whatever it paid is already included and any later change
    // would come from the counting.
    const int paid = Balance();
    host::Text* total = UIManager::Instance->totalMoneyLabel.get();
    ASSERT_NE(total, nullptr);
    ASSERT_EQ(rt->ui().feedback.tallies().size(), 1u);
    EXPECT_EQ(rt->ui().feedback.tallies().front().label.get(), total);
    // The tally is already queued here, yet it must count to 1250, so its target comes from the
    // label's text at drawing time.
    total->text = "1250";  // a run's worth of coins, so the count has a way to go

    std::vector<long long> shown;
    for (int i = 0; i < 75; ++i) {
        DrawnFrame();
        EXPECT_EQ(Balance(), paid) << "counting never changes the coins";
        shown.push_back(*render::FigureIn(effects.Shown(*total)));
    }
    EXPECT_LT(shown.front(), 200) << "it starts near nothing";
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]);
    EXPECT_EQ(effects.Shown(*total), "1250") << "after about a second, the exact figure";

    // The earlier count stood at 1250, so two frames on the figure must lie from 1250 up to but
    // not including 2500. A count begun again from nothing would still be far below that.
    total->text = "2500";  // the doubled coins: it counts on from where it stood
    DrawnFrame();
    DrawnFrame();
    const long long partway = *render::FigureIn(effects.Shown(*total));
    EXPECT_GE(partway, 1250);
    EXPECT_LT(partway, 2500);
    // Collected by hand instead of through DrawnFrame, so no game frame runs between the press and
    // the drawing that must notice it.
    rt->input.PressKey("Shift");  // any press finishes the count
    std::vector<host::UiDrawItem> items;
    rt->ui().CollectDrawList(Screen(), items);
    effects.Collect(*rt, Screen(), items);
    EXPECT_EQ(effects.Shown(*total), "2500");
}

// Adverts that cover the screen while the test says so.
class CoveringAdverts : public host::ScriptedAdverts {
public:
    using host::ScriptedAdverts::ScriptedAdverts;
    bool covered = false;
    // Read from the flag on each call, so a test can cover and uncover the screen between two
    // frames.
    bool FullScreenShown() const override { return covered; }
};

TEST_F(CoinFeedbackTest, TheTallyWaitsUnderAFullScreenAdvertAndCountsOnceTheCardIsSeen) {
    auto adverts = std::make_unique<CoveringAdverts>(rt->mainThread());
    // The raw pointer is taken before ownership moves to the runtime, and stays usable only while
    // the runtime keeps these adverts.
    CoveringAdverts* ads = adverts.get();
    rt->SetAdverts(std::move(adverts));
    Open();
    Tap("garage-play");
    ASSERT_EQ(rt->activeScene().name(), scenes::kRunSceneName);
    Frames(30);
    ads->covered = true;  // the game over's interstitial
    GameManager::GameOver();
    host::Text* total = UIManager::Instance->totalMoneyLabel.get();
    ASSERT_NE(total, nullptr);
    total->text = "1250";
    // Ninety frames are more than the 75 in which the tally test sees a whole count finish. A
    // tally running unseen under the advert would already show 1250 here and fail the check below
    // 200.
    for (int i = 0; i < 90; ++i) DrawnFrame();
    ads->covered = false;
    DrawnFrame();
    EXPECT_LT(*render::FigureIn(effects.Shown(*total)), 200) << "the count starts when the card is seen";
    for (int i = 0; i < 70; ++i) DrawnFrame();
    EXPECT_EQ(effects.Shown(*total), "1250");
}

TEST_F(CoinFeedbackTest, LessMotionShowsTheFiguresAtOnceAndKeepsTheSparklesStill) {
    prefs().SetInt("ReduceMotion", 1);
    Open();
    SetBalance(5000);
    Tap("gift");
    ASSERT_FALSE(rt->ui().feedback.flights().empty());
    EXPECT_TRUE(rt->ui().feedback.flights().back().still);
    DrawnFrame();
    // Waits out the delay before a flight and 0.3 s more, then draws once again before the counter
    // is compared with its label.
    Seconds(UiFeedback::kFlightDelay + 0.3f);
    DrawnFrame();
    EXPECT_EQ(effects.Shown(*garage().coinLabel), garage().coinLabel->text) << "no rolling figure";

    Tap("upgrade-spd");
    Tap("upgrade-confirm");
    ASSERT_FALSE(rt->ui().feedback.bursts().empty());
    EXPECT_TRUE(rt->ui().feedback.bursts().back().still);
    // the still sparkles stand in one place from frame to frame
    std::vector<host::UiDrawItem> first, second;
    rt->ui().CollectDrawList(Screen(), first);
    // Collect appends to the list, so the size before it marks where the effects' items begin. The
    // second list gets its own mark, as the number of widgets may differ three frames later.
    const size_t widgets = first.size();
    effects.Collect(*rt, Screen(), first);
    Frames(3);
    rt->ui().CollectDrawList(Screen(), second);
    const size_t widgets2 = second.size();
    effects.Collect(*rt, Screen(), second);
    // Without this, two lists with no sparkles at all would pass the comparison below.
    ASSERT_GT(first.size(), widgets) << "the sparkles are drawn";
    ASSERT_EQ(first.size() - widgets, second.size() - widgets2);
    for (size_t i = 0; i < first.size() - widgets; ++i)
        EXPECT_EQ(first[widgets + i].frame.rect.center(), second[widgets2 + i].frame.rect.center());
}

}  // namespace
