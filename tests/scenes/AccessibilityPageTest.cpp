// The accessibility page's looks: each row stores its key in prefs.json and the interface
// follows at once (the text size, the palette, less motion), and a stored choice is what a
// new start of the game shows.
#include "MenuFixture.h"

#include "host/Ui.h"
#include "host/UiText.h"

#include <string>

using namespace menu_test;

namespace {

std::string Value(host::GameObject* row) {
    const auto* label = row ? row->GetComponentInChildren<host::Text>() : nullptr;
    return label ? label->text : "";
}

TEST_F(MenuTest, TheLooksRowsStoreTheirKeysAndTheInterfaceFollowsAtOnce) {
    prefs().SetInt("Localization", 0);
    Open();
    Tap("garage-settings");
    Tap("settings-access");
    ASSERT_TRUE(Shown("access-palette"));
    EXPECT_EQ(Value(Find("access-palette")), "STANDARD");
    EXPECT_EQ(rt->ui().palette, host::UiPalette::Standard);

    Tap("access-palette");
    EXPECT_EQ(prefs().GetInt("Palette", -1), 1);
    EXPECT_EQ(rt->ui().palette, host::UiPalette::ColourBlindSafe);
    EXPECT_EQ(Value(Find("access-palette")), "COLOUR-BLIND SAFE");
    Tap("access-motion");
    EXPECT_EQ(prefs().GetInt("ReduceMotion", -1), 1);
    EXPECT_TRUE(rt->ui().reduceMotion);
    Tap("access-text");
    Tap("access-text");
    EXPECT_EQ(prefs().GetInt("TextSize", -1), 150);
    EXPECT_FLOAT_EQ(rt->ui().textScale, 1.5f);

    // the other language names the choice in its own words
    Tap("access-close");
    Tap("settings-language");
    ASSERT_EQ(prefs().GetInt("Localization", 0), 1);
    Tap("settings-access");
    EXPECT_EQ(Value(Find("access-palette")), "AMAN BUTA WARNA");

    // round again: back to the standard colours
    Tap("access-palette");
    EXPECT_EQ(prefs().GetInt("Palette", -1), 0);
    EXPECT_EQ(rt->ui().palette, host::UiPalette::Standard);
}

TEST_F(MenuTest, StoredLooksAreThoseOfTheNextStart) {
    struct Case {
        int palette, motion, text;
        host::UiPalette ui;
        float scale;
    } cases[] = {
        {1, 1, 125, host::UiPalette::ColourBlindSafe, 1.25f},
        {0, 0, 100, host::UiPalette::Standard, 1.0f},
        {7, 0, 140, host::UiPalette::Standard, 1.5f},  // a damaged value reads as the nearest choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.palette);
        prefs().SetInt("Palette", c.palette);
        prefs().SetInt("ReduceMotion", c.motion);
        prefs().SetInt("TextSize", c.text);
        Restart();
        Open();
        EXPECT_EQ(rt->ui().palette, c.ui);
        EXPECT_EQ(rt->ui().reduceMotion, c.motion == 1);
        EXPECT_FLOAT_EQ(rt->ui().textScale, c.scale);
    }
}

}  // namespace
