#pragma once
// The UI widget model: canvases, rectangles, images, labels, canvas groups, buttons and
// event triggers, as components on scene objects. Screen space is window pixels with the
// origin at the bottom left; canvas units are screen pixels divided by the canvas scale.
#include "host/Object.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {

class Graphic;
class UiSystem;

// ---------------------------------------------------------------- pointer events

// What a pointer callback is told. Positions are screen pixels, origin bottom-left.
struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};       // where the pointer is now
    glm::vec2 delta{0.0f};          // movement since the pointer's previous event
    glm::vec2 pressPosition{0.0f};  // where the pointer went down
};

enum class EventTriggerType { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };

// Components that want raw pointer callbacks implement these next to Component:
//   class Pedal : public Behaviour<Pedal>, public IPointerDownHandler, public IPointerUpHandler
// The press goes to the nearest object, from the widget under the pointer up through its
// parents, that has a handler; every handler on that object gets it.
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& data) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& data) = 0;
};

// ---------------------------------------------------------------- listener lists

// A widget event with two listener lists:
// - wired listeners, set up by scene builders (like connections made in a scene editor):
//   they survive RemoveAllListeners, and a copy of the widget keeps them, pointed at the
//   copy of their target when the target lies inside the copied tree;
// - run-time listeners, added by components while the game runs: RemoveAllListeners
//   removes exactly these, and a copy of the widget starts without them.
// Invoke calls the wired listeners, then the run-time ones, as they were at the moment of
// invoking (a listener may remove itself or others safely).
template <class... Args>
class UiEvent {
public:
    using Handler = std::function<void(Args...)>;

    UiEvent() = default;
    // A copy made while a tree is being copied (Instantiate) leaves the run-time listeners
    // behind; any other copy keeps both lists.
    UiEvent(const UiEvent& other) : wired_(other.wired_) {
        if (!detail::CloneContext::Current()) runtime_ = other.runtime_;
    }
    UiEvent& operator=(const UiEvent& other) {
        if (this == &other) return *this;
        wired_ = other.wired_;
        runtime_.clear();
        if (!detail::CloneContext::Current()) runtime_ = other.runtime_;
        return *this;
    }
    UiEvent(UiEvent&&) noexcept = default;
    UiEvent& operator=(UiEvent&&) noexcept = default;

    // ---- wired by scene builders
    void AddPersistentListener(Handler fn) { wired_.push_back({Ref<Object>(), std::make_shared<Handler>(std::move(fn)), {}}); }
    // Calls fn(target, args...) while the target lives (fn may be a lambda taking T& or a
    // member function of T); in a copied tree the copy calls the copy of its target.
    template <class T, class F>
    void AddPersistentListener(T* target, F fn) {
        wired_.push_back({Ref<Object>(static_cast<Object*>(target)), nullptr,
                          std::make_shared<TargetHandler>([f = std::move(fn)](Object& o, Args... a) {
                              std::invoke(f, static_cast<T&>(o), a...);
                          })});
    }
    // A wired call with a fixed argument, e.g. a mode button calling SetMode(2).
    template <class T, class F, class V>
        requires(sizeof...(Args) == 0)
    void AddPersistentListener(T* target, F method, V value) {
        AddPersistentListener(target, [method, value](T& t) { std::invoke(method, t, value); });
    }
    size_t GetPersistentEventCount() const { return wired_.size(); }

    // ---- added at run time
    // An anonymous listener: removed only by RemoveAllListeners.
    void AddListener(Handler fn) { runtime_.push_back({Key{nullptr, 0}, std::make_shared<Handler>(std::move(fn))}); }
    // A listener with an identity (owner, slot); adding the same identity again replaces it.
    void AddListener(const void* owner, Handler fn, int slot = 0) {
        RemoveListener(owner, slot);
        runtime_.push_back({Key{owner, slot}, std::make_shared<Handler>(std::move(fn))});
    }
    void RemoveListener(const void* owner, int slot = 0) {
        if (!owner) return;
        std::erase_if(runtime_, [&](const Entry& e) { return e.key.owner == owner && e.key.slot == slot; });
    }
    void RemoveListeners(const void* owner) {
        if (!owner) return;
        std::erase_if(runtime_, [&](const Entry& e) { return e.key.owner == owner; });
    }
    // Removes every run-time listener; wired listeners stay.
    void RemoveAllListeners() { runtime_.clear(); }
    size_t listenerCount() const { return runtime_.size(); }
    bool HasListeners() const { return !wired_.empty() || !runtime_.empty(); }

    void Invoke(Args... args) const {
        if (wired_.empty() && runtime_.empty()) return;
        // A listener may change the lists or destroy the widget: only these copies are used
        // from here on.
        std::vector<Wired> wired = wired_;
        std::vector<std::shared_ptr<Handler>> runtime;
        runtime.reserve(runtime_.size());
        for (auto& r : runtime_) runtime.push_back(r.handler);
        for (auto& w : wired) {
            if (w.plain)
                (*w.plain)(args...);
            else if (Object* t = w.target.get())
                (*w.withTarget)(*t, args...);
        }
        for (auto& h : runtime) (*h)(args...);
    }

private:
    using TargetHandler = std::function<void(Object&, Args...)>;
    struct Wired {
        Ref<Object> target;
        std::shared_ptr<Handler> plain;             // no target
        std::shared_ptr<TargetHandler> withTarget;  // called on the live target
    };
    struct Key {
        const void* owner;
        int slot;
    };
    struct Entry {
        Key key;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Wired> wired_;
    std::vector<Entry> runtime_;
};

// ---------------------------------------------------------------- geometry

struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Where a widget is: its rectangle in its own space (origin at its pivot, canvas units)
// and the matrix from that space to screen pixels. Renderer and pointer routing both use it.
struct UiFrame {
    UiRect rect;
    glm::mat4 toScreen{1.0f};
    bool underCanvas = false;  // false: not inside any canvas (laid out on a 1:1 screen canvas)

    glm::vec2 ToScreen(glm::vec2 local) const { return glm::vec2(toScreen * glm::vec4(local, 0.0f, 1.0f)); }
    // corners in screen pixels: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right
    std::array<glm::vec2, 4> Corners() const;
    glm::vec2 Center() const { return ToScreen(rect.center()); }
    UiRect ScreenBounds() const;
    // The screen point inside the (possibly rotated) rectangle? False for a collapsed one.
    bool Contains(glm::vec2 screenPoint) const;
};

// ---------------------------------------------------------------- components

// Root of a widget tree. It covers the whole screen; its reference resolution is scaled to
// the screen by matching the width (0), the height (1) or a blend between them. Canvases
// are drawn by ascending sorting order (ties: the one created first below); a canvas inside
// another canvas is an ordinary part of the outer tree.
class Canvas : public Behaviour<Canvas> {
public:
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.0f;
    int sortingOrder = 0;

    float ScaleFactor(glm::vec2 screenSize) const;
    float scaleFactor() const;                         // for the current screen
    glm::vec2 CanvasSize(glm::vec2 screenSize) const;  // the screen in canvas units

    void Awake() override;
    void OnDestroy() override;

private:
    friend class UiSystem;
    uint64_t order_ = 0;  // registration order, for ties
};

// A widget's rectangle relative to its parent's rectangle. Local rotation and scale come
// from the object's Transform (`transform().SetLocalEulerAngles(...)` turns a widget);
// within a canvas the Transform's position is not used. An object without a RectTransform
// inside a canvas fills its parent.
class RectTransform : public Behaviour<RectTransform> {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 anchoredPosition{0.0f};  // pivot relative to the anchors' reference point
    glm::vec2 sizeDelta{100.0f};       // size beyond the anchors' span
    glm::vec2 pivot{0.5f};

    // For the current screen size (Runtime input), or a given one.
    UiFrame frame() const;
    UiFrame Frame(glm::vec2 screenSize) const;
    UiRect rect() const { return frame().rect; }  // own space, canvas units
    // Screen pixels (a screen-space canvas: world corners are screen corners):
    // 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
    std::array<glm::vec2, 4> GetWorldCorners() const { return frame().Corners(); }
    std::array<glm::vec2, 4> GetWorldCorners(glm::vec2 screenSize) const { return Frame(screenSize).Corners(); }
    glm::vec2 screenCenter() const { return frame().Center(); }
    bool ContainsScreenPoint(glm::vec2 p) const { return frame().Contains(p); }

    glm::vec3 localEulerAngles() const { return transform().localEulerAngles(); }
    void SetLocalEulerAngles(const glm::vec3& degrees) { transform().SetLocalEulerAngles(degrees); }
};

// Something drawn in a widget's rectangle. Raycast targets receive pointer presses.
class Graphic : public Component {
public:
    glm::vec4 color{1.0f};  // RGBA 0..1
    bool raycastTarget = true;

    void OnDisable() override;
};

enum class FillMethod { Horizontal, Vertical, Radial360 };
// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial360 0 bottom, 1 right, 2 top, 3 left.

class Image : public Behaviour<Image, Graphic> {
public:
    std::string sprite;  // sprite name; empty draws a plain rectangle of `color`
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;  // Radial360 only
    bool preserveAspect = false;

    // The filled part of the rectangle as a polygon (a triangle fan from its first point)
    // in rectangle-relative coordinates (0, 0) bottom-left to (1, 1) top-right. Empty when
    // nothing is filled. fillAmount is clamped to 0..1.
    std::vector<glm::vec2> FillPolygon() const;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Behaviour<Text, Graphic> {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
};

// Fades and gates everything below it. Effective alpha multiplies down the tree; a group
// that does not block raycasts lets presses through to whatever lies beneath; a group that
// is not interactable makes the buttons below it swallow presses without acting.
class CanvasGroup : public Behaviour<CanvasGroup> {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

struct ColorBlock {
    glm::vec4 normalColor{1.0f};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
    glm::vec4 disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
};

// A clickable widget. A press needs a raycast graphic on the button or below it. A tap
// (down and up over the same button) invokes onClick when the button is interactable;
// otherwise the press is swallowed.
class Button : public Behaviour<Button> {
public:
    enum class Transition { None, ColorTint };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;  // tinted by the state colour; unset: the graphic on this object
    ColorBlock colors;
    UiEvent<> onClick;

    // interactable, and no enabled canvas group above says otherwise
    bool IsInteractable() const;
    // The click as a tap would deliver it: every click handler of this object runs
    // (onClick, event-trigger click entries, click handler components). Nothing happens for
    // a button that is inactive, disabled or not interactable. Returns whether it acted.
    bool Click();

    // State for drawing.
    bool isPressed() const;      // a pointer went down on it, is held, and is over it
    bool isHighlighted() const;  // a pointer is over it (hovering mouse, or pressed)
    glm::vec4 currentTint() const;
    Graphic* ResolvedTargetGraphic() const;

    void OnDisable() override;
};

// A list of entries, each one event type and the callbacks it runs. Only the event types
// that have an entry make this object a handler of those events.
class EventTrigger : public Behaviour<EventTrigger> {
public:
    using TriggerEvent = UiEvent<const PointerEventData&>;
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerDown;
        TriggerEvent callback;
    };
    std::vector<Entry> triggers;

    // Appends an entry of `type` with one run-time callback.
    void AddListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn);
    bool Handles(EventTriggerType type) const;
    void Dispatch(EventTriggerType type, const PointerEventData& data) const;

    void OnDisable() override;
};

// A popup that the keyboard and the gamepad work: while it is the open popup (the topmost
// active group), Enter or Space (pad A) presses its focused button as a tap would, and the
// arrow keys or Tab (the D-pad) move the focus between its buttons. The focus starts on
// the first button, the popup's main one. `hint`, when set, names the key of the device
// used last and is hidden while the player uses a pointer.
class FocusGroup : public Behaviour<FocusGroup> {
public:
    std::vector<Ref<Button>> buttons;  // in the order Tab walks them; [0] is the main button
    Ref<Text> hint;
    std::string keyboardHint = "ENTER";
    std::string gamepadHint = "A";

    void Update() override;
    void OnDisable() override;
};

}  // namespace host
