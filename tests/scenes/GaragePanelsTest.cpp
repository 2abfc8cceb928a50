// The garage's settings, daily-mission and game-services panels, and the garage worked by
// the keyboard alone.
#include "MenuFixture.h"

#include "host/Ui.h"
#include "host/PlayGames.h"
#include "host/UiInputField.h"
#include "host/UiModal.h"
#include "progress/MissionManager.h"
#include "services/LocalizationManager.h"

#include <set>

using namespace menu_test;

namespace {

class GaragePanelsTest : public MenuTest {
protected:
    std::string Focused() {
        host::Button* b = rt->ui().FocusedButton();
        return b ? b->gameObject()->name : "";
    }
    std::string TextOf(const std::string& name) {
        host::GameObject* g = Find(name);
        auto* t = g ? g->GetComponent<host::Text>() : nullptr;
        return t ? t->text : "";
    }
};

TEST_F(GaragePanelsTest, TheSettingsGearOpensThePanelAndStaysOpenThroughALanguageChange) {
    Open();
    ASSERT_EQ(LocalizationManager::Localization(), 1) << "a new installation speaks Indonesian";
    EXPECT_FALSE(Shown("SettingsPanel"));
    Tap("garage-settings");
    EXPECT_TRUE(Shown("SettingsPanel"));
    Tap("settings-language");
    EXPECT_EQ(LocalizationManager::Localization(), 0);
    // Gives the garage time to be built again before its new objects are looked up.
    Frames(2);
    EXPECT_TRUE(Shown("SettingsPanel")) << "the garage built again in English keeps the panel open";
    EXPECT_EQ(TextOf("ScreenTitle"), "GARAGE");
    Back();
    EXPECT_FALSE(Shown("SettingsPanel")) << "the back key closes the panel";
    Back();
    EXPECT_TRUE(Shown("QuitPopup")) << "then it is the garage's own back button again";
}

TEST_F(GaragePanelsTest, TheMissionButtonShowsTodaysMission) {
    Open();
    Tap("garage-mission");
    ASSERT_TRUE(Shown("MissionPopup"));
    const MissionManager* today = MissionManager::Today();
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(TextOf("Type"), today->Sentence(1));
    EXPECT_EQ(TextOf("Prize"), std::to_string(today->prize));
    Back();
    EXPECT_FALSE(Shown("MissionPopup"));
    // the progress as a player reads it: kilometres with two decimals, counts whole
    MissionManager::Progress(12.3456f);
    Tap("garage-mission");
    const bool km = MissionManager::Type == eMissionType::TOTAL_DISTANCE ||
                    MissionManager::Type == eMissionType::TOTAL_OPPOSITE_WAY;
    EXPECT_EQ(TextOf("Progress"), km ? "12.35" : "12") << ToString(MissionManager::Type);
}

TEST_F(GaragePanelsTest, TheKeyboardReachesEveryGarageButtonAndPlays) {
    Open();
    EXPECT_EQ(Focused(), "garage-play") << "the main button first";
    std::set<std::string> reached;
    for (int i = 0; i < 80 && (i == 0 || Focused() != "garage-play"); ++i) {
        Key("Tab");
        reached.insert(Focused());
    }
    for (const char* name : {"garage-quit", "garage-settings", "social", "gift", "garage-next", "mode-rush",
                             "stage-city", "tune-2", "garage-mission", "services-leaderboard", "services-cloud"})
        EXPECT_TRUE(reached.count(name)) << name << " is not reached by Tab";
    EXPECT_FALSE(reached.count("tune-2-lock")) << "a lock is pressed through the button it covers";

    // a service button says what it is while it has the focus
    rt->input.lastDevice = host::InputDevice::Keyboard;
    for (int i = 0; i < 80 && Focused() != "services-cloud"; ++i) Key("Tab");
    ASSERT_EQ(Focused(), "services-cloud");
    EXPECT_TRUE(Shown("services-cloud-tip"));
    EXPECT_FALSE(Shown("services-leaderboard-tip"));
    Key("Tab");
    EXPECT_FALSE(Shown("services-cloud-tip")) << "gone with the focus";

    // Enter on a locked tune presses its lock, as a finger there would
    for (int i = 0; i < 80 && Focused() != "tune-2"; ++i) Key("Tab");
    ASSERT_EQ(Focused(), "tune-2");
    Key("Return");
    EXPECT_TRUE(Shown("TunePopup"));
    Back();
    EXPECT_FALSE(Shown("TunePopup"));
    EXPECT_EQ(Focused(), "tune-2") << "back on the screen, where the focus was";

    // bought by keys: the focus stays on the tune list, so a second Enter starts no run
    MemoryManager::Instance->GetMoney(UIMenuManager::kParapapPrice);
    Key("Return");
    ASSERT_TRUE(Shown("TunePopup"));
    for (int i = 0; i < 4 && Focused() != "tune-buy"; ++i) Key("Tab");
    ASSERT_EQ(Focused(), "tune-buy");
    Key("Return");
    EXPECT_FALSE(Shown("TunePopup"));
    EXPECT_FALSE(Shown("tune-2-lock")) << "bought";
    EXPECT_EQ(Focused(), "tune-2");
    Key("Return");
    EXPECT_EQ(rt->activeScene().name(), scenes::kMenuSceneName) << "Enter chose the tune again, in the garage";

    for (int i = 0; i < 80 && Focused() != "garage-play"; ++i) Key("Tab");
    ASSERT_EQ(Focused(), "garage-play");
    Key("Return");
    EXPECT_EQ(rt->activeScene().name(), scenes::kRunSceneName);
}

TEST_F(GaragePanelsTest, AFocusedTextFieldKeepsTheKeysFromThePopupsButtons) {
    Open();
    // the service asks for the player's e-mail and password
    ASSERT_TRUE(rt->playGames().signInPrompt);
    // Called directly in place of the service, so the popup appears without any account being
    // asked for.
    rt->playGames().signInPrompt();
    Frames(1);
    ASSERT_TRUE(Shown("SignInPopup"));
    Tap("sign-in-email");
    ASSERT_TRUE(host::InputField::AnyFocused());
    // Both keys would normally press a focused button. With the field focused the popup must stay
    // open and its message must stay empty.
    Key("Return");
    Key("Space");
    EXPECT_TRUE(Shown("SignInPopup"));
    EXPECT_EQ(TextOf("Message"), "") << "typing pressed the focused button";
    Back();
    EXPECT_FALSE(Shown("SignInPopup"));
}

}  // namespace

namespace {

// With a larger text the bus stats and the mode, stage and tune panels stand on sheets of
// their own: a button in their place opens each, by a tap or by keys; the back key or the
// close button closes it, over the popups the panel opens; at 100 % the panels are back in
// place and the buttons gone.
TEST_F(GaragePanelsTest, WithALargerTextTheSidePanelsOpenOnSheetsByKeysAndTaps) {
    prefs().SetInt("TextSize", 150);
    Open();
    SetBalance(20000);
    ASSERT_FLOAT_EQ(rt->ui().textScale, 1.5f);
    EXPECT_TRUE(Shown("garage-stats"));
    EXPECT_TRUE(Shown("garage-choices"));
    EXPECT_FALSE(Shown("StatsPanel")) << "on its sheet, which is closed";
    EXPECT_FALSE(Shown("upgrade-spd"));

    // by keys: Tab to the sheet's button, Enter opens it; its own buttons take the keys
    rt->input.lastDevice = host::InputDevice::Keyboard;
    for (int i = 0; i < 80 && Focused() != "garage-stats"; ++i) Key("Tab");
    ASSERT_EQ(Focused(), "garage-stats");
    Key("Return");
    ASSERT_TRUE(Shown("StatsPanelSheet"));
    EXPECT_TRUE(Shown("upgrade-spd"));
    std::set<std::string> reached;
    for (int i = 0; i < 8; ++i) {
        reached.insert(Focused());
        Key("Tab");
    }
    for (const char* name : {"upgrade-str", "upgrade-spd", "upgrade-hnd", "upgrade-brk", "stats-close"})
        EXPECT_TRUE(reached.count(name)) << name << " is not reached by Tab on the sheet";
    EXPECT_FALSE(reached.count("garage-play")) << "the garage's buttons wait under the sheet";

    // a purchase from the sheet: its question opens over it and closes back onto it; the
    // back key closes one at a time
    const int coins = Balance();
    Tap("upgrade-spd");
    ASSERT_TRUE(Shown("UpgradePopup"));
    Tap("upgrade-confirm");
    EXPECT_LT(Balance(), coins) << "bought";
    EXPECT_FALSE(Shown("UpgradePopup"));
    EXPECT_TRUE(Shown("StatsPanelSheet"));
    Tap("upgrade-spd");
    ASSERT_TRUE(Shown("UpgradePopup"));
    Back();
    EXPECT_FALSE(Shown("UpgradePopup"));
    EXPECT_TRUE(Shown("StatsPanelSheet"));
    Back();
    EXPECT_FALSE(Shown("StatsPanelSheet"));
    EXPECT_EQ(Focused(), "garage-stats") << "back where the focus was";
    Back();
    EXPECT_TRUE(Shown("QuitPopup")) << "then the back key is the garage's own again";
    Back();

    // by taps: the other sheet, a choice on it, its close button
    Tap("garage-choices");
    ASSERT_TRUE(Shown("ChoicePanelSheet"));
    Tap("mode-rush");
    EXPECT_EQ(prefs().GetInt("Mode", 0), 1);
    Tap("choices-close");
    EXPECT_FALSE(Shown("ChoicePanelSheet"));

    // at 100 % the panels stand in their places again
    rt->ui().textScale = 1.0f;
    Frames(1);
    EXPECT_FALSE(Shown("garage-stats"));
    EXPECT_TRUE(Shown("StatsPanel"));
    EXPECT_TRUE(Shown("upgrade-spd"));
    EXPECT_FALSE(Shown("stats-close"));
    EXPECT_FALSE(host::UiModal::Top()) << "no sheet stays open";
    Tap("mode-fuel");
    EXPECT_EQ(prefs().GetInt("Mode", 1), 0);
}

}  // namespace
