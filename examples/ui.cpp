// UI widgets and pointer events: a canvas with anchored rectangles, a button with a click
// listener, a label, and a pedal that hears a finger go down and come up. Pointer events
// are routed to the topmost widget under the finger, just as on a touch screen.
#include "host/Object.h"
#include "host/Runtime.h"
#include "host/Ui.h"
#include "host/UiWidgets.h"

#include <cstdio>
#include <string>

// A held control: it reads the raw pointer down and up, not clicks.
class Pedal : public host::Behaviour<Pedal>, public host::IPointerDownHandler, public host::IPointerUpHandler {
public:
    bool held = false;
    void OnPointerDown(const host::PointerEventData&) override { held = true; }
    void OnPointerUp(const host::PointerEventData&) override { held = false; }
};

host::GameObject* Widget(host::Runtime& rt, const char* name, host::GameObject* parent, glm::vec2 anchor, glm::vec2 at,
                         glm::vec2 size) {
    host::GameObject* g = rt.CreateObject(name, parent);
    auto* r = g->AddComponent<host::RectTransform>();
    r->anchorMin = r->anchorMax = anchor;  // a corner or the middle of the parent
    r->anchoredPosition = at;
    r->sizeDelta = size;
    g->AddComponent<host::Image>()->color = {0.1f, 0.1f, 0.1f, 0.6f};  // something to press
    return g;
}

void Finger(host::Runtime& rt, host::PointerPhase phase, glm::vec2 at) {
    rt.input.QueuePointer({1, phase, at});  // window pixels, origin bottom-left
    rt.Step(1.0f / 60.0f);                  // routed in the input phase of the next frame
}

int main() {
    host::Runtime rt;
    rt.input.screenSize = {1280.0f, 720.0f};
    host::GameObject* hud = rt.CreateObject("HUD");
    hud->AddComponent<host::Canvas>()->referenceResolution = {1280.0f, 720.0f};

    host::GameObject* label = Widget(rt, "Score", hud, {0.5f, 1.0f}, {0.0f, -40.0f}, {300.0f, 50.0f});
    auto* text = label->AddComponent<host::Text>();
    text->text = "0";

    host::GameObject* horn = Widget(rt, "Horn", hud, {0.5f, 0.0f}, {0.0f, 100.0f}, {120.0f, 120.0f});
    int presses = 0;
    horn->AddComponent<host::Button>()->onClick.AddListener(&presses, [&] { text->text = std::to_string(++presses); });

    host::GameObject* gas = Widget(rt, "Gas", hud, {1.0f, 0.0f}, {-100.0f, 120.0f}, {110.0f, 190.0f});
    auto* pedal = gas->AddComponent<Pedal>();

    rt.Step(1.0f / 60.0f);
    const glm::vec2 hornAt = rt.ui().ScreenCenter(*horn);
    Finger(rt, host::PointerPhase::Down, hornAt);  // a tap: down and up over the button
    Finger(rt, host::PointerPhase::Up, hornAt);
    const glm::vec2 gasAt = rt.ui().ScreenCenter(*gas);
    Finger(rt, host::PointerPhase::Down, gasAt);
    const bool heldWhileDown = pedal->held;
    Finger(rt, host::PointerPhase::Up, gasAt);

    // scripts and tests tap through the same routing
    rt.ui().Tap(horn);
    std::printf("horn pressed %d times, label \"%s\"; the pedal was %s and is %s\n", presses, text->text.c_str(),
                heldWhileDown ? "held" : "never held", pedal->held ? "held" : "released");
    return presses == 2 && text->text == "2" && heldWhileDown && !pedal->held ? 0 : 1;
}
