/*
 * Builds the steering-method button, the steering-side button and the component that places the
 * steering control on a bare canvas, without the run scene. A click stores the next choice and
 * relabels the button, and for the side it also raises an event that moves the control. A change
 * of language relabels the buttons through another shared event. The tests check that chain, how
 * stored values out of range are treated, and that hidden or destroyed objects stop listening.
 */
#include "DrivingFixture.h"

#include "driving/ButtonSteer.h"
#include "driving/ButtonSteerPosition.h"
#include "driving/LeftRightInputManager.h"
#include "host/Audio.h"
#include "host/AudioRecording.h"
#include "host/Ui.h"
#include "services/LocalizationManager.h"

using namespace driving_test;

namespace {

class SettingsButtonsTest : public DrivingTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, since the runtime is used from the next line on.
        DrivingTest::SetUp();
        rt->input.screenSize = {1280.0f, 720.0f};
        host::BuildScope build;
        hud = rt->CreateObject("HUD");
        hud->AddComponent<host::Canvas>();
    }
    // Leaves the new label in labelObject, which the next call overwrites, so the caller must take
    // it before building another button. It opens no build scope of its own and relies on the
    // caller's.
    host::GameObject* ButtonObject(const std::string& name) {
        host::GameObject* g = rt->CreateObject(name, hud);
        g->AddComponent<host::RectTransform>()->sizeDelta = {200.0f, 80.0f};
        g->AddComponent<host::Image>();
        g->AddComponent<host::Button>();
        labelObject = rt->CreateObject(name + "Label", g);
        // The label lies over the button, so it must not take the tap meant for the button below.
        labelObject->AddComponent<host::Text>()->raycastTarget = false;
        return g;
    }
    ButtonSteer* Steer(std::vector<std::string> en = {}, std::vector<std::string> id = {}) {
        host::BuildScope build;
        host::GameObject* g = ButtonObject("Steer");
        auto* b = g->AddComponent<ButtonSteer>();
        b->btn = g->GetComponent<host::Button>();
        b->steerLabel = labelObject->GetComponent<host::Text>();
        // An empty list keeps the labels the component comes with, which lets a test cover the
        // defaults as well as its own set.
        if (!en.empty()) b->steerMethod = en;
        if (!id.empty()) b->steerMethodInd = id;
        return b;
    }
    ButtonSteerPosition* Side() {
        host::BuildScope build;
        host::GameObject* g = ButtonObject("Side");
        auto* b = g->AddComponent<ButtonSteerPosition>();
        b->btn = g->GetComponent<host::Button>();
        b->prefLabel = labelObject->GetComponent<host::Text>();
        return b;
    }
    LeftRightInputManager* Placement() {
        host::BuildScope build;
        host::GameObject* g = rt->CreateObject("Steering", hud);
        g->AddComponent<host::RectTransform>()->sizeDelta = {300.0f, 150.0f};
        auto* lr = g->AddComponent<LeftRightInputManager>();
        // Entry 0 is the left side and entry 1 the right. The offset is measured from the anchor,
        // so on the 1280-wide screen the control sits at x = 200 or, mirrored, at 1280 - 200 =
        // 1080.
        lr->minAnchor = {glm::vec2(0.0f, 0.0f), glm::vec2(1.0f, 0.0f)};
        lr->maxAnchor = {glm::vec2(0.0f, 0.0f), glm::vec2(1.0f, 0.0f)};
        lr->prefsPosition = {glm::vec2(200.0f, 100.0f), glm::vec2(-200.0f, 100.0f)};
        return lr;
    }
    // Taps through the UI system instead of raising onClick directly, so the button has to be
    // reachable on the canvas as well as wired.
    void Click(host::Component* c) { rt->ui().Tap(c->gameObject()); }
    host::RecordingBackend& audio() { return *rt->audio().recording(); }

    host::GameObject* hud = nullptr;
    host::GameObject* labelObject = nullptr;
};

TEST_F(SettingsButtonsTest, SteerButtonCyclesItsLabels) {
    struct Case {
        std::vector<std::string> en, id;
        int language;
        std::vector<std::string> shown;  // label at start, then after each click
    } cases[] = {
        {{}, {}, 0, {"TOUCH", "TILT", "TOUCH"}},
        {{}, {}, 1, {"TOMBOL", "TILT", "TOMBOL"}},
        {{"TOUCH", "TILT", "WHEEL"}, {"TOMBOL", "TILT", "SETIR"}, 0, {"TOUCH", "TILT", "WHEEL", "TOUCH"}},
        {{"TOUCH", "TILT", "WHEEL"}, {"TOMBOL", "TILT", "SETIR"}, 1, {"TOMBOL", "TILT", "SETIR", "TOMBOL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.en.size() << " labels, language " << c.language);
        // Removes what the case before stored, so each one starts from no choice at all.
        prefs().DeleteKey("Steer");
        prefs().SetInt("Localization", c.language);
        ButtonSteer* b = Steer(c.en, c.id);
        Frames(1);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            if (i > 0) Click(b);
            EXPECT_EQ(b->steerLabel->text, c.shown[i]) << "click " << i;
            // The list of labels ends with the first one again, so the number of choices is its
            // size less one. With three labels, clicks 1, 2 and 3 store 1, 2 and 0. Before any
            // click the key is still missing: showing a default does not store it.
            EXPECT_EQ(prefs().GetInt("Steer", -1), i == 0 ? -1 : static_cast<int>(i % (c.shown.size() - 1)));
        }
        EXPECT_EQ(audio().CountStarted("BtnClick"), static_cast<int>(c.shown.size()) - 1);
        audio().ClearHistory();
        // The button goes before the next case builds another of the same name, and its listeners
        // go with it.
        host::DestroyImmediate(b->gameObject());
    }
}

TEST_F(SettingsButtonsTest, LanguageDefaultsToIndonesianAndRelabelsOnEveryChange) {
    // No language is stored here, so the labels come from the default.
    ButtonSteer* b = Steer();
    ButtonSteerPosition* s = Side();
    Frames(1);
    EXPECT_EQ(b->steerLabel->text, "TOMBOL");
    EXPECT_EQ(s->prefLabel->text, "KIRI");
    LocalizationManager::ToggleLocalization();
    // No frame is stepped after the switch, so the new label has to be set while the change is
    // being announced.
    EXPECT_EQ(b->steerLabel->text, "TOUCH");
    EXPECT_EQ(s->prefLabel->text, "LEFT");
    s->gameObject()->SetActive(false);  // a hidden button stops listening
    LocalizationManager::ToggleLocalization();
    EXPECT_EQ(b->steerLabel->text, "TOMBOL");
    EXPECT_EQ(s->prefLabel->text, "LEFT");
    host::DestroyImmediate(b->gameObject());
    host::DestroyImmediate(s->gameObject());
    // The event is static and outlives the buttons. A listener left on it would be called for an
    // object that no longer exists.
    EXPECT_FALSE(LocalizationManager::onLocalizationChanged.HasListeners());
}

TEST_F(SettingsButtonsTest, AStoredValueWithoutItsOwnLabelShowsWhatItSelects) {
    prefs().SetInt("Localization", 0);
    // a method beyond the labels selects the wheel set, shown by the last label; a side the
    // placement does not know goes to the left
    struct Case {
        const char* key;
        int stored;
        const char* shown;
        int afterClick;
    } cases[] = {{"Steer", 2, "TILT", 1}, {"Steer", -4, "TOUCH", 1}, {"SteerPos", 5, "LEFT", 0}, {"SteerPos", -3, "LEFT", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.stored);
        prefs().SetInt(c.key, c.stored);
        const bool steer = std::string(c.key) == "Steer";
        // Both arms need one common type, hence the cast to the base class. The label below is
        // then fetched through the matching concrete type.
        host::Component* b = steer ? static_cast<host::Component*>(Steer()) : Side();
        host::Text* label = steer ? static_cast<ButtonSteer*>(b)->steerLabel.get() : static_cast<ButtonSteerPosition*>(b)->prefLabel.get();
        Frames(1);
        EXPECT_EQ(label->text, c.shown);
        Click(b);
        EXPECT_EQ(prefs().GetInt(c.key, -1), c.afterClick);
        host::DestroyImmediate(b->gameObject());
    }
}

TEST_F(SettingsButtonsTest, ClickListenersLeaveWithTheButton) {
    ButtonSteer* b = Steer();
    Frames(1);
    b->gameObject()->SetActive(false);
    EXPECT_EQ(b->btn->onClick.listenerCount(), 0u);
    b->gameObject()->SetActive(true);
    // One listener again, not two. With two, a single click would step through both labels and
    // store 0 instead of the 1 expected below.
    EXPECT_EQ(b->btn->onClick.listenerCount(), 1u);
    Click(b);
    EXPECT_EQ(prefs().GetInt("Steer", -1), 1);
}

TEST_F(SettingsButtonsTest, SidePreferenceMovesTheSteeringControl) {
    prefs().SetInt("Localization", 0);
    LeftRightInputManager* lr = Placement();
    int placed = 0;
    // Added after the control was first placed, so the count of 1 further down stands for the move
    // made by the click.
    lr->onChanged.Add(this, [&] { ++placed; });
    std::vector<int> raised;
    ButtonSteerPosition::onChange.Add(this, [&](int id) { raised.push_back(id); });
    ButtonSteerPosition* s = Side();
    Frames(1);
    EXPECT_EQ(lr->rect->anchoredPosition, glm::vec2(200.0f, 100.0f));
    EXPECT_EQ(s->prefLabel->text, "LEFT");

    Click(s);
    EXPECT_EQ(prefs().GetInt("SteerPos", -1), 1);
    EXPECT_EQ(s->prefLabel->text, "RIGHT");
    EXPECT_EQ(raised, std::vector<int>{1});
    EXPECT_EQ(lr->Position(), 1);
    EXPECT_EQ(lr->rect->anchorMin, glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(lr->rect->anchoredPosition, glm::vec2(-200.0f, 100.0f));
    EXPECT_EQ(placed, 1);

    Click(s);
    EXPECT_EQ(raised, (std::vector<int>{1, 0}));
    EXPECT_EQ(lr->rect->anchoredPosition, glm::vec2(200.0f, 100.0f));

    // The click that follows would move the control to the right, so a position still at 0 shows
    // that it was not told.
    lr->gameObject()->SetActive(false);  // an inactive manager no longer listens
    Click(s);
    EXPECT_EQ(lr->Position(), 0);
}

TEST_F(SettingsButtonsTest, PlacementStartsOnTheStoredSide) {
    struct Case {
        int stored;
        int placed;
    } cases[] = {{0, 0}, {1, 1}, {5, 0}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs().SetInt("SteerPos", c.stored);
        LeftRightInputManager* lr = Placement();
        // Checked straight after building, with no frame between, so the control never shows on
        // the wrong side first.
        EXPECT_EQ(lr->Position(), c.placed);
        EXPECT_EQ(lr->rect->anchoredPosition, c.placed == 0 ? glm::vec2(200.0f, 100.0f) : glm::vec2(-200.0f, 100.0f));
        host::DestroyImmediate(lr->gameObject());
    }
}

}  // namespace
