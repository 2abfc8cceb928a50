/*
 * Lays out the widget tree, lists what to draw, and turns pointers and keys into calls on
 * components. Frames are computed from the parent down; the draw walk and the hit search share
 * them, so what is seen on top is what takes the press. A pointer goes through Down, Move and Up,
 * and its PointerState in held_ records who was told of the press and is still owed a release.
 * Handlers may destroy objects or end presses, so the code takes copies of its lists and looks
 * state up again after each call. Keys act on the topmost open focus group and press its button
 * through the same pointer path.
 */
#include "host/Ui.h"

#include "host/UiFocusNavigation.h"
#include "host/UiInputField.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace host {

namespace {

// Stands in as the parent frame for an object with no parent, when no canvas was found on its way
// up; one unit is one screen pixel.
UiFrame ScreenFrame(glm::vec2 screen) {
    UiFrame f;
    f.rect = {glm::vec2(0.0f), screen};
    return f;
}

// The rect is in canvas units and toScreen carries the scale to pixels. With a factor of 2, the
// canvas point (100, 50) lands on pixel (200, 100), and everything below inherits that through the
// parent matrix.
UiFrame CanvasFrame(const Canvas& canvas, glm::vec2 screen) {
    const float s = canvas.ScaleFactor(screen);
    UiFrame f;
    f.rect = {glm::vec2(0.0f), canvas.CanvasSize(screen)};
    f.toScreen = glm::scale(glm::mat4(1.0f), glm::vec3(s, s, 1.0f));
    f.underCanvas = true;
    return f;
}

// The frame of `object` inside its parent's frame. An object without a RectTransform
// fills its parent.
UiFrame ChildFrame(const UiFrame& parent, const GameObject& object) {
    // These defaults are what makes an object without a RectTransform fill its parent: anchors 0
    // to 1 with no sizeDelta give the parent's full size, and the centre pivot sits on the
    // parent's centre.
    glm::vec2 aMin(0.0f), aMax(1.0f), pos(0.0f), sizeDelta(0.0f), pivot(0.5f);
    if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
        aMin = rt->anchorMin;
        aMax = rt->anchorMax;
        pos = rt->anchoredPosition;
        sizeDelta = rt->sizeDelta;
        pivot = rt->pivot;
    }
    const glm::vec2 parentSize = parent.rect.size();
    // sizeDelta is added to the span between the anchors. In an 800 by 600 parent, anchors 0 and 1
    // with a sizeDelta of (-20, -20) give 780 by 580; when both anchors are equal the span is zero
    // and sizeDelta is the size itself.
    const glm::vec2 size = (aMax - aMin) * parentSize + sizeDelta;
    // The point the pivot is measured from lies between the anchors at the pivot's own fraction.
    // parent.rect.min has to be added because a parent's rect need not start at zero, as line by
    // line below a child's rect is placed around its pivot.
    const glm::vec2 reference = parent.rect.min + parentSize * (aMin + (aMax - aMin) * pivot);
    const glm::vec2 pivotAt = reference + pos;

    UiFrame f;
    f.underCanvas = parent.underCanvas;
    // The rect is placed around the pivot as origin, so rotation and scale in toScreen turn and
    // grow the object about its pivot. A 200 by 100 object with pivot (0.5, 0.5) runs from (-100,
    // -50) to (100, 50).
    f.rect.min = -pivot * size;
    f.rect.max = f.rect.min + size;
    // parent * translate(pivotAt) * rotation * scale, multiplied out in the order of those
    // three products and term for term as they add up; only the terms that are a product
    // with a zero entry of the translation, rotation or scale matrix are left out
    const Transform& t = object.transform();
    const glm::mat4& P = parent.toScreen;
    const glm::mat3 r = glm::mat3_cast(t.localRotation);
    for (int k = 0; k < 3; ++k) f.toScreen[k] = ((P[0] * r[k][0] + P[1] * r[k][1]) + P[2] * r[k][2]) * t.localScale[k];
    // pivotAt has no depth, so the parent's third column adds nothing to the position here.
    f.toScreen[3] = (P[0] * pivotAt.x + P[1] * pivotAt.y) + P[3];
    return f;
}

// The search starts at the parent, so an object's own canvas does not count. A canvas above counts
// even when it is disabled.
bool HasCanvasAbove(const GameObject& g) {
    for (const GameObject* p = g.parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return true;
    return false;
}

// The event types a component handles, one bit each (bit t: it handles event type t).
constexpr unsigned Bit(EventTriggerType t) { return 1u << static_cast<unsigned>(t); }
constexpr unsigned kPressBits =
    Bit(EventTriggerType::PointerDown) | Bit(EventTriggerType::PointerUp) | Bit(EventTriggerType::PointerClick);
constexpr unsigned kDragBits =
    Bit(EventTriggerType::BeginDrag) | Bit(EventTriggerType::Drag) | Bit(EventTriggerType::EndDrag);
constexpr EventTriggerType kEventTypes[] = {EventTriggerType::PointerDown, EventTriggerType::PointerUp,
                                            EventTriggerType::PointerClick, EventTriggerType::BeginDrag,
                                            EventTriggerType::Drag, EventTriggerType::EndDrag};

// What a component handles by its type alone (a Button, the pointer and drag handler
// interfaces): worked out once for each type of component (main thread only, like the
// lookups by type themselves).
unsigned TypeBits(Component& c) {
    // The offset of one tells "handles nothing" from "not worked out yet": a type with no handlers
    // is stored as 1 and returned as 0, so it is not examined again.
    static std::vector<unsigned> known;  // by type number: the bits plus one, 0 while not known
    const size_t n = static_cast<size_t>(c.typeNumber());
    if (n >= known.size()) known.resize(n + 1, 0u);
    if (known[n] == 0u) {
        unsigned bits = 0;
        // A Button claims all three press events although Deliver acts on it only for the click.
        // That way the press stops at the button and does not pass on to a parent.
        if (ComponentCast<Button>(&c)) bits |= kPressBits;
        if (ComponentCast<IPointerDownHandler>(&c)) bits |= Bit(EventTriggerType::PointerDown);
        if (ComponentCast<IPointerUpHandler>(&c)) bits |= Bit(EventTriggerType::PointerUp);
        if (ComponentCast<IPointerClickHandler>(&c)) bits |= Bit(EventTriggerType::PointerClick);
        if (ComponentCast<IBeginDragHandler>(&c)) bits |= Bit(EventTriggerType::BeginDrag);
        if (ComponentCast<IDragHandler>(&c)) bits |= Bit(EventTriggerType::Drag);
        if (ComponentCast<IEndDragHandler>(&c)) bits |= Bit(EventTriggerType::EndDrag);
        known[n] = bits + 1u;
    }
    return known[n] - 1u;
}

// Its type's bits and, for an EventTrigger, the entries it has now.
unsigned HandledBits(Component& c) {
    // The entries of an EventTrigger belong to the single component and can differ between two of
    // the same type, so they are added on each call and never stored with the type's bits.
    unsigned bits = TypeBits(c);
    if (auto* t = ComponentCast<EventTrigger>(&c))
        for (EventTriggerType type : kEventTypes)
            if (t->Handles(type)) bits |= Bit(type);
    return bits;
}

bool ComponentHandles(Component& c, EventTriggerType type) {
    if (TypeBits(c) & Bit(type)) return true;
    const auto* t = ComponentCast<EventTrigger>(&c);
    return t && t->Handles(type);
}

// PressTargetOf(hit) and DragTargetOf(hit) in one walk up from the hit.
void PressAndDragTargets(GameObject* hit, GameObject*& press, GameObject*& drag) {
    press = drag = nullptr;
    // The two targets may be different objects: for a Button inside a panel that handles drags,
    // press is the button and drag is the panel. The walk ends once both are found, and either
    // stays null when nothing up to the top handles it.
    for (GameObject* g = hit; g && (!press || !drag); g = g->parent()) {
        unsigned bits = 0;
        for (auto& c : g->components())
            if (c->isActiveAndEnabled()) bits |= HandledBits(*c);
        if (!press && (bits & kPressBits)) press = g;
        if (!drag && (bits & kDragBits)) drag = g;
    }
}

// One event to one component. Any call may destroy the component, so it is looked at
// again through its handle after each.
void Deliver(const Ref<Component>& ref, EventTriggerType type, const PointerEventData& data) {
    if (auto* b = ComponentCast<Button>(ref.get()); b && type == EventTriggerType::PointerClick) {
        // A Button that is not interactable still receives the click and does nothing with it; the
        // click is not offered to a parent instead.
        if (b->IsInteractable()) b->onClick.Invoke();
    }
    if (auto* t = ComponentCast<EventTrigger>(ref.get())) t->Dispatch(type, data);
    // The button's or the trigger's callbacks above may have destroyed the component, so the
    // pointer is fetched anew before the handler interfaces are tried.
    Component* c = ref.get();
    if (!c) return;
    switch (type) {
        case EventTriggerType::PointerDown:
            if (auto* h = ComponentCast<IPointerDownHandler>(c)) h->OnPointerDown(data);
            break;
        case EventTriggerType::PointerUp:
            if (auto* h = ComponentCast<IPointerUpHandler>(c)) h->OnPointerUp(data);
            break;
        case EventTriggerType::PointerClick:
            if (auto* h = ComponentCast<IPointerClickHandler>(c)) h->OnPointerClick(data);
            break;
        case EventTriggerType::BeginDrag:
            if (auto* h = ComponentCast<IBeginDragHandler>(c)) h->OnBeginDrag(data);
            break;
        case EventTriggerType::Drag:
            if (auto* h = ComponentCast<IDragHandler>(c)) h->OnDrag(data);
            break;
        case EventTriggerType::EndDrag:
            if (auto* h = ComponentCast<IEndDragHandler>(c)) h->OnEndDrag(data);
            break;
    }
}

// Every active handler of the event on the object, in component order.
void ExecuteOn(GameObject* object, EventTriggerType type, const PointerEventData& data) {
    if (!object) return;
    // The receivers are gathered before any is called, because a handler may add or remove
    // components while the list would be walked. Each is tested again before its turn, so one
    // disabled by an earlier handler is skipped.
    std::vector<Ref<Component>> targets;
    for (auto& c : object->components())
        if (c->isActiveAndEnabled() && ComponentHandles(*c, type)) targets.emplace_back(c.get());
    for (auto& ref : targets)
        if (Component* c = ref.get(); c && c->isActiveAndEnabled()) Deliver(ref, type, data);
}

// Tells whether a held press can go on with this target: it is active, neither it nor a parent is
// about to be destroyed, and it still handles at least one of the three events.
bool Usable(const GameObject* g, EventTriggerType a, EventTriggerType b, EventTriggerType c) {
    if (!g || !g->activeInHierarchy()) return false;
    for (const GameObject* p = g; p; p = p->parent())
        if (p->pendingDestroy()) return false;
    return UiSystem::Handles(*g, a) || UiSystem::Handles(*g, b) || UiSystem::Handles(*g, c);
}

// The order of the tests is the priority: disabled wins over pressed, and pressed over
// highlighted. A pressed button also counts as hovered, so testing the highlight first would hide
// the pressed colour.
glm::vec4 TintOf(const Button& b, bool pressed, bool highlighted) {
    if (!b.IsInteractable()) return b.colors.disabledColor;
    if (pressed) return b.colors.pressedColor;
    if (highlighted) return b.colors.highlightedColor;
    return b.colors.normalColor;
}

}  // namespace

UiSystem::UiSystem(Runtime& runtime) : runtime_(runtime) {}

glm::vec2 UiSystem::screenSize() const { return runtime_.input.screenSize; }

// ---------------------------------------------------------------- layout

namespace {
// The frame of `g`, laid out from the top down: from `root`'s canvas when g is root or
// below it, else from the screen at the topmost object.
UiFrame LayOutFrom(const GameObject& g, const GameObject* root, glm::vec2 screen) {
    // The recursion climbs to the start and lays out on the way back. FrameOf passes a root that
    // has a Canvas, or null, which matches no object and leads to the screen frame. A canvas
    // nested below root is laid out like any other child.
    if (&g == root) return CanvasFrame(*root->GetComponent<Canvas>(), screen);
    const GameObject* parent = g.parent();
    return ChildFrame(parent ? LayOutFrom(*parent, root, screen) : ScreenFrame(screen), g);
}
}  // namespace

UiFrame UiSystem::FrameOf(const GameObject& object, glm::vec2 screen) {
    const GameObject* root = nullptr;  // the topmost object with a canvas
    // The loop does not stop at the first canvas: each one higher up replaces the last, which
    // leaves the topmost.
    for (const GameObject* g = &object; g; g = g->parent())
        if (g->GetComponent<Canvas>()) root = g;
    return LayOutFrom(object, root, screen);
}

void UiSystem::RegisterCanvas(Canvas* canvas) {
    if (!canvas) return;
    for (auto& e : canvases_)
        if (e.canvas.get() == canvas) return;
    // The number gives canvases of equal sortingOrder a fixed order. Registering one again while
    // it is listed changes nothing; one that was removed and comes back gets a new number and
    // moves behind its equals.
    canvas->order_ = nextCanvasOrder_++;
    canvases_.push_back({Ref<Canvas>(canvas), canvas->order_});
    // Raising the version makes GroupPlaces rebuild its list at the next call.
    ++structureVersion_;
}

void UiSystem::UnregisterCanvas(Canvas* canvas) {
    // Entries whose canvas is already gone are dropped along with the one asked for, so a null
    // argument still clears those out.
    std::erase_if(canvases_, [&](const CanvasEntry& e) { return !e.canvas || e.canvas.get() == canvas; });
    ++structureVersion_;
}

void UiSystem::Canvases(std::vector<Canvas*>& out) const {
    // The canvases are added behind what out already holds, and only the added part is sorted.
    const size_t first = out.size();
    for (auto& e : canvases_) {
        Canvas* c = e.canvas.get();
        // A canvas below another is left out because the walk from the outer one reaches its
        // objects; listing it too would draw them twice.
        if (c && c->isActiveAndEnabled() && !HasCanvasAbove(*c->gameObject())) out.push_back(c);
    }
    // by sorting order, then by registration (no two canvases share one): a few canvases,
    // sorted in place
    const auto before = [](const Canvas* a, const Canvas* b) {
        // With sortingOrder 1, 0, 0 for the canvases registered first, second and third, the order
        // becomes second, third, first. The first in this order is drawn first and so lies lowest.
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->order_ < b->order_;
    };
    for (size_t i = first + 1; i < out.size(); ++i)
        for (size_t j = i; j > first && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

void UiSystem::CollectDrawList(std::vector<UiDrawItem>& out) const { CollectDrawList(screenSize(), out); }

void UiSystem::CollectDrawList(glm::vec2 screen, std::vector<UiDrawItem>& out) const {
    out.clear();
    std::vector<Canvas*> canvases;
    Canvases(canvases);
    // A button may stand before or after its target graphic in the walk, so tints are collected by
    // graphic here and applied once the walk is over. If two buttons share a target, the one
    // visited later decides.
    std::unordered_map<const Graphic*, glm::vec4> tints;

    struct Walker {
        const UiSystem& ui;
        const Canvas* canvas;
        float scale;
        std::vector<UiDrawItem>& out;
        std::unordered_map<const Graphic*, glm::vec4>& tints;

        // alpha and blocks are passed by value, so a group changes its own object and what lies
        // below, and its siblings keep the values of the parent.
        void Visit(GameObject* g, const UiFrame& frame, float alpha, bool blocks) {
            for (auto& c : g->components()) {
                if (!c->isActiveAndEnabled()) continue;
                // Groups are read in a pass of their own so that one also covers graphics that
                // come before it among the components. The factors multiply down the tree: 0.5
                // inside 0.5 gives 0.25. Once blocks is false, nothing deeper can set it back.
                if (auto* group = ComponentCast<CanvasGroup>(c.get())) {
                    alpha *= group->alpha;
                    blocks = blocks && group->blocksRaycasts;
                }
            }
            for (auto& c : g->components()) {
                if (!c->isActiveAndEnabled()) continue;
                if (auto* graphic = ComponentCast<Graphic>(c.get())) {
                    UiDrawItem item;
                    item.canvas = canvas;
                    item.object = g;
                    item.graphic = graphic;
                    item.image = ComponentCast<const Image>(graphic);
                    item.text = ComponentCast<const Text>(graphic);
                    item.frame = frame;
                    item.scale = scale;
                    item.alpha = alpha;
                    item.raycast = graphic->raycastTarget && blocks;
                    out.push_back(item);
                } else if (auto* button = ComponentCast<Button>(c.get())) {
                    if (button->transition == Button::Transition::ColorTint)
                        if (const Graphic* target = button->ResolvedTargetGraphic())
                            tints[target] = TintOf(*button, ui.IsPressed(g), ui.IsHovered(g));
                }
            }
            // Children follow the object's own graphics, so they are drawn over it, and later
            // children over earlier ones. HitIn walks exactly this order backwards and has to
            // change with it.
            for (auto& ch : g->children())
                if (ch->activeInHierarchy()) Visit(ch.get(), ChildFrame(frame, *ch), alpha, blocks);
        }
    };

    for (Canvas* canvas : canvases) {
        Walker w{*this, canvas, canvas->ScaleFactor(screen), out, tints};
        w.Visit(canvas->gameObject(), CanvasFrame(*canvas, screen), 1.0f, true);
    }
    // The group's alpha comes last and touches only the alpha channel. A graphic with alpha 1, a
    // tint of 0.8 and a group alpha of 0.5 ends at 0.4.
    for (UiDrawItem& item : out) {
        if (auto it = tints.find(item.graphic); it != tints.end()) item.tint = it->second;
        item.color = item.graphic->color * item.tint;
        item.color.a *= item.alpha;
    }
}

namespace {
// The topmost graphic that takes presses at `p` under `g`: the drawing order walked
// backwards (later children first, then the object's own graphics, last component first),
// so the search stops at the first hit without laying out what lies below it. `g`'s frame
// is `own`, or else ChildFrame(*parent, *g), laid out only when it is needed: for its
// active children, or for a graphic of its own that takes presses.
GameObject* HitIn(GameObject* g, const UiFrame* parent, const UiFrame* own, glm::vec2 p) {
    // Groups are tested before anything else, as one that lets presses through rules out the whole
    // subtree. This matches the blocks flag of the draw walk, which no child can turn on again.
    for (auto& c : g->components())
        if (auto* group = ComponentCast<CanvasGroup>(c.get()); group && !group->blocksRaycasts && c->isActiveAndEnabled())
            return nullptr;  // nothing under a group that lets presses through takes one
    UiFrame laidOut;
    // Fills own on the first call, so the frame is computed at most once. laidOut lives as long as
    // this call, which keeps the pointer handed to the children valid.
    auto frame = [&]() -> const UiFrame& {
        if (!own) {
            laidOut = ChildFrame(*parent, *g);
            own = &laidOut;
        }
        return *own;
    };
    const auto& children = g->children();
    for (auto ch = children.rbegin(); ch != children.rend(); ++ch)
        if ((*ch)->activeInHierarchy())
            if (GameObject* hit = HitIn(ch->get(), &frame(), nullptr, p)) return hit;
    const auto& comps = g->components();
    // The frame is asked for last in the test, so an object whose graphics take no presses and
    // which has no active children is never laid out.
    for (auto c = comps.rbegin(); c != comps.rend(); ++c)
        if (auto* graphic = ComponentCast<Graphic>(c->get());
            graphic && graphic->raycastTarget && graphic->isActiveAndEnabled() && frame().Contains(p))
            return g;
    return nullptr;
}
}  // namespace

GameObject* UiSystem::Raycast(glm::vec2 p) const {
    // the same answer as the last raycast item of CollectDrawList that contains p
    const glm::vec2 screen = screenSize();
    std::vector<Canvas*> canvases;
    Canvases(canvases);
    // Backwards through the drawing order, so the canvas drawn last is asked first and a hit there
    // hides those below.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const UiFrame frame = CanvasFrame(**it, screen);
        if (GameObject* hit = HitIn((*it)->gameObject(), nullptr, &frame, p)) return hit;
    }
    return nullptr;
}

// ---------------------------------------------------------------- routing

bool UiSystem::Handles(const GameObject& object, EventTriggerType type) {
    for (auto& c : object.components())
        if (c->isActiveAndEnabled() && ComponentHandles(*c, type)) return true;
    return false;
}

// Passes a hit up to the nearest object that handles presses, so a press on the label inside a
// button reaches the button. Null when nothing on the way up does.
GameObject* UiSystem::PressTargetOf(GameObject* hit) {
    for (GameObject* g = hit; g; g = g->parent())
        if (Handles(*g, EventTriggerType::PointerDown) || Handles(*g, EventTriggerType::PointerUp) ||
            Handles(*g, EventTriggerType::PointerClick))
            return g;
    return nullptr;
}

GameObject* UiSystem::DragTargetOf(GameObject* hit) {
    for (GameObject* g = hit; g; g = g->parent())
        if (Handles(*g, EventTriggerType::Drag) || Handles(*g, EventTriggerType::BeginDrag) ||
            Handles(*g, EventTriggerType::EndDrag))
            return g;
    return nullptr;
}

void UiSystem::Execute(GameObject* object, EventTriggerType type, const PointerEventData& data) {
    ExecuteOn(object, type, data);
}

GameObject* UiSystem::PressedObject(int pointerId) const {
    auto it = held_.find(pointerId);
    return it == held_.end() ? nullptr : it->second.press.get();
}

// A press counts only while the pointer is over its target: sliding off the button takes the
// pressed look away and sliding back restores it, without ending the press.
bool UiSystem::IsPressed(const GameObject* object) const {
    if (!object) return false;
    for (auto& [id, s] : held_)
        if (s.over && s.press.get() == object) return true;
    return false;
}

bool UiSystem::IsHovered(const GameObject* object) const {
    if (!object) return false;
    for (auto& [id, h] : hover_)
        if (h.get() == object) return true;
    // Down removes the pointer's hover entry, so without this a held button would lose its
    // highlighted state.
    return IsPressed(object);
}

void UiSystem::ProcessPointers(const std::vector<PointerEvent>& events) {
    // Presses whose target has gone are ended before the new events. A later Up for such a pointer
    // then finds nothing held and does no more, so the release is not sent twice.
    ReleaseInactive();
    for (const PointerEvent& e : events) HandlePointer(e);
}

void UiSystem::HandlePointer(const PointerEvent& e) {
    switch (e.phase) {
        case PointerPhase::Down: Down(e.id, e.position); break;
        case PointerPhase::Move: Move(e.id, e.position); break;
        case PointerPhase::Up: Up(e.id, e.position); break;
    }
}

namespace {
bool Holds(const std::vector<Ref<Component>>& list, const Component* c) {
    for (auto& r : list)
        if (r.get() == c) return true;
    return false;
}
void Drop(std::vector<Ref<Component>>& list, const Component* c) {
    std::erase_if(list, [&](const Ref<Component>& r) { return !r || r.get() == c; });
}
// A release event to the components of `object` owed it: those still holding the press
// (even if disabled since), and active handlers that never got the press.
void DeliverOwed(GameObject* object, EventTriggerType type, const PointerEventData& data,
                 const std::vector<Ref<Component>>& all, std::vector<Ref<Component>>& held) {
    // The targets are chosen while held is still filled, since the choice reads it. A component
    // that got the press and was released early is in all but no longer in held, so it gets no
    // second release; one enabled only after the press is in neither and does get it.
    std::vector<Ref<Component>> targets;
    for (auto& c : object->components())
        if (ComponentHandles(*c, type) && (Holds(held, c.get()) || (c->isActiveAndEnabled() && !Holds(all, c.get()))))
            targets.emplace_back(c.get());
    held.clear();
    // Only existence is checked here, since a component disabled since the press is still owed its
    // release.
    for (auto& ref : targets)
        if (ref) Deliver(ref, type, data);
}
// Receivers disabled while the press goes on get their release now.
void ReleaseDisabled(std::vector<Ref<Component>>& held, EventTriggerType type, const PointerEventData& data) {
    // held is part of a PointerState that a handler may erase. All work on it is therefore done
    // before the first delivery, and afterwards only the local copy is used.
    std::vector<Ref<Component>> owed;
    for (auto& r : held)
        if (r && !r->isActiveAndEnabled()) owed.push_back(r);
    for (auto& r : owed) Drop(held, r.get());
    std::erase_if(held, [](const Ref<Component>& r) { return !r; });
    for (auto& r : owed)
        if (r && ComponentHandles(*r, type)) Deliver(r, type, data);
}
}  // namespace

GameObject* UiSystem::Down(int id, glm::vec2 p, GameObject* const* knownHit) {
    if (InputObserver* o = runtime_.input.observer) o->Pointer({id, PointerPhase::Down, p});
    // The old press is copied and taken out of held_ before its handlers run, so they see the
    // pointer as free and cannot end the same press twice.
    if (auto it = held_.find(id); it != held_.end()) {
        // the release of the earlier press never came: end it without a click
        PointerState old = it->second;
        held_.erase(it);
        ForgetScripted(id);
        Finish(old, PointerEventData{id, old.position, glm::vec2(0.0f), old.pressPosition}, false, nullptr);
        knownHit = nullptr;  // that release's handlers may have changed the screen
    }
    // knownHit distinguishes two cases: a null knownHit means nobody has looked yet, while one
    // pointing at null means the look found nothing and is not repeated.
    GameObject* hit = knownHit ? *knownHit : Raycast(p);
    PointerState s;
    GameObject *press, *drag;
    PressAndDragTargets(hit, press, drag);
    s.press = press;
    s.drag = drag;
    // Remembers that there was a target at all. Later a null press alone could mean either that
    // nothing was hit or that the object was destroyed, and TargetLost must act only on the
    // second.
    s.hasPress = press != nullptr;
    s.hasDrag = drag != nullptr;
    s.position = s.pressPosition = p;
    s.over = s.hasPress;
    // Stored before Begin, which finds the press by its id. A press that hit nothing is stored as
    // well, so its moves and its release are still followed and reported to the observer.
    held_[id] = std::move(s);
    hover_.erase(id);
    Begin(id, false, EventTriggerType::PointerDown, PointerEventData{id, p, glm::vec2(0.0f), p});
    return press;
}

void UiSystem::Begin(int id, bool dragSide, EventTriggerType type, const PointerEventData& data) {
    auto it = held_.find(id);
    if (it == held_.end()) return;
    GameObject* target = (dragSide ? it->second.drag : it->second.press).get();
    if (!target) return;
    Receivers candidates;
    for (auto& c : target->components())
        if (c->isActiveAndEnabled() && ComponentHandles(*c, type)) candidates.emplace_back(c.get());
    for (auto& ref : candidates) {
        // The earlier iterator may no longer be valid once a handler has run. Comparing the target
        // as well catches a handler that ended this press and began another with the same id
        // elsewhere.
        it = held_.find(id);  // a handler may have ended the press
        if (it == held_.end() || (dragSide ? it->second.drag : it->second.press).get() != target) return;
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        PointerState& s = it->second;
        Receivers& all = dragSide ? s.dragAll : s.downAll;
        // The first list keeps everyone who ever got this side of the press, the second those
        // still owed a release. Both are filled before the delivery, so a handler that ends the
        // press from inside its own call still gets the release. Drag after BeginDrag finds the
        // component listed and adds nothing.
        if (!Holds(all, c)) {
            all.push_back(ref);
            (dragSide ? s.dragHeld : s.downHeld).push_back(ref);
        }
        Deliver(ref, type, data);
    }
}

void UiSystem::Move(int id, glm::vec2 p) {
    auto it = held_.find(id);
    if (it == held_.end()) {
        // Nothing is held, so this only updates the hover target. It returns before the observer
        // is told, so such moves are not reported.
        hover_[id] = PressTargetOf(Raycast(p));  // a mouse moving without a button held
        return;
    }
    if (InputObserver* o = runtime_.input.observer) o->Pointer({id, PointerPhase::Move, p});
    PointerState& s = it->second;
    const glm::vec2 delta = p - s.position;
    s.position = p;
    if (GameObject* press = s.press.get()) s.over = PressTargetOf(Raycast(p)) == press;
    // There is no minimum distance: the first move that is not zero starts the drag. From a press
    // at (10, 10), a move to (13, 10) sends BeginDrag and then Drag, both with delta (3, 0); a
    // second move to the same point sends nothing.
    if (!s.drag || delta == glm::vec2(0.0f)) return;
    // Built before the handlers run, because BeginDrag may end the press and take s with it. The
    // Drag that follows then finds no such press and is dropped by Begin.
    const PointerEventData data{id, p, delta, s.pressPosition};
    if (!s.dragging) {
        s.dragging = true;
        Begin(id, true, EventTriggerType::BeginDrag, data);
    }
    Begin(id, true, EventTriggerType::Drag, data);
}

GameObject* UiSystem::Up(int id, glm::vec2 p) {
    auto it = held_.find(id);
    if (it == held_.end()) return nullptr;
    if (InputObserver* o = runtime_.input.observer) o->Pointer({id, PointerPhase::Up, p});
    // Moved out and erased before any handler runs, so a handler that asks about this pointer, or
    // presses with it again, finds it free.
    PointerState s = std::move(it->second);
    held_.erase(it);
    ForgetScripted(id);
    GameObject* under = PressTargetOf(Raycast(p));  // before any handler changes the screen
    // Decided from the look taken before the handlers. The return value is fetched again after
    // them, so it is null if the pressed object was destroyed meanwhile.
    const bool clicks = s.press && under == s.press.get();
    Finish(s, PointerEventData{id, p, p - s.position, s.pressPosition}, true, under);
    if (id == 0) hover_[0] = under;  // the mouse stays where it was released
    return clicks ? s.press.get() : nullptr;
}

// Ends a press that the caller has already taken out of held_. The order is PointerUp, then
// PointerClick, then EndDrag. A drag does not cancel the click: releasing over the pressed object
// clicks it even after a movement.
void UiSystem::Finish(PointerState& s, const PointerEventData& data, bool click, GameObject* under) {
    if (GameObject* press = s.press.get()) {
        DeliverOwed(press, EventTriggerType::PointerUp, data, s.downAll, s.downHeld);
        if (click && under == press && s.press.get() == press) Execute(press, EventTriggerType::PointerClick, data);
    }
    if (s.dragging)
        if (GameObject* drag = s.drag.get()) DeliverOwed(drag, EventTriggerType::EndDrag, data, s.dragAll, s.dragHeld);
}

// Losing either target ends the press as a whole, so a drag panel that is closed also releases the
// button pressed inside it.
bool UiSystem::TargetLost(const PointerState& s) {
    if (s.hasPress && !Usable(s.press.get(), EventTriggerType::PointerDown, EventTriggerType::PointerUp,
                              EventTriggerType::PointerClick))
        return true;
    if (s.hasDrag &&
        !Usable(s.drag.get(), EventTriggerType::BeginDrag, EventTriggerType::Drag, EventTriggerType::EndDrag))
        return true;
    return false;
}

void UiSystem::ReleaseInactive() {
    if (held_.empty()) return;
    // All lost presses leave held_ before the first handler is called, because handlers may add or
    // remove presses and would disturb the walk over the map.
    std::vector<std::pair<int, PointerState>> lost;
    std::vector<int> ids;
    for (auto it = held_.begin(); it != held_.end();) {
        if (TargetLost(it->second)) {
            lost.emplace_back(it->first, it->second);
            it = held_.erase(it);
        } else {
            ids.push_back(it->first);
            ++it;
        }
    }
    for (auto& [id, s] : lost) {
        ForgetScripted(id);
        // Ends at the last known position with no movement and no click, since the pointer was not
        // actually let go.
        Finish(s, PointerEventData{id, s.position, glm::vec2(0.0f), s.pressPosition}, false, nullptr);
    }
    // presses that go on, but some of whose receivers were disabled
    for (int id : ids) {
        // The handlers of an earlier release may have ended this press, so each id is looked up
        // again.
        auto it = held_.find(id);
        if (it == held_.end()) continue;
        const PointerEventData data{id, it->second.position, glm::vec2(0.0f), it->second.pressPosition};
        Receivers owedUp, owedEnd;
        for (auto& r : it->second.downHeld)
            if (r && !r->isActiveAndEnabled()) owedUp.push_back(r);
        for (auto& r : it->second.dragHeld)
            if (r && !r->isActiveAndEnabled()) owedEnd.push_back(r);
        if (owedUp.empty() && owedEnd.empty()) continue;
        ReleaseDisabled(it->second.downHeld, EventTriggerType::PointerUp, data);
        // The PointerUp handlers just called may have ended the press, so the drag side is reached
        // through a new lookup.
        it = held_.find(id);
        if (it != held_.end()) ReleaseDisabled(it->second.dragHeld, EventTriggerType::EndDrag, data);
    }
}

void UiSystem::ForgetScripted(int id) {
    std::erase_if(scripted_, [&](const std::pair<Ref<GameObject>, int>& e) { return e.second == id; });
}

// ---------------------------------------------------------------- headless helpers

GameObject* UiSystem::PressAt(glm::vec2 p, int pointerId) { return Down(pointerId, p); }
void UiSystem::MoveTo(glm::vec2 p, int pointerId) { Move(pointerId, p); }
GameObject* UiSystem::ReleaseAt(glm::vec2 p, int pointerId) { return Up(pointerId, p); }

GameObject* UiSystem::Press(GameObject* widget) {
    if (!widget) return nullptr;
    // Each scripted press gets a pointer number of its own, so several widgets can be held at
    // once. The pair is noted before Down, which lets a handler running inside it already release
    // the widget. The press goes to whatever is on top at the widget's centre.
    const int id = nextScriptPointer_++;
    scripted_.emplace_back(Ref<GameObject>(widget), id);
    return Down(id, ScreenCenter(*widget));
}

bool UiSystem::PressIfOnTop(GameObject* widget) {
    if (!widget) return false;
    const glm::vec2 p = ScreenCenter(*widget);
    GameObject* hit = Raycast(p);
    // Press targets are compared instead of the objects themselves, so a label drawn over its own
    // button does not count as covering it. On a mismatch nothing is pressed and no pointer number
    // is used.
    if (PressTargetOf(hit) != PressTargetOf(widget)) return false;
    const int id = nextScriptPointer_++;
    scripted_.emplace_back(Ref<GameObject>(widget), id);
    Down(id, p, &hit);  // nothing has run since the look: the same hit
    return true;
}

GameObject* UiSystem::Release(GameObject* widget) {
    if (!widget) return nullptr;
    for (auto& [ref, id] : scripted_)
        if (ref.get() == widget) {
            // Copied because Up removes the entry from scripted_, and id is a reference into it.
            // When a widget was pressed more than once, the oldest press still noted is released.
            const int pointer = id;
            return Up(pointer, ScreenCenter(*widget));
        }
    return nullptr;
}

GameObject* UiSystem::Tap(GameObject* widget) {
    if (!widget) return nullptr;
    const int id = nextScriptPointer_++;
    // The point is taken once and used for both halves, since a handler of the press may move or
    // destroy the widget. Release cannot find this press, as it is not noted in scripted_.
    const glm::vec2 p = ScreenCenter(*widget);
    Down(id, p);
    return Up(id, p);
}

// ---------------------------------------------------------------- keyboard and gamepad

namespace {
bool Usable(const Ref<Button>& b) { return b && b->gameObject()->activeInHierarchy() && b->IsInteractable(); }

}  // namespace

void UiSystem::RegisterFocusGroup(FocusGroup* group) {
    if (!group) return;
    for (const Ref<FocusGroup>& g : groups_)
        if (g.get() == group) return;
    groups_.emplace_back(group);
    ++structureVersion_;
}

void UiSystem::UnregisterFocusGroup(FocusGroup* group) {
    std::erase_if(groups_, [&](const Ref<FocusGroup>& g) { return !g || g.get() == group; });
    ++structureVersion_;
}

const std::vector<UiSystem::GroupPlace>& UiSystem::GroupPlaces() const {
    // The list is reused while structureVersion_ stays the same, so a change that moves a group in
    // the tree shows up only once that number is raised.
    if (placesVersion_ == structureVersion_) return places_;
    placesVersion_ = structureVersion_;
    places_.clear();
    for (const Ref<FocusGroup>& ref : groups_) {
        FocusGroup* group = ref.get();
        if (!group) continue;
        GroupPlace place;
        place.group = group;
        const GameObject* top = nullptr;  // the topmost object with a canvas
        for (const GameObject* g = group->gameObject(); g; g = g->parent())
            if (const Canvas* c = g->GetComponent<Canvas>()) {
                top = g;
                place.canvas = c;
            }
        if (!top) continue;  // not on a screen
        // The path holds the child index at each level, collected from the group upwards and
        // reversed below. A group on the third child of the top object's second child has the path
        // 1, 2, which sorts after 1 and before 2. A group on the top object has an empty path and
        // comes first.
        for (const GameObject* g = group->gameObject(); g != top; g = g->parent()) {
            const auto& siblings = g->parent()->children();
            size_t at = 0;
            while (at < siblings.size() && siblings[at].get() != g) ++at;
            place.path.push_back(at);
        }
        std::reverse(place.path.begin(), place.path.end());
        places_.push_back(std::move(place));
    }
    // a parent's group is drawn before its children's, earlier siblings before later ones
    std::sort(places_.begin(), places_.end(), [](const GroupPlace& a, const GroupPlace& b) { return a.path < b.path; });
    return places_;
}

FocusGroup* UiSystem::OpenFocusGroup() const {
    const std::vector<GroupPlace>& places = GroupPlaces();
    if (places.empty()) return nullptr;
    std::vector<Canvas*> canvases;
    Canvases(canvases);
    // the topmost: the last canvas drawn first, and in it the last group drawn
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c)
        for (auto it = places.rbegin(); it != places.rend(); ++it) {
            FocusGroup* group = it->group.get();
            // The stored canvas is only compared with the active ones and never followed, so an
            // entry for a disabled or vanished canvas simply matches nothing.
            if (it->canvas != *c || !group) continue;
            for (const Ref<Button>& b : group->buttons)
                if (Usable(b)) return group;  // a popup with nothing to press is not open
        }
    return nullptr;
}

Button* UiSystem::FocusedButton() {
    FocusGroup* group = OpenFocusGroup();
    if (!group) {
        focusGroup_.reset();
        focused_.reset();
        return nullptr;
    }
    const bool member = std::any_of(group->buttons.begin(), group->buttons.end(),
                                    [&](const Ref<Button>& b) { return b.get() == focused_.get(); });
    // The focus is chosen anew when another group has come to the top, or when the button left its
    // group, was hidden or can no longer be pressed. Otherwise it stays where it is.
    if (focusGroup_.get() != group || !member || !Usable(focused_)) {
        focusGroup_ = group;
        focused_.reset();
        // back to a screen that stayed open under a popup: where its focus was
        if (Usable(group->remembered)) focused_ = group->remembered;
        for (const Ref<Button>& b : group->buttons)
            if (!focused_ && Usable(b)) {
                focused_ = b;
                break;
            }
    }
    return focused_.get();
}

bool UiSystem::IsPopupKey(const std::string& key) {
    // The keys ProcessKeys acts on; the two lists have to agree. Shift is absent because it only
    // changes the direction of Tab.
    return key == "Return" || key == "Keypad Enter" || key == "Space" || key == "Tab" || key == "Up" ||
           key == "Down" || key == "Left" || key == "Right";
}

bool UiSystem::ProcessKeys(const Input& input) {
    if (InputField::AnyFocused()) return false;  // the text field being typed in takes the keys
    Button* focused = FocusedButton();
    if (!focused) return false;
    FocusGroup* group = focusGroup_.get();
    if (input.GetKeyDown("Return") || input.GetKeyDown("Keypad Enter") || input.GetKeyDown("Space")) {
        // The key goes through the ordinary press and release at the button's centre, so its
        // pointer handlers run just as they do for a tap.
        Tap(focused->gameObject());
        return true;
    }
    const bool shift = input.GetKey("Left Shift") || input.GetKey("Right Shift") || input.GetKeyDown("Left Shift") ||
                       input.GetKeyDown("Right Shift");
    std::optional<FocusMove> move;
    // At most one move is made per call, and Tab comes before the arrows when several keys go down
    // together. The shift keys also count when they go down at the same moment as Tab.
    if (input.GetKeyDown("Tab")) move = shift ? FocusMove::Previous : FocusMove::Next;
    else if (input.GetKeyDown("Left")) move = FocusMove::Left;
    else if (input.GetKeyDown("Right")) move = FocusMove::Right;
    else if (input.GetKeyDown("Up")) move = FocusMove::Up;
    else if (input.GetKeyDown("Down")) move = FocusMove::Down;
    if (!move) return false;
    if (Button* to = FocusTarget(group->buttons, focused, *move, screenSize())) Focus(*group, to);
    return true;  // at an edge the focus stays, and the key still belongs to the popup
}

void UiSystem::Focus(FocusGroup& group, Button* button) {
    focused_ = button;
    // Kept in the group as well, because focused_ is overwritten when a popup opens above.
    // FocusedButton reads it to return here after the popup closes.
    group.remembered = button;
}

}  // namespace host
