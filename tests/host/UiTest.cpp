#include "host/Log.h"
#include "host/Runtime.h"
#include "host/Ui.h"
#include "host/UiShapeLayout.h"
#include "host/UiTextGrowth.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace host;
using ::testing::ElementsAre;

namespace {

// A held on-screen pedal: raw pointer down and up callbacks.
class Pedal : public Behaviour<Pedal>, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool isPressed = false;
    int downs = 0;
    int ups = 0;
    // Pointer ids are kept in press order, so a test can check that two held widgets belong to
    // different pointers.
    std::vector<int> pointers;
    void OnPointerDown(const PointerEventData& d) override {
        isPressed = true;
        ++downs;
        pointers.push_back(d.pointerId);
    }
    void OnPointerUp(const PointerEventData&) override {
        isPressed = false;
        ++ups;
    }
};

// The target of wired listeners. It sits inside the subtree that gets copied, so a copy has a
// Counter of its own to call.
class Counter : public Behaviour<Counter> {
public:
    int hits = 0;
    int last = 0;
    void Hit() { ++hits; }
    void SetValue(int v) { last = v; }
};

// A click handler that can share an object with a Button, showing whether a click reaches the
// other handlers when the button refuses it.
class ClickTaker : public Behaviour<ClickTaker>, public IPointerClickHandler {
public:
    int clicks = 0;
    void OnPointerClick(const PointerEventData&) override { ++clicks; }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // At this size the canvas scale is 1 with default settings, which the pixel positions in
        // the tests depend on.
        rt.input.screenSize = {1280.0f, 720.0f};
    }

    GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject* g = NewObject(name);
        g->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return g;
    }
    // The position is measured from the anchor, by default the parent's centre: {150, 150}
    // directly under a canvas lands at pixel {790, 510}.
    static RectTransform* Place(GameObject* g, glm::vec2 pos, glm::vec2 size) {
        auto* r = g->AddComponent<RectTransform>();
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return r;
    }
    // An image widget anchored at its parent's centre.
    static GameObject* Panel(GameObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
        GameObject* g = NewObject(name, parent);
        Place(g, pos, size);
        g->AddComponent<Image>();
        return g;
    }
    // The listener records the name in the fixture's clicks. It is a run-time listener, so
    // RemoveAllListeners drops it and copies of the button do not have it.
    Button* MakeButton(GameObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
        auto* b = Panel(parent, name, pos, size)->AddComponent<Button>();
        b->onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    // A tap at a screen point with a fresh pointer; returns the name of what got the click.
    std::string TapAt(glm::vec2 p) {
        // Press and release share one pointer id and one point, as a click requires. An empty
        // result means that no object took the click.
        ui().PressAt(p, 7);
        GameObject* g = ui().ReleaseAt(p, 7);
        return g ? g->name : "";
    }
    UiSystem& ui() { return rt.ui(); }

    Runtime rt;
    std::vector<std::string> clicks;
    const glm::vec2 center{640.0f, 360.0f};
};

// Layout goes through scaling and rotation in floating point, so points are compared within a
// thousandth of a pixel.
void ExpectNear(glm::vec2 actual, glm::vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// ---------------------------------------------------------------- listeners

TEST_F(UiTest, RemoveAllListenersKeepsWiredOnesAndCopiesKeepOnlyWiredOnes) {
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* panel = NewObject("panel", canvas);
    Counter* counter = NewObject("counter", panel)->AddComponent<Counter>();
    Button* btn = MakeButton(panel, "btn", {0, 0}, {100, 100});
    std::vector<std::string> order;
    btn->onClick.AddPersistentListener([&] { order.push_back("wired"); });
    btn->onClick.AddPersistentListener(counter, &Counter::Hit);
    btn->onClick.AddPersistentListener(counter, &Counter::SetValue, 2);
    // Only the address matters: it is the identity under which a listener is replaced or removed.
    int owner = 0;
    btn->onClick.AddListener(&owner, [&] { order.push_back("keyed"); });
    btn->onClick.AddListener(&owner, [&] { order.push_back("keyed"); });  // same identity: replaced
    btn->onClick.AddListener([&] { order.push_back("anonymous"); });

    EXPECT_TRUE(btn->Click());
    // Wired listeners run before run-time ones, and \"keyed\" appears once although it was added
    // twice.
    EXPECT_THAT(order, ElementsAre("wired", "keyed", "anonymous"));
    EXPECT_EQ(clicks, std::vector<std::string>{"btn"});
    EXPECT_EQ(counter->hits, 1);
    EXPECT_EQ(counter->last, 2);

    btn->onClick.RemoveListener(&owner);
    order.clear();
    btn->Click();
    EXPECT_THAT(order, ElementsAre("wired", "anonymous"));

    // the copy calls its own counter through the wired listener and has no run-time ones
    GameObject* copy = Instantiate(*panel, canvas);
    Button* copyBtn = copy->Find("btn")->GetComponent<Button>();
    Counter* copyCounter = copy->Find("counter")->GetComponent<Counter>();
    // The original has run-time listeners at this moment; the copy has none but keeps the three
    // wired ones.
    EXPECT_EQ(copyBtn->onClick.listenerCount(), 0u);
    EXPECT_EQ(copyBtn->onClick.GetPersistentEventCount(), 3u);
    order.clear();
    clicks.clear();
    // Taking a baseline makes the check independent of the value the copy's counter starts with.
    const int copiedHits = copyCounter->hits;
    copyBtn->Click();
    EXPECT_THAT(order, ElementsAre("wired"));
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(copyCounter->hits, copiedHits + 1);
    // Two clicks on the original account for this 2; the copy's click must not have reached the
    // original's counter.
    EXPECT_EQ(counter->hits, 2);

    btn->onClick.RemoveAllListeners();
    order.clear();
    clicks.clear();
    copy->SetActive(false);  // it lies on top of the original
    // Unlike Click, Tap goes through the screen position, so the copy had to be switched off first
    // or it would have received the press.
    ui().Tap(btn->gameObject());
    EXPECT_THAT(order, ElementsAre("wired"));
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(counter->hits, 3);
}

TEST_F(UiTest, ListenerRemovingAllDuringAClickStillLetsThatClickFinish) {
    auto* btn = Panel(MakeCanvas("canvas"), "btn", {0, 0}, {100, 100})->AddComponent<Button>();
    int later = 0;
    // The first listener empties the list while it is being called. The second was present when
    // the click began and still runs, so the call must not depend on the live list staying intact.
    btn->onClick.AddListener(btn, [btn] { btn->onClick.RemoveAllListeners(); });
    btn->onClick.AddListener([&] { ++later; });
    btn->Click();
    EXPECT_EQ(later, 1);  // present when the click was raised
    btn->Click();
    EXPECT_EQ(later, 1);
}

// ---------------------------------------------------------------- routing

TEST_F(UiTest, PressGoesToTheTopmostTarget) {
    GameObject* canvas = MakeCanvas("canvas");
    Button* back = MakeButton(canvas, "back", {0, 0}, {400, 400});
    Button* front = MakeButton(canvas, "front", {0, 0}, {100, 100});  // later sibling: on top
    GameObject* label = NewObject("label", front->gameObject());
    label->AddComponent<Text>()->text = "GO";
    // As a child of back, inner is drawn after it but before front. It lies outside front's
    // 100-unit square, so the two do not compete yet.
    Button* inner = MakeButton(back->gameObject(), "inner", {150, 150}, {50, 50});  // child of back

    EXPECT_EQ(TapAt(center), "front");  // the label is hit and hands the press to its button
    EXPECT_EQ(TapAt(center + glm::vec2(150, 150)), "inner");
    // This point is within 200 units of the centre on both axes, so it is on back, but outside
    // both front and inner.
    EXPECT_EQ(TapAt(center + glm::vec2(100, -100)), "back");
    EXPECT_EQ(TapAt({10, 10}), "");

    // graphics that are not raycast targets let the press through
    front->GetComponent<Image>()->raycastTarget = false;
    // The label must be switched off as well: if it were still hit, it would hand the press to
    // front.
    label->GetComponent<Text>()->raycastTarget = false;
    EXPECT_EQ(TapAt(center), "back");
    front->GetComponent<Image>()->raycastTarget = true;
    front->gameObject()->SetActive(false);
    EXPECT_EQ(TapAt(center), "back");
    front->gameObject()->SetActive(true);
    inner->gameObject()->SetParent(canvas, false);  // now drawn after front
    // Resetting the position is needed because inner's offset now counts from the canvas; at the
    // centre it competes with front and wins as the later sibling.
    inner->GetComponent<RectTransform>()->anchoredPosition = {0, 0};
    EXPECT_EQ(TapAt(center), "inner");

    // a canvas with a higher sorting order is on top, whatever the creation order
    GameObject* overlay = MakeCanvas("overlay", 5);
    MakeButton(overlay, "popup", {0, 0}, {60, 60});
    EXPECT_EQ(TapAt(center), "popup");
    // The same overlay now sorts below the default order of 0, so its popup is covered again.
    overlay->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(TapAt(center), "inner");
    // Eight of the nine taps hit a button; the one at {10, 10} hit none and left no entry.
    EXPECT_THAT(clicks, ElementsAre("front", "inner", "back", "back", "back", "inner", "popup", "inner"));
}

TEST_F(UiTest, NonInteractableButtonsAndCanvasGroups) {
    GameObject* canvas = MakeCanvas("canvas");
    Button* back = MakeButton(canvas, "back", {0, 0}, {400, 400});
    Button* front = MakeButton(canvas, "front", {0, 0}, {100, 100});
    ClickTaker* taker = front->gameObject()->AddComponent<ClickTaker>();

    // a non-interactable button swallows the press: nothing below acts either
    front->interactable = false;
    // Both buttons are centred on the same point, so a tap aimed at back lands on front. Front is
    // returned even though its button refused, because the object's other handler took the click.
    EXPECT_EQ(ui().Tap(back->gameObject()), front->gameObject());  // a finger on back's centre
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(taker->clicks, 1);  // other click handlers of the object still hear the tap
    // Click differs from a tap here: with an unusable button it returns false and leaves the
    // object's other handlers alone as well.
    EXPECT_FALSE(front->Click());
    EXPECT_EQ(taker->clicks, 1);

    // a group that is not interactable does the same to the buttons below it
    front->interactable = true;
    auto* group = front->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    EXPECT_FALSE(front->IsInteractable());
    ui().Tap(front->gameObject());
    EXPECT_TRUE(clicks.empty());
    group->SetEnabled(false);  // a disabled group has no say
    EXPECT_TRUE(front->IsInteractable());
    // The group goes back to refusing interaction, so the final tap shows that an unblocked ray
    // skips front altogether instead of being swallowed by it.
    group->SetEnabled(true);

    // a group that does not block raycasts lets the press through to what lies beneath
    group->blocksRaycasts = false;
    EXPECT_EQ(TapAt(center), "back");
    EXPECT_EQ(clicks, std::vector<std::string>{"back"});
}

TEST_F(UiTest, ClickActsAsATapWouldOnlyOnAUsableButton) {
    GameObject* canvas = MakeCanvas("canvas");
    Button* btn = MakeButton(canvas, "btn", {0, 0}, {100, 100});
    auto* trigger = btn->gameObject()->AddComponent<EventTrigger>();
    int triggerClicks = 0;
    trigger->AddListener(EventTriggerType::PointerClick, [&](const PointerEventData&) { ++triggerClicks; });
    ClickTaker* taker = btn->gameObject()->AddComponent<ClickTaker>();
    Pedal* pedal = btn->gameObject()->AddComponent<Pedal>();

    // The click is passed to the whole object: the button's own listeners, the event trigger and
    // the separate click handler each run once.
    EXPECT_TRUE(btn->Click());
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(triggerClicks, 1);
    EXPECT_EQ(taker->clicks, 1);
    EXPECT_EQ(pedal->downs, 0);  // only the click, no press

    // An inactive object and a disabled button are checked separately, since either one alone must
    // stop Click.
    btn->gameObject()->SetActive(false);
    EXPECT_FALSE(btn->Click());
    btn->gameObject()->SetActive(true);
    btn->SetEnabled(false);
    EXPECT_FALSE(btn->Click());
    EXPECT_EQ(clicks.size(), 1u);
    // The event trigger stayed silent too, so the refusal comes before any handler is called.
    EXPECT_EQ(triggerClicks, 1);
}

// ---------------------------------------------------------------- keyboard and gamepad

// Enter presses the open popup's main button exactly as a tap, the arrows and Tab walk its
// usable buttons, the topmost popup is the open one, and its hint names the device's key.
TEST_F(UiTest, KeysWorkTheTopmostOpenPopup) {
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* under = Panel(canvas, "under", {0, 0}, {600, 400});
    Button* a = MakeButton(under, "a", {-100, 0}, {80, 60});
    under->AddComponent<FocusGroup>()->buttons = {Ref<Button>(a)};
    GameObject* popup = Panel(canvas, "popup", {0, 0}, {600, 400});
    Button* main = MakeButton(popup, "main", {-200, 0}, {80, 60});
    Button* off = MakeButton(popup, "off", {0, 0}, {80, 60});
    Button* last = MakeButton(popup, "last", {200, 0}, {80, 60});
    Pedal* pedal = main->gameObject()->AddComponent<Pedal>();
    off->interactable = false;
    auto* group = popup->AddComponent<FocusGroup>();
    group->buttons = {Ref<Button>(main), Ref<Button>(off), Ref<Button>(last)};
    GameObject* hintObject = Panel(main->gameObject(), "hint", {0, 0}, {40, 20});
    group->hint = hintObject->AddComponent<Text>();
    auto key = [&](const char* k) {
        rt.input.PressKey(k);
        rt.Step(1.0f / 60.0f);
        rt.input.ReleaseKey(k);
    };
    rt.Step(1.0f / 60.0f);
    EXPECT_EQ(ui().OpenFocusGroup(), group) << "the one drawn on top";
    EXPECT_EQ(ui().FocusedButton(), main);
    EXPECT_FALSE(hintObject->activeSelf()) << "no hint while a pointer is used";
    key("Return");
    EXPECT_THAT(clicks, ElementsAre("main"));
    EXPECT_EQ(pedal->downs, 1) << "a whole tap: press and release";
    EXPECT_EQ(pedal->ups, 1);
    rt.input.lastDevice = InputDevice::Keyboard;  // as a key press sets it
    key("Tab");
    EXPECT_EQ(ui().FocusedButton(), last) << "the unusable button is skipped";
    rt.Step(1.0f / 60.0f);
    EXPECT_EQ(hintObject->parent(), last->gameObject()) << "the key's name moves with the focus";
    key("Right");
    EXPECT_EQ(ui().FocusedButton(), last) << "nothing further right: the focus stays";
    key("Left");
    EXPECT_EQ(ui().FocusedButton(), main) << "the nearest usable button to the left";
    rt.input.PressKey("Left Shift");
    key("Tab");
    rt.input.ReleaseKey("Left Shift");
    EXPECT_EQ(ui().FocusedButton(), last) << "Shift+Tab walks back, round the first";
    key("Space");
    EXPECT_THAT(clicks, ElementsAre("main", "last"));

    rt.input.lastDevice = InputDevice::Gamepad;
    rt.Step(1.0f / 60.0f);
    EXPECT_TRUE(hintObject->activeSelf());
    EXPECT_EQ(group->hint->text, "A");
    rt.input.lastDevice = InputDevice::Keyboard;
    rt.Step(1.0f / 60.0f);
    EXPECT_EQ(group->hint->text, "ENTER");

    popup->SetActive(false);
    EXPECT_EQ(ui().OpenFocusGroup(), under->GetComponent<FocusGroup>());
    EXPECT_EQ(ui().FocusedButton(), a) << "the next popup starts on its main button";
    key("Return");
    EXPECT_THAT(clicks, ElementsAre("main", "last", "a"));
    a->interactable = false;
    EXPECT_EQ(ui().OpenFocusGroup(), nullptr) << "nothing to press: no popup open";
    key("Return");
    EXPECT_EQ(clicks.size(), 3u);
}

// The arrows follow the screen, not the list: in a grid listed row by row, Down goes to the
// button below. A screen left open under a popup gets its focus back when the popup closes,
// while a popup opened again starts on its main button; only the popup on top names its key.
TEST_F(UiTest, ArrowsFollowTheScreenAndAScreenUnderAPopupKeepsItsFocus) {
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* screen = Panel(canvas, "screen", {0, 0}, {1200, 700});
    std::vector<Button*> grid;  // two rows of three, listed row by row
    for (int i = 0; i < 6; ++i)
        grid.push_back(MakeButton(screen, "g" + std::to_string(i), {-100.0f + 100.0f * (i % 3), 100.0f - 120.0f * (i / 3)},
                                  {80, 60}));
    Button* wide = MakeButton(screen, "wide", {0, -260}, {400, 60});  // under the whole grid
    auto* group = screen->AddComponent<FocusGroup>();
    for (Button* b : grid) group->buttons.emplace_back(b);
    group->buttons.emplace_back(wide);
    GameObject* screenHint = Panel(grid[0]->gameObject(), "screenHint", {0, 0}, {40, 20});
    group->hint = screenHint->AddComponent<Text>();
    rt.input.lastDevice = InputDevice::Keyboard;
    auto key = [&](const char* k) {
        rt.input.PressKey(k);
        rt.Step(1.0f / 60.0f);
        rt.input.ReleaseKey(k);
    };
    rt.Step(1.0f / 60.0f);
    ASSERT_EQ(ui().FocusedButton(), grid[0]);
    key("Down");
    EXPECT_EQ(ui().FocusedButton(), grid[3]) << "straight down, not the next in the list";
    key("Right");
    EXPECT_EQ(ui().FocusedButton(), grid[4]);
    key("Up");
    EXPECT_EQ(ui().FocusedButton(), grid[1]);
    key("Up");
    EXPECT_EQ(ui().FocusedButton(), grid[1]) << "the top row: the focus stays";
    grid[4]->interactable = false;
    key("Down");
    EXPECT_EQ(ui().FocusedButton(), grid[3]) << "past the unusable one, to the nearest below";
    key("Down");
    EXPECT_EQ(ui().FocusedButton(), wide);
    grid[4]->interactable = true;
    key("Up");
    EXPECT_EQ(ui().FocusedButton(), grid[4]) << "the one above the wide button's middle";
    key("Right");
    EXPECT_EQ(ui().FocusedButton(), grid[5]);
    rt.Step(1.0f / 60.0f);
    EXPECT_TRUE(screenHint->activeSelf());

    // a popup over the screen, as a purchase's confirmation
    GameObject* popup = Panel(canvas, "popup", {0, 0}, {600, 400});
    Button* ok = MakeButton(popup, "ok", {-100, 0}, {80, 60});
    Button* close = MakeButton(popup, "close", {100, 0}, {80, 60});
    auto* popupGroup = popup->AddComponent<FocusGroup>();
    popupGroup->buttons = {Ref<Button>(ok), Ref<Button>(close)};
    GameObject* popupHint = Panel(ok->gameObject(), "popupHint", {0, 0}, {40, 20});
    popupGroup->hint = popupHint->AddComponent<Text>();
    rt.Step(1.0f / 60.0f);
    EXPECT_EQ(ui().FocusedButton(), ok);
    EXPECT_TRUE(popupHint->activeSelf());
    EXPECT_FALSE(screenHint->activeSelf()) << "one key name: the popup's on top";
    key("Tab");
    EXPECT_EQ(ui().FocusedButton(), close);
    popup->SetActive(false);
    rt.Step(1.0f / 60.0f);
    EXPECT_EQ(ui().FocusedButton(), grid[5]) << "back where the screen's focus was";
    EXPECT_TRUE(screenHint->activeSelf());
    popup->SetActive(true);
    EXPECT_EQ(ui().FocusedButton(), ok) << "a popup opened again starts on its main button";
}

TEST_F(UiTest, ClickNeedsTheReleaseOverThePressedButton) {
    GameObject* canvas = MakeCanvas("canvas");
    Button* a = MakeButton(canvas, "a", {-200, 0}, {100, 100});
    Button* b = MakeButton(canvas, "b", {200, 0}, {100, 100});
    // The two points are {440, 360} and {840, 360}, the centres of the buttons.
    const glm::vec2 pa = center + glm::vec2(-200, 0), pb = center + glm::vec2(200, 0);

    EXPECT_EQ(ui().PressAt(pa, 3), a->gameObject());
    EXPECT_TRUE(a->isPressed());
    EXPECT_EQ(a->currentTint(), a->colors.pressedColor);
    ui().MoveTo(pb, 3);
    EXPECT_FALSE(a->isPressed());  // held, but the finger left it
    EXPECT_FALSE(b->isPressed());
    // The release lands on b, but the press belongs to a, so neither gets a click.
    EXPECT_EQ(ui().ReleaseAt(pb, 3), nullptr);
    EXPECT_TRUE(clicks.empty());

    ui().PressAt(pa, 3);
    ui().MoveTo({10, 10}, 3);
    // Leaving the button does not cancel the press. Coming back restores the pressed look, and the
    // release may be anywhere on the button, here 20 pixels off its centre.
    ui().MoveTo(pa + glm::vec2(20, 20), 3);
    EXPECT_TRUE(a->isPressed());
    EXPECT_EQ(ui().ReleaseAt(pa + glm::vec2(20, 20), 3), a->gameObject());
    EXPECT_EQ(clicks, std::vector<std::string>{"a"});
    EXPECT_EQ(a->currentTint(), a->colors.normalColor);

    // a mouse hovering highlights; a release with nothing held does nothing
    ui().MoveTo(pb, 0);
    // Nothing is held, so this is pure hovering; the button lights up without counting as pressed.
    EXPECT_TRUE(b->isHighlighted());
    EXPECT_EQ(b->currentTint(), b->colors.highlightedColor);
    EXPECT_EQ(ui().ReleaseAt(pb, 0), nullptr);
    b->interactable = false;
    // The pointer still rests on b, so the disabled tint takes precedence over the highlight.
    EXPECT_EQ(b->currentTint(), b->colors.disabledColor);
}

TEST_F(UiTest, DragReportsDeltasAndPressPosition) {
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* wheel = Panel(canvas, "wheel", {0, 0}, {200, 200});
    auto* trigger = wheel->AddComponent<EventTrigger>();
    struct Seen {
        std::string what;
        glm::vec2 position, delta, press;
    };
    std::vector<Seen> seen;
    // Returns a listener that remembers its label by value and the shared list by reference; the
    // list outlives the calls because both are local to this test.
    auto record = [&](const char* what) {
        return [&seen, what](const PointerEventData& d) { seen.push_back({what, d.position, d.delta, d.pressPosition}); };
    };
    trigger->AddListener(EventTriggerType::PointerDown, record("down"));
    trigger->AddListener(EventTriggerType::BeginDrag, record("begin"));
    trigger->AddListener(EventTriggerType::Drag, record("drag"));
    trigger->AddListener(EventTriggerType::EndDrag, record("end"));
    trigger->AddListener(EventTriggerType::PointerUp, record("up"));
    trigger->AddListener(EventTriggerType::PointerClick, record("click"));

    ui().PressAt(center, 1);
    ui().MoveTo(center, 1);  // no movement: no drag
    // The first real movement raises two events, begin and then drag, and the drag already carries
    // the full {10, 0}.
    ui().MoveTo(center + glm::vec2(10, 0), 1);
    ui().MoveTo(center + glm::vec2(10, 20), 1);
    ui().MoveTo({1000, 700}, 1);  // the drag goes on off the widget
    ui().ReleaseAt({1000, 700}, 1);

    std::vector<std::string> names;
    for (auto& s : seen) names.push_back(s.what);
    // Up is sent before end. Indexes 2 to 4 are therefore the three drags that are checked below.
    EXPECT_THAT(names, ElementsAre("down", "begin", "drag", "drag", "drag", "up", "end"));  // no click off it
    ExpectNear(seen[0].delta, {0, 0});
    ExpectNear(seen[2].delta, {10, 0});
    ExpectNear(seen[3].delta, {0, 20});
    // The last step runs from {650, 380} to {1000, 700}, so its delta is {350, 320}, counted from
    // the previous move and not from the press.
    ExpectNear(seen[4].delta, glm::vec2(1000, 700) - (center + glm::vec2(10, 20)));
    ExpectNear(seen[4].position, {1000, 700});
    // The press position stays at {640, 360} in every event, including those raised off the
    // widget.
    for (auto& s : seen) ExpectNear(s.press, center);
}

TEST_F(UiTest, SeveralPointersHoldSeveralWidgets) {
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* gasGo = Panel(canvas, "gas", {500, -250}, {150, 150});
    GameObject* leftGo = Panel(canvas, "left", {-500, -250}, {150, 150});
    Pedal* gas = gasGo->AddComponent<Pedal>();
    Pedal* left = leftGo->AddComponent<Pedal>();
    // With the centre at {640, 360} these are {1140, 110} and {140, 110}.
    const glm::vec2 pg = center + glm::vec2(500, -250), pl = center + glm::vec2(-500, -250);

    // through the frame's input phase, as the platform delivers them
    rt.input.QueuePointer({1, PointerPhase::Down, pg});
    rt.input.QueuePointer({2, PointerPhase::Down, pl});
    // One frame must deliver both queued presses, each tied to its own pointer id.
    rt.Step(0.016f);
    EXPECT_TRUE(gas->isPressed);
    EXPECT_TRUE(left->isPressed);
    EXPECT_EQ(ui().heldCount(), 2u);
    EXPECT_EQ(ui().PressedObject(2), leftGo);

    // One pointer lifts while the other moves by 5 pixels inside its pedal; the events must not
    // affect each other.
    rt.input.QueuePointer({2, PointerPhase::Up, pl});
    rt.input.QueuePointer({1, PointerPhase::Move, pg + glm::vec2(5, 5)});
    rt.Step(0.016f);
    EXPECT_TRUE(gas->isPressed);
    EXPECT_FALSE(left->isPressed);

    // a second down for a pointer still held ends the first press (its release was lost)
    rt.input.QueuePointer({1, PointerPhase::Down, pl});
    rt.Step(0.016f);
    EXPECT_FALSE(gas->isPressed);
    // The lost release was made up exactly once, before the same pointer began to hold the left
    // pedal.
    EXPECT_EQ(gas->ups, 1);
    EXPECT_TRUE(left->isPressed);
    rt.input.QueuePointer({1, PointerPhase::Up, pl});
    rt.Step(0.016f);
    EXPECT_EQ(ui().heldCount(), 0u);

    // headless helpers hold separate pointers too
    EXPECT_EQ(ui().Press(gasGo), gasGo);
    EXPECT_EQ(ui().Press(leftGo), leftGo);
    EXPECT_TRUE(gas->isPressed && left->isPressed);
    // Press takes no pointer id, so the helper must pick a free one for each widget it holds.
    EXPECT_NE(gas->pointers.back(), left->pointers.back());
    ui().Release(leftGo);
    EXPECT_TRUE(gas->isPressed);
    EXPECT_FALSE(left->isPressed);
    ui().Release(gasGo);
    EXPECT_FALSE(gas->isPressed);
}

TEST_F(UiTest, WidgetDeactivatedWhilePressedGetsItsRelease) {
    GameObject* canvas = MakeCanvas("canvas");
    GameObject* touchSet = NewObject("touchInput", canvas);
    GameObject* gasGo = Panel(touchSet, "gas", {0, 0}, {150, 150});
    Pedal* gas = gasGo->AddComponent<Pedal>();
    Button* btn = gasGo->AddComponent<Button>();
    int clicked = 0;
    btn->onClick.AddListener([&] { ++clicked; });

    ui().Press(gasGo);
    EXPECT_TRUE(gas->isPressed);
    // The release is sent within this call: the checks below see it although no frame has run.
    touchSet->SetActive(false);  // the control set is switched away
    EXPECT_FALSE(gas->isPressed);
    EXPECT_EQ(gas->ups, 1);
    EXPECT_EQ(ui().heldCount(), 0u);
    touchSet->SetActive(true);
    // Reactivating the object does not revive the press, so there is nothing left to release.
    EXPECT_EQ(ui().Release(gasGo), nullptr);  // the press is over: no click, no second release
    EXPECT_EQ(gas->ups, 1);
    EXPECT_EQ(clicked, 0);

    // disabling only the pedal: it gets its release with the next frame's input, while the
    // button on the same object keeps the press and clicks on release
    ui().Press(gasGo);
    gas->SetEnabled(false);
    EXPECT_TRUE(gas->isPressed);
    // Disabling a component, unlike deactivating its object, is noticed only when a frame
    // processes input, which is why the pedal still counted as pressed above.
    rt.Step(0.016f);
    EXPECT_FALSE(gas->isPressed);
    EXPECT_EQ(gas->ups, 2);
    gas->SetEnabled(true);
    // The object stays held because its button is still enabled, so this release clicks; the pedal
    // already had its own and gets no second one.
    EXPECT_EQ(ui().Release(gasGo), gasGo);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(gas->ups, 2);  // released once only

    // destroyed during a frame: released when the removal happens, before the pedal goes
    ui().Press(gasGo);
    // Requests the destruction from inside a frame's update, then forgets the victim so that later
    // frames do not ask again.
    struct Destroyer : Behaviour<Destroyer> {
        GameObject* victim = nullptr;
        void Update() override {
            if (victim) Destroy(victim);
            victim = nullptr;
        }
    };
    // Reads the pedal's count while the object is being destroyed. That works only if the release
    // was sent earlier and the pedal still exists.
    struct Watch : Behaviour<Watch> {
        Pedal* pedal = nullptr;
        int* seen = nullptr;
        void OnDestroy() override { *seen = pedal->ups; }
    };
    // The value -1 stands for \"OnDestroy has not run\", which no release count can equal.
    int upsSeen = -1;
    auto* w = gasGo->AddComponent<Watch>();
    w->pedal = gas;
    w->seen = &upsSeen;
    NewObject("destroyer")->AddComponent<Destroyer>()->victim = touchSet;
    rt.Step(0.016f);
    // Three releases in total: one from deactivation, one from disabling the pedal and one from
    // destruction.
    EXPECT_EQ(upsSeen, 3);
    EXPECT_EQ(ui().heldCount(), 0u);
    // A release forced by destruction ends the press without a click; the 1 is from the earlier
    // tap on the button.
    EXPECT_EQ(clicked, 1);
}

TEST_F(UiTest, HelpersPressWhateverCoversTheWidget) {
    GameObject* canvas = MakeCanvas("canvas");
    Button* under = MakeButton(canvas, "under", {0, 0}, {100, 100});
    GameObject* cover = Panel(canvas, "cover", {0, 0}, {300, 300});  // a popup's backdrop
    // Tap aims at the widget's centre but goes by what lies on top there. The cover stops the
    // press although nothing on it reacts.
    EXPECT_EQ(ui().Tap(under->gameObject()), nullptr);  // the backdrop has no handler
    EXPECT_TRUE(clicks.empty());
    cover->SetActive(false);
    EXPECT_EQ(ui().Tap(under->gameObject()), under->gameObject());
    EXPECT_EQ(clicks, std::vector<std::string>{"under"});
}

// ---------------------------------------------------------------- layout

TEST_F(UiTest, AnchorsFollowTheScreenAtEveryAspectRatio) {
    GameObject* canvasGo = MakeCanvas("canvas");
    Canvas* canvas = canvasGo->GetComponent<Canvas>();
    // a corner button: bottom right, 20 units in from both edges
    GameObject* corner = Panel(canvasGo, "corner", {-20, 20}, {200, 100});
    auto* rc = corner->GetComponent<RectTransform>();
    // Anchors and pivot meet in the bottom-right corner, so the offset places that corner: 1280 -
    // 20 gives a right edge of 1260, and 200 units of width put the left edge at 1060.
    rc->anchorMin = rc->anchorMax = rc->pivot = {1, 0};
    // a bar across the top, 20 units in from the sides, 10 down from the top, 80 high
    GameObject* bar = Panel(canvasGo, "bar", {0, -10}, {-40, 80});
    auto* rb = bar->GetComponent<RectTransform>();
    // Stretched anchors make the size relative to the parent: the width is 1280 - 40 = 1240,
    // centred from 20 to 1260. The top edge is at 720 - 10 = 710 and the bottom at 630.
    rb->anchorMin = {0, 1};
    rb->anchorMax = {1, 1};
    rb->pivot = {0.5f, 1};
    // an icon at the bar's bottom-left
    GameObject* icon = Panel(bar, "icon", {10, 10}, {50, 50});
    auto* ri = icon->GetComponent<RectTransform>();
    // The icon is measured from its parent, the bar, whose corner is {20, 630} in the first case,
    // so it starts at {30, 640}.
    ri->anchorMin = ri->anchorMax = ri->pivot = {0, 0};

    struct Case {
        glm::vec2 screen;
        float match;
        float scale;
        UiRect corner, bar, icon;  // screen pixels
    };
    // Match 0 scales by width and match 1 by height: 2400 / 1280 is 1.875, while 1080 / 720 is
    // 1.5. At 1920 by 1080 both ratios are 1.5.
    const Case cases[] = {
        {{1280, 720}, 0.0f, 1.0f, {{1060, 20}, {1260, 120}}, {{20, 630}, {1260, 710}}, {{30, 640}, {80, 690}}},
        {{1920, 1080}, 0.0f, 1.5f, {{1590, 30}, {1890, 180}}, {{30, 945}, {1890, 1065}}, {{45, 960}, {120, 1035}}},
        // a wide phone matched on the height: the canvas is 1600 x 720 units
        {{2400, 1080}, 1.0f, 1.5f, {{2070, 30}, {2370, 180}}, {{30, 945}, {2370, 1065}}, {{45, 960}, {120, 1035}}},
        // the same phone matched on the width: the canvas is 1280 x 576 units
        {{2400, 1080}, 0.0f, 1.875f, {{1987.5f, 37.5f}, {2362.5f, 225}}, {{37.5f, 911.25f}, {2362.5f, 1061.25f}},
         {{56.25f, 930}, {150, 1023.75f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        rt.input.screenSize = c.screen;
        // No frame runs after these changes, so scale, corners and raycasts must be worked out
        // from the current values.
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f);
        const std::pair<GameObject*, UiRect> expected[] = {{corner, c.corner}, {bar, c.bar}, {icon, c.icon}};
        for (auto& [g, r] : expected) {
            SCOPED_TRACE(g->name);
            const auto corners = g->GetComponent<RectTransform>()->GetWorldCorners();
            // Corners run clockwise from the bottom left: bottom left, top left, top right, bottom
            // right.
            ExpectNear(corners[0], r.min);
            ExpectNear(corners[1], {r.min.x, r.max.y});
            ExpectNear(corners[2], r.max);
            ExpectNear(corners[3], {r.max.x, r.min.y});
        }
        // presses use the same layout
        EXPECT_EQ(ui().Raycast(c.icon.center()), icon);
        EXPECT_EQ(ui().Raycast(c.corner.center()), corner);
        EXPECT_EQ(ui().Raycast(c.corner.max + glm::vec2(1, 1)), nullptr);
    }
    // halfway between width and height: the geometric mean of the two scales
    rt.input.screenSize = {1024, 768};
    canvas->matchWidthOrHeight = 0.5f;
    // The width ratio is 1024 / 1280 = 0.8 and the height ratio about 1.067; their geometric mean
    // is about 0.924.
    EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(0.8f * (768.0f / 720.0f)), 1e-5f);
}

TEST_F(UiTest, RotatedWidgetTurnsItsCornersAndItsHitArea) {
    GameObject* wheel = Panel(MakeCanvas("canvas"), "wheel", {0, 0}, {200, 100});
    auto* rect = wheel->GetComponent<RectTransform>();
    wheel->AddComponent<Pedal>();
    rect->SetLocalEulerAngles({0, 0, 90});  // a quarter turn anticlockwise
    const auto c = rect->GetWorldCorners();
    // A quarter turn takes {x, y} to {-y, x}, so the bottom-left corner {-100, -50} moves to {50,
    // -100}. Corners keep their index and turn with the widget.
    ExpectNear(c[0], center + glm::vec2(50, -100));
    ExpectNear(c[2], center + glm::vec2(-50, 100));
    ExpectNear((c[0] + c[2]) * 0.5f, center);
    // After the turn the widget reaches 100 units up and down but only 50 sideways, so the first
    // point hits and the second misses; unrotated it would be the reverse.
    EXPECT_EQ(ui().Raycast(center + glm::vec2(0, 80)), wheel);
    EXPECT_EQ(ui().Raycast(center + glm::vec2(80, 0)), nullptr);
    // A zero scale leaves the widget without area and its transform without an inverse, so a
    // raycast at its centre must find nothing.
    wheel->transform().localScale = {0, 1, 1};  // collapsed: nothing to press
    EXPECT_EQ(ui().Raycast(center), nullptr);
}

// ---------------------------------------------------------------- drawing

TEST_F(UiTest, DrawListOrdersByCanvasAndTreeAndMultipliesAlpha) {
    // The canvas created first has the higher order, so creation order and drawing order differ
    // and only sorting gives the expected list.
    GameObject* top = MakeCanvas("top", 3);
    GameObject* base = MakeCanvas("base", 0);
    GameObject* panel = Panel(base, "panel", {0, 0}, {400, 400});
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* child = Panel(panel, "child", {0, 0}, {100, 100});
    child->AddComponent<CanvasGroup>()->alpha = 0.5f;
    child->GetComponent<Image>()->color = {1, 0, 0, 0.8f};
    Button* btn = MakeButton(base, "btn", {300, 0}, {80, 80});
    GameObject* hidden = Panel(base, "hidden", {0, 0}, {10, 10});
    hidden->SetActive(false);
    Panel(top, "popup", {0, 0}, {10, 10});

    // Held during the collection so that the button's item carries the pressed tint.
    ui().Press(btn->gameObject());
    std::vector<UiDrawItem> items;
    ui().CollectDrawList(items);
    std::vector<std::string> names;
    for (auto& it : items) names.push_back(it.object->name);
    EXPECT_THAT(names, ElementsAre("panel", "child", "btn", "popup"));
    // The image's own alpha is multiplied by both groups above it: 0.8 * 0.5 * 0.5 = 0.2. Colour
    // channels are left alone.
    EXPECT_NEAR(items[1].color.a, 0.2f, 1e-6f);
    EXPECT_NEAR(items[1].color.r, 1.0f, 1e-6f);
    EXPECT_EQ(items[2].tint, btn->colors.pressedColor);
    ASSERT_NE(items[3].image, nullptr);
    EXPECT_EQ(items[3].text, nullptr);
    ui().Release(btn->gameObject());
}

// Needs no Runtime: the polygon depends only on the image's fill settings and is given in a unit
// square with {0, 0} at the bottom left.
TEST(UiImage, FillPolygonCoversTheFilledPart) {
    Image img;
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        std::vector<glm::vec2> polygon;
    };
    // Origin 0 starts at the left for a horizontal fill and at the bottom for a radial one, and
    // origin 2 is the radial top. A full circle repeats its starting point to close the shape. An
    // amount of 2 is treated as 1, and an amount of 0 gives no points.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {{0, 0}, {0.25f, 0}, {0.25f, 1}, {0, 1}}},
        {FillMethod::Horizontal, 1, 0.25f, {{0.75f, 0}, {1, 0}, {1, 1}, {0.75f, 1}}},
        {FillMethod::Vertical, 1, 0.5f, {{0, 0.5f}, {1, 0.5f}, {1, 1}, {0, 1}}},
        // a clock hand from the bottom, clockwise: a quarter reaches the left edge
        {FillMethod::Radial360, 0, 0.25f, {{0.5f, 0.5f}, {0.5f, 0}, {0, 0}, {0, 0.5f}}},
        {FillMethod::Radial360, 0, 1.0f, {{0.5f, 0.5f}, {0.5f, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {0.5f, 0}}},
        {FillMethod::Radial360, 2, 2.0f, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {0.5f, 1}}},
        {FillMethod::Horizontal, 0, 0.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " " << c.origin << " " << c.amount);
        // One Image serves all the cases, so the three settings that shape the polygon are
        // assigned anew in each round.
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillAmount = c.amount;
        const auto poly = img.FillPolygon();
        // A wrong point count must stop the test here, because the loop below indexes the expected
        // list by the actual one's size.
        ASSERT_EQ(poly.size(), c.polygon.size());
        for (size_t i = 0; i < poly.size(); ++i) ExpectNear(poly[i], c.polygon[i]);
    }
}

// ---------------------------------------------------------------- the player's text size

// Widgets that grow with the text size do so by at most their growth, and go back to their
// size as built; a placed panel's position from its anchor spreads by as much; a placement
// for a larger text holds only above 100 %, and one that does not spread keeps its place
// as it grows; what a widget took from the text size counts its ancestors' growth too (a
// label inside draws only the rest).
TEST_F(UiTest, WidgetsGrowWithTheTextSizeByAtMostTheirGrowth) {
    GameObject* canvas = MakeCanvas("Canvas");
    auto* layout = canvas->AddComponent<UiShapeLayout>();
    GameObject* badge = Panel(canvas, "Badge", {0.0f, 0.0f}, {40.0f, 20.0f});
    badge->transform().localScale = glm::vec3(2.0f, 2.0f, 1.0f);
    badge->AddComponent<UiTextGrowth>()->growth = 0.2f;
    GameObject* card = Panel(canvas, "Card", {100.0f, 50.0f}, {300.0f, 100.0f});
    layout->Place(card, UiShape::Wide, {glm::vec2(0.5f), {100.0f, 50.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.0f, 0.25f});
    GameObject* pill = Panel(card, "Pill", {0.0f, 0.0f}, {40.0f, 20.0f});
    pill->AddComponent<UiTextGrowth>()->growth = 0.2f;
    GameObject* word = Panel(pill, "Word", {0.0f, 0.0f}, {40.0f, 20.0f});
    GameObject* moved = Panel(canvas, "Moved", {0.0f, 0.0f}, {50.0f, 50.0f});
    layout->Place(moved, UiShape::Wide, {glm::vec2(0.5f), {-100.0f, 0.0f}});
    layout->PlaceLarge(moved, UiShape::Wide, {glm::vec2(0.5f), {200.0f, 0.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.0f, 0.5f});
    // a box that grows down from its top keeps its place
    GameObject* kept = Panel(canvas, "Kept", {0.0f, -80.0f}, {50.0f, 50.0f});
    UiShapeLayout::Placement keep{glm::vec2(0.5f), {0.0f, -80.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.0f, 0.5f};
    keep.spread = false;
    layout->PlaceLarge(kept, UiShape::Wide, keep);
    struct Case {
        float text, badge, card, movedX, movedScale, word;
    } cases[] = {{1.0f, 2.0f, 1.0f, -100.0f, 1.0f, 1.0f},
                 {1.25f, 2.4f, 1.25f, 250.0f, 1.25f, 1.25f * 1.2f},
                 {1.5f, 2.4f, 1.25f, 300.0f, 1.5f, 1.25f * 1.2f},
                 {1.0f, 2.0f, 1.0f, -100.0f, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui().textScale = c.text;
        rt.Step(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(badge->transform().localScale.x, c.badge);
        EXPECT_FLOAT_EQ(card->transform().localScale.x, c.card);
        ExpectNear(card->GetComponent<RectTransform>()->anchoredPosition, glm::vec2(100.0f, 50.0f) * c.card);
        EXPECT_FLOAT_EQ(moved->GetComponent<RectTransform>()->anchoredPosition.x, c.movedX);
        EXPECT_FLOAT_EQ(moved->transform().localScale.x, c.movedScale);
        ExpectNear(kept->GetComponent<RectTransform>()->anchoredPosition, glm::vec2(0.0f, -80.0f));
        EXPECT_FLOAT_EQ(kept->transform().localScale.x, c.movedScale);
        EXPECT_FLOAT_EQ(TextGrowthOf(*word), c.word);
        EXPECT_FLOAT_EQ(TextGrowthOf(*badge), c.badge / 2.0f);
    }
}

}  // namespace
