#pragma once
// Lays a canvas out for the shape of the window: wide (landscape), square or tall
// (portrait). Each shape has the reference size its layout is made for; the canvas takes
// the shape whose reference fits the window at the largest scale and scales that reference
// to fit inside the window (never cut off), so a layout without overlaps at its reference
// has none at any size of that shape and its text keeps the largest size that fits.
// Rectangles placed for a shape take that placement while the shape is in use; a
// rectangle's placement as built is its placement for every shape it has none for.
#include "host/Object.h"
#include "host/UiCanvas.h"
#include "host/UiRectTransform.h"

#include <array>
#include <vector>

namespace host {

enum class UiShape { Wide = 0, Square = 1, Tall = 2 };

class UiShapeLayout : public Behaviour<UiShapeLayout> {
public:
    struct Placement {
        glm::vec2 anchor{0.5f};
        glm::vec2 position{0.0f};
        glm::vec2 size{0.0f};   // zero: the size as built
        glm::vec2 pivot{-1.0f};  // negative: the pivot as built
        float scale = 1.0f;
        // With the player's text size above 100 %, up to this much more (0.25: 25 %) of
        // scale, its position from the anchor spread by as much: a panel of figures grows
        // with its text where the layout has the room.
        float textGrowth = 0.0f;
        // false: its position stays where it is, only its size grows with the text (a box
        // that grows down from its top, under figures that do not move)
        bool spread = true;
    };

    std::array<glm::vec2, 3> reference{glm::vec2(1280.0f, 720.0f), glm::vec2(960.0f, 960.0f), glm::vec2(720.0f, 1100.0f)};
    // The size the canvas fits inside the window for each shape; zero: the shape's
    // reference. A screen whose controls keep one place in every shape fits that one
    // layout everywhere and only moves and sizes its figures by shape.
    std::array<glm::vec2, 3> fit{glm::vec2(0.0f), glm::vec2(0.0f), glm::vec2(0.0f)};

    // `rect` (an object with a RectTransform) takes `placement` while `shape` is in use.
    void Place(GameObject* rect, UiShape shape, const Placement& placement);
    // ... and this one while `shape` is in use with the player's text size above 100 %: a
    // layout reflowed for large text (at 100 % the placement above, or the one as built).
    void PlaceLarge(GameObject* rect, UiShape shape, const Placement& placement);

    // The shape the window has now, and the one the canvas is laid out for.
    UiShape ShapeFor(glm::vec2 screen) const;
    UiShape shape() const { return shape_; }
    // Lays the canvas out for `screen` now (done every frame for the window's size).
    void Apply(glm::vec2 screen);
    // The scale `rect` took from the text size as laid out now (1: none).
    float TextGrowthOf(const RectTransform* rect) const;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    struct Built {
        Ref<RectTransform> rect;
        glm::vec2 anchorMin, anchorMax, position, size, pivot;
        glm::vec3 scale;
        std::array<bool, 3> has{};
        std::array<Placement, 3> at{};
        std::array<bool, 3> hasLarge{};
        std::array<Placement, 3> large{};
        float grown = 1.0f;  // the text size's share of its scale as laid out now
    };
    Built* Entry(RectTransform* rect);
    void Keep(GameObject* rect, UiShape shape, const Placement& placement, bool large);
    void Lay(Built& b, UiShape shape, float textScale);

    std::vector<Built> rects_;
    UiShape shape_ = UiShape::Wide;
    bool laid_ = false;
    glm::vec2 screen_{0.0f};
    float textScale_ = 1.0f;
};

// How much larger than built the player's text size has made `g` already: the product of
// what it and its ancestors took from their canvas's shape layout and from UiTextGrowth.
// A label inside draws its letters only as much larger again as the text size has left.
float TextGrowthOf(const GameObject& g);

}  // namespace host
