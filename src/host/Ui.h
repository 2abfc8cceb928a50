#pragma once
// The UI system: lays out the widget trees of the live canvases, lists what to draw in
// drawing order, and routes pointer presses, drags and releases to the topmost widget.
// The runtime owns one (`Runtime::ui()`) and feeds it the frame's pointer events.
#include "host/Runtime.h"
#include "host/UiWidgets.h"

#include <map>
#include <vector>

namespace host {

// One graphic to draw, in drawing order (later items cover earlier ones).
struct UiDrawItem {
    const Canvas* canvas = nullptr;
    GameObject* object = nullptr;
    const Graphic* graphic = nullptr;
    const Image* image = nullptr;  // set when the graphic is an image
    const Text* text = nullptr;    // set when the graphic is a label
    UiFrame frame;                 // rectangle and matrix to screen pixels
    float scale = 1.0f;            // canvas scale: canvas units to pixels (font sizes)
    float alpha = 1.0f;            // product of the canvas groups above
    glm::vec4 tint{1.0f};          // button state colour, when a button targets this graphic
    glm::vec4 color{1.0f};         // graphic colour x tint, alpha x group alpha
    bool raycast = false;          // takes pointer presses (raycast target, not blocked by a group)
};

class UiSystem {
public:
    explicit UiSystem(Runtime& runtime);
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // Input phase of the frame: every queued pointer event in order.
    void ProcessPointers(const std::vector<PointerEvent>& events);
    void HandlePointer(const PointerEvent& event);

    // ---- layout and drawing
    glm::vec2 screenSize() const;
    // The player's text size (1, 1.25, 1.5): a label is drawn that much larger as far as its
    // rectangle holds it, so the layout never changes.
    float textScale = 1.0f;
    // Live, active root canvases in drawing order.
    void Canvases(std::vector<Canvas*>& out) const;
    void CollectDrawList(std::vector<UiDrawItem>& out) const;
    void CollectDrawList(glm::vec2 screenSize, std::vector<UiDrawItem>& out) const;
    // The object of the topmost graphic that takes presses at a screen point, or null.
    GameObject* Raycast(glm::vec2 screenPoint) const;
    // Frame of any object, inside a canvas or not.
    static UiFrame FrameOf(const GameObject& object, glm::vec2 screenSize);
    UiFrame FrameOf(const GameObject& object) const { return FrameOf(object, screenSize()); }

    // ---- routing
    // The object that would take a press at the widget `hit` (the nearest one, from `hit`
    // up through its parents, with a press, release or click handler), or null.
    static GameObject* PressTargetOf(GameObject* hit);
    static GameObject* DragTargetOf(GameObject* hit);
    static bool Handles(const GameObject& object, EventTriggerType type);
    // Delivers one event to every handler of it on the object (active, enabled ones).
    static void Execute(GameObject* object, EventTriggerType type, const PointerEventData& data);

    bool IsHeld(int pointerId) const { return held_.count(pointerId) > 0; }
    size_t heldCount() const { return held_.size(); }
    GameObject* PressedObject(int pointerId) const;  // what the held pointer went down on
    bool IsPressed(const GameObject* object) const;  // held by a pointer that is over it
    bool IsHovered(const GameObject* object) const;  // a pointer is over it (or pressing it)
    // Presses whose widget went inactive or lost its handlers get their release now
    // (no click). Runs before each frame's pointers and whenever a widget is disabled.
    void ReleaseInactive();

    // ---- headless driving and tests: immediate, routed like real pointers
    static constexpr int kScriptPointer = 1000;  // first id the helpers give out
    glm::vec2 ScreenCenter(const GameObject& widget) const { return FrameOf(widget).Center(); }
    // Returns the object that took the press (null: nothing there).
    GameObject* PressAt(glm::vec2 screenPoint, int pointerId = kScriptPointer);
    void MoveTo(glm::vec2 screenPoint, int pointerId = kScriptPointer);
    // Returns the object that got the click (null: released elsewhere or nothing held).
    GameObject* ReleaseAt(glm::vec2 screenPoint, int pointerId = kScriptPointer);
    // A finger at the widget's centre: whatever lies on top there takes it, exactly as for
    // a player. Press holds a new pointer until Release(widget).
    GameObject* Press(GameObject* widget);
    // Press, but only when what takes the widget's presses is also what takes a press at
    // its centre; false, and nothing pressed, when something else covers it.
    bool PressIfOnTop(GameObject* widget);
    GameObject* Release(GameObject* widget);
    GameObject* Tap(GameObject* widget);

    // ---- keyboard and gamepad on popups (see FocusGroup)
    // The open popup: the topmost active focus group of the live canvases, or null.
    FocusGroup* OpenFocusGroup() const;
    // Its focused button (the main one until the focus moves), or null.
    Button* FocusedButton();
    // Input phase: Enter, Space, "Keypad Enter" press the focused button; Tab and Shift+Tab
    // walk the buttons in order, the arrow keys go to the nearest one in that direction on
    // screen. True when a key went to a popup.
    bool ProcessKeys(const Input& input);
    // The key names that work a popup.
    static bool IsPopupKey(const std::string& key);
    // Moves the focus of the open popup `group` to `button` (and remembers it there).
    void Focus(FocusGroup& group, Button* button);

    // ---- bookkeeping for canvases and focus groups: each is listed while it lives (a
    // canvas) or while it is active and enabled (a focus group), so finding the open
    // popup never walks the screen
    void RegisterCanvas(Canvas* canvas);
    void UnregisterCanvas(Canvas* canvas);
    void RegisterFocusGroup(FocusGroup* group);
    void UnregisterFocusGroup(FocusGroup* group);
    // An object moved in the tree: the groups' drawing order is worked out again.
    void NoteHierarchyChanged() { ++structureVersion_; }

private:
    using Receivers = std::vector<Ref<Component>>;
    struct PointerState {
        Ref<GameObject> press;
        Ref<GameObject> drag;
        bool hasPress = false;
        bool hasDrag = false;
        glm::vec2 position{0.0f};
        glm::vec2 pressPosition{0.0f};
        bool dragging = false;
        bool over = false;  // over its press target at its last position
        // Components that got the down (or a drag): they get the matching release even
        // when disabled meanwhile; `...Held` are those still waiting for it.
        Receivers downAll, downHeld, dragAll, dragHeld;
    };
    struct CanvasEntry {
        Ref<Canvas> canvas;
        uint64_t order;
    };
    // A listed focus group, its root canvas and its place under it (child indices from
    // the canvas down), for the drawing order within one canvas.
    struct GroupPlace {
        Ref<FocusGroup> group;
        const Canvas* canvas = nullptr;
        std::vector<size_t> path;
    };
    // The listed groups under a canvas, in drawing order within each canvas.
    const std::vector<GroupPlace>& GroupPlaces() const;
    // knownHit: what a raycast at p found just now, when nothing has run since
    GameObject* Down(int id, glm::vec2 p, GameObject* const* knownHit = nullptr);
    void Move(int id, glm::vec2 p);
    GameObject* Up(int id, glm::vec2 p);
    // Delivers a press-side event (down, begin drag, drag) to the active handlers of the
    // pointer's target, noting each receiver before it is called.
    void Begin(int id, bool dragSide, EventTriggerType type, const PointerEventData& data);
    // The releases of an ended press: pointer up and end of drag to those owed them.
    static void Finish(PointerState& s, const PointerEventData& data, bool click, GameObject* under);
    static bool TargetLost(const PointerState& s);
    void ForgetScripted(int id);

    Runtime& runtime_;
    std::map<int, PointerState> held_;
    std::map<int, Ref<GameObject>> hover_;
    std::vector<std::pair<Ref<GameObject>, int>> scripted_;  // Press(widget) → its pointer
    int nextScriptPointer_ = kScriptPointer + 1;
    std::vector<CanvasEntry> canvases_;
    uint64_t nextCanvasOrder_ = 1;
    Ref<FocusGroup> focusGroup_;
    Ref<Button> focused_;
    std::vector<Ref<FocusGroup>> groups_;
    uint64_t structureVersion_ = 1;  // bumped by a listing change or a move in the tree
    mutable uint64_t placesVersion_ = 0;
    mutable std::vector<GroupPlace> places_;
};

}  // namespace host
