// Any window shape and text size: every screen of the garage and of the run, its popups and
// panels open one at a time, laid out at 640x360, 720x720, 800x1000, 1280x720 and
// 1920x1080, with the text at 100, 125 and 150 %. On each, no two buttons a player can
// reach overlap, no button of the open layer is covered by another widget, every button
// and the letters of every text lie inside the window, no two texts' letters meet, a
// text's letters lie over no button they are not part of, its text keeps a readable size,
// and the advert banner (on the run's pause and game-over screens) covers none of them.
// The letters are placed as the renderer draws them, grown to the text size as far as the
// room round each label allows; at 125 and 150 % each label's letters stand really that
// much taller than at 100 % (at least 1.2 and 1.4 times), but for the few named below.
#include "MenuFixture.h"

#include "driving/UIManager.h"
#include "host/Ui.h"
#include "host/UiModal.h"
#include "host/UiWidgets.h"
#include "platform/HouseAdverts.h"
#include "render/Font.h"
#include "render/TextFit.h"
#include "services/AdMobController.h"
#include "services/CaptionManager.h"
#include "world/TutorialManager.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace menu_test;

namespace {

struct Size {
    int w, h;
};
const Size kSizes[] = {{640, 360}, {720, 720}, {800, 1000}, {1280, 720}, {1920, 1080}};
// The smallest text a player should have to read, in pixels (the 640x360 window draws the
// 1280x720 layout at half size, so its floor is lower).
float MinTextPixels(Size s) { return s.h <= 360 ? 6.5f : 8.0f; }

struct Box {
    host::GameObject* object;
    host::UiRect r;      // screen pixels
    float scale = 1.0f;  // canvas units to pixels
    host::UiRect ink{};  // a text's letters, screen pixels, as drawn at the text size
    float letters = 0.0f;  // a text's size as drawn, screen pixels per em
};

// Labels that do not grow with the text size, and why: a label (by a part of its path) on
// any screen, or every label of a screen (by the start of its name) whose card has no room
// yet to grow with the text at that shape: a layout of its own for a larger text (pages, or
// columns) is still to be made there.
struct Exception {
    const char* screen;  // the start of the screen's name, or null: any screen
    const char* path;    // a part of the label's path, or null: any label
    bool tallOnly;       // only in a tall window
    const char* why;
};
const Exception kFixedSize[] = {
    {nullptr, "KeyHint/Key", false, "a key cap names a key on its control's corner, it stays a cap's size"},
    {nullptr, "CameraButton/ViewDisc/", true,
     "a tall window keeps the camera and pause buttons at their size: grown they would meet the score card"},
    {"the settings", nullptr, false, "its card is 640 high: it fills a wide window at 100 %"},
    {"the accessibility page", nullptr, false, "its card fills a wide window at 100 %"},
    {"the controls page", nullptr, false, "its card (940 x 690) fills a wide window at 100 %"},
    {"GameOverPanel", nullptr, false, "its card is 570 high under the advert banner"},
    {"AchievementScreen", nullptr, false, "its card (760 x 660) fills a wide window at 100 %"},
    {"CloudConfirm", nullptr, false, "its card (820 x 520) with three buttons in a row"},
};
bool FixedSize(const std::string& screen, const std::string& path, Size s) {
    return std::any_of(std::begin(kFixedSize), std::end(kFixedSize), [&](const Exception& e) {
        return (!e.screen || screen.rfind(e.screen, 0) == 0) && (!e.path || path.find(e.path) != std::string::npos) &&
               (!e.tallOnly || s.h > s.w);
    });
}

bool Overlap(const host::UiRect& a, const host::UiRect& b, float slack = 0.5f) {
    return a.min.x + slack < b.max.x && b.min.x + slack < a.max.x && a.min.y + slack < b.max.y &&
           b.min.y + slack < a.max.y;
}
bool Same(const host::UiRect& a, const host::UiRect& b) {
    return glm::all(glm::lessThan(glm::abs(a.min - b.min), glm::vec2(1.0f))) &&
           glm::all(glm::lessThan(glm::abs(a.max - b.max), glm::vec2(1.0f)));
}

std::string PathOf(const host::GameObject* g) {
    std::string path = g->name;
    for (const host::GameObject* p = g->parent(); p && !p->GetComponent<host::Canvas>(); p = p->parent())
        path = p->name + "/" + path;
    return path;
}

// The renderer's fonts, loaded once: where a label's letters lie.
render::FontAtlas& Font() {
    static render::FontAtlas* font = [] {
        auto* f = new render::FontAtlas();
        std::string error;
        EXPECT_TRUE(f->Load(&error)) << error;
        return f;
    }();
    return *font;
}

class WindowShapesTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // the house adverts with every load filled at once, so the banner is there to check
        platform::HouseAdvertOptions ads;
        ads.fill = platform::AdFill::Always;
        ads.loadSeconds = 0.0f;
        ads.cards = {{"bus", {"A NEW BUS IS WAITING FOR YOU", "BUS BARU MENUNGGUMU"},
                      {"Drive it on the coast road today", "Kendarai di jalan pantai hari ini"}, glm::vec4(1.0f)}};
        rt->SetAdverts(std::make_unique<platform::HouseAdverts>(*rt, ads));
        for (const char* key : {"FinishTut", "FinishTimerTut", "FinishTwoTut"}) prefs().SetInt(key, 1);
    }

    // The open layer's buttons and texts: those under the top popup, or outside every popup
    // while none is open.
    void Collect(std::vector<Box>& buttons, std::vector<Box>& texts, Box& banner) {
        host::UiModal* top = host::UiModal::Top();
        const glm::vec2 screen = rt->input.screenSize;
        std::function<void(host::GameObject*, host::UiModal*)> walk = [&](host::GameObject* g, host::UiModal* modal) {
            if (!g->activeInHierarchy()) return;
            if (auto* m = g->GetComponent<host::UiModal>()) modal = m;
            const host::UiFrame f = host::UiSystem::FrameOf(*g, screen);
            const host::UiRect r = f.ScreenBounds();
            const float scale = glm::length(glm::vec3(f.toScreen[1]));
            if (g->name == "AdBanner") banner = {g, r, scale};
            const bool open = modal == top && g->name != "DebugOverlay";
            if (open && g->GetComponent<host::Button>()) buttons.push_back({g, r, scale});
            if (const auto* t = g->GetComponent<host::Text>(); open && t && t->enabled() && !t->text.empty()) {
                const float size = rt->ui().textScale;
                const render::LabelFit fit =
                    render::FitLabel(Font(), *t, f.rect, size, render::RoomOf(*g, screen));
                host::UiFrame inked = f;
                inked.rect = render::InkOf(Font(), *t, fit);
                // a row of alike names is drawn at the smallest size any of them found
                float em = fit.size;
                for (const host::Text* peer : render::RowPeers(*g)) {
                    const host::GameObject& pg = *peer->gameObject();
                    em = std::min(em, render::FitLabel(Font(), *peer, host::UiSystem::FrameOf(pg, screen).rect, size,
                                                       render::RoomOf(pg, screen))
                                          .size);
                }
                texts.push_back({g, r, scale, inked.ScreenBounds(), em * scale});
            }
            for (const auto& c : g->children()) walk(c.get(), modal);
        };
        rt->ForEachLiveRoot([&](host::GameObject* root) {
            if (root->name != "DebugOverlay") walk(root, nullptr);
        });
    }

    // Everything wrong with the screen as it stands, one line each; `before` holds each
    // text's drawn size at 100 % (filled when empty), which a larger text size must exceed.
    std::vector<std::string> Faults(const std::string& screenName, Size s, std::map<const host::GameObject*, float>& before) {
        std::vector<std::string> out;
        std::vector<Box> buttons, texts;
        Box banner{nullptr, {}, 1.0f};
        Collect(buttons, texts, banner);
        const float textScale = rt->ui().textScale;
        const host::UiRect window{{-1.0f, -1.0f}, {static_cast<float>(s.w) + 1.0f, static_cast<float>(s.h) + 1.0f}};
        auto inside = [&](const host::UiRect& r) {
            return r.min.x >= window.min.x && r.min.y >= window.min.y && r.max.x <= window.max.x && r.max.y <= window.max.y;
        };
        const std::string at = screenName + " at " + std::to_string(s.w) + "x" + std::to_string(s.h) + ": ";
        std::vector<Box> reachable;
        for (const Box& b : buttons) {
            if (!inside(b.r)) out.push_back(at + PathOf(b.object) + " reaches outside the window");
            host::GameObject* taker = host::UiSystem::PressTargetOf(rt->ui().Raycast(b.r.center()));
            if (taker == b.object) {
                reachable.push_back(b);
                continue;
            }
            // a button laid exactly over another (a lock over a locked tune) is that button's way in
            const bool overlay = taker && Same(host::UiSystem::FrameOf(*taker, rt->input.screenSize).ScreenBounds(), b.r);
            if (!overlay)
                out.push_back(at + PathOf(b.object) + " is covered by " + (taker ? PathOf(taker) : "a widget that takes no press"));
        }
        for (size_t i = 0; i < reachable.size(); ++i)
            for (size_t j = i + 1; j < reachable.size(); ++j)
                if (Overlap(reachable[i].r, reachable[j].r))
                    out.push_back(at + PathOf(reachable[i].object) + " overlaps " + PathOf(reachable[j].object));
        // the words of a button under another one (the other answer of a pair laid in one
        // place) are not seen
        auto seen = [&](const host::GameObject* g) {
            for (const host::GameObject* p = g; p; p = p->parent())
                if (p->GetComponent<host::Button>())
                    return std::any_of(reachable.begin(), reachable.end(), [&](const Box& b) { return b.object == p; });
            return true;
        };
        for (size_t i = 0; i < texts.size(); ++i) {
            const Box& t = texts[i];
            if (!inside(t.r) || !inside(t.ink)) out.push_back(at + "the text " + PathOf(t.object) + " reaches outside the window");
            for (size_t j = i + 1; j < texts.size(); ++j)
                if (seen(t.object) && seen(texts[j].object) && Overlap(t.ink, texts[j].ink, 1.0f))
                    out.push_back(at + "the text " + PathOf(t.object) + " meets " + PathOf(texts[j].object));
            const float px = static_cast<float>(t.object->GetComponent<host::Text>()->fontSize) * t.scale;
            if (px < MinTextPixels(s))
                out.push_back(at + "the text " + PathOf(t.object) + " is " + std::to_string(px) + " px high");
            // larger by most of the text size (a little is lost to the steps of the search)
            if (textScale <= 1.0f) {
                before[t.object] = t.letters;
            } else if (auto b = before.find(t.object);
                       b != before.end() && seen(t.object) && !FixedSize(screenName, PathOf(t.object), s)) {
                const float grew = t.letters / std::max(b->second, 1e-3f);
                if (grew < 1.0f + (textScale - 1.0f) * 0.8f - 1e-3f)
                    out.push_back(at + "the text " + PathOf(t.object) + " grows only " + std::to_string(grew) + " times");
            }
        }
        // a figure lying over a button it is not part of
        auto within = [](const host::GameObject* g, const host::GameObject* ancestor) {
            for (; g; g = g->parent())
                if (g == ancestor) return true;
            return false;
        };
        auto ownButton = [&](const host::GameObject* g) -> host::GameObject* {
            for (host::GameObject* p = const_cast<host::GameObject*>(g); p; p = p->parent())
                if (p->GetComponent<host::Button>()) return p;
            return nullptr;
        };
        for (const Box& t : texts)
            for (const Box& b : reachable) {
                // the words of a button under an overlay of its own size are that overlay's
                host::GameObject* own = ownButton(t.object);
                if (own && Same(host::UiSystem::FrameOf(*own, rt->input.screenSize).ScreenBounds(), b.r)) continue;
                if (!within(t.object, b.object) && Overlap(t.ink, b.r, 2.0f))
                    out.push_back(at + "the text " + PathOf(t.object) + " lies over " + PathOf(b.object));
            }
        if (banner.object)
            for (const std::vector<Box>* list : {&reachable, &texts})
                for (const Box& b : *list)
                    if (Overlap(banner.r, b.r) && PathOf(b.object).rfind("AdBanner", 0) != 0)
                        out.push_back(at + "the advert banner covers " + PathOf(b.object));
        return out;
    }

    // Checks the screen `open` brings up at every size and text size (set before it opens,
    // as a player sets it); `close` puts the scene back.
    void Check(const std::string& name, const std::function<void()>& open, const std::function<void()>& close,
               std::vector<std::string>& faults) {
        for (const Size s : kSizes) {
            rt->input.screenSize = glm::vec2(static_cast<float>(s.w), static_cast<float>(s.h));
            std::map<const host::GameObject*, float> before;
            for (const int percent : {100, 125, 150}) {
                rt->ui().textScale = static_cast<float>(percent) / 100.0f;
                Frames(1);  // the layouts that grow with the text size follow
                open();
                Frames(2);
                for (std::string& f : Faults(name + " (text " + std::to_string(percent) + " %)", s, before))
                    faults.push_back(std::move(f));
                close();
                Frames(1);
            }
            rt->ui().textScale = 1.0f;
            Frames(1);
        }
    }
    // With a larger text a side panel of the garage is on a sheet its button opens (at 100 %
    // it stands in its place).
    void OpenPanel(const char* opener) {
        if (Shown(opener)) Tap(opener);
    }
    void ClosePanel(const char* sheet) {
        if (Shown(sheet)) Back();
    }
    void Show(const std::string& name, bool on) {
        host::GameObject* g = Find(name);
        ASSERT_NE(g, nullptr) << name;
        g->SetActive(on);
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::ostringstream out;
        for (const std::string& l : lines) out << l << "\n";
        return out.str();
    }
};

TEST_F(WindowShapesTest, TheGarageAndEachOfItsPopupsFitEveryShape) {
    for (const int language : {1, 0}) {
        prefs().SetInt("Localization", language);
        Open();
        SetBalance(20000);
        std::vector<std::string> faults;
        const auto nothing = [] {};
        Check("the garage", nothing, nothing, faults);
        Check("what's new", [&] { Show("WhatsNewPopup", true); }, [&] { Back(); }, faults);
        Check("the settings", [&] { Tap("garage-settings"); }, [&] { Back(); }, faults);
        Check("the accessibility page", [&] { Tap("garage-settings"); Tap("settings-access"); }, [&] { Back(); Back(); },
              faults);
        Check("the controls page", [&] { Tap("garage-settings"); Tap("settings-access"); Tap("access-controls"); },
              [&] { Back(); Back(); Back(); }, faults);
        Check("the daily mission", [&] { Tap("garage-mission"); }, [&] { Back(); }, faults);
        Check("the bus stats", [&] { OpenPanel("garage-stats"); }, [&] { ClosePanel("StatsPanelSheet"); }, faults);
        Check("the mode, stage and tune", [&] { OpenPanel("garage-choices"); }, [&] { ClosePanel("ChoicePanelSheet"); },
              faults);
        Check("a tune", [&] { OpenPanel("garage-choices"); Tap("tune-2-lock"); },
              [&] { Back(); ClosePanel("ChoicePanelSheet"); }, faults);
        Check("an upgrade", [&] { OpenPanel("garage-stats"); Tap("upgrade-spd"); },
              [&] { Back(); ClosePanel("StatsPanelSheet"); }, faults);
        Check("the quit question", [&] { Tap("garage-quit"); }, [&] { Back(); }, faults);
        Check("a bus to buy", [&] { Tap("garage-next"); Frames(1); Tap("bus-buy"); }, [&] { Back(); Tap("garage-prev"); },
              faults);
        for (const char* screen : {"LeaderboardScreen", "AchievementScreen", "CloudScreen", "CloudConfirm", "SignInPopup"})
            Check(screen, [&] { Show(screen, true); }, [&] { Show(screen, false); }, faults);
        EXPECT_TRUE(faults.empty()) << (language ? "Indonesian" : "English") << "\n" << Joined(faults);
    }
}

TEST_F(WindowShapesTest, TheRunsScreensFitEveryShape) {
    for (const int language : {1, 0}) {
        prefs().SetInt("Localization", language);
        Open();
        Tap("garage-play");
        ASSERT_EQ(rt->activeScene().name(), scenes::kRunSceneName);
        Seconds(1.0f);
        std::vector<std::string> faults;
        const auto nothing = [] {};
        Check("the run", nothing, nothing, faults);
        for (const int method : {1, 2}) {
            prefs().SetInt("Steer", method);
            UIManager::Instance->ToggleControl();
            Check("the run steered by " + std::string(method == 1 ? "tilt" : "wheel"), nothing, nothing, faults);
        }
        prefs().SetInt("Steer", 0);
        UIManager::Instance->ToggleControl();
        // the captions of the sounds, their three lines shown (the longest sentences)
        prefs().SetInt("Captions", 1);
        Check("the captions",
              [&] {
                  auto* captions = Find("Captions")->GetComponent<CaptionManager>();
                  captions->Show("kid", "Kids waiting: sound the horn", "Anak-anak menunggu: bunyikan klakson");
                  captions->Show("fuel", "Fuel low: pick up a barrel", "Bensin hampir habis: ambil drum");
                  captions->Show("speed", "Close overtake", "Nyalip tipis");
              },
              [&] { Seconds(2.6f); }, faults);
        prefs().SetInt("Captions", 0);
        Check("the mission complete", [&] { Show("MissionComplete", true); }, [&] { Show("MissionComplete", false); },
              faults);
        Check("the pause", [&] { Tap("pause"); }, [&] { Tap("resume"); Seconds(3.6f); }, faults);
        Tap("pause");
        Check("the settings", [&] { Tap("pause-settings"); }, [&] { Tap("settings-close"); }, faults);
        Tap("resume");
        Seconds(3.6f);
        for (const char* panel : {"ReviveOffer", "DoubleOffer", "RatePopup", "GameOverPanel"})
            Check(panel,
                  [&] {
                      Show(panel, true);
                      AdMobController::Instance->ShowBannerAd();
                  },
                  [&] {
                      Show(panel, false);
                      AdMobController::Instance->HideBannerAd();
                  },
                  faults);
        EXPECT_TRUE(faults.empty()) << (language ? "Indonesian" : "English") << "\n" << Joined(faults);
        Tap("pause");
        Tap("pause-garage");
    }
}

}  // namespace
