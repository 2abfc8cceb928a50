// The back key presses the registered back action exactly as a tap, and nothing when that
// button cannot be tapped.
#include "driving/AndroidBackButtonHandler.h"
#include "progress/SceneNavigationManager.h"

#include "host/Log.h"
#include "host/Runtime.h"
#include "host/UiWidgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The back action is kept in static state of the handler class, which outlives a runtime. That is
// why it is reset on both sides of a test: before, against what other tests left, and after, so
// that no pointer into the destroyed runtime remains.
class BackButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Log::SetEcho(false);
        AndroidBackButtonHandler::ResetStatics();
        rt = std::make_unique<host::Runtime>();
        host::BuildScope build;
        canvas = rt->CreateObject("Canvas");
        canvas->AddComponent<host::Canvas>();
        quit = MakeButton("QuitButton", quitClicks);
        close = MakeButton("CloseButton", closeClicks);
    }
    void TearDown() override {
        // The runtime goes first, while the click counters that its button listeners refer to
        // still exist and before the statics are cleared.
        rt.reset();
        AndroidBackButtonHandler::ResetStatics();
    }
    // The listener keeps a reference to `clicks`, so the counter must live as long as the button.
    // The canvas must already exist, as it becomes the parent.
    host::Button* MakeButton(const std::string& name, int& clicks) {
        host::GameObject* g = rt->CreateObject(name, canvas);
        g->AddComponent<host::RectTransform>();
        g->AddComponent<host::Image>();
        auto* b = g->AddComponent<host::Button>();
        b->onClick.AddPersistentListener([&clicks] { ++clicks; });
        return b;
    }
    // The default button is assigned while the build scope is still open. With null the handler
    // has no button of its own to fall back on.
    AndroidBackButtonHandler* MakeHandler(host::Button* fallback) {
        host::BuildScope build;
        auto* h = rt->CreateObject("BackHandler")->AddComponent<AndroidBackButtonHandler>();
        h->defaultButton = fallback;
        return h;
    }
    // Press and release both happen before the single step, so a quick press must count although
    // the key is already up when the frame runs.
    void Back() {
        rt->input.PressKey(AndroidBackButtonHandler::kBackKey);
        rt->input.ReleaseKey(AndroidBackButtonHandler::kBackKey);
        rt->Step(1.0f / 60.0f);
    }

    std::unique_ptr<host::Runtime> rt;
    host::GameObject* canvas = nullptr;
    host::Button* quit = nullptr;
    host::Button* close = nullptr;
    int quitClicks = 0, closeClicks = 0;
};

TEST_F(BackButtonTest, PressesTheDefaultThenWhateverWasRegisteredLast) {
    MakeHandler(quit);
    rt->Step(1.0f / 60.0f);
    EXPECT_EQ(quitClicks, 0) << "no back key, no click";
    Back();
    EXPECT_EQ(quitClicks, 1);

    AndroidBackButtonHandler::RegisterActionButton(close);
    Back();
    EXPECT_EQ(closeClicks, 1);
    EXPECT_EQ(quitClicks, 1);
    // the run-time listeners of the button run too, as for a tap
    int runtimeClicks = 0;
    // Added after the first press on this button, so the next one brings this counter to 1 and the
    // persistent one to 2. The button also stays registered from one press to the next.
    close->onClick.AddListener([&] { ++runtimeClicks; });
    Back();
    EXPECT_EQ(closeClicks, 2);
    EXPECT_EQ(runtimeClicks, 1);
}

TEST_F(BackButtonTest, NothingWhenTheButtonCannotBeTapped) {
    MakeHandler(quit);
    struct Case {
        const char* what;
        void (*make)(host::Button&);
        void (*undo)(host::Button&);
    };
    const Case cases[] = {
        {"hidden", [](host::Button& b) { b.gameObject()->SetActive(false); },
         [](host::Button& b) { b.gameObject()->SetActive(true); }},
        {"parent hidden", [](host::Button& b) { b.gameObject()->parent()->SetActive(false); },
         [](host::Button& b) { b.gameObject()->parent()->SetActive(true); }},
        {"disabled", [](host::Button& b) { b.SetEnabled(false); }, [](host::Button& b) { b.SetEnabled(true); }},
        {"not interactable", [](host::Button& b) { b.interactable = false; },
         [](host::Button& b) { b.interactable = true; }},
    };
    // Each case undoes its change before the next, so only one obstacle is tested at a time. The
    // default stays registered throughout.
    for (const Case& c : cases) {
        c.make(*quit);
        Back();
        EXPECT_EQ(quitClicks, 0) << c.what;
        c.undo(*quit);
    }
    // The count must be exactly 1: presses made while the button could not be tapped are dropped,
    // not saved up.
    Back();
    EXPECT_EQ(quitClicks, 1) << "the same button works again once it can be tapped";
    // a destroyed target is no target
    rt->Destroy(quit->gameObject());
    // Gives the runtime a frame to carry out the destruction before the key is pressed. The
    // handler was never told that its target is gone.
    rt->Step(1.0f / 60.0f);
    Back();
    EXPECT_EQ(quitClicks, 1);
}

TEST_F(BackButtonTest, EachNewHandlerTakesOverWithItsDefaultAndOnePressIsOneClick) {
    MakeHandler(quit);
    MakeHandler(close);  // a second handler in the same scene
    // Both handlers are alive in the frame that sees the key. Exactly one click in total shows
    // that they do not each act on the same press.
    Back();
    EXPECT_EQ(closeClicks, 1) << "the newest default is the back action";
    EXPECT_EQ(quitClicks, 0);
}

TEST_F(BackButtonTest, NavigationLoadsByBuildNumberAndQuits) {
    std::string built;
    rt->RegisterScene("First", 0, [&](host::Runtime&) { built = "First"; });
    rt->RegisterScene("Second", 1, [&](host::Runtime&) { built = "Second"; });
    host::GameObject* g = rt->CreateObject("Navigation");
    auto* nav = g->AddComponent<SceneNavigationManager>();
    nav->LoadScene(1);
    // Checked without a step in between, so the scene must be built during the LoadScene call
    // itself.
    EXPECT_EQ(built, "Second");
    EXPECT_EQ(rt->activeScene().name(), "Second");
    EXPECT_FALSE(rt->quitRequested);
    // A temporary attached to no game object: the request must reach the runtime all the same, so
    // Quit cannot depend on an owner.
    SceneNavigationManager().Quit();
    EXPECT_TRUE(rt->quitRequested);
}

}  // namespace
