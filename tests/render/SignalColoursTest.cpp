// The HUD and the garage drawn by the game's own renderer in each palette, looked at as a
// colour-blind player would see them: every pair of states (fuel full or low, health fine
// or low, chosen or not, locked or not, focused or not, mission done or not) stays apart
// in the colour-blind safe palette after a simulated protanopia, deuteranopia and
// tritanopia, each state also has a shape of its own in both palettes, and the labels
// stand out from what lies under them by at least 4.5:1. And the widgets' animations under
// less motion, and in the palette's colours.
#include "app/RunSetup.h"
#include "common/GameStatics.h"
#include "driving/DrivingFixture.h"
#include "driving/PlayerController.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/Ui.h"
#include "host/UiWidgets.h"
#include "platform/Desktop.h"
#include "host/Animator.h"
#include "render/DrawingTest.h"
#include "render/SignalPalette.h"
#include "render/UiRenderer.h"
#include "scenes/MenuScene.h"
#include "scenes/RunScene.h"
#include "scenes/SceneIds.h"
#include "scenes/StartScene.h"

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testing_render::Picture;

// ---------------------------------------------------------------- colour

float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
glm::vec3 LinearOf(const unsigned char* px) {
    return {ToLinear(px[0] / 255.0f), ToLinear(px[1] / 255.0f), ToLinear(px[2] / 255.0f)};
}

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };
const char* NameOf(Vision v) {
    switch (v) {
        case Vision::Normal: return "normal vision";
        case Vision::Protanopia: return "protanopia";
        case Vision::Deuteranopia: return "deuteranopia";
        case Vision::Tritanopia: return "tritanopia";
    }
    return "";
}

// Dichromat vision simulated with the severity-1.0 matrices of Machado, Oliveira and
// Fernandes, "A Physiologically-based Model for Simulation of Color Vision Deficiency"
// (IEEE TVCG 15(6), 2009), applied to linear RGB. Rows are the output channels.
glm::vec3 Seen(glm::vec3 rgb, Vision v) {
    static const float kMatrices[3][3][3] = {
        {{0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}},
        {{0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}},
        {{1.255528f, -0.076749f, -0.178779f}, {-0.078411f, 0.930809f, 0.147602f}, {0.004733f, 0.691367f, 0.303900f}},
    };
    if (v == Vision::Normal) return rgb;
    const auto& m = kMatrices[static_cast<int>(v) - 1];
    glm::vec3 out;
    for (int r = 0; r < 3; ++r) out[r] = std::clamp(m[r][0] * rgb.r + m[r][1] * rgb.g + m[r][2] * rgb.b, 0.0f, 1.0f);
    return out;
}

// CIE L*a*b* (D65) of a linear sRGB colour, and the CIE76 difference of two.
glm::vec3 Lab(glm::vec3 rgb) {
    const glm::vec3 xyz(0.4124f * rgb.r + 0.3576f * rgb.g + 0.1805f * rgb.b,
                        0.2126f * rgb.r + 0.7152f * rgb.g + 0.0722f * rgb.b,
                        0.0193f * rgb.r + 0.1192f * rgb.g + 0.9505f * rgb.b);
    const glm::vec3 white(0.95047f, 1.0f, 1.08883f);
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    const float fx = f(xyz.x / white.x), fy = f(xyz.y / white.y), fz = f(xyz.z / white.z);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}
float DeltaE(glm::vec3 a, glm::vec3 b) { return glm::length(Lab(a) - Lab(b)); }

// WCAG relative luminance and contrast ratio.
float Luminance(glm::vec3 rgb) { return 0.2126f * rgb.r + 0.7152f * rgb.g + 0.0722f * rgb.b; }
float Contrast(glm::vec3 a, glm::vec3 b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Two states differ at a glance: CIE76 distance of their sampled colours.
constexpr float kApart = 15.0f;

// ---------------------------------------------------------------- regions of a shot

// Picture pixels, top row first.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    // the part from fractions (fx0, fy0) to (fx1, fy1) of the box, y from the top
    Box Part(float fx0, float fy0, float fx1, float fy1) const {
        const float w = static_cast<float>(x1 - x0), h = static_cast<float>(y1 - y0);
        return {x0 + static_cast<int>(w * fx0), y0 + static_cast<int>(h * fy0), x0 + static_cast<int>(w * fx1),
                y0 + static_cast<int>(h * fy1)};
    }
    Box Grown(int by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

glm::vec3 Mean(const Picture& p, const Box& b) {
    glm::vec3 sum(0.0f);
    int n = 0;
    for (int y = std::max(0, b.y0); y < std::min(p.h, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(p.w, b.x1); ++x, ++n) sum += LinearOf(p.at(x, y));
    return n ? sum / static_cast<float>(n) : sum;
}

// The spread of lightness (L*) in a region: a drawn mark has one, a flat fill none.
float Structure(const Picture& p, const Box& b) {
    double s = 0, sq = 0;
    int n = 0;
    for (int y = std::max(0, b.y0); y < std::min(p.h, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(p.w, b.x1); ++x, ++n) {
            const double l = Lab(LinearOf(p.at(x, y))).x;
            s += l;
            sq += l * l;
        }
    if (!n) return 0.0f;
    return static_cast<float>(std::sqrt(std::max(0.0, sq / n - (s / n) * (s / n))));
}

// Share of the region's pixels whose lightness differs by more than 25 L* between two
// shots (offset: where the region lies in the second shot): what a viewer without any
// colour vision still sees change.
float ShapeChange(const Picture& a, const Box& ra, const Picture& b, int dx = 0, int dy = 0) {
    int changed = 0, n = 0;
    for (int y = std::max(0, ra.y0); y < std::min(a.h, ra.y1); ++y)
        for (int x = std::max(0, ra.x0); x < std::min(a.w, ra.x1); ++x) {
            const int bx = x + dx, by = y + dy;
            if (bx < 0 || by < 0 || bx >= b.w || by >= b.h) continue;
            ++n;
            if (std::fabs(Lab(LinearOf(a.at(x, y))).x - Lab(LinearOf(b.at(bx, by))).x) > 25.0f) ++changed;
        }
    return n ? static_cast<float>(changed) / static_cast<float>(n) : 0.0f;
}

// ---------------------------------------------------------------- shots

struct Label {
    std::string path;
    Box box;
    bool covered = false;  // another widget takes presses at its centre
};

struct Shot {
    Picture picture;
    std::map<std::string, Box> boxes;  // of the objects asked for, by name
    std::vector<Label> labels;         // every label shown
    std::string focused;               // the button the keys would press
};

struct Scene {
    const char* scene;
    int mode = 0;
    int palette = 0;
    // called before each frame with the frame's number, from 1
    std::function<void(host::Runtime&, app::SceneTarget&, int)> prepare;
    bool hideText = false;  // every label off in the last frame
    int language = 0;       // 0 English, 1 Indonesian
    int textSize = 100;
};

std::string PathOf(const host::GameObject* g) {
    std::string path = g->name;
    for (const host::GameObject* p = g->parent(); p && !p->GetComponent<host::Canvas>(); p = p->parent())
        path = p->name + "/" + path;
    return path;
}

host::GameObject* FindIn(host::GameObject* g, const std::string& name) {
    if (g->name == name && g->activeInHierarchy()) return g;
    for (const auto& c : g->children())
        if (host::GameObject* f = FindIn(c.get(), name)) return f;
    return nullptr;
}
host::GameObject* FindAnyIn(host::GameObject* g, const std::string& name) {
    if (g->name == name) return g;
    for (const auto& c : g->children())
        if (host::GameObject* f = FindAnyIn(c.get(), name)) return f;
    return nullptr;
}
host::GameObject* FindShown(host::Runtime& rt, const std::string& name, bool shownOnly = true) {
    host::GameObject* found = nullptr;
    rt.ForEachLiveRoot([&](host::GameObject* root) {
        if (!found) found = shownOnly ? FindIn(root, name) : FindAnyIn(root, name);
    });
    return found;
}

bool Related(const host::GameObject* a, const host::GameObject* b) {
    for (const host::GameObject* g = a; g; g = g->parent())
        if (g == b) return true;
    for (const host::GameObject* g = b; g; g = g->parent())
        if (g == a) return true;
    return false;
}

class SignalColoursTest : public testing_render::DrawingTest {
protected:
    void SetUp() override { SetUpDrawing("parapap-signals-" + std::to_string(::getpid())); }

    static constexpr int kFrames = 36;

    Shot Take(const std::string& file, const Scene& s, const std::vector<std::string>& names) {
        testcommon::ResetGameStatics();
        Shot shot;
        {
            host::Runtime::Options o;
            o.dataDir = dir_ / (file + "-data");
            o.configDir = dir_ / (file + "-config");
            o.seed = 5;
            o.headless = false;
            host::Runtime rt(o);
            rt.input.screenSize = {1280.0f, 720.0f};
            host::PrefStore& prefs = rt.prefs();
            prefs.SetInt("Localization", s.language);
            prefs.SetInt("TextSize", s.textSize);
            prefs.SetInt("Palette", s.palette);
            prefs.SetInt("Mode", s.mode);
            for (const char* key : {"FinishTut", "FinishTimerTut", "FinishTwoTut"}) prefs.SetInt(key, 1);
            scenes::RegisterScenes(rt);
            rt.LoadScene(s.scene);
            app::SceneTarget target(rt);
            int frame = 0;
            platform::DesktopOptions d;
            d.screenshotPath = (dir_ / (file + ".png")).string();
            d.frames = kFrames;
            d.fixedFrameTime = true;
            d.beforeFrame = [&] {
                ++frame;
                if (frame == 3 && FindShown(rt, "WhatsNewPopup")) target.TapChecked("whats-new-ok");
                if (s.prepare) s.prepare(rt, target, frame);
                if (s.hideText && frame == kFrames)
                    for (host::Component* c : rt.liveComponents())
                        if (auto* t = host::ComponentCast<host::Text>(c)) t->SetEnabled(false);
                return true;
            };
            EXPECT_EQ(platform::RunDesktop(rt, d), 0) << file;
            shot.picture = testing_render::LoadPicture(d.screenshotPath);
            const glm::vec2 screen = rt.input.screenSize;
            const int h = shot.picture.h;
            auto boxOf = [&](const host::GameObject& g) {
                const host::UiRect r = host::UiSystem::FrameOf(g, screen).ScreenBounds();
                return Box{static_cast<int>(std::lround(r.min.x)), h - static_cast<int>(std::lround(r.max.y)),
                           static_cast<int>(std::lround(r.max.x)), h - static_cast<int>(std::lround(r.min.y))};
            };
            for (const std::string& n : names)
                if (host::GameObject* g = FindShown(rt, n)) shot.boxes[n] = boxOf(*g);
            if (host::Button* f = rt.ui().FocusedButton(); f && rt.input.lastDevice != host::InputDevice::Pointer) {
                shot.focused = f->gameObject()->name;
                shot.boxes["focused"] = boxOf(*f->gameObject());
            }
            for (host::Component* c : rt.liveComponents()) {
                auto* t = host::ComponentCast<host::Text>(c);
                if (!t || !t->isActiveAndEnabled() || t->text.empty() || t->color.a < 0.05f) continue;
                host::GameObject* g = t->gameObject();
                if (!g->GetComponent<host::RectTransform>() || !g->GetComponentInParent<host::Canvas>()) continue;
                Label l{PathOf(g), boxOf(*g)};
                const host::GameObject* hit = rt.ui().Raycast(rt.ui().FrameOf(*g).Center());
                l.covered = hit && !Related(hit, g);
                shot.labels.push_back(l);
            }
        }
        testcommon::ResetGameStatics();
        EXPECT_EQ(shot.picture.w, 1280) << file;
        return shot;
    }

    // The HUD of a run in `mode` with its bar at `share` of full.
    Shot Hud(const std::string& file, int mode, int palette, float share, bool hideText = false, int language = 0,
             int textSize = 100) {
        Scene s{scenes::kRunSceneName, mode, palette,
                [share](host::Runtime&, app::SceneTarget&, int frame) {
                    PlayerController* bus = PlayerController::_Instance.get();
                    if (frame == 10 && bus && share < 1.0f) bus->ReduceHealth(bus->health - share * bus->maxHealth);
                },
                hideText, language, textSize};
        return Take(file, s, {"HealthBarFrameFill", "HealthBarFrame"});
    }
    Shot Garage(const std::string& file, int palette, const std::function<void(host::Runtime&, app::SceneTarget&, int)>& prepare,
                bool hideText = false, int language = 0, int textSize = 100) {
        Scene s{scenes::kMenuSceneName, 0, palette, prepare, hideText, language, textSize};
        return Take(file, s, {"mode-fuel", "mode-rush", "Tune1", "Tune2", "tune-2-lock", "Complete", "MissionPanel"});
    }

    // Every label's text against what lies under it (the same shot without labels).
    static void CheckContrast(const std::string& what, const Shot& with, const Shot& without,
                              std::vector<std::string>& faults, int& measured) {
        for (const Label& l : with.labels) {
            std::vector<float> ratios;
            for (int y = std::max(0, l.box.y0); y < std::min(with.picture.h, l.box.y1); ++y)
                for (int x = std::max(0, l.box.x0); x < std::min(with.picture.w, l.box.x1); ++x) {
                    const unsigned char* a = with.picture.at(x, y);
                    const unsigned char* b = without.picture.at(x, y);
                    if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 30) continue;
                    ratios.push_back(Contrast(LinearOf(a), LinearOf(b)));
                }
            if (ratios.size() < 12) {
                if (!l.covered && !l.box.empty())
                    faults.push_back(what + ": the label " + l.path + " cannot be seen");
                continue;
            }
            ++measured;
            // the letters' full-ink pixels, not their soft edges
            std::sort(ratios.begin(), ratios.end());
            const float ratio = ratios[ratios.size() * 9 / 10];
            if (ratio < 4.5f) {
                std::ostringstream line;
                line << what << ": the label " << l.path << " stands out by " << ratio << ":1";
                faults.push_back(line.str());
            }
        }
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Two samples of a pair of states, told apart by colour in every simulated vision.
void ExpectApart(const std::string& pair, glm::vec3 a, glm::vec3 b, std::vector<std::string>& faults) {
    for (Vision v : {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia}) {
        const float d = DeltaE(Seen(a, v), Seen(b, v));
        if (d < kApart) {
            std::ostringstream line;
            line << pair << " differ by only " << d << " (CIE76) with " << NameOf(v);
            faults.push_back(line.str());
        }
    }
}

Box Sample(const Shot& s, const std::string& name) {
    auto it = s.boxes.find(name);
    EXPECT_NE(it, s.boxes.end()) << name << " is not on screen";
    return it == s.boxes.end() ? Box{} : it->second;
}

TEST_F(SignalColoursTest, TheBarsTellLowFromFullByColourAndByShape) {
    for (const int palette : {0, 1}) {
        SCOPED_TRACE(palette ? "colour-blind safe palette" : "standard palette");
        const std::string tag = "hud-p" + std::to_string(palette);
        const Shot full = Hud(tag + "-fuel-full", 0, palette, 1.0f);
        const Shot fuelFine = Hud(tag + "-fuel-40", 0, palette, 0.4f);
        const Shot fuelLow = Hud(tag + "-fuel-20", 0, palette, 0.2f);
        const Shot healthFine = Hud(tag + "-health-40", 2, palette, 0.4f);
        const Shot healthLow = Hud(tag + "-health-20", 2, palette, 0.2f);
        std::vector<std::string> faults;
        const Box fill = Sample(full, "HealthBarFrameFill");
        ASSERT_FALSE(fill.empty());
        // the colour of the fill's start, filled in every state
        const Box start = fill.Part(0.02f, 0.3f, 0.12f, 0.7f);
        if (palette == 1) {
            ExpectApart("a full and a low fuel bar", Mean(full.picture, start), Mean(fuelLow.picture, start), faults);
            ExpectApart("a fine and a low health bar", Mean(healthFine.picture, start), Mean(healthLow.picture, start),
                        faults);
        }
        // the shapes: notches at the quarters, and a warning mark past the bar's end when low
        const Box notch = fill.Part(0.23f, 0.3f, 0.27f, 0.7f);
        EXPECT_GT(Structure(full.picture, notch), 8.0f) << "no notch on a full bar";
        const int cy = (fill.y0 + fill.y1) / 2;
        const Box end{fill.x1 + 14, cy - 12, fill.x1 + 44, cy + 12};
        for (const auto& [what, fine, low] : {std::tuple{"fuel", &fuelFine, &fuelLow}, {"health", &healthFine, &healthLow}}) {
            const float marked = Structure(low->picture, end), plain = Structure(fine->picture, end);
            EXPECT_GT(marked, plain + 10.0f) << "the low " << what << " bar has no mark of its own";
            EXPECT_GT(ShapeChange(low->picture, end, fine->picture), 0.2f) << what;
        }
        EXPECT_TRUE(faults.empty()) << Joined(faults);
    }
}

TEST_F(SignalColoursTest, TheGaragesStatesTellThemselvesApartByColourAndByShape) {
    for (const int palette : {0, 1}) {
        SCOPED_TRACE(palette ? "colour-blind safe palette" : "standard palette");
        const std::string tag = "garage-p" + std::to_string(palette);
        const Shot base = Garage(tag, palette, nullptr);
        const Shot focus = Garage(tag + "-focus", palette, [](host::Runtime& rt, app::SceneTarget&, int frame) {
            if (frame >= 5) rt.input.lastDevice = host::InputDevice::Keyboard;
        });
        auto missionShot = [&](const std::string& file, bool done) {
            return Garage(file, palette, [done](host::Runtime& rt, app::SceneTarget& target, int frame) {
                if (frame == 5) target.TapChecked("garage-mission");
                if (frame >= 8 && done)
                    if (host::GameObject* c = FindShown(rt, "Complete", false)) c->SetActive(true);
            });
        };
        const Shot mission = missionShot(tag + "-mission", false);
        const Shot done = missionShot(tag + "-mission-done", true);
        std::vector<std::string> faults;
        const bool judgeColour = palette == 1;

        // chosen or not: the frame's top edge, and the badge with its check on the corner
        const Box chosen = Sample(base, "mode-fuel"), other = Sample(base, "mode-rush");
        const Box edge = chosen.Part(0.35f, 0.0f, 0.65f, 0.06f);
        const int dx = other.x0 - chosen.x0, dy = other.y0 - chosen.y0;
        const Box otherEdge{edge.x0 + dx, edge.y0 + dy, edge.x1 + dx, edge.y1 + dy};
        if (judgeColour) ExpectApart("a chosen and another mode", Mean(base.picture, edge), Mean(base.picture, otherEdge), faults);
        const Box badge{chosen.x0 + 3, chosen.y0 + 3, chosen.x0 + 25, chosen.y0 + 25};
        EXPECT_GT(Structure(base.picture, badge), 12.0f) << "the chosen mode has no badge";
        EXPECT_GT(ShapeChange(base.picture, badge, base.picture, dx, dy), 0.25f) << "the chosen mode's corner looks like the others'";

        // locked or not: the cells' ground, and the lock
        const Box open = Sample(base, "Tune1"), locked = Sample(base, "Tune2");
        const Box ground = open.Part(0.12f, 0.4f, 0.2f, 0.6f);
        const int lx = locked.x0 - open.x0, ly = locked.y0 - open.y0;
        if (judgeColour)
            ExpectApart("a bought and a locked tune", Mean(base.picture, ground),
                        Mean(base.picture, {ground.x0 + lx, ground.y0 + ly, ground.x1 + lx, ground.y1 + ly}), faults);
        const Box lockMark = locked.Part(0.3f, 0.2f, 0.7f, 0.8f);
        EXPECT_GT(Structure(base.picture, lockMark), 12.0f) << "the locked tune shows no lock";

        // focused or not: the ring's band over the button, and its corner brackets
        ASSERT_FALSE(focus.focused.empty()) << "the keys focus no button";
        const Box f = Sample(focus, "focused");
        const Box band{f.x0 + (f.x1 - f.x0) * 3 / 10, f.y0 - 9, f.x0 + (f.x1 - f.x0) * 7 / 10, f.y0 - 6};
        if (judgeColour)
            ExpectApart("a focused and an unfocused " + focus.focused, Mean(focus.picture, band), Mean(base.picture, band),
                        faults);
        const Box corner{f.x0 - 12, f.y0 - 12, f.x0 + 14, f.y0 - 7};
        EXPECT_GT(ShapeChange(focus.picture, corner, base.picture), 0.5f) << "the focus has no corner brackets";

        // the mission done or not: the marker's ground, and its tick
        const Box c = Sample(done, "Complete");
        ASSERT_FALSE(c.empty());
        if (judgeColour)
            ExpectApart("a done and an open mission", Mean(done.picture, c.Part(0.88f, 0.35f, 0.94f, 0.65f)),
                        Mean(mission.picture, c.Part(0.88f, 0.35f, 0.94f, 0.65f)), faults);
        const int my = (c.y0 + c.y1) / 2;
        const Box tick{c.x0 + 11, my - 11, c.x0 + 33, my + 11};
        EXPECT_GT(Structure(done.picture, tick), 12.0f) << "the done mark has no tick";
        EXPECT_GT(ShapeChange(done.picture, tick, mission.picture), 0.2f);
        EXPECT_TRUE(faults.empty()) << Joined(faults);
    }
}

TEST_F(SignalColoursTest, TheLabelsOfTheHudAndTheGarageStandOutFromTheirGround) {
    // both palettes in both languages, and the largest text (which grows onto other ground)
    const struct {
        int palette, language, textSize;
    } cases[] = {{0, 0, 100}, {1, 0, 100}, {0, 1, 100}, {1, 1, 100}, {0, 0, 150}, {1, 1, 150}};
    for (const auto& c : cases) {
        const std::string tag = "text-p" + std::to_string(c.palette) + "-l" + std::to_string(c.language) + "-" +
                                std::to_string(c.textSize);
        SCOPED_TRACE(tag);
        std::vector<std::string> faults;
        int measured = 0;
        CheckContrast("the HUD", Hud(tag + "-hud", 0, c.palette, 1.0f, false, c.language, c.textSize),
                      Hud(tag + "-hud-bare", 0, c.palette, 1.0f, true, c.language, c.textSize), faults, measured);
        const int hudLabels = measured;
        CheckContrast("the garage", Garage(tag + "-garage", c.palette, nullptr, false, c.language, c.textSize),
                      Garage(tag + "-garage-bare", c.palette, nullptr, true, c.language, c.textSize), faults, measured);
        // with a larger text the garage's side panels stand on sheets of their own
        if (c.textSize > 100)
            for (const auto& side : {std::pair<std::string, std::string>{"garage-stats", "StatsPanelSheet/"},
                                     {"garage-choices", "ChoicePanelSheet/"}}) {
                const std::string opener = side.first, sheet = side.second;
                const auto open = [opener](host::Runtime&, app::SceneTarget& target, int frame) {
                    if (frame == 5) {
                        EXPECT_EQ(target.TapChecked(opener), "");
                    }
                };
                // the sheet's own labels (the garage's lie dimmed under it)
                Shot with = Garage(tag + "-" + opener, c.palette, open, false, c.language, c.textSize);
                std::erase_if(with.labels, [&](const Label& l) { return l.path.rfind(sheet, 0) != 0; });
                CheckContrast("the garage's sheet of " + opener, with,
                              Garage(tag + "-" + opener + "-bare", c.palette, open, true, c.language, c.textSize), faults,
                              measured);
            }
        // the checks looked at the screens' labels, not at an empty screen
        EXPECT_GE(hudLabels, 8);
        EXPECT_GE(measured - hudLabels, 20);
        EXPECT_TRUE(faults.empty()) << Joined(faults);
    }
}

}  // namespace

namespace {

// Less motion keeps a widget in place and at its size through every animation, with the
// same fades; the palette gives the flashes their colours.
TEST(WidgetMotionTest, LessMotionKeepsWidgetsStillAndThePaletteColoursTheFlashes) {
    using host::WidgetMotion;
    const render::SignalPalette& safe = render::PaletteOf(host::UiPalette::ColourBlindSafe);
    for (const WidgetMotion m : {WidgetMotion::RedPulse, WidgetMotion::GreenSwell, WidgetMotion::RedShake, WidgetMotion::Blink,
                                 WidgetMotion::FadeOut})
        for (const float t : {0.0f, 0.05f, 0.2f, 0.45f}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(m)) + " at " + std::to_string(t));
            const render::WidgetEffect moving = render::EffectOfMotion(m, t, safe, false);
            const render::WidgetEffect still = render::EffectOfMotion(m, t, safe, true);
            EXPECT_EQ(still.offset, glm::vec2(0.0f));
            EXPECT_FLOAT_EQ(still.scale, 1.0f);
            EXPECT_FLOAT_EQ(still.alpha, moving.alpha);
            EXPECT_EQ(still.flash, moving.flash);
        }
    // the moving ones do move: the crash shakes, the refill swells, a blink zooms in
    EXPECT_NE(render::EffectOfMotion(WidgetMotion::RedShake, 0.05f, safe, false).offset, glm::vec2(0.0f));
    EXPECT_GT(render::EffectOfMotion(WidgetMotion::GreenSwell, 0.3f, safe, false).scale, 1.05f);
    EXPECT_GT(render::EffectOfMotion(WidgetMotion::Blink, 0.05f, safe, false).scale, 1.05f);
    // a low meter pulses in the palette's low colour, not in red
    EXPECT_EQ(glm::vec3(render::EffectOfMotion(WidgetMotion::RedPulse, 0.0f, safe, false).flash), safe.low);
    EXPECT_NE(safe.low, render::PaletteOf(host::UiPalette::Standard).low);
}

}  // namespace
