#pragma once
// Where a label's letters go. Its text is wrapped to its rectangle's width; at a text size
// above 100 % (the player's choice) it is drawn as much larger as the room round it allows:
// inside its own rectangle, or in a larger one grown (by its alignment) into the space its
// neighbours leave free inside its parent and the window. Neighbours are the label's
// siblings: a graphic or button by its rectangle, a label by the letters it would have grown
// by as much, so two labels that grow toward each other never meet. The UI
// renderer draws by this, and the layout tests check by it.
#include "host/UiGeometry.h"
#include "render/Font.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace host {
class GameObject;
class Text;
}  // namespace host

namespace render {

struct TextBlock {
    std::vector<std::vector<uint32_t>> lines;
    bool fits = true;     // no word is wider than the width it was wrapped to
    float width = 0.0f;   // of the widest line, canvas units
    float height = 0.0f;  // of the block, canvas units
};
// Explicit breaks, then word wrap to `maxWidth` canvas units at `size` canvas units per em.
TextBlock WrapText(FontAtlas& font, int face, const std::vector<uint32_t>& text, float maxWidth, float size);

// How a label is drawn: its size (canvas units per em) and the rectangle it is laid out in,
// in its own space: its own, or the larger one it grew into.
struct LabelFit {
    float size = 0.0f;
    host::UiRect box;
};

// What lies round a label: the rectangles (in its own space) it must not reach into, the
// neighbouring labels, whose letters it must not meet when they grow by as much as it does,
// and the rectangle it must stay inside (its parent's, within the window).
struct LabelRoom {
    struct Neighbour {
        const host::Text* text = nullptr;
        host::UiFrame frame;
    };
    std::vector<host::UiRect> obstacles;
    std::vector<Neighbour> labels;
    host::UiRect limit;
    glm::mat4 toLocal{1.0f};  // screen pixels to the label's own space
    // how much larger the text size has already made the label's rectangle or its panel
    // (a panel that grows as a whole): its letters grow only by what is left of the size
    float grown = 1.0f;
};
LabelRoom RoomOf(const host::GameObject& label, glm::vec2 screen);

// The size of a label at `textScale` (1 to 2) in `box`, as large as the room allows and
// never smaller than its own size.
LabelFit FitLabel(FontAtlas& font, const host::Text& text, const host::UiRect& box, float textScale,
                  const LabelRoom& room);
// The same for other words in the label's place (a figure rolling up to its value).
LabelFit FitLabel(FontAtlas& font, const host::Text& text, const std::string& words, const host::UiRect& box,
                  float textScale, const LabelRoom& room);

// The labels drawn at one size with `label`: the names of a row of alike buttons (the
// modes, the stages), the label of the same name on each button of its row that has the
// same size and the same font size, so the row reads even; the smallest size any of them
// finds is the size of all.
std::vector<const host::Text*> RowPeers(const host::GameObject& label);

// The rectangle its letters cover, in its own space, laid out in the fit's box by the
// label's alignment.
host::UiRect InkOf(FontAtlas& font, const host::Text& text, const LabelFit& fit);

}  // namespace render
