// The end-of-run offers in the run scene with a scripted advertising client: the revive,
// the double-coin offer and their back-key targets, and rewards that are never granted twice.
#include "DrivingFixture.h"

#include "driving/AndroidBackButtonHandler.h"
#include "driving/RunControls.h"
#include "host/Adverts.h"
#include "host/WebAddress.h"
#include "scenes/SceneIds.h"
#include "services/AdMobController.h"
#include "services/MemoryManager.h"

using namespace driving_test;

namespace {

class OffersTest : public DrivingTest {
protected:
    void SetUp() override {
        DrivingTest::SetUp();
        AdMobController::ResetStatics();
        auto scripted = std::make_unique<host::ScriptedAdverts>(rt->mainThread());
        ads = scripted.get();
        ads->fill = true;
        rt->SetAdverts(std::move(scripted));
        for (const char* key : {"FinishTut", "FinishTimerTut", "FinishTwoTut"}) prefs().SetInt(key, 1);
        prefs().SetInt("Mode", static_cast<int>(eGameMode::TWO_WAY));
        scenes::RegisterRunScene(*rt);
        rt->LoadScene(scenes::kRunSceneBuildIndex);
        Frames(3);  // the controller starts and its adverts load
        ASSERT_TRUE(AdMobController::IsRewardAvailable());
    }
    void TearDown() override {
        DrivingTest::TearDown();
        AdMobController::ResetStatics();
    }
    UIManager& ui() { return *UIManager::Instance; }
    PlayerController& bus() { return *PlayerController::_Instance; }
    void Tap(const char* name) { RunControls::Find()->Tap(name); }
    // The viewer watches the open advert to its end and closes it.
    void WatchToTheEnd() {
        ASSERT_TRUE(ads->open());
        ads->CloseOpen();
        Frames(2);
    }
    host::Button* Back() { return AndroidBackButtonHandler::ActionButton.get(); }
    host::ScriptedAdverts* ads = nullptr;
};

TEST_F(OffersTest, AWatchedReviveGivesHalfHealthOnceAndASecondWreckEndsTheRun) {
    int overs = 0;
    GameManager::OnGameOver.Add(this, [&] { ++overs; });
    bus().ReduceHealth(bus().maxHealth);  // a head-on collision empties any health
    EXPECT_TRUE(ui().reviveOffer->activeSelf());
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PAUSE);
    EXPECT_EQ(Back(), ui().reviveDeclineButton.get());
    Tap("revive-watch");
    Seconds(5.0f);  // an advert not yet closed: the panel waits, the run stays paused
    EXPECT_TRUE(ui().reviveOffer->activeSelf());
    EXPECT_EQ(bus().health, 0.0f);
    WatchToTheEnd();
    EXPECT_FALSE(ui().reviveOffer->activeSelf());
    EXPECT_FLOAT_EQ(bus().health, bus().maxHealth * 0.5f);
    Seconds(3.1f);
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);
    EXPECT_EQ(ui().offers().revive, std::string("accepted"));

    // a late finish event grants nothing more
    AdMobController::rewardAdFinish.Raise();
    EXPECT_FLOAT_EQ(bus().health, bus().maxHealth * 0.5f);
    // the revive was offered once: the next wreck ends the run at once
    bus().ReduceHealth(bus().maxHealth);
    EXPECT_FALSE(ui().reviveOffer->activeSelf());
    EXPECT_EQ(overs, 1);
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_OVER);
    GameManager::OnGameOver.Remove(this);
}

TEST_F(OffersTest, DeclinedReviveEndsTheRunAndTheButtonOfAnOpenPanelDoesNothingWithoutAnAdvert) {
    bus().ReduceHealth(bus().maxHealth);
    ads->fill = false;
    Tap("revive-watch");
    ads->FailOpen();  // the advert fails to open: no reward, and its reload finds none
    Frames(3);
    ASSERT_FALSE(AdMobController::IsRewardAvailable());
    Tap("revive-watch");
    EXPECT_TRUE(ui().reviveOffer->activeSelf());
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PAUSE);
    Tap("revive-decline");
    EXPECT_FALSE(ui().reviveOffer->activeSelf());
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_OVER);
    EXPECT_EQ(ui().offers().revive, std::string("declined"));
}

TEST_F(OffersTest, TheDoubleOfferDoublesTheRowsAndCreditsTheSingleTotalOnceMore) {
    prefs().SetInt("DoubleOffer", 1);
    ScoreManager& s = *ScoreManager::_Instance;
    s.distance = 1.5f;
    s.successParapap = 2;
    s.bonusCoin = 7;
    const int total = UIManager::TotalMoney();
    ASSERT_GT(total, 0);
    const int before = MemoryManager::Instance->Coin();
    GameManager::GameOver();
    EXPECT_EQ(MemoryManager::Instance->Coin(), before + total);
    ASSERT_TRUE(ui().doubleOffer->activeSelf());
    EXPECT_TRUE(ui().gameoverPopup->activeSelf());
    EXPECT_EQ(Back(), ui().cancelOfferButton.get());
    EXPECT_EQ(ui().doubleCoinAfterLabel->text, std::to_string(2 * total));
    EXPECT_EQ(prefs().GetInt("DoubleOffer", -1), 2);

    Tap("double-watch");
    WatchToTheEnd();
    EXPECT_EQ(ui().totalMoneyLabel->text, std::to_string(2 * total));
    EXPECT_EQ(ui().bonusCoinLabel->text, "14");
    EXPECT_EQ(MemoryManager::Instance->Coin(), before + 2 * total);
    EXPECT_FALSE(ui().doubleOffer->activeSelf());
    EXPECT_EQ(Back(), ui().garageButton.get());
    // another advert finishing later (for some other offer) does not pay again
    AdMobController::rewardAdFinish.Raise();
    EXPECT_EQ(MemoryManager::Instance->Coin(), before + 2 * total);
    EXPECT_EQ(ui().offers().doubleCredited, total);
}

TEST_F(OffersTest, DecliningTheDoubleOfferTakesItsRewardBack) {
    prefs().SetInt("DoubleOffer", 1);
    GameManager::GameOver();
    const int after = MemoryManager::Instance->Coin();
    Tap("double-cancel");
    EXPECT_FALSE(ui().doubleOffer->activeSelf());
    EXPECT_EQ(Back(), ui().garageButton.get());
    AdMobController::rewardAdFinish.Raise();
    EXPECT_EQ(MemoryManager::Instance->Coin(), after);
}

TEST_F(OffersTest, RateRequestButtonsAndTheStorePage) {
    prefs().SetInt("Rate", 1);
    GameManager::GameOver();
    EXPECT_TRUE(ui().ratePopup->activeSelf());
    EXPECT_FALSE(ui().gameoverPopup->activeSelf());
    EXPECT_EQ(Back(), ui().laterButton.get());
    EXPECT_EQ(prefs().GetInt("Rate", -1), 5);
    const int counted = AdMobController::Instance->interstitialCount;
    Tap("rate-now");
    EXPECT_FALSE(ui().ratePopup->activeSelf());
    EXPECT_TRUE(ui().gameoverPopup->activeSelf());
    EXPECT_EQ(prefs().GetInt("GiveRateRelease", 0), 1);
    EXPECT_EQ(AdMobController::Instance->interstitialCount, counted) << "a rate game over counts no interstitial";
    auto& opened = dynamic_cast<host::RecordingWebAddressOpener&>(rt->webAddresses()).opened;
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], ui().storePageUrl);
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
}

}  // namespace

// The keyboard reaches every offer button: Enter presses the main one, Tab walks the others.
TEST_F(OffersTest, TheOfferPanelsAnswerTheKeyboard) {
    auto key = [&](const char* k) {
        rt->input.PressKey(k);
        Frames(1);
        rt->input.ReleaseKey(k);
        Frames(1);
    };
    bus().ReduceHealth(bus().maxHealth);
    ASSERT_TRUE(ui().reviveOffer->activeSelf());
    key("Return");  // the main button watches the advert
    EXPECT_TRUE(ads->open());
    WatchToTheEnd();
    EXPECT_EQ(ui().offers().revive, std::string("accepted"));

    prefs().SetInt("Rate", 1);
    GameManager::GameOver();
    ASSERT_TRUE(ui().ratePopup->activeSelf());
    key("Tab");
    key("Tab");  // from "rate now" past "later" to "never"
    key("Return");
    EXPECT_FALSE(ui().ratePopup->activeSelf());
    EXPECT_TRUE(ui().gameoverPopup->activeSelf());
    EXPECT_EQ(prefs().GetInt("GiveRateRelease", 0), 1);
    EXPECT_TRUE(dynamic_cast<host::RecordingWebAddressOpener&>(rt->webAddresses()).opened.empty())
        << "never rating opens no store page";
}

// The back key goes to the advert on screen, not to the panel under it: a revive being
// watched is not declined by it.
TEST_F(OffersTest, TheBackKeyDuringAnAdvertLeavesThePanelUnderItAlone) {
    bus().ReduceHealth(bus().maxHealth);
    ASSERT_TRUE(ui().reviveOffer->activeSelf());
    Tap("revive-watch");
    ASSERT_TRUE(ads->open());
    rt->input.PressKey("Escape");
    Frames(1);
    rt->input.ReleaseKey("Escape");
    Frames(1);
    EXPECT_TRUE(ui().reviveOffer->activeSelf());
    EXPECT_NE(ui().offers().revive, std::string("declined"));
    WatchToTheEnd();
    EXPECT_EQ(ui().offers().revive, std::string("accepted"));
}
