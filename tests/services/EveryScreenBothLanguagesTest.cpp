// Every text of every scene, in both languages: each scene of the game is loaded, every
// widget of its canvases is shown (popups, panels and lessons too), and the language is
// switched both ways. A label fails when it is empty in one language only, or when it shows
// the same words in both languages without being a word the two languages share.
#include "common/ScratchRuntime.h"
#include "common/GameStatics.h"
#include "common/ScreenWalk.h"
#include "host/PrefStore.h"
#include "host/Ui.h"
#include "host/UiWidgets.h"
#include "scenes/StartScene.h"
#include "services/LocalizationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Words both languages write the same way (units, names, and the game's own words).
// Words both languages use: units, names of the game, its modes and bodies, borrowed words.
const std::set<std::string> kSameInBoth{"km",   "km/h", "KM",   "Parapap", "PARAPAP", "TILT",    "OK",
                                        "Parapap!", "GPGS", "FUEL", "RUSH",    "MODE",    "MAX",     "SHD",
                                        "UPGRADE", "BUS", "FPS:", "GAS"};

// Developer aids that show the game's own log lines as they stand, in no language: the
// sign-in progress of the game services (shown with the debug overlay only).
const std::set<std::string> kDeveloperLabels{"SignInState"};

// The names of keys and pad buttons on the Controls page ("W / UP", "RT"): the keys' own names.
const std::set<std::string> kKeyNames{"KeyName"};

// A text made only of such words and figures ("BUS 1 / 12") reads the same in both.
bool SameInBoth(const std::string& text) {
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        if (kSameInBoth.count(w) == 0 && std::any_of(w.begin(), w.end(), [](unsigned char c) { return std::isalpha(c) != 0; }))
            return false;
    }
    return true;
}

bool HasLetters(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

std::string PathOf(const host::GameObject* g) {
    std::string path = g->name;
    for (const host::GameObject* p = g->parent(); p; p = p->parent()) path = p->name + "/" + path;
    return path;
}

std::map<std::string, std::string> Texts(host::Runtime& rt) {
    std::map<std::string, std::string> out;
    std::function<void(host::GameObject*)> walk = [&](host::GameObject* g) {
        if (!g->activeInHierarchy()) return;
        if (const host::Text* t = g->GetComponent<host::Text>()) out[PathOf(g)] = t->text;
        for (const auto& c : g->children()) walk(c.get());
    };
    testcommon::ForEachCanvasRoot(rt, walk);
    return out;
}

class EveryScreenBothLanguagesTest : public ::testing::Test {
protected:
    void TearDown() override { testcommon::ResetGameStatics(); }
};

TEST_F(EveryScreenBothLanguagesTest, EveryLabelOfEverySceneSwitchesLanguage) {
    std::vector<std::string> names;
    {
        testcommon::ScratchRuntime probe("parapap-lang-walk");
        scenes::RegisterScenes(*probe.rt);
        names = probe.rt->SceneNames();
    }
    ASSERT_FALSE(names.empty());
    for (const std::string& scene : names) {
        SCOPED_TRACE("scene " + scene);
        testcommon::ResetGameStatics();
        testcommon::ScratchRuntime s("parapap-lang-walk", 11);
        host::Runtime& rt = *s.rt;
        rt.input.screenSize = {1280.0f, 720.0f};
        scenes::RegisterScenes(rt);
        rt.LoadScene(scene);
        for (int i = 0; i < 3; ++i) rt.Step(1.0f / 60.0f);
        testcommon::ShowEveryScreen(rt);
        rt.Step(1.0f / 60.0f);

        std::map<std::string, std::string> by[2];
        for (int language : {0, 1, 0}) {
            LocalizationManager::SetLocalization(language);
            rt.Step(1.0f / 60.0f);
            testcommon::ShowEveryScreen(rt);  // a screen that builds itself again shows its popups hidden
            rt.Step(1.0f / 60.0f);
            by[language] = Texts(rt);
        }
        size_t worded = 0;
        for (const auto& [path, en] : by[0]) {
            const auto it = by[1].find(path);
            if (it == by[1].end()) continue;  // shown in one language only: a text-free widget
            const std::string& id = it->second;
            if (en.empty() && id.empty()) continue;  // a figure not filled in yet
            EXPECT_FALSE(en.empty()) << path << " is empty in English (Indonesian: " << id << ")";
            EXPECT_FALSE(id.empty()) << path << " is empty in Indonesian (English: " << en << ")";
            if (!HasLetters(en) && !HasLetters(id)) continue;  // figures, clocks
            if (kDeveloperLabels.count(path.substr(path.rfind('/') + 1))) continue;
            if (kKeyNames.count(path.substr(path.rfind('/') + 1))) continue;
            ++worded;
            if (en == id) {
                EXPECT_TRUE(SameInBoth(en)) << path << " shows \"" << en << "\" in both languages";
            }
        }
        if (scene != "Start") {
            EXPECT_GT(worded, 0u) << "a scene with screens has words";
        }
    }
}

}  // namespace
