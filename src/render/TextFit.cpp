#include "render/TextFit.h"

#include "host/Object.h"
#include "host/Ui.h"
#include "host/UiCanvas.h"
#include "host/UiRectTransform.h"
#include "host/UiShapeLayout.h"
#include "host/UiText.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace render {

namespace {

int FaceOf(const host::Text& t) { return t.bold ? FontAtlas::kBold : FontAtlas::kRegular; }

bool Overlaps(const host::UiRect& a, const host::UiRect& b) {
    constexpr float kSlack = 0.5f;
    return a.min.x + kSlack < b.max.x && b.min.x + kSlack < a.max.x && a.min.y + kSlack < b.max.y &&
           b.min.y + kSlack < a.max.y;
}

bool Holds(const host::UiRect& outer, const host::UiRect& inner) {
    constexpr float kSlack = 0.5f;
    return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
           inner.max.x <= outer.max.x + kSlack && inner.max.y <= outer.max.y + kSlack;
}

// A block of w x h placed in `box` by the alignment (it may stand out of a small box).
host::UiRect Placed(const host::UiRect& box, host::TextAnchor align, float w, float h) {
    const int a = static_cast<int>(align), row = a / 3, col = a % 3;
    host::UiRect r;
    r.min.x = col == 0 ? box.min.x : col == 1 ? box.center().x - w * 0.5f : box.max.x - w;
    r.max.x = r.min.x + w;
    r.max.y = row == 0 ? box.max.y : row == 1 ? box.center().y + h * 0.5f : box.min.y + h;
    r.min.y = r.max.y - h;
    return r;
}

// `box` grown to hold w x h, from the side its alignment keeps.
host::UiRect Grown(const host::UiRect& box, host::TextAnchor align, float w, float h) {
    const host::UiRect need = Placed(box, align, std::max(w, box.width()), std::max(h, box.height()));
    return {glm::min(box.min, need.min), glm::max(box.max, need.max)};
}

// Bounds, in a frame's own space, of a screen rectangle.
host::UiRect ToLocal(const glm::mat4& toLocal, const host::UiRect& px) {
    host::UiRect r{glm::vec2(std::numeric_limits<float>::max()), glm::vec2(std::numeric_limits<float>::lowest())};
    for (glm::vec2 c : {px.min, px.max, glm::vec2(px.min.x, px.max.y), glm::vec2(px.max.x, px.min.y)}) {
        const glm::vec2 p(toLocal * glm::vec4(c, 0.0f, 1.0f));
        r.min = glm::min(r.min, p);
        r.max = glm::max(r.max, p);
    }
    return r;
}

host::UiRect ScreenOf(const host::UiFrame& frame, const host::UiRect& local) {
    host::UiFrame f = frame;
    f.rect = local;
    return f.ScreenBounds();
}

// Where a label's letters lie at `factor` times its own size, in its own space, wherever
// its box would have to grow to hold them.
host::UiRect InkAt(FontAtlas& font, const host::Text& text, const host::UiRect& box, float factor) {
    const TextBlock b = WrapText(font, FaceOf(text), DecodeUtf8(text.text), box.width(),
                                 static_cast<float>(text.fontSize) * factor);
    return Placed(box, text.alignment, b.width, b.height);
}

// Whether letters at `ink` (grown by `factor`) reach into an obstacle or meet a neighbour
// grown by as much or less.
bool Blocked(FontAtlas& font, const host::UiRect& ink, float factor, const LabelRoom& room) {
    if (std::any_of(room.obstacles.begin(), room.obstacles.end(), [&](const host::UiRect& o) { return Overlaps(ink, o); }))
        return true;
    // a neighbour may stop anywhere up to that factor, with its words wrapped or not: all of
    // those places are kept clear
    return std::any_of(room.labels.begin(), room.labels.end(), [&](const LabelRoom::Neighbour& n) {
        for (float f = factor; f > 1.0f - 1e-3f; f -= 0.05f)
            if (Overlaps(ink, ToLocal(room.toLocal, ScreenOf(n.frame, InkAt(font, *n.text, n.frame.rect, f))))) return true;
        return false;
    });
}

}  // namespace

TextBlock WrapText(FontAtlas& font, int face, const std::vector<uint32_t>& all, float maxWidth, float size) {
    TextBlock b;
    const float maxEm = size > 0.0f ? maxWidth / size : 0.0f;
    std::vector<uint32_t> current;
    float widest = 0.0f;
    auto flush = [&] {
        widest = std::max(widest, font.Measure(face, current));
        b.lines.push_back(current);
        current.clear();
    };
    size_t i = 0;
    while (i <= all.size()) {
        if (i == all.size() || all[i] == '\n') {
            flush();
            ++i;
            continue;
        }
        // the next word, with the spaces before it
        size_t j = i;
        while (j < all.size() && all[j] == ' ') ++j;
        while (j < all.size() && all[j] != ' ' && all[j] != '\n') ++j;
        std::vector<uint32_t> candidate = current;
        candidate.insert(candidate.end(), all.begin() + static_cast<std::ptrdiff_t>(i),
                         all.begin() + static_cast<std::ptrdiff_t>(j));
        if (!current.empty() && maxEm > 0.0f && font.Measure(face, candidate) > maxEm + 1e-3f) {
            flush();
            size_t k = i;
            while (k < j && all[k] == ' ') ++k;  // a wrapped line starts at the word
            current.assign(all.begin() + static_cast<std::ptrdiff_t>(k), all.begin() + static_cast<std::ptrdiff_t>(j));
        } else {
            current = std::move(candidate);
        }
        if (maxEm > 0.0f && font.Measure(face, current) > maxEm + 1e-3f) b.fits = false;
        i = j;
    }
    b.width = widest * size;
    b.height = (font.LineHeight(face) * static_cast<float>(b.lines.size() - 1) + font.Ascent(face) + font.Descent(face)) *
               size;
    return b;
}

LabelFit FitLabel(FontAtlas& font, const host::Text& text, const host::UiRect& box, float textScale,
                  const LabelRoom& room) {
    return FitLabel(font, text, text.text, box, textScale, room);
}

LabelFit FitLabel(FontAtlas& font, const host::Text& text, const std::string& words, const host::UiRect& box,
                  float textScale, const LabelRoom& room) {
    const auto base = static_cast<float>(text.fontSize);
    LabelFit fit{base, box};
    textScale /= std::max(room.grown, 1.0f);  // what its panel's growth has left
    if (textScale <= 1.0f + 1e-3f || words.empty() || base <= 0.0f) return fit;
    const int face = FaceOf(text);
    const std::vector<uint32_t> all = DecodeUtf8(words);
    // the room the label leaves in its box at its own size: half of it stays free
    const TextBlock own = WrapText(font, face, all, box.width(), base);
    const glm::vec2 keep = glm::max(glm::vec2(box.width() - own.width, box.height() - own.height), glm::vec2(0.0f)) / 2.0f;
    // a label inside its parent stays inside it
    const bool inside = Holds(room.limit, Placed(box, text.alignment, own.width, own.height));
    for (float s = base * textScale; s > base + 1e-3f; s = std::max(base, s - base * 0.05f)) {
        const float gap = 0.15f * s;  // clear of the neighbours by this much
        auto clear = [&](host::UiRect ink) {
            ink.min -= glm::vec2(gap);
            ink.max += glm::vec2(gap);
            return !Blocked(font, ink, s / base, room) && (!inside || Holds(room.limit, ink));
        };
        const TextBlock b = WrapText(font, face, all, box.width(), s);
        if (b.fits && b.width <= box.width() - keep.x + 0.5f && b.height <= box.height() - keep.y + 0.5f) {
            if (clear(Placed(box, text.alignment, b.width, b.height))) return {s, box};
            continue;
        }
        if (!inside) continue;  // one that stands out of its parent grows only inside its own box
        const host::UiRect grown = Grown(box, text.alignment, b.width, b.height);
        if (clear(Placed(grown, text.alignment, b.width, b.height))) return {s, grown};
    }
    return fit;
}

host::UiRect InkOf(FontAtlas& font, const host::Text& text, const LabelFit& fit) {
    const TextBlock b = WrapText(font, FaceOf(text), DecodeUtf8(text.text), fit.box.width(), fit.size);
    return Placed(fit.box, text.alignment, b.width, b.height);
}

std::vector<const host::Text*> RowPeers(const host::GameObject& label) {
    std::vector<const host::Text*> peers;
    const auto* text = label.GetComponent<host::Text>();
    const host::GameObject* button = label.parent();
    const host::GameObject* row = button ? button->parent() : nullptr;
    const auto* shape = button ? button->GetComponent<host::RectTransform>() : nullptr;
    if (!text || !row || !shape || !button->GetComponent<host::Button>()) return peers;
    for (const auto& cell : row->children()) {
        const auto* r = cell->GetComponent<host::RectTransform>();
        if (cell.get() == button || !r || r->sizeDelta != shape->sizeDelta || !cell->GetComponent<host::Button>() ||
            !cell->activeInHierarchy())
            continue;
        const host::GameObject* peer = cell->Find(label.name);
        const auto* t = peer ? peer->GetComponent<host::Text>() : nullptr;
        if (t && t->fontSize == text->fontSize) peers.push_back(t);
    }
    return peers;
}

LabelRoom RoomOf(const host::GameObject& label, glm::vec2 screen) {
    LabelRoom room;
    const host::UiFrame own = host::UiSystem::FrameOf(label, screen);
    room.toLocal = glm::inverse(own.toScreen);
    room.limit = ToLocal(room.toLocal, {glm::vec2(0.0f), screen});
    room.grown = host::TextGrowthOf(label);
    const host::GameObject* parent = label.parent();
    if (!parent) return room;
    if (!parent->GetComponent<host::Canvas>()) {
        const host::UiRect p = ToLocal(room.toLocal, host::UiSystem::FrameOf(*parent, screen).ScreenBounds());
        room.limit = {glm::max(room.limit.min, p.min), glm::min(room.limit.max, p.max)};
    }
    const host::UiRect ownPx = own.ScreenBounds();
    for (const auto& child : parent->children()) {
        const host::GameObject* s = child.get();
        if (s == &label || !s->activeInHierarchy() || !s->GetComponent<host::RectTransform>()) continue;
        const host::UiFrame f = host::UiSystem::FrameOf(*s, screen);
        const host::UiRect px = f.ScreenBounds();
        if (px.width() <= 0.5f || px.height() <= 0.5f) continue;
        const auto* t = s->GetComponent<host::Text>();
        if (t && t->enabled() && !t->text.empty() && t->fontSize > 0) {
            room.labels.push_back({t, f});
        } else if (!Holds(px, ownPx) && !px.Contains(ownPx.center())) {  // not a ground it stands on (a frame, a card)
            room.obstacles.push_back(ToLocal(room.toLocal, px));
        }
    }
    return room;
}

}  // namespace render
