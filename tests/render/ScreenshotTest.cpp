// Desktop drawing under a display (Xvfb when there is none): screenshots of the showcase
// road in every stage look, the HUD text drawn where its label is, and the keyboard,
// pad, mouse and focus mapping of the window.
#include "driving/ControlMap.h"
#include "host/ControlPresser.h"
#include "host/Runtime.h"
#include "host/Ui.h"
#include "host/UiWidgets.h"
#include "platform/Desktop.h"
#include "render/Renderer.h"
#include "render/DrawingTest.h"
#include "scenes/ShowcaseScene.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testing_render::Picture;

class RenderTest : public testing_render::DrawingTest {
protected:
    // The process id in the directory name keeps test processes that run at the same time from
    // overwriting each other's pictures and saved data.
    void SetUp() override { SetUpDrawing("parapap-render-" + std::to_string(::getpid())); }
    // The same options serve every test here. The fixed seed makes two runs comparable, which the
    // label test depends on when it subtracts one picture from another.
    host::Runtime::Options Options() const {
        host::Runtime::Options o;
        o.dataDir = dir_ / "data";
        o.configDir = dir_ / "config";
        o.seed = 5;
        o.headless = false;
        return o;
    }
};

// A shot of the showcase: the picture, plus where the HUD distance label sits.
struct Shot {
    Picture picture;
    host::UiRect label;  // screen pixels, origin bottom-left
    int code = -1;
};

// A 640x360 window without vsync that runs `frames` frames and closes.
platform::DesktopOptions SmallWindow(long long frames) {
    platform::DesktopOptions d;
    d.width = 640;
    d.height = 360;
    d.frames = frames;
    d.vsync = false;
    return d;
}

// Builds the showcase in a Runtime of its own, lets the desktop loop draw the given number of
// frames and save a picture, then loads that picture. The exit code is handed back unchecked, so a
// caller has to look at it before it trusts the picture.
Shot TakeShot(const host::Runtime::Options& ro, const fs::path& file, const scenes::ShowcaseOptions& so, bool withLabel,
              long long frames = 40) {
    Shot shot;
    host::Runtime rt(ro);
    // Set before the scene is built, to the same 1280 by 720 that the tests expect of the saved
    // picture, so that label pixels and picture pixels share one scale.
    rt.input.screenSize = {1280.0f, 720.0f};
    scenes::Showcase s = scenes::BuildShowcaseScene(rt, so);
    // Only the label component is switched off. Its object and RectTransform stay, so the
    // rectangle can still be read below for both kinds of shot.
    if (!withLabel) s.distance->SetEnabled(false);
    platform::DesktopOptions d;
    d.screenshotPath = file.string();
    d.frames = frames;
    shot.code = platform::RunDesktop(rt, d);
    // Read after the run and while rt is still alive, because the scene's objects belong to that
    // Runtime. The result is a plain copy that outlives it.
    shot.label = s.distance->GetComponent<host::RectTransform>()->frame().ScreenBounds();
    shot.picture = testing_render::LoadPicture(file);
    return shot;
}

TEST_F(RenderTest, EveryStageLookDrawsARoadSceneWithItsHud) {
    struct Case {
        int stage, sky, body;
        bool cabin;
    };
    // Each of the first four cases has its own stage and its own sky. The fifth repeats stage 0
    // with sky 1 from the cabin, which is why the file name needs its "-cabin" suffix to stay
    // unique.
    const Case cases[] = {{0, 1, 0, false}, {1, 0, 1, false}, {2, 2, 0, false}, {3, 3, 1, false}, {0, 1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " sky " + std::to_string(c.sky) + (c.cabin ? " cabin" : ""));
        scenes::ShowcaseOptions so;
        so.stage = c.stage;
        so.sky = c.sky;
        so.body = c.body;
        so.cabin = c.cabin;
        const fs::path file = dir_ / ("stage" + std::to_string(c.stage) + "-sky" + std::to_string(c.sky) +
                                      (c.cabin ? "-cabin" : "") + ".png");
        Shot shot = TakeShot(Options(), file, so, true);
        ASSERT_EQ(shot.code, 0);
        const Picture& p = shot.picture;
        ASSERT_EQ(p.w, 1280);
        ASSERT_EQ(p.h, 720);
        // not uniform: a real spread of brightness and plenty of distinct colours
        double sum = 0, sq = 0;
        std::set<unsigned> colours;
        // Every third pixel in both directions is enough for these statistics and costs about a
        // ninth of the full picture.
        for (int y = 0; y < p.h; y += 3)
            for (int x = 0; x < p.w; x += 3) {
                const float l = p.luma(x, y);
                sum += l;
                sq += l * l;
                const unsigned char* px = p.at(x, y);
                // Keeps the top five bits of each channel, so near-equal shades count as one
                // colour. For example (255, 128, 7) becomes 31, 16, 0 and packs to 31744 + 512 + 0
                // = 32256.
                colours.insert((px[0] >> 3) << 10 | (px[1] >> 3) << 5 | (px[2] >> 3));
            }
        const double n = (p.w / 3.0) * (p.h / 3.0);
        // Variance as the mean of the squares minus the square of the mean. Rounding can push it
        // slightly below zero on a flat picture, and the max keeps the square root from turning
        // that into NaN.
        const double stddev = std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n)));
        EXPECT_GT(stddev, 12.0);
        EXPECT_GT(colours.size(), 150u);
        // the sky (upper middle) and the road beside the bus (right of it, below the horizon) differ
        if (!c.cabin) {
            // Picture rows count from the top, so row 150 lies in the upper part and row 450 below
            // the middle row 360.
            const float sky = p.luma(640, 150), road = p.luma(780, 450);
            EXPECT_GT(std::fabs(sky - road), 10.0f);
        }
    }
}

// Draws the same scene twice, with and without the label, and compares the pictures pixel by
// pixel. Seed, scene options and frame count must stay equal in both shots, or other moving things
// would show up as differences outside the rectangle.
TEST_F(RenderTest, HudLabelPutsTextPixelsInsideItsRectangleOnly) {
    scenes::ShowcaseOptions so;
    Shot with = TakeShot(Options(), dir_ / "with-label.png", so, true, 12);
    Shot without = TakeShot(Options(), dir_ / "without-label.png", so, false, 12);
    ASSERT_EQ(with.code, 0);
    ASSERT_EQ(without.code, 0);
    ASSERT_EQ(with.picture.w, without.picture.w);
    ASSERT_EQ(with.picture.h, without.picture.h);
    const Picture& a = with.picture;
    const Picture& b = without.picture;
    // the label's rectangle in image rows (top-down), grown by the outline's reach
    const int x0 = static_cast<int>(with.label.min.x) - 3, x1 = static_cast<int>(with.label.max.x) + 3;
    // Flips the bottom-left origin of the label to the top-left origin of the picture, so max.y
    // gives the upper row. A label from y 660 to 700 in a picture 720 high covers rows 20 to 60,
    // and 17 to 63 with the margin.
    const int y0 = a.h - static_cast<int>(with.label.max.y) - 3, y1 = a.h - static_cast<int>(with.label.min.y) + 3;
    // A collapsed or unplaced rectangle would make the counts below meaningless, so the test stops
    // here.
    ASSERT_GT(x1 - x0, 50);
    int inside = 0, bright = 0, outside = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const unsigned char *p = a.at(x, y), *q = b.at(x, y);
            // The sum of the three channel differences runs from 0 to 765. A change of 20 in each
            // channel gives 60 and is still ignored; 21 in each gives 63 and counts.
            const int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            if (d > 60) {
                if (in) ++inside;
                else ++outside;
            }
            // The pixel must be dark without the label and bright with it, so a bright spot of the
            // scene behind the label is not taken for a glyph.
            if (in && a.luma(x, y) > 215.0f && b.luma(x, y) < 170.0f) ++bright;
        }
    EXPECT_GT(inside, 300) << "the label should put a few hundred text pixels in its rectangle";
    EXPECT_GT(bright, 150) << "white glyph pixels over the darker panel";
    EXPECT_EQ(outside, 0) << "nothing outside the label's rectangle may change";
}

// Records what the devices press; pushes SDL events from inside the frame loop.
class Recorder : public host::Behaviour<Recorder>, public host::ControlPresser {
public:
    std::vector<std::string> log;
    std::vector<glm::vec2> pointerDowns;
    std::vector<bool> focus;
    bool escapeSeen = false, mSeen = false;
    void Hold(std::string_view n) override { log.push_back("hold " + std::string(n)); }
    void Release(std::string_view n) override { log.push_back("release " + std::string(n)); }
    void Tap(std::string_view n) override { log.push_back("tap " + std::string(n)); }
    void Axis(std::string_view n, float v) override {
        char buf[64];
        std::snprintf(buf, sizeof buf, "axis %s %.2f", std::string(n).c_str(), static_cast<double>(v));
        log.push_back(buf);
    }
    void OnApplicationFocus(bool f) override { focus.push_back(f); }
    void OnEnable() override { host::Runtime::Current().AddControlPresser(this, this); }
    void OnDisable() override { host::Runtime::Current().RemoveControlPresser(this); }
    static void Key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    }
    static void Axis(Uint8 axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = axis;
        e.caxis.value = value;
        SDL_PushEvent(&e);
    }
    void Update() override {
        auto& in = host::Runtime::Current().input;
        escapeSeen = escapeSeen || in.GetKeyDown("Escape");
        mSeen = mSeen || in.GetKeyDown("M");
        switch (host::Time::frameCount()) {
            case 2:
                Key(SDLK_w, true);      // gas held ...
                Key(SDLK_UP, true);     // ... by two keys
                Key(SDLK_a, true);
                Key(SDLK_c, true);      // camera: a tap
                Key(SDLK_ESCAPE, true); // the back key, by name
                Key(SDLK_m, true);
                break;
            case 3:
                Key(SDLK_w, false);     // Up still holds the gas
                Key(SDLK_a, false);
                Key(SDLK_c, false);
                break;
            case 4:
                Key(SDLK_UP, false);    // now the gas lets go
                Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000);
                Axis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
                break;
            case 5: {
                Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1000);
                SDL_Event e{};
                e.type = SDL_MOUSEBUTTONDOWN;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = 100;
                e.button.y = 20;  // window y grows downwards
                SDL_PushEvent(&e);
                e.button.button = SDL_BUTTON_RIGHT;  // the mouse's right button holds the gas
                SDL_PushEvent(&e);
                Key(SDLK_d, true);
                break;
            }
            case 6: {
                SDL_Event up{};
                up.type = SDL_MOUSEBUTTONUP;
                up.button.button = SDL_BUTTON_RIGHT;
                SDL_PushEvent(&up);
                // losing focus lets go of everything held
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
                SDL_PushEvent(&e);
                break;
            }
            default:
                break;
        }
    }
};

// Sees the pointer events as the UI routes them.
class PointerProbe : public host::Behaviour<PointerProbe>, public host::IPointerDownHandler {
public:
    // Has to be set before the first pointer event, because the handler writes through it without
    // a check. The test sets it as soon as the component is added.
    std::vector<glm::vec2>* downs = nullptr;
    void OnPointerDown(const host::PointerEventData& d) override { downs->push_back(d.position); }
};

// A canvas with one pad over the whole window that records where each press lands in `downs`
// (called inside a build scope).
void AddPointerPad(host::Runtime& rt, std::vector<glm::vec2>* downs) {
    host::GameObject* canvas = rt.CreateObject("Canvas");
    canvas->AddComponent<host::Canvas>();
    host::GameObject* pad = rt.CreateObject("Pad", canvas);
    auto* r = pad->AddComponent<host::RectTransform>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    pad->AddComponent<host::Image>();
    pad->AddComponent<PointerProbe>()->downs = downs;
}

TEST_F(RenderTest, KeysPadMouseAndFocusReachTheControlsAndTheGame) {
    host::Runtime rt(Options());
    rt.bindings.SetDefaults(ControlMap::Defaults());  // the keys and buttons of a new installation
    Recorder* rec = nullptr;
    {
        host::BuildScope build;
        rec = rt.CreateObject("Recorder")->AddComponent<Recorder>();
        AddPointerPad(rt, &rec->pointerDowns);
    }
    ASSERT_EQ(platform::RunDesktop(rt, SmallWindow(9)), 0);
    // the buttons, pressed as a finger would (the stick past half way holds "left")
    std::vector<std::string> buttons;
    std::vector<float> wheel;
    for (const std::string& entry : rec->log) {
        if (entry.rfind("axis wheel ", 0) != 0) buttons.push_back(entry);
        else wheel.push_back(std::stof(entry.substr(11)));
    }
    const std::vector<std::string> expected = {"hold gas",     "hold left",     "tap camera", "release left",
                                               "release gas",  "hold brake",    "hold left",  "release brake",
                                               "hold gas",     "hold right",    "release gas", "release left",
                                               "release right"};
    EXPECT_EQ(buttons, expected);
    // the wheel, every frame while steering (frame times vary here, so the ramp's steps do):
    // A ramps it to the left, the stick turns it fully, D eases the stick's lock, and losing
    // focus lets go of it
    ASSERT_GE(wheel.size(), 4u);
    EXPECT_LT(wheel.front(), 0.0f);
    EXPECT_GT(wheel.front(), -0.5f);
    const auto full = std::find(wheel.begin(), wheel.end(), -1.0f);
    ASSERT_NE(full, wheel.end());
    EXPECT_NE(std::find_if(full, wheel.end(), [](float v) { return v > -1.0f && v < -0.5f; }), wheel.end());
    EXPECT_EQ(wheel.back(), 0.0f);
    EXPECT_TRUE(rec->escapeSeen);
    EXPECT_TRUE(rec->mSeen);
    ASSERT_EQ(rec->pointerDowns.size(), 1u) << "the right button is no pointer: it holds the gas";
    EXPECT_NEAR(rec->pointerDowns[0].x, 100.0f, 1.0f);
    EXPECT_NEAR(rec->pointerDowns[0].y, 360.0f - 20.0f, 1.0f);
    EXPECT_NE(std::find(rec->focus.begin(), rec->focus.end(), false), rec->focus.end());
}

// A finger at fractions of a pixel reaches the game on whole pixels (what a replay keeps).
class FingerProbe : public host::Behaviour<FingerProbe> {
public:
    void Update() override {
        if (host::Time::frameCount() != 3) return;
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.fingerId = 7;
        e.tfinger.x = 0.3337f;  // of 640: 213.568
        e.tfinger.y = 0.2001f;  // of 360 from the top: 72.036
        SDL_PushEvent(&e);
    }
};

TEST_F(RenderTest, AFingerReachesTheGameOnWholePixels) {
    host::Runtime rt(Options());
    std::vector<glm::vec2> downs;
    {
        host::BuildScope build;
        rt.CreateObject("Finger")->AddComponent<FingerProbe>();
        AddPointerPad(rt, &downs);
    }
    ASSERT_EQ(platform::RunDesktop(rt, SmallWindow(6)), 0);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], glm::vec2(214.0f, 288.0f));
}

// Presses F11 at frame 2 and again at frame 8, and writes down the screen size the game
// sees in every frame.
class FullscreenProbe : public host::Behaviour<FullscreenProbe> {
public:
    std::vector<glm::vec2> sizes;
    void Update() override {
        sizes.push_back(host::Runtime::Current().input.screenSize);
        if (host::Time::frameCount() == 2 || host::Time::frameCount() == 8) {
            Recorder::Key(SDLK_F11, true);
            Recorder::Key(SDLK_F11, false);
        }
    }
};

TEST_F(RenderTest, F11FillsTheScreenAtOnceAndGivesTheWindowBack) {
    host::Runtime rt(Options());
    FullscreenProbe* probe = nullptr;
    {
        host::BuildScope build;
        probe = rt.CreateObject("Probe")->AddComponent<FullscreenProbe>();
    }
    ASSERT_EQ(platform::RunDesktop(rt, SmallWindow(14)), 0);
    ASSERT_GE(probe->sizes.size(), 12u);
    EXPECT_EQ(probe->sizes[1], glm::vec2(640.0f, 360.0f));
    // the frame after the key sees the whole screen (this display is 1280 x 720), and
    // the frame after the second press the window again
    EXPECT_EQ(probe->sizes[3], glm::vec2(1280.0f, 720.0f));
    EXPECT_EQ(probe->sizes[9], glm::vec2(640.0f, 360.0f));
}

TEST_F(RenderTest, ShadersCompileAsGlslEs300) {
    // compiled in a GLES 3.0 context when the driver offers one
    std::string error;
    // Must be set before SDL_Init, which picks the way contexts are made. Both ways out of the
    // test put it back to "0" so that later tests in this process get their usual context.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* w = SDL_CreateWindow("es", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
    // A driver without such a context is a reason to skip, not to fail. SDL is shut down first
    // because the skip returns at once.
    if (!ctx) {
        if (w) SDL_DestroyWindow(w);
        SDL_Quit();
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
        GTEST_SKIP() << "no GLES 3.0 context here";
    }
    bool ok = true;
    {
        // The inner block destroys the renderer while its context still exists; its GL objects
        // could not be released properly after the context is deleted.
        render::Renderer r;
        ok = r.Init(render::GlslDialect::Es300, &error);
    }
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(w);
    SDL_Quit();
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
    // Checked only after the clean-up, so a shader error leaves no window or hint behind. The
    // error text lives outside the block for this reason.
    EXPECT_TRUE(ok) << error;
}

}  // namespace
