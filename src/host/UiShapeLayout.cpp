/*
 * Lays out widgets by the window's shape and the text scale. Place and PlaceLarge record
 * placements per shape and clear laid_, so the next Apply lays everything out again. Apply runs
 * from Awake, Start and Update; it picks the shape, fits the canvas to it and passes the recorded
 * widgets to Lay. Lay notes how much each one grew, and the free TextGrowthOf multiplies those
 * figures up the tree.
 */
#include "host/UiShapeLayout.h"

#include "host/Runtime.h"
#include "host/Ui.h"
#include "host/UiTextGrowth.h"

#include <algorithm>

namespace host {

// The first call for a widget captures its current layout as the fallback, so its own values must
// be set before it is placed. The returned pointer holds only until rects_ next changes.
UiShapeLayout::Built* UiShapeLayout::Entry(RectTransform* rect) {
    for (Built& b : rects_)
        if (b.rect.get() == rect) return &b;
    Built b;
    b.rect = rect;
    b.anchorMin = rect->anchorMin;
    b.anchorMax = rect->anchorMax;
    b.position = rect->anchoredPosition;
    b.size = rect->sizeDelta;
    b.pivot = rect->pivot;
    b.scale = rect->transform().localScale;
    rects_.push_back(b);
    return &rects_.back();
}

void UiShapeLayout::Place(GameObject* rect, UiShape shape, const Placement& placement) {
    Keep(rect, shape, placement, false);
}

void UiShapeLayout::PlaceLarge(GameObject* rect, UiShape shape, const Placement& placement) {
    Keep(rect, shape, placement, true);
}

void UiShapeLayout::Keep(GameObject* rect, UiShape shape, const Placement& placement, bool large) {
    RectTransform* r = rect ? rect->GetComponent<RectTransform>() : nullptr;
    if (!r) return;
    Built* b = Entry(r);
    const auto i = static_cast<size_t>(shape);
    (large ? b->hasLarge : b->has)[i] = true;
    (large ? b->large : b->at)[i] = placement;
    laid_ = false;
}

UiShape UiShapeLayout::ShapeFor(glm::vec2 screen) const {
    UiShape best = UiShape::Wide;
    float bestScale = -1.0f;
    for (int i = 0; i < 3; ++i) {
        const glm::vec2 ref = reference[static_cast<size_t>(i)];
        const float s = std::min(screen.x / ref.x, screen.y / ref.y);
        // The scale at which the reference just fits the window; the largest wins, and near-ties
        // stay with the earlier shape. In a 1920x1080 window a 1280x720 reference would score 1.5
        // and a 720x1280 one 0.84.
        if (s > bestScale + 1e-4f) {
            bestScale = s;
            best = static_cast<UiShape>(i);
        }
    }
    return best;
}

void UiShapeLayout::Lay(Built& b, UiShape shape, float textScale) {
    RectTransform* r = b.rect.get();
    if (!r) return;
    const size_t i = static_cast<size_t>(shape);
    const bool large = textScale > 1.0f + 1e-3f && b.hasLarge[i];
    b.grown = 1.0f;
    // Without a placement for this shape the widget returns to its captured layout, undoing what
    // another shape set.
    if (!b.has[i] && !large) {
        r->anchorMin = b.anchorMin;
        r->anchorMax = b.anchorMax;
        r->anchoredPosition = b.position;
        r->sizeDelta = b.size;
        r->pivot = b.pivot;
        r->transform().localScale = b.scale;
        return;
    }
    const Placement& p = large ? b.large[i] : b.at[i];
    // Growth follows the text scale up to the placement's limit and never shrinks: scale 1.5 with
    // textGrowth 0.3 gives 1.3, scale 0.8 gives 1.
    const float grow = 1.0f + std::clamp(textScale - 1.0f, 0.0f, std::max(p.textGrowth, 0.0f));
    b.grown = grow;
    r->anchorMin = r->anchorMax = p.anchor;
    r->anchoredPosition = p.spread ? p.position * grow : p.position;
    // A zero size or a negative pivot x means the widget keeps its captured one.
    r->sizeDelta = p.size == glm::vec2(0.0f) ? b.size : p.size;
    r->pivot = p.pivot.x < 0.0f ? b.pivot : p.pivot;
    r->transform().localScale = glm::vec3(p.scale * grow, p.scale * grow, 1.0f);
}

void UiShapeLayout::Apply(glm::vec2 screen) {
    const float textScale = Runtime::Current().ui().textScale;
    if (laid_ && screen == screen_ && textScale == textScale_) return;
    const UiShape shape = ShapeFor(screen);
    if (Canvas* canvas = GetComponent<Canvas>()) {
        // the reference fits inside the window: match the side that limits it
        const size_t i = static_cast<size_t>(shape);
        const glm::vec2 ref = fit[i] == glm::vec2(0.0f) ? reference[i] : fit[i];
        canvas->referenceResolution = ref;
        // With reference 1280x720 in a 1000x1000 window, 0.78 is below 1.39, so the width is
        // matched.
        canvas->matchWidthOrHeight = screen.x / ref.x < screen.y / ref.y ? 0.0f : 1.0f;
    }
    // A resize within the same shape needs only the canvas change above, as placements are in
    // canvas units.
    if (!laid_ || shape != shape_ || textScale != textScale_)
        for (Built& b : rects_) Lay(b, shape, textScale);
    std::erase_if(rects_, [](const Built& b) { return !b.rect; });
    shape_ = shape;
    screen_ = screen;
    textScale_ = textScale;
    laid_ = true;
}

float UiShapeLayout::TextGrowthOf(const RectTransform* rect) const {
    for (const Built& b : rects_)
        if (b.rect.get() == rect) return b.grown;
    return 1.0f;
}

float TextGrowthOf(const GameObject& g) {
    // The nearest layout at or above the object answers for the whole walk; widgets it has not
    // recorded count as 1.
    const UiShapeLayout* layout = nullptr;
    for (const GameObject* p = &g; p && !layout; p = p->parent()) layout = p->GetComponent<UiShapeLayout>();
    float grown = 1.0f;
    for (const GameObject* p = &g; p; p = p->parent()) {
        if (const auto* t = p->GetComponent<UiTextGrowth>(); t && t->enabled()) grown *= t->applied();
        if (const auto* r = p->GetComponent<RectTransform>(); r && layout) grown *= layout->TextGrowthOf(r);
    }
    return grown;
}

void UiShapeLayout::Awake() { Apply(Runtime::Current().input.screenSize); }

void UiShapeLayout::Start() {
    laid_ = false;  // everything the scene placed since it was created
    Apply(Runtime::Current().input.screenSize);
}

void UiShapeLayout::Update() { Apply(Runtime::Current().input.screenSize); }

}  // namespace host
