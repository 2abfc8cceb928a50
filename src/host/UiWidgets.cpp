/*
 * Holds the working part of the widgets: where they lie, how a canvas scales, which part of an
 * image is filled, and how buttons, triggers and focus hints react. Frames come from UiSystem,
 * which also knows what is pressed or hovered, so the buttons here ask it and keep no such state.
 * Widgets that get disabled tell it to let go of presses held on them. Code that may run without a
 * runtime uses CurrentOrNull and falls back to a default.
 */
#include "host/UiWidgets.h"

#include "host/Runtime.h"
#include "host/Ui.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {
glm::vec2 CurrentScreen() {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt ? rt->input.screenSize : glm::vec2(1280.0f, 720.0f);
}
// A widget went away: presses held on it get their release at once.
void ReleaseInactivePresses() {
    if (Runtime* rt = Runtime::CurrentOrNull()) rt->ui().ReleaseInactive();
}
}  // namespace

// ---------------------------------------------------------------- UiFrame

std::array<glm::vec2, 4> UiFrame::Corners() const {
    return {ToScreen(rect.min), ToScreen({rect.min.x, rect.max.y}), ToScreen(rect.max),
            ToScreen({rect.max.x, rect.min.y})};
}

UiRect UiFrame::ScreenBounds() const {
    const auto c = Corners();
    UiRect r{c[0], c[0]};
    for (const glm::vec2& p : c) {
        r.min = glm::min(r.min, p);
        r.max = glm::max(r.max, p);
    }
    return r;
}

bool UiFrame::Contains(glm::vec2 p) const {
    // Written as a negated test so that a NaN size is refused as well as a zero or negative one.
    if (!(rect.width() > 0.0f && rect.height() > 0.0f)) return false;
    // the rectangle's plane seen straight on: x' = a x + c y + tx, y' = b x + d y + ty
    const float a = toScreen[0][0], b = toScreen[0][1];
    const float c = toScreen[1][0], d = toScreen[1][1];
    const float tx = toScreen[3][0], ty = toScreen[3][1];
    const float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return false;
    const float px = p.x - tx, py = p.y - ty;
    // Applies the inverse of the 2 by 2 part after taking off the translation. With a scale of 2
    // and a shift of 100, screen x 150 becomes local x 25.
    const glm::vec2 local{(d * px - c * py) / det, (-b * px + a * py) / det};
    return rect.Contains(local);
}

// ---------------------------------------------------------------- Canvas

float Canvas::ScaleFactor(glm::vec2 screen) const {
    if (!(referenceResolution.x > 0.0f && referenceResolution.y > 0.0f && screen.x > 0.0f && screen.y > 0.0f))
        return 1.0f;
    // blend in log space, so matching halfway between a wide and a tall screen is fair
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    // A screen twice the reference width and half its height gives logs 1 and -1; matched halfway
    // they cancel to a scale of 1, where a plain average of 2 and 0.5 would give 1.25.
    return std::exp2(logW + (logH - logW) * m);
}

float Canvas::scaleFactor() const { return ScaleFactor(CurrentScreen()); }

// The scale is never 0 here, since ScaleFactor returns 1 for an empty screen or reference.
glm::vec2 Canvas::CanvasSize(glm::vec2 screen) const { return screen / ScaleFactor(screen); }

void Canvas::Awake() { Runtime::Current().ui().RegisterCanvas(this); }

void Canvas::OnDestroy() {
    // The runtime may already be gone when a canvas is destroyed, so unlike Awake this does not
    // insist on one.
    if (Runtime* rt = Runtime::CurrentOrNull()) rt->ui().UnregisterCanvas(this);
}

// ---------------------------------------------------------------- RectTransform

UiFrame RectTransform::frame() const { return Frame(CurrentScreen()); }
UiFrame RectTransform::Frame(glm::vec2 screen) const { return UiSystem::FrameOf(*gameObject(), screen); }

// ---------------------------------------------------------------- Graphic, Image

void Graphic::OnDisable() { ReleaseInactivePresses(); }

std::vector<glm::vec2> Image::FillPolygon() const {
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0.0f) return {};
    switch (fillMethod) {
        case FillMethod::Horizontal:
            if (fillOrigin == 1) return {{1.0f - f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {1.0f - f, 1.0f}};
            return {{0.0f, 0.0f}, {f, 0.0f}, {f, 1.0f}, {0.0f, 1.0f}};
        case FillMethod::Vertical:
            if (fillOrigin == 1) return {{0.0f, 1.0f - f}, {1.0f, 1.0f - f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
            return {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, f}, {0.0f, f}};
        case FillMethod::Radial360: break;
    }
    // a fan around the centre, from the origin's edge midpoint, sweeping f of a full turn
    constexpr float kTurn = 6.28318530718f;
    static const float kStart[4] = {-kTurn / 4, 0.0f, kTurn / 4, kTurn / 2};  // bottom, right, top, left
    // An origin outside 0 to 3 is clamped, so it cannot index past the table.
    const float start = kStart[std::clamp(fillOrigin, 0, 3)];
    const float dir = fillClockwise ? -1.0f : 1.0f;  // y up: clockwise turns the angle down
    const float sweep = f * kTurn;
    auto edge = [](float angle) {
        const glm::vec2 d{std::cos(angle), std::sin(angle)};
        const float reach = 0.5f / std::max(std::fabs(d.x), std::fabs(d.y));
        return glm::vec2(0.5f) + d * reach;
    };
    std::vector<std::pair<float, glm::vec2>> corners;
    const glm::vec2 cornerPoints[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};  // at 45, 135, 225, 315 degrees
    for (int i = 0; i < 4; ++i) {
        const float angle = kTurn / 8 + i * kTurn / 4;
        float travel = std::fmod((angle - start) * dir, kTurn);
        // fmod keeps the sign of its input, so a negative travel gets a full turn added: -135
        // degrees becomes 225 along the sweep.
        if (travel < 0.0f) travel += kTurn;
        if (travel > 0.0f && travel < sweep) corners.push_back({travel, cornerPoints[i]});
    }
    // The corners were found in angle order, but the fan needs them in the order the sweep meets
    // them.
    std::sort(corners.begin(), corners.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<glm::vec2> poly{glm::vec2(0.5f), edge(start)};
    for (auto& [travel, p] : corners) poly.push_back(p);
    poly.push_back(edge(start + dir * sweep));
    return poly;
}

// ---------------------------------------------------------------- Button

bool Button::IsInteractable() const {
    // One active canvas group with interactable off, on this object or on any ancestor, blocks the
    // button; disabled groups are passed over.
    if (!interactable) return false;
    for (const GameObject* g = gameObject(); g; g = g->parent())
        for (auto& c : g->components())
            if (auto* group = dynamic_cast<const CanvasGroup*>(c.get()))
                if (group->isActiveAndEnabled() && !group->interactable) return false;
    return true;
}

bool Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return false;
    PointerEventData data;
    // The id -1 marks a click made by code, and the position is the button's centre, since no real
    // pointer took part. True means the click was sent, not that a handler heard it.
    data.pointerId = -1;
    data.position = data.pressPosition = UiSystem::FrameOf(*gameObject(), CurrentScreen()).Center();
    UiSystem::Execute(gameObject(), EventTriggerType::PointerClick, data);
    return true;
}

bool Button::isPressed() const {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt && rt->ui().IsPressed(gameObject());
}

bool Button::isHighlighted() const {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt && rt->ui().IsHovered(gameObject());
}

glm::vec4 Button::currentTint() const {
    // The order sets the priority: a disabled button shows as disabled even while held, and a
    // pressed one shows as pressed even while hovered.
    if (!IsInteractable()) return colors.disabledColor;
    if (isPressed()) return colors.pressedColor;
    if (isHighlighted()) return colors.highlightedColor;
    return colors.normalColor;
}

Graphic* Button::ResolvedTargetGraphic() const {
    // Without a target set, or once it is gone, the graphic on the button's own object is used.
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

void Button::OnDisable() { ReleaseInactivePresses(); }

// ---------------------------------------------------------------- EventTrigger

void EventTrigger::AddListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn) {
    // Each call makes an entry of its own, so several listeners for one event type run in the
    // order they were added.
    Entry e;
    e.eventID = type;
    e.callback.AddListener(std::move(fn));
    triggers.push_back(std::move(e));
}

bool EventTrigger::Handles(EventTriggerType type) const {
    return std::any_of(triggers.begin(), triggers.end(), [&](const Entry& e) { return e.eventID == type; });
}

void EventTrigger::Dispatch(EventTriggerType type, const PointerEventData& data) const {
    // callbacks may add entries or destroy this trigger: run copies
    std::vector<TriggerEvent> calls;
    for (const Entry& e : triggers)
        if (e.eventID == type) calls.push_back(e.callback);
    // From here on only the local copies are used, so a callback may change the trigger list or
    // remove the trigger.
    for (const TriggerEvent& c : calls) c.Invoke(data);
}

void EventTrigger::OnDisable() { ReleaseInactivePresses(); }

void FocusGroup::OnDisable() {
    // The label can sit under a button outside this group's object, so it has to be hidden by
    // hand.
    if (hint) hint->gameObject()->SetActive(false);
}

void FocusGroup::Update() {
    if (!hint) return;
    Runtime& rt = Runtime::Current();
    GameObject* label = hint->gameObject();
    const InputDevice device = rt.input.lastDevice;
    // Set each frame, so the label comes back as soon as a key or pad button is used after a
    // touch.
    label->SetActive(device != InputDevice::Pointer);
    if (device == InputDevice::Pointer) return;  // no hint, and no walk of the screen, for a finger
    hint->text = device == InputDevice::Gamepad ? gamepadHint : keyboardHint;
    // the key's name sits on the button the key would press
    if (rt.ui().OpenFocusGroup() == this)
        if (Button* focused = rt.ui().FocusedButton(); focused && label->parent() != focused->gameObject())
            label->SetParent(focused->gameObject(), false);
}

}  // namespace host
