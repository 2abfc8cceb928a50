// The desktop's house adverts: fill rules and load times in game time, the banner strip,
// the interstitial card and the rewarded card's countdown, and their configuration.
#include "platform/HouseAdverts.h"

#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/Ui.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using platform::AdFill;
using platform::HouseAdverts;

// Time passes only when the tests step the runtime, so loads and countdowns are measured in frames
// and nothing sleeps. A test calls Make, loads an advert, shows it and then steps through the
// moments before and after a limit. The runtime owns the adverts object; the tests keep a plain
// reference to it.
class HouseAdvertsTest : public ::testing::Test {
protected:
    void SetUp() override { host::Log::SetEcho(false); }
    // The times are set here so that the numbers in the tests hold whatever the defaults are: 0.5
    // s for a load, 3 s for a slow one, 5 s for the reward countdown.
    HouseAdverts& Make(AdFill fill, bool selfClosing = false) {
        platform::HouseAdvertOptions o;
        o.fill = fill;
        o.loadSeconds = 0.5f;
        o.slowLoadSeconds = 3.0f;
        o.rewardSeconds = 5.0f;
        o.selfClosing = selfClosing;
        // Each pair of texts is indexed by the "Localization" setting: 0 gives "NEW BUS" and 1
        // gives "BUS BARU".
        o.cards = {{"bus", {"NEW BUS", "BUS BARU"}, {"Drive it", "Kendarai"}, glm::vec4(1.0f)},
                   {"horn", {"HORN TUNES", "NADA KLAKSON"}, {"Play them", "Mainkan"}, glm::vec4(1.0f)}};
        auto p = std::make_unique<HouseAdverts>(rt, o);
        // Taken before the move, after which `p` is null. The object stays at the same address on
        // the heap, so the reference remains good while the runtime holds it.
        HouseAdverts& ref = *p;
        rt.SetAdverts(std::move(p));
        ref.Initialize([] {});
        return ref;
    }
    // Seconds of game time (frames of 1/60 s) until a load of `rewarded` completes; -1 if
    // it failed, -2 if nothing came within 10 s.
    float LoadRewarded(HouseAdverts& h, std::shared_ptr<host::RewardedAd>& out) {
        // `done` is separate from `failed` so that a refused load can be told from one that never
        // answers. Both results are negative, which lets callers test for a filled load with `>=
        // 0`.
        bool done = false, failed = false;
        h.LoadRewarded("unit", {}, [&](std::shared_ptr<host::RewardedAd> ad, std::optional<host::AdError> e) {
            done = true;
            failed = e.has_value();
            out = ad;
        });
        const double start = rt.time();
        while (!done && rt.time() - start < 10.0) rt.Step(1.0f / 60.0f);
        if (!done) return -2.0f;
        return failed ? -1.0f : static_cast<float>(rt.time() - start);
    }
    void Seconds(float s) {
        // Adding 0.5 rounds to the nearest frame, so a product just below a whole number loses
        // none: 4.9 s gives 294 frames and 0.05 s gives 3.
        for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) rt.Step(1.0f / 60.0f);
    }
    host::Runtime rt;
};

TEST_F(HouseAdvertsTest, FillRulesDecideEachLoadAndItsTime) {
    // The times repeat the options set in Make: `slowLoadSeconds` for Slow, `loadSeconds` for the
    // others. The time given for Never is not compared, as its first load does not fill.
    struct Case {
        AdFill fill;
        bool firstFills, secondFills;
        float seconds;  // time of a filled load
    } cases[] = {
        {AdFill::Always, true, true, 0.5f},
        {AdFill::Never, false, false, 0.5f},
        {AdFill::Flaky, true, false, 0.5f},
        {AdFill::Slow, true, true, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToString(c.fill));
        // New adverts for each case, so the Flaky sequence starts from its first load.
        HouseAdverts& h = Make(c.fill);
        std::shared_ptr<host::RewardedAd> ad;
        const float first = LoadRewarded(h, ad);
        EXPECT_EQ(first >= 0.0f, c.firstFills);
        if (first >= 0.0f) {
            // The tolerance of 0.05 s is three frames, which leaves room for the frame in which
            // the load starts or is reported.
            EXPECT_NEAR(first, c.seconds, 0.05f);
            EXPECT_TRUE(ad && ad->CanShowAd());
        }
        // The second load must go to the same object: Flaky differs from Always only here.
        EXPECT_EQ(LoadRewarded(h, ad) >= 0.0f, c.secondFills);
    }
}

TEST_F(HouseAdvertsTest, TheRewardedCardClosesOnlyAfterItsCountdownAndThenRaisesClosedOnce) {
    HouseAdverts& h = Make(AdFill::Always);
    std::shared_ptr<host::RewardedAd> ad;
    ASSERT_GE(LoadRewarded(h, ad), 0.0f);
    int closed = 0, rewarded = 0;
    ad->OnAdFullScreenContentClosed.Add(this, [&] { ++closed; });
    ad->Show([&](host::Reward) { ++rewarded; });
    EXPECT_EQ(h.open(), HouseAdverts::Open::Rewarded);
    // Showing an advert uses it up, even while its card is still open.
    EXPECT_FALSE(ad->CanShowAd());
    Seconds(4.9f);
    EXPECT_EQ(h.CloseButton(), nullptr);  // not closable during the countdown
    // Asking to close during the countdown must have no effect now or later; the checks after the
    // next frames would show a delayed close.
    h.CloseOpen();
    // 294 + 3 = 297 frames, still short of the 300 that make 5 s. The next 0.2 s brings the total
    // to 309.
    Seconds(0.05f);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(rewarded, 0);
    Seconds(0.2f);
    ASSERT_NE(h.CloseButton(), nullptr);
    // The reward comes with the end of the countdown, before the card is closed.
    EXPECT_EQ(rewarded, 1);
    // the viewer taps the close button through the UI, as a finger would
    rt.ui().Tap(h.CloseButton());
    Seconds(0.1f);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(h.open(), HouseAdverts::Open::None);
    // shown again: it cannot open a second time
    int failed = 0;
    // A used advert must answer with the failure event and not with a second closed event, so that
    // a caller waiting for either one is not left hanging.
    ad->OnAdFullScreenContentFailed.Add(this, [&](host::AdError) { ++failed; });
    ad->Show(nullptr);
    Seconds(0.1f);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(HouseAdvertsTest, TheBackKeyAndEnterCloseACardOnceItCanBeClosed) {
    HouseAdverts& h = Make(AdFill::Always);
    std::shared_ptr<host::RewardedAd> ad;
    ASSERT_GE(LoadRewarded(h, ad), 0.0f);
    int closed = 0;
    ad->OnAdFullScreenContentClosed.Add(this, [&] { ++closed; });
    ad->Show([](host::Reward) {});
    EXPECT_TRUE(h.FullScreenShown());
    // The key is held for one whole frame before its release, so that the step sees it down. The
    // three further frames give the card time to close and raise its event.
    auto key = [&](const char* k) {
        rt.input.PressKey(k);
        rt.Step(1.0f / 60.0f);
        rt.input.ReleaseKey(k);
        Seconds(0.05f);
    };
    key("Escape");  // during the countdown: the card stays
    EXPECT_EQ(h.open(), HouseAdverts::Open::Rewarded);
    // Together with the frames spent on Escape, this passes the 5 s countdown.
    Seconds(5.2f);
    key("Return");
    EXPECT_EQ(h.open(), HouseAdverts::Open::None);
    EXPECT_FALSE(h.FullScreenShown());
    EXPECT_EQ(closed, 1);
}

TEST_F(HouseAdvertsTest, CardsCloseThemselvesWhenNobodyIsThere) {
    HouseAdverts& h = Make(AdFill::Always, true);
    std::shared_ptr<host::RewardedAd> rewardedAd;
    ASSERT_GE(LoadRewarded(h, rewardedAd), 0.0f);
    int closed = 0;
    rewardedAd->OnAdFullScreenContentClosed.Add(this, [&] { ++closed; });
    rewardedAd->Show(nullptr);
    // Closing itself must not shorten the countdown: at 4.9 s the card is still open, and by 5.2 s
    // it has closed with no tap or key.
    Seconds(4.9f);
    EXPECT_EQ(closed, 0);
    Seconds(0.3f);
    EXPECT_EQ(closed, 1);

    std::shared_ptr<host::InterstitialAd> inter;
    h.LoadInterstitial("unit", {}, [&](std::shared_ptr<host::InterstitialAd> a, std::optional<host::AdError>) {
        inter = a;
    });
    Seconds(0.7f);
    ASSERT_TRUE(inter);
    int interClosed = 0;
    inter->OnAdFullScreenContentClosed.Add(this, [&] { ++interClosed; });
    inter->Show();
    EXPECT_EQ(h.open(), HouseAdverts::Open::Interstitial);
    ASSERT_NE(h.CloseButton(), nullptr);  // an interstitial can be closed at once
    // An interstitial has no countdown to wait for, yet unattended it must also close itself, here
    // within 2.2 s.
    Seconds(2.2f);
    EXPECT_EQ(interClosed, 1);
}

TEST_F(HouseAdvertsTest, TheBannerShowsOnceLoadedUnlessItWasHidden) {
    HouseAdverts& h = Make(AdFill::Always);
    auto banner = h.CreateBannerView("unit", host::AdSize::Banner(), host::AdPosition::Top);
    banner->LoadAd({});
    Seconds(0.6f);
    EXPECT_TRUE(h.BannerShown());
    // Hiding outlasts the loaded banner: the next load completes without bringing the strip back,
    // and only Show does, with no further load.
    banner->Hide();
    EXPECT_FALSE(h.BannerShown());
    banner->LoadAd({});  // a fresh banner while hidden stays hidden
    Seconds(0.6f);
    EXPECT_FALSE(h.BannerShown());
    banner->Show();
    EXPECT_TRUE(h.BannerShown());
    banner->Destroy();
    EXPECT_FALSE(h.BannerShown());
}

TEST_F(HouseAdvertsTest, TheBannerAndTheOpenCardFollowALanguageChange) {
    // Set before the adverts are made, so the first banner must already be in the second language
    // and the later change goes both ways.
    rt.prefs().SetInt("Localization", 1);
    HouseAdverts& h = Make(AdFill::Always);
    auto text = [&](const char* path) {
        host::GameObject* found = nullptr;
        rt.ForEachLiveRoot([&](host::GameObject* root) {
            if (!found && root->name == "HouseAdverts") found = root->Find(path);
        });
        auto* t = found ? found->GetComponent<host::Text>() : nullptr;
        return t ? t->text : std::string("<none>");
    };
    auto banner = h.CreateBannerView("unit", host::AdSize::Banner(), host::AdPosition::Top);
    banner->LoadAd({});
    Seconds(0.6f);
    ASSERT_TRUE(h.BannerShown());
    EXPECT_EQ(text("AdBanner/Title"), "BUS BARU");
    rt.prefs().SetInt("Localization", 0);
    // The preference is changed with no call to the adverts, so they must notice it themselves
    // within these three frames.
    Seconds(0.05f);
    EXPECT_EQ(text("AdBanner/Title"), "NEW BUS");
    EXPECT_EQ(text("AdBanner/Text"), "Drive it");

    std::shared_ptr<host::InterstitialAd> ad;
    h.LoadInterstitial("unit", {}, [&](std::shared_ptr<host::InterstitialAd> a, std::optional<host::AdError>) { ad = a; });
    Seconds(0.6f);
    ASSERT_TRUE(ad);
    ad->Show();
    // The title is remembered, not spelled out, because the test does not fix which card the
    // interstitial picks. Both cards have different titles in the two languages, so a changed text
    // is proof enough.
    const std::string english = text("AdFullScreen/AdCard/Title");
    EXPECT_EQ(text("AdFullScreen/AdCard/Countdown"), "See it in the garage");
    rt.prefs().SetInt("Localization", 1);
    Seconds(0.05f);
    EXPECT_NE(text("AdFullScreen/AdCard/Title"), english);
    EXPECT_EQ(text("AdFullScreen/AdCard/Countdown"), "Lihat di garasi");
}

TEST_F(HouseAdvertsTest, ConfigurationErrorsNameTheValue) {
    const auto good = nlohmann::json::parse(R"({"fill":"flaky","loadSeconds":1.5,
        "cards":[{"icon":"bus","title":["A","B"],"text":["C","D"],"colour":[0.1,0.2,0.3]}]})");
    platform::HouseAdvertOptions o;
    std::string error;
    ASSERT_TRUE(platform::HouseAdvertOptions::FromJson(good, o, &error)) << error;
    EXPECT_EQ(o.fill, AdFill::Flaky);
    EXPECT_FLOAT_EQ(o.loadSeconds, 1.5f);
    EXPECT_EQ(o.cards.at(0).title[1], "B");

    // `change` is a JSON merge patch over the valid configuration: it replaces the named keys and
    // leaves the others. Arrays are replaced whole, so a patch with "cards" has to give complete
    // cards.
    struct Bad {
        const char* change;
        const char* says;
    } bad[] = {
        {R"({"fill":"sometimes"})", "'fill'"},
        {R"({"loadSeconds":-1})", "'loadSeconds'"},
        {R"({"rewardSeconds":"5"})", "'rewardSeconds'"},
        {R"({"cards":[]})", "'cards'"},
        {R"({"cards":[{"icon":"bus","title":["only one"],"text":["C","D"]}]})", "'title'"},
        {R"({"cards":[{"icon":"bus","title":["A","B"],"text":["C","D"],"colour":[2,0,0]}]})", "'colour'"},
    };
    for (const Bad& b : bad) {
        // A fresh copy for each case, so that one error cannot hide behind the one before it.
        nlohmann::json j = good;
        j.merge_patch(nlohmann::json::parse(b.change));
        // Starts from the options parsed above, with Flaky, so a failed parse that overwrites the
        // fill rule on its way would show.
        platform::HouseAdvertOptions kept = o;
        EXPECT_FALSE(platform::HouseAdvertOptions::FromJson(j, kept, &error)) << b.change;
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
        EXPECT_EQ(kept.fill, AdFill::Flaky);  // untouched
    }
    // the game's own file is valid
    const auto shipped = platform::HouseAdvertOptions::Load();
    // Load reports in the log when it falls back to the built-in adverts, so the absence of that
    // message shows that the file was accepted.
    EXPECT_FALSE(host::Log::Contains("built-in house adverts"));
    EXPECT_GE(shipped.cards.size(), 4u);
}

}  // namespace
