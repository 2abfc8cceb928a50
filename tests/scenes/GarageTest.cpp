// The garage played by taps: first start, bus purchases and paging, upgrades, bodies, horn
// tunes, and the back key on each popup and after each purchase.
#include "MenuFixture.h"
#include "progress/NotEnoughNotice.h"

#include "driving/AndroidBackButtonHandler.h"
#include "driving/BalancingLibrary.h"
#include "host/WebAddress.h"

#include <algorithm>

using namespace menu_test;

namespace {

// Compares whole entries, so a sound name must match exactly. The tests use it on Played(), which
// lists what has sounded since the last ClearHistory; that is why the history is cleared right
// before the tap whose sound is in question.
bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

TEST_F(MenuTest, FirstStartShowsABalanceOfZeroTheGiftAndWhatsNewOnce) {
    // Passing true keeps the what's-new popup that Open would otherwise dismiss.
    Open(true);
    EXPECT_EQ(Balance(), 0);
    EXPECT_EQ(garage().coinLabel->text, "0");
    EXPECT_TRUE(Shown("WhatsNewPopup"));
    // The mark is already stored while the popup is still up, so showing it is enough; it need not
    // be closed by a button to count as seen.
    EXPECT_EQ(prefs().GetString("u1.2.5", ""), "seen");
    EXPECT_TRUE(Shown("NewBus")) << "the new-bus marker until the last bus is seen";
    EXPECT_EQ(Find("gift")->GetComponent<host::Button>()->interactable, true);
    // A new installation starts in Indonesian, so the ready gift carries the Indonesian word in
    // the label that otherwise belongs to the countdown.
    EXPECT_EQ(Find("gift")->Find("Countdown/CountdownLabel")->GetComponent<host::Text>()->text, "AMBIL");
    Back();
    EXPECT_FALSE(Shown("WhatsNewPopup")) << "back closes the popup";
    EXPECT_FALSE(Shown("QuitPopup"));
    Back();
    EXPECT_TRUE(Shown("QuitPopup")) << "then back is the garage's own back button";

    // Restart keeps the folders but drops the runtime and every static, so whatever is remembered
    // below came from disk.
    Restart();
    Open(true);
    EXPECT_FALSE(Shown("WhatsNewPopup")) << "once per installation";
    EXPECT_EQ(Balance(), 0) << "the start credit is paid once";
}

TEST_F(MenuTest, BuyingABusNeedsItsPriceAndSavesAtOnce) {
    Open();
    Tap("garage-next");
    EXPECT_EQ(garage().currentBus, 1);
    EXPECT_TRUE(Shown("BusLocked"));
    EXPECT_FALSE(Shown("body-toggle"));

    SetBalance(UIMenuManager::kBusPrice - 1200);
    Tap("bus-buy");
    EXPECT_TRUE(Shown("BusBuyPopup"));
    // Opening the popup while short of coins raises a notice too. It has to be gone before the
    // confirm button is tried, or the check for NotEnoughPanel further down could pass on the old
    // one.
    Frames(200);  // the opener's own notice has gone
    EXPECT_FALSE(Shown("NotEnoughPanel"));
    // One coin short is the tightest refusal: the price less (price - 1) leaves 1, the number the
    // Indonesian sentence must show.
    SetBalance(UIMenuManager::kBusPrice - 1);
    audio().ClearHistory();
    Tap("bus-buy-confirm");
    EXPECT_TRUE(Contains(Played(), "NotEnough"));
    // the player reads how many coins are missing, over the popup
    EXPECT_TRUE(Shown("NotEnoughPanel"));
    EXPECT_EQ(Find("NotEnoughText")->GetComponent<host::Text>()->text, "Koin kurang 1 lagi.");
    // The second argument is the language, 0 for English. This checks the thousands separator,
    // which a shortage of 1 cannot show.
    EXPECT_EQ(NotEnoughNotice::Sentence(1200, 0), "Not enough coins: 1,200 more needed.");
    // The canvas with the higher sorting order is drawn on top, so this is what keeps the notice
    // readable above the open popup.
    EXPECT_GT(Find("NoticeCanvas")->GetComponent<host::Canvas>()->sortingOrder,
              Find("MenuCanvas")->GetComponent<host::Canvas>()->sortingOrder);
    EXPECT_EQ(Balance(), UIMenuManager::kBusPrice - 1);
    EXPECT_TRUE(Shown("BusBuyPopup")) << "the popup stays open";
    EXPECT_FALSE(Saved().unlocked[1]);
    Back();
    EXPECT_FALSE(Shown("BusBuyPopup")) << "back presses the popup's close button";

    // Exactly the price must be enough and leave nothing.
    SetBalance(UIMenuManager::kBusPrice);
    Tap("bus-buy");
    Tap("bus-buy-confirm");
    EXPECT_EQ(Balance(), 0);
    EXPECT_FALSE(Shown("BusBuyPopup"));
    EXPECT_FALSE(Shown("BusLocked"));
    EXPECT_TRUE(Shown("body-toggle"));
    EXPECT_EQ(garage().shdLabel->text, "SHD");
    // Read from disk with no scene change or restart in between, which is what shows that the
    // purchase itself saves. The stored coin number goes through BalanceFromStored before it is
    // compared as a balance.
    const GameData saved = Saved();
    EXPECT_TRUE(saved.unlocked[1]);
    EXPECT_EQ(MemoryManager::BalanceFromStored(saved.coin), 0);
    Back();
    EXPECT_TRUE(Shown("QuitPopup")) << "after a purchase back is the garage's back button";
}

TEST_F(MenuTest, PagingStopsAtTheEndsStoresTheBusAndFallsBackToAnOwnedOne) {
    Open();
    // TapFails returns the reason a tap was refused, so a non-empty text means the button could
    // not be pressed.
    EXPECT_NE(TapFails("garage-prev"), "") << "no bus before the first";
    // Called directly, past the disabled button, to check that the method itself stops at the
    // first bus. NextBus gets the same check at the other end.
    garage().PrevBus();
    EXPECT_EQ(garage().currentBus, 0);
    EXPECT_EQ(prefs().GetInt("Bus", -1), 0);

    prefs().SetInt("BusBody", 1);
    Tap("garage-next");
    EXPECT_EQ(garage().bushMesh->mesh, "Bus_DEF") << "a bus not bought shows the default body";
    EXPECT_EQ(prefs().GetInt("BusBody", -1), 1) << "and leaves the choice alone";
    EXPECT_EQ(garage().busRenderer->sharedMaterial, garage().busMaterial[1]);

    // Buses count from 0, so the last one is BusCount() - 1. Reaching it by paging is what removes
    // the new-bus marker and stores its key.
    const int last = garage().BusCount() - 1;
    while (garage().currentBus < last) Tap("garage-next");
    EXPECT_FALSE(Shown("NewBus"));
    EXPECT_TRUE(prefs().HasKey("BusV1.2.3"));
    EXPECT_NE(TapFails("garage-next"), "");
    garage().NextBus();
    EXPECT_EQ(garage().currentBus, last);
    EXPECT_EQ(prefs().GetInt("Bus", -1), last);

    Restart();
    Open();
    EXPECT_EQ(garage().currentBus, 0) << "bus " << last << " is not bought";
    EXPECT_EQ(prefs().GetInt("Bus", -1), last) << "the stored choice is not corrected";
    EXPECT_FALSE(Shown("NewBus")) << "the marker is gone for good";
}

TEST_F(MenuTest, UpgradesChargeTheTablePriceUpToTheMaximum) {
    Open();
    const BalancingLibrary& lib = *BalancingLibrary::Instance;
    struct Case {
        const char* button;
        int stat;
        // A pointer to member names the label without tying the table to one garage object; it is
        // applied to garage() when the value is checked.
        host::Ref<host::Text> UIMenuManager::*value;
    };
    const Case cases[] = {{"upgrade-str", 0, &UIMenuManager::strLabel},
                          {"upgrade-spd", 1, &UIMenuManager::spdLabel},
                          {"upgrade-hnd", 2, &UIMenuManager::hndLabel},
                          {"upgrade-brk", 3, &UIMenuManager::brkLabel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Entry 0 of the cost table is the price of going from level 0 to level 1, the step each
        // stat takes in this loop.
        const int price = lib.CostTable(c.stat)[0];
        // The refusal comes first and leaves the popup open at level 0, so the second confirm
        // below works without opening it again.
        SetBalance(price - 1);
        Tap(c.button);
        ASSERT_TRUE(Shown("UpgradePopup"));
        EXPECT_EQ(garage().upgradePrice->text, UIMenuManager::N0(price));
        EXPECT_EQ(garage().beforeValue->text, UIMenuManager::General(lib.ValueAt(c.stat, 0)));
        EXPECT_EQ(garage().afterValue->text, UIMenuManager::General(lib.ValueAt(c.stat, 1)));
        audio().ClearHistory();
        Tap("upgrade-confirm");
        EXPECT_TRUE(Contains(Played(), "NotEnough"));
        EXPECT_EQ(garage().Level(c.stat), 0);
        EXPECT_TRUE(Shown("UpgradePopup"));

        SetBalance(price);
        Tap("upgrade-confirm");
        EXPECT_EQ(Balance(), 0);
        EXPECT_EQ(garage().Level(c.stat), 1);
        EXPECT_FALSE(Shown("UpgradePopup"));
        EXPECT_EQ((garage().*c.value)->text, UIMenuManager::General(lib.ValueAt(c.stat, 1)));
        // A popup takes over the back key while it is open. Buying closes it without its close
        // button, so the purchase has to hand the key back to the quit button itself.
        EXPECT_EQ(AndroidBackButtonHandler::ActionButton.get(), garage().quitBtn.get());
    }
    const BusUpgrade saved = Saved().busStats[0];
    EXPECT_EQ(saved, (BusUpgrade{1, 1, 1, 1}));
    // Speed and handling both stand at level 1 here, so their next prices agree when they come
    // from the same table.
    EXPECT_EQ(garage().spdUpdateLabel->text, garage().hndUpdateLabel->text) << "one table for three stats";

    // up to the maximum of the fuel tank: the marker, a full bar, and nothing opens
    SetBalance(100000);
    // Each pass buys one level: the first tap opens the popup and the second pays and closes it.
    // The tank starts at level 1 from the loop above.
    while (garage().Level(0) < lib.MaxLevel(0)) {
        Tap("upgrade-str");
        Tap("upgrade-confirm");
    }
    EXPECT_TRUE(Shown("Max")) << "the fuel tank's max marker";
    EXPECT_FALSE(garage().strPrice->activeSelf());
    EXPECT_FLOAT_EQ(garage().strImage->fillAmount, 1.0f);
    const int balance = Balance();
    // Drops the sounds of the purchases above, which would otherwise count as a success sound for
    // the tap at the maximum.
    audio().ClearHistory();
    Tap("upgrade-str");
    EXPECT_FALSE(Shown("UpgradePopup"));
    EXPECT_FALSE(Contains(Played(), "BusUpgrade")) << "nothing bought: no success sound";
    EXPECT_TRUE(Contains(Played(), "BtnClick"));
    // Goes past the button and its popup to the purchase itself, which must refuse at the maximum
    // on its own.
    garage().UpdateStr();
    EXPECT_EQ(Balance(), balance) << "a purchase at the maximum does nothing";
}

TEST_F(MenuTest, TheSpecialBodyAddsOneToStrengthAndIsBoughtPerBus) {
    Open();
    const BalancingLibrary& lib = *BalancingLibrary::Instance;
    const std::string plain = UIMenuManager::General(lib.ValueAt(0, 0));
    const std::string plus = UIMenuManager::General(lib.ValueAt(0, 0) + 1.0f);
    EXPECT_EQ(garage().strLabel->text, plain);
    Tap("body-toggle");
    EXPECT_EQ(garage().bushMesh->mesh, "Bus_SHD");
    EXPECT_EQ(garage().shdLabel->text, "DEF");
    // The toggle stores the choice before the body is bought; the lock checked below shows that it
    // is still only a preview.
    EXPECT_EQ(prefs().GetInt("BusBody", -1), 1);
    EXPECT_EQ(garage().strLabel->text, plus);
    EXPECT_EQ(garage().spdLabel->text, UIMenuManager::General(lib.ValueAt(1, 0))) << "only strength";
    EXPECT_TRUE(Shown("BodyLocked"));
    Tap("upgrade-str");
    EXPECT_EQ(garage().beforeValue->text, plus) << "the preview counts the body too";
    Tap("upgrade-close");

    SetBalance(UIMenuManager::kShdPrice);
    Tap("body-buy");
    EXPECT_TRUE(Shown("BodyBuyPopup"));
    Back();
    EXPECT_FALSE(Shown("BodyBuyPopup"));
    Tap("body-buy");
    Tap("body-buy-confirm");
    EXPECT_EQ(Balance(), 0);
    EXPECT_FALSE(Shown("BodyLocked"));
    // Entry 0 is the first bus, the one on show; the body is recorded per bus and not once for the
    // whole garage.
    EXPECT_TRUE((*Saved().shdUnlocked)[0]);

    Tap("body-toggle");
    EXPECT_EQ(garage().bushMesh->mesh, "Bus_DEF");
    EXPECT_EQ(prefs().GetInt("BusBody", -1), 0) << "twice is the default body again";
    EXPECT_EQ(garage().strLabel->text, plain);
}

TEST_F(MenuTest, HornTunesShowTheirLocksAndTheBoughtOneIsChosenAndPlayed) {
    // The stored ID counts from 0, so 3 means tune 4. As that tune is locked, the garage must fall
    // back to the first.
    prefs().SetInt("ParapapID", 3);  // a tune that is not bought
    Open();
    // The one checkmark moves under the entry of the chosen tune, so its parent's name tells which
    // tune is marked.
    host::GameObject* mark = garage().parapapCheckmark->gameObject();
    EXPECT_EQ(mark->parent()->name, "Tune1") << "the first tune is marked";
    EXPECT_FALSE(Shown("tune-1-lock"));
    for (int i = 2; i <= 10; ++i) EXPECT_TRUE(Shown("tune-" + std::to_string(i) + "-lock")) << i;

    Tap("tune-10-lock");
    EXPECT_TRUE(Shown("TunePopup"));
    EXPECT_EQ(garage().parapapID->text, "#10");
    Back();
    EXPECT_FALSE(Shown("TunePopup"));

    SetBalance(UIMenuManager::kParapapPrice);
    Tap("tune-4-lock");
    audio().ClearHistory();
    Tap("tune-listen");
    EXPECT_TRUE(Contains(Played(), "Par_4"));
    // Listening has just played Par_4 as well; without clearing it, the check after the purchase
    // would pass on that sound.
    audio().ClearHistory();
    Tap("tune-buy");
    EXPECT_EQ(Balance(), 0);
    EXPECT_FALSE(Shown("TunePopup"));
    EXPECT_FALSE(Shown("tune-4-lock"));
    // Button names count from 1, the stored ID and the unlock list from 0: tune 4 is 3 in both.
    EXPECT_EQ(prefs().GetInt("ParapapID", -1), 3);
    EXPECT_EQ(mark->parent()->name, "Tune4");
    EXPECT_TRUE(Contains(Played(), "Par_4")) << "the new tune plays at once";
    EXPECT_TRUE((*Saved().klaksonUnlocked)[3]);
    EXPECT_EQ(AndroidBackButtonHandler::ActionButton.get(), garage().quitBtn.get());

    Tap("tune-1");
    EXPECT_EQ(prefs().GetInt("ParapapID", -1), 0);
    EXPECT_EQ(mark->parent()->name, "Tune1");
}

// Whatever opens a purchase (a stale popup, a key, a tap on the first frame), what the
// player owns is not charged again.
TEST_F(MenuTest, WhatThePlayerOwnsIsNeverSoldAgain) {
    Open();
    // Ownership is set straight in the loaded record: bus index 1, its body, and tune index 4,
    // which is tune 5. Nothing is paid, so any later change of the balance comes from a purchase
    // under test.
    SaveLoad::data->unlocked[1] = true;
    (*SaveLoad::data->shdUnlocked)[1] = true;
    (*SaveLoad::data->klaksonUnlocked)[4] = true;
    // Makes bus index 1 the current one, since BuyBus and BuySHD take no bus and act on the one on
    // show.
    Tap("garage-next");
    SetBalance(20000);
    struct Case {
        const char* what;
        void (*buy)(UIMenuManager&);
    } cases[] = {
        {"tune 1", [](UIMenuManager& g) { g.ShowParapapConfirm(0); g.BuyParapap(); }},
        {"tune 5", [](UIMenuManager& g) { g.ShowParapapConfirm(4); g.BuyParapap(); }},
        {"bus 2", [](UIMenuManager& g) { g.BuyBus(); }},
        {"its SHD body", [](UIMenuManager& g) { g.BuySHD(); }},
    };
    // The balance is not set again between cases: each must leave the 20000 untouched, so a charge
    // in one would show in the following ones too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        audio().ClearHistory();
        c.buy(garage());
        EXPECT_EQ(Balance(), 20000);
        EXPECT_FALSE(Contains(Played(), "UseCoin"));
        EXPECT_FALSE(Contains(Played(), "BusBuy"));
    }
    // a tune not owned is not chosen by its entry either
    garage().ChooseParapap(7);
    // Index 7 is tune 8, still locked. The default of 0 lets the check pass whether the ID was
    // never stored or is stored as the first tune.
    EXPECT_EQ(prefs().GetInt("ParapapID", 0), 0);
}

TEST_F(MenuTest, ModeStageAndPlayStartTheChosenRun) {
    Open();
    Tap("social");
    // Casting to a reference throws if the runtime holds another kind of opener, so the test
    // cannot go on with one that does not record.
    auto& opened = dynamic_cast<host::RecordingWebAddressOpener&>(rt->webAddresses()).opened;
    EXPECT_EQ(opened, std::vector<std::string>{scenes::MenuTuning::Load().socialPage}) << "recorded, not opened";
    Tap("mode-two-way");
    Tap("stage-city");
    EXPECT_EQ(prefs().GetInt("Mode", -1), 2);
    EXPECT_EQ(prefs().GetInt("StageID", -1), 3);
    Tap("garage-play");
    EXPECT_EQ(rt->activeScene().name(), scenes::kRunSceneName);
    // The button stored mode 2 in the preferences; here the run has taken it up as the game's
    // mode.
    EXPECT_EQ(GameManager::MODE, eGameMode::TWO_WAY);
}

}  // namespace
