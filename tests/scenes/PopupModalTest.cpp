// Popups are modal: an open popup comes to the front, takes every press and key outside it,
// one popup at a time, and the back key closes the top one, through the real routing.
#include "MenuFixture.h"

#include "host/Ui.h"
#include "host/UiModal.h"

#include <string>

using namespace menu_test;

namespace {

class PopupModalTest : public MenuTest {
protected:
    std::string Focused() {
        host::Button* b = rt->ui().FocusedButton();
        return b ? b->gameObject()->name : "";
    }
    std::string TopPopup() {
        host::UiModal* top = host::UiModal::Top();
        return top ? top->gameObject()->name : "";
    }
};

TEST_F(PopupModalTest, WhatsNewCoversTheWholeGarage) {
    Open(true);
    ASSERT_TRUE(Shown("WhatsNewPopup"));
    EXPECT_EQ(TopPopup(), "WhatsNewPopup");
    for (const char* b : {"garage-play", "garage-mission", "garage-settings", "gift", "services-leaderboard"})
        EXPECT_NE(TapFails(b).find("covered by"), std::string::npos) << b << ": " << TapFails(b);
}

TEST_F(PopupModalTest, ATunePopupRefusesPlayAndTheMissionPanelAndTheBackKeyClosesIt) {
    Open();
    Tap("tune-2-lock");
    ASSERT_TRUE(Shown("TunePopup"));
    EXPECT_NE(TapFails("garage-play").find("covered by"), std::string::npos) << TapFails("garage-play");
    EXPECT_NE(TapFails("garage-mission").find("covered by"), std::string::npos);
    // the keys work the popup only
    Key("Tab");
    EXPECT_EQ(rt->activeScene().name(), scenes::kMenuSceneName);
    EXPECT_TRUE(Focused() == "tune-listen" || Focused() == "tune-buy" || Focused() == "tune-close") << Focused();
    Back();
    EXPECT_FALSE(Shown("TunePopup"));
    Tap("garage-mission");
    ASSERT_TRUE(Shown("MissionPopup"));
    EXPECT_NE(TapFails("garage-settings").find("covered by"), std::string::npos) << TapFails("garage-settings");
    EXPECT_NE(TapFails("tune-3-lock").find("covered by"), std::string::npos);
    Back();
    EXPECT_FALSE(Shown("MissionPopup"));
    Back();
    EXPECT_TRUE(Shown("QuitPopup")) << "no popup left: the garage's own back button";
}

TEST_F(PopupModalTest, PopupsOpenedOverEachOtherStackAndTheBackKeyClosesTheTopOneFirst) {
    Open();
    Tap("garage-settings");
    ASSERT_TRUE(Shown("SettingsPanel"));
    // a second popup opened by the game while the first is up (what's new, a sign-in)
    Find("WhatsNewPopup")->SetActive(true);
    Frames(1);
    EXPECT_EQ(TopPopup(), "WhatsNewPopup");
    EXPECT_NE(TapFails("settings-music").find("covered by"), std::string::npos);
    Back();
    EXPECT_FALSE(Shown("WhatsNewPopup"));
    EXPECT_TRUE(Shown("SettingsPanel"));
    EXPECT_EQ(TopPopup(), "SettingsPanel");
    Tap("settings-music");
    EXPECT_EQ(prefs().GetInt("Music", -1), 0) << "the popup beneath takes the input again";
    Back();
    EXPECT_FALSE(Shown("SettingsPanel"));
    EXPECT_EQ(TopPopup(), "");
}

}  // namespace
