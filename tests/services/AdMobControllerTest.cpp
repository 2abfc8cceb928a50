// The advert controller against a scripted advertising client: start, loads and reloads,
// the interstitial count, the rewarded advert's finish event, the second-controller rule
// and a record without adverts.
#include "SaveTestUtil.h"

#include "host/Adverts.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "services/AdMobController.h"
#include "services/save/SaveLoad.h"

#include <gtest/gtest.h>

namespace {

// Runs the controller inside a host::Runtime while ads scripts the advertising client. The order
// of the members matters: dir is built first because Options(dir) reads its path, and it is
// destroyed last, after the runtime that uses its folders. ads is a plain pointer into the client
// handed to rt, so it must not be used once rt is gone.
class AdMobControllerTest : public ::testing::Test {
protected:
    AdMobControllerTest() : rt(Options(dir)) {
        auto scripted = std::make_unique<host::ScriptedAdverts>(rt.mainThread());
        ads = scripted.get();
        // With fill on, requested adverts load; a test that wants none turns it off before Start,
        // since the first requests go out there.
        ads->fill = true;
        rt.SetAdverts(std::move(scripted));
    }
    static host::Runtime::Options Options(const savetest::ScratchDir& d) {
        host::Runtime::Options o;
        o.dataDir = d.path() / "data";
        o.configDir = d.path() / "config";
        return o;
    }
    void SetUp() override {
        host::Log::SetEcho(false);
        host::Log::Clear();
        SaveLoad::Reset();
        // The record must exist before the scene loads: a test can then change removedAds on it
        // and call Start. ResetStatics follows because the controller's static members outlive the
        // test that filled them.
        SaveLoad::data = SaveLoad::NewRecord(1, 1);
        AdMobController::ResetStatics();
        rt.RegisterScene("Menu", 1, [](host::Runtime& r) {
            r.CreateObject("Ads", r.CreateObject("Holder"))->AddComponent<AdMobController>();
        });
    }
    void TearDown() override {
        AdMobController::ResetStatics();
        SaveLoad::Reset();
    }
    // The menu scene with its controller, started and its first loads done.
    AdMobController& Start() {
        rt.LoadScene("Menu");
        Frames(3);
        EXPECT_TRUE(AdMobController::Instance);
        return *AdMobController::Instance;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Step(0.02f);
    }
    // Works out where adverts appeared by comparing interstitialsShown before and after a counted
    // game over, and returns the count left at the end. Start must have run, because Instance is
    // dereferenced. Closing the advert and stepping two frames lets the next one load; without
    // that the next due game over would have nothing to show.
    int InterstitialsAtCountedGameOvers(int gameOvers, std::vector<int>& shownAt) {
        AdMobController& ads_ = *AdMobController::Instance;
        for (int g = 1; g <= gameOvers; ++g) {
            const int before = ads->interstitialsShown;
            ads_.CountIntertitial();
            if (ads->interstitialsShown > before) {
                shownAt.push_back(g);
                ads->CloseOpen();  // the viewer closes it; the next one loads
                Frames(2);
            }
        }
        return ads_.interstitialCount;
    }

    savetest::ScratchDir dir;
    host::Runtime rt;
    host::ScriptedAdverts* ads = nullptr;
};

TEST_F(AdMobControllerTest, StartLoadsOneAdvertOfEachKind) {
    AdMobController& c = Start();
    EXPECT_EQ(ads->initializeCalls, 1);
    EXPECT_EQ(ads->bannerLoads, 1);
    EXPECT_EQ(ads->interstitialLoads, 1);
    EXPECT_EQ(ads->rewardedLoads, 1);
    EXPECT_TRUE(AdMobController::IsRewardAvailable());
    EXPECT_TRUE(host::Log::Contains("register reward event"));
    // the banner shows once loaded; the run screens hide and show it
    ASSERT_TRUE(ads->banner());
    EXPECT_TRUE(ads->banner()->IsVisible());
    c.HideBannerAd();
    EXPECT_FALSE(ads->banner()->IsVisible());
    c.ShowBannerAd();
    EXPECT_TRUE(ads->banner()->IsVisible());
    // the controller lives on across scene loads
    rt.LoadScene("Menu");
    Frames(2);
    EXPECT_EQ(AdMobController::Instance.get(), &c);
}

TEST_F(AdMobControllerTest, ABannerHiddenBeforeItExistsStaysHiddenOnceLoaded) {
    rt.LoadScene("Menu");
    // Between LoadScene and the first frame the controller exists but its banner does not, so the
    // hide has to be remembered and applied when the banner arrives.
    ASSERT_TRUE(AdMobController::Instance);
    AdMobController::Instance->HideBannerAd();  // a run's screens start first and hide it
    Frames(3);
    ASSERT_TRUE(ads->banner());
    EXPECT_FALSE(ads->banner()->IsVisible()) << "a banner over a run that is being driven";
    AdMobController::Instance->ShowBannerAd();
    EXPECT_TRUE(ads->banner()->IsVisible());
}

TEST_F(AdMobControllerTest, InterstitialsAtCountedGameOversOneFourSevenAndTen) {
    Start();
    std::vector<int> shownAt;
    // The first game over shows an advert and sets the count to 3; the next two bring it down to 2
    // and 1, and the fourth shows again. After the tenth it is therefore back at 3.
    EXPECT_EQ(InterstitialsAtCountedGameOvers(10, shownAt), 3);
    EXPECT_EQ(shownAt, (std::vector<int>{1, 4, 7, 10}));
    // The -1 fallback tells a missing key apart from a stored count.
    EXPECT_EQ(rt.prefs().GetInt("InterstitialCount", -1), 3);
}

TEST_F(AdMobControllerTest, AGameOverWithoutALoadedInterstitialStillRestoresTheCount) {
    ads->fill = false;
    AdMobController& c = Start();
    c.CountIntertitial();
    EXPECT_EQ(ads->interstitialsShown, 0);
    EXPECT_EQ(c.interstitialCount, 3);
    EXPECT_EQ(rt.prefs().GetInt("InterstitialCount", -1), 3);
    c.CountIntertitial();
    EXPECT_EQ(rt.prefs().GetInt("InterstitialCount", -1), 2);
    // no fill: no rewarded advert, and nothing is retried until a reload is asked for
    EXPECT_FALSE(AdMobController::IsRewardAvailable());
    Frames(20);
    // The counters go up for a request even when nothing fills it, so 1 is the request made at
    // start, and 20 frames later no second one has followed.
    EXPECT_EQ(ads->rewardedLoads, 1);
    EXPECT_EQ(ads->interstitialLoads, 1);
}

TEST_F(AdMobControllerTest, AClosedRewardedAdvertRaisesTheFinishOnceAndLoadsTheNext) {
    AdMobController& c = Start();
    int finished = 0;
    // rewardAdFinish is static and the handler captures a local by reference, so it is added under
    // this and removed by the same key before finished goes out of scope.
    AdMobController::rewardAdFinish.Add(this, [&] { ++finished; });
    c.ShowRewardedAd();
    EXPECT_EQ(ads->rewardedShown, 1);
    EXPECT_FALSE(AdMobController::IsRewardAvailable());  // the shown one is used up
    c.ShowRewardedAd();                                   // nothing to show meanwhile
    EXPECT_EQ(ads->rewardedShown, 1);
    Frames(3);
    EXPECT_EQ(finished, 0);  // watching is not finishing

    auto shown = ads->open();
    ASSERT_TRUE(shown);
    ads->CloseOpen();
    Frames(3);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ads->rewardedLoads, 2);
    EXPECT_TRUE(AdMobController::IsRewardAvailable());

    // the same advert's closed event again (a late, repeated callback) grants nothing
    host::ScriptedAdverts::RaiseClosed(*shown);
    Frames(2);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ads->rewardedLoads, 2);
    AdMobController::rewardAdFinish.Remove(this);
}

TEST_F(AdMobControllerTest, ARewardedAdvertThatFailsToOpenOnlyReloads) {
    AdMobController& c = Start();
    int finished = 0;
    AdMobController::rewardAdFinish.Add(this, [&] { ++finished; });
    c.ShowRewardedAd();
    ads->FailOpen();
    Frames(3);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(ads->rewardedLoads, 2);
    EXPECT_TRUE(AdMobController::IsRewardAvailable());
    AdMobController::rewardAdFinish.Remove(this);
}

TEST_F(AdMobControllerTest, ASecondControllerReloadsTheBannerOfTheFirstAndGoes) {
    AdMobController& first = Start();
    rt.RegisterScene("Run", 2, [](host::Runtime& r) { r.CreateObject("Ads")->AddComponent<AdMobController>(); });
    rt.LoadScene("Run");
    Frames(3);
    EXPECT_EQ(AdMobController::Instance.get(), &first);
    // The second controller finds Instance taken, asks for the banner again, which makes two
    // loads, and removes itself without initializing the client a second time.
    EXPECT_EQ(ads->bannerLoads, 2);
    EXPECT_EQ(ads->initializeCalls, 1);
    std::vector<AdMobController*> live;
    host::FindObjectsOfType(live);
    EXPECT_EQ(live.size(), 1u);
}

TEST_F(AdMobControllerTest, RemovedAdvertsLoadNothingAndCountNothing) {
    SaveLoad::data->removedAds = true;
    AdMobController& c = Start();
    EXPECT_EQ(ads->bannerLoads + ads->interstitialLoads + ads->rewardedLoads, 0);
    EXPECT_FALSE(AdMobController::IsRewardAvailable());
    // With adverts removed the call changes nothing: the field keeps its 0 and the key is not
    // written.
    c.CountIntertitial();
    EXPECT_EQ(c.interstitialCount, 0);
    EXPECT_FALSE(rt.prefs().HasKey("InterstitialCount"));
    EXPECT_FALSE(c.HasBanner());
    // a second controller reloads no banner either
    rt.RegisterScene("Run", 2, [](host::Runtime& r) { r.CreateObject("Ads")->AddComponent<AdMobController>(); });
    rt.LoadScene("Run");
    Frames(2);
    EXPECT_EQ(ads->bannerLoads, 0);
}

}  // namespace
