/*
 * Draws the whole UI of a frame as one stream of triangles. Render gathers the items in the order
 * they cover one another, works out a WidgetEffect for each from animators and presses, and sends
 * them through DrawSignalled to the image, text and meter routines. Those place their vertices in
 * screen pixels and hand them to Tri, which groups neighbours of the same mode into runs; the runs
 * are then uploaded together and drawn in order. Fonts and icons are loaded by a worker that
 * Prepare starts and Init waits for, so Init must have succeeded before Render is called.
 */
#include "render/UiRenderer.h"

#include "host/Adverts.h"
#include "host/Animator.h"
#include "host/Log.h"
#include "host/Render.h"
#include "host/Runtime.h"
#include "host/Ui.h"
#include "host/UiRectTransform.h"
#include "render/TextFit.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace render {

namespace {

constexpr float kPi = 3.14159265f;

// Brightness as the eye weighs it, green most and blue least; DrawText uses it to decide which
// text needs an outline.
float Luma(const glm::vec4& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// Where a point of the widget's own space lands on screen with the effect applied.
struct Placement {
    // Points into the draw item, so a Placement must not outlive the item it was made from.
    const host::UiFrame* frame;
    glm::vec2 centre;
    float scale;
    glm::vec2 offsetPx;
    glm::vec2 Map(glm::vec2 local) const {
        const glm::vec2 s = frame->ToScreen(local);
        // Scaling happens on screen, about the widget's centre, after the frame's own transform:
        // the widget swells in place even when it is rotated. The offset is added last and is not
        // scaled.
        return centre + (s - centre) * scale + offsetPx;
    }
};

// The words of a label's neighbours (its siblings' labels, shown or not): the room it may
// grow into changes with them.
std::string NeighbourWords(const host::GameObject* label) {
    std::string words;
    const host::GameObject* parent = label ? label->parent() : nullptr;
    if (!parent) return words;
    for (const auto& child : parent->children()) {
        if (child.get() == label) continue;
        const auto* t = child->GetComponent<host::Text>();
        if (!t) continue;
        // The mark makes the result change when a neighbour is hidden or shown, though its text
        // stays the same.
        words += child->activeInHierarchy() && t->enabled() ? '+' : '-';
        words += t->text;
        // A separator keeps "ab" beside "c" apart from "a" beside "bc".
        words += '\x1f';
    }
    return words;
}

Placement Place(const host::UiDrawItem& item, const WidgetEffect& fx) {
    // The effect's offset is in canvas units: 10 at an item scale of 1.5 moves the widget 15
    // pixels.
    Placement p{&item.frame, item.frame.Center(), fx.scale, fx.offset * item.scale};
    return p;
}

glm::vec4 Apply(glm::vec4 color, const WidgetEffect& fx) {
    // The flash's alpha is how far the colour moves towards the flash, not an opacity: black at
    // 0.22 leaves 78 percent of the colour. Opacity changes through fx.alpha alone.
    glm::vec3 rgb = glm::mix(glm::vec3(color), glm::vec3(fx.flash), std::clamp(fx.flash.a, 0.0f, 1.0f));
    return {rgb, color.a * fx.alpha};
}

}  // namespace

std::vector<host::UiDrawItem> WorldTextItems(host::Runtime& rt, glm::vec2 screen) {
    std::vector<host::UiDrawItem> out;
    const host::Camera* cam = host::Camera::main();
    if (!cam || screen.y <= 0.0f) return out;
    // Holds the tangent of half the view angle, not the angle.
    const float halfFov = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
    std::vector<std::pair<float, host::UiDrawItem>> found;
    for (host::Component* c : rt.liveComponents()) {
        auto* text = host::ComponentCast<host::Text>(c);
        if (!text || !text->isActiveAndEnabled() || text->text.empty()) continue;
        host::GameObject* g = text->gameObject();
        // Labels with a RectTransform or under a canvas belong to the screen's layout and are
        // passed over here.
        if (g->GetComponent<host::RectTransform>() || g->GetComponentInParent<host::Canvas>()) continue;
        const glm::vec3 p = cam->WorldToScreenPoint(g->transform().position(), screen);
        if (p.z <= cam->nearClipPlane) continue;  // behind the camera
        // At depth z the view is 2 * tan * z units high. With a 60 degree view, z = 10 and a
        // screen 1080 high that is about 11.5 units, so roughly 93.5 pixels per unit.
        const float pixelsPerUnit = screen.y / (2.0f * halfFov * p.z);
        const float scale = kWorldTextUnitsPerPoint * pixelsPerUnit;  // pixels per point
        const auto em = static_cast<float>(text->fontSize);
        host::UiDrawItem item;
        item.object = g;
        item.graphic = text;
        item.text = text;
        // A box 16 em wide and 2 em high centred on the object's point, in text points; toScreen
        // below turns points into pixels.
        item.frame.rect.min = glm::vec2(-8.0f * em, -em);
        item.frame.rect.max = glm::vec2(8.0f * em, em);
        item.frame.toScreen = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(p.x, p.y, 0.0f)),
                                         glm::vec3(scale, scale, 1.0f));
        item.scale = scale;
        item.color = text->color;
        found.emplace_back(p.z, item);
    }
    // Farthest first, since there is no depth test between labels: a nearer one must be drawn
    // later to cover those behind it.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [depth, item] : found) out.push_back(item);
    return out;
}

WidgetEffect EffectOfMotion(host::WidgetMotion motion, float t) {
    return EffectOfMotion(motion, t, PaletteOf(host::UiPalette::Standard), false);
}

WidgetEffect EffectOfMotion(host::WidgetMotion motion, float t, const SignalPalette& colours, bool still) {
    using host::WidgetMotion;
    WidgetEffect fx;
    if (motion == WidgetMotion::RedPulse) {
        // Two pulses a second, starting at the peak: at t = 0 the widget is opaque and flashes
        // most, at t = 0.25 its alpha is down to 0.55 with no flash.
        const float w = 0.5f + 0.5f * std::cos(t * 2.0f * kPi * 2.0f);
        fx.alpha = 0.55f + 0.45f * w;
        fx.flash = {colours.low, 0.45f * w};
    } else if (motion == WidgetMotion::GreenSwell) {
        if (t < 0.7f) {
            // Half a sine wave: the size reaches 1.12 at 0.35 seconds and is back to 1 at 0.7,
            // while the flash fades evenly.
            fx.scale = 1.0f + 0.12f * std::sin(kPi * t / 0.7f);
            fx.flash = {colours.refill, 0.65f * (1.0f - t / 0.7f)};
        }
    } else if (motion == WidgetMotion::RedShake) {
        if (t < 0.6f) {
            const float k = 1.0f - t / 0.6f;
            // Two unrelated rates keep the shake from running along one line, and k brings it to
            // rest at 0.6 seconds.
            fx.offset = {std::sin(t * 70.0f) * 10.0f * k, std::cos(t * 53.0f) * 5.0f * k};
            fx.flash = {colours.low, 0.5f * k};
        }
    } else if (motion == WidgetMotion::Blink) {
        // Bright for 0.4 of each 0.6 seconds and dimmed, not hidden, for the rest.
        fx.alpha = std::fmod(t, 0.6f) < 0.4f ? 1.0f : 0.25f;
        if (t < 0.25f) fx.scale = 1.0f + 0.25f * (1.0f - t / 0.25f);
    } else if (motion == WidgetMotion::FadeOut) {
        fx.alpha = std::max(0.0f, 1.0f - t / 0.25f);
    }
    if (still) {  // less motion: the widget stays where it is and keeps its size
        // Flash and alpha stay as they are, so the signal itself is not lost with the movement.
        fx.offset = glm::vec2(0.0f);
        fx.scale = 1.0f;
    }
    return fx;
}

// Deletes GL objects, so the context they were made in must be current here.
UiRenderer::~UiRenderer() {
    if (prepared_.valid()) prepared_.wait();  // the worker fills font_ and icons_
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    for (Program& p : programs_)
        if (p.id) glDeleteProgram(p.id);
}

// Call it early to let loading overlap other start-up work. A second call while the result is
// still waiting does nothing; Init takes the result.
void UiRenderer::Prepare() {
    if (prepared_.valid()) return;
    // The worker's answer is an error text, empty on success. Until Init has collected it, font_
    // and icons_ belong to the worker.
    prepared_ = std::async(std::launch::async, [this] {
        std::string error;
        if (!font_.Load(&error)) return error.empty() ? std::string("cannot load the fonts") : error;
        // printable ASCII: nearly every text of the first frames
        std::vector<uint32_t> common;
        for (uint32_t c = 32; c < 127; ++c) common.push_back(c);
        font_.Prebake(common);
        icons_.Build();
        return std::string();
    });
}

bool UiRenderer::Init(GlslDialect dialect, std::string* error) {
    // Starts the worker if nobody has yet; the shaders are then built here while it loads.
    Prepare();
    // The order fixes the modes: 0 shape, 1 icon, 2 text. V::mode and Run::mode use these numbers,
    // and Render picks programs_ by them.
    const char* defines[3] = {"#define SHAPE\n", "#define ICON\n", "#define TEXT\n"};
    for (int m = 0; m < 3; ++m) {
        Program& p = programs_[m];
        p.id = BuildProgram(shaders::kUiVertex, shaders::kUiFragment, dialect, error, defines[m]);
        if (!p.id) return false;
        // A uniform that a variant does not use gets location -1, which Render checks before
        // setting the samplers.
        p.screen = glGetUniformLocation(p.id, "uScreen");
        p.icons = glGetUniformLocation(p.id, "uIcons");
        p.glyphs = glGetUniformLocation(p.id, "uGlyphs");
    }
    // Blocks until the worker is finished; after this the fonts and icons can be used on this
    // thread.
    if (const std::string failed = prepared_.get(); !failed.empty()) {
        if (error) *error = failed;
        return false;
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Locations 0 to 4 must agree with the inputs of the vertex shader. The mode is not among
    // them: it only sorts triangles into runs. A new field in V needs its own attribute here to
    // reach the shader.
    const auto stride = static_cast<GLsizei>(sizeof(V));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(V, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(V, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(V, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(V, shape)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(V, local)));
    glBindVertexArray(0);
    return true;
}

void UiRenderer::Tri(const V& a, const V& b, const V& c) {
    // The mode is read from the first corner alone, so the three corners must share it.
    const int mode = static_cast<int>(a.mode);
    // A run is joined only to the one just before it, because merging across others would change
    // what covers what. Image, text, text, image gives three runs. The start is taken before the
    // corners are added, so it points at the first of them.
    if (runs_.empty() || runs_.back().mode != mode)
        runs_.push_back({mode, static_cast<GLint>(verts_.size()), 0});
    runs_.back().count += 3;
    verts_.push_back(a);
    verts_.push_back(b);
    verts_.push_back(c);
}

void UiRenderer::DrawImage(const host::UiDrawItem& item, const WidgetEffect& fx) {
    const host::Image& image = *item.image;
    // Corners are fractions of the rectangle, so a partly filled image is cut and its texture
    // coordinates follow. Fewer than three corners means there is nothing to fill.
    std::vector<glm::vec2> poly = image.FillPolygon();
    if (poly.size() < 3) return;
    const glm::vec4 color = Apply(item.color, fx);
    if (color.a <= 0.0f) return;
    host::UiRect r = item.frame.rect;
    const Placement place = Place(item, fx);

    glm::vec2 uv0(0.0f), uv1(0.0f);
    // A name is tried as a drawn shape first, then as an icon in the atlas. An image with no
    // sprite is a plain rectangle with square corners.
    const ShapeSprite* shape = image.sprite.empty() ? nullptr : IconAtlas::FindShape(image.sprite);
    const bool icon = !image.sprite.empty() && !shape && icons_.Find(image.sprite, uv0, uv1);
    ShapeSprite plain{0.0f, 0.0f};
    if (!image.sprite.empty() && !shape && !icon) {
        // insert reports true only the first time a name is added, so a missing sprite is logged
        // once and not every frame.
        if (unknownSprites_.insert(image.sprite).second)
            host::Log::Warning("UI sprite '" + image.sprite + "' is not drawn by this renderer; showing a rounded panel");
        plain = {12.0f, 0.0f};
    }
    if (!shape) shape = &plain;
    // Only icons are fitted; a shape fills its rectangle whatever preserveAspect says. An icon in
    // a 100 by 40 rectangle gets the 40 by 40 square in its middle.
    if (icon && image.preserveAspect) {
        // icons are square: fit a square in the rectangle
        const float side = std::min(r.width(), r.height());
        const glm::vec2 c = r.center();
        r.min = c - glm::vec2(side * 0.5f);
        r.max = c + glm::vec2(side * 0.5f);
    }
    // size of the rectangle in screen pixels (rotation and scale included)
    const glm::vec2 o = place.Map(r.min);
    // Measured along the mapped edges, since the difference of the corners' coordinates would be
    // wrong for a rotated widget.
    const float wPx = glm::length(place.Map({r.max.x, r.min.y}) - o);
    const float hPx = glm::length(place.Map({r.min.x, r.max.y}) - o);
    glm::vec4 shapeParams(wPx * 0.5f, hPx * 0.5f, 0.0f, 0.0f);
    if (!icon) {
        // A negative radius asks for fully rounded ends: half the shorter side, so 25 pixels for
        // 200 by 50. Other radii are in canvas units and need both scales to match wPx and hPx,
        // which already include them.
        const float radius = shape->radius < 0.0f ? std::min(wPx, hPx) * 0.5f : shape->radius * item.scale * fx.scale;
        shapeParams.z = radius;
        shapeParams.w = shape->border * item.scale * fx.scale;
    }
    auto vertex = [&](glm::vec2 p) {
        V v;
        v.pos = place.Map(r.min + p * r.size());
        v.uv = uv0 + p * (uv1 - uv0);
        v.color = color;
        v.shape = shapeParams;
        v.local = p;
        v.mode = icon ? 1.0f : 0.0f;
        return v;
    };
    const V first = vertex(poly[0]);
    // A fan from the first corner, which needs the whole outline to be visible from that corner.
    for (size_t i = 1; i + 1 < poly.size(); ++i) Tri(first, vertex(poly[i]), vertex(poly[i + 1]));
}

// Labels in a row share the smallest size found among them, so they look alike. A peer that has
// not been fitted yet has no entry and joins in from a later frame; one fitted for another text
// scale is ignored.
float UiRenderer::RowSize(const host::GameObject* label, float size) const {
    if (!label) return size;
    for (const host::Text* t : RowPeers(*label))
        if (auto it = grown_.find(t); it != grown_.end() && it->second.scale == textScale_)
            size = std::min(size, it->second.size);
    return size;
}

void UiRenderer::DrawText(const host::UiDrawItem& item, const WidgetEffect& fx) {
    const host::Text& text = *item.text;
    const std::string& words = effects_.Shown(text);  // a rolling figure in place of the label's own
    if (words.empty() || text.fontSize <= 0) return;
    const glm::vec4 color = Apply(item.color, fx);
    if (color.a <= 0.0f) return;
    const int face = text.bold ? FontAtlas::kBold : FontAtlas::kRegular;
    host::UiRect r = item.frame.rect;
    // the player's text size: as much larger as the room round the label allows, never
    // smaller; the size found for a label is kept while its text, size, box, neighbours and
    // the setting stay the same, so the search runs once, not every frame
    const auto base = static_cast<float>(text.fontSize);  // canvas units per em
    float size = base;
    if (textScale_ > 1.0f) {
        GrownText& kept = grown_[&text];
        std::string around = NeighbourWords(item.object);
        // Everything the fit depends on is compared, because the entry is found by address alone.
        // A rolling figure changes `words`, so its label is fitted again whenever the shown number
        // changes.
        if (kept.text != words || kept.fontSize != text.fontSize || kept.own.min != r.min || kept.own.max != r.max ||
            kept.scale != textScale_ || kept.screen != screen_ || kept.around != around) {
            LabelRoom room;
            if (item.object && item.object->GetComponent<host::RectTransform>()) {
                room = RoomOf(*item.object, screen_);
            } else {
                room.limit = r;  // a label in the world grows inside its own box
            }
            const LabelFit fit = FitLabel(font_, text, words, r, textScale_, room);
            kept = {words, text.fontSize, r, textScale_, screen_, std::move(around), fit.size, fit.box};
        }
        // The row may ask for less than this label's own fit. The box stays the one found for the
        // label.
        size = RowSize(item.object, kept.size);
        r = kept.grownBox;
    }
    const std::vector<uint32_t> all = DecodeUtf8(words);
    // Wrapped at the final size, after the row has had its say, so the line breaks match what is
    // drawn.
    const std::vector<std::vector<uint32_t>> lines = WrapText(font_, face, all, r.width(), size).lines;

    const float lineH = font_.LineHeight(face) * size;
    const float ascent = font_.Ascent(face) * size;
    const float descent = font_.Descent(face) * size;
    // Between n lines there are n - 1 steps; the first line's ascent and the last one's descent
    // complete the height.
    const float blockH = lineH * static_cast<float>(lines.size() - 1) + ascent + descent;
    // Alignments are numbered row by row in threes: 5 gives row 1 and column 2, middle right.
    const int a = static_cast<int>(text.alignment);
    const int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower
    // y grows upwards here, so the upper edge is max.y and the baseline moves down by subtraction.
    float top = r.max.y;
    if (row == 1) top = r.center().y + blockH * 0.5f;
    else if (row == 2) top = r.min.y + blockH;
    const Placement place = Place(item, fx);

    // light text gets a thin dark outline so it reads over the 3D view
    glm::vec4 shape(0.0f);
    // Judged by the item's colour before the effect, so a flash does not switch the outline on and
    // off. For text these four values are the outline's colour and width, not the sizes they carry
    // for shapes.
    if (Luma(item.color) > 0.55f) shape = glm::vec4(0.05f, 0.05f, 0.08f, 0.16f);

    float baseline = top - ascent;
    for (const auto& line : lines) {
        const float width = font_.Measure(face, line) * size;
        float pen = r.min.x;
        if (col == 1) pen = r.center().x - width * 0.5f;
        else if (col == 2) pen = r.max.x - width;
        for (size_t k = 0; k < line.size(); ++k) {
            const Glyph& g = font_.Get(face, line[k]);
            // A glyph with nothing to draw, such as a space, still moves the pen below.
            if (g.visible) {
                // Glyph offsets count downwards from the baseline, hence the minus; y0 is the top
                // edge and y1 the bottom.
                const float x0 = pen + g.offset.x * size, y0 = baseline - g.offset.y * size;
                const float x1 = x0 + g.size.x * size, y1 = y0 - g.size.y * size;
                auto vert = [&](float x, float y, float u, float v) {
                    V out;
                    out.pos = place.Map({x, y});
                    out.uv = {u, v};
                    out.color = color;
                    out.shape = shape;
                    out.local = {0.0f, 0.0f};
                    out.mode = 2.0f;
                    return out;
                };
                const V tl = vert(x0, y0, g.uv0.x, g.uv0.y), tr = vert(x1, y0, g.uv1.x, g.uv0.y);
                const V bl = vert(x0, y1, g.uv0.x, g.uv1.y), br = vert(x1, y1, g.uv1.x, g.uv1.y);
                Tri(bl, br, tr);
                Tri(bl, tr, tl);
            }
            pen += g.advance * size;
            if (k + 1 < line.size()) pen += font_.Kerning(face, line[k], line[k + 1]) * size;
        }
        baseline -= lineH;
    }
}

// ---------------------------------------------------------------- signals not by colour alone

namespace {

host::UiRect Grown(host::UiRect r, float by) {
    r.min -= glm::vec2(by);
    r.max += glm::vec2(by);
    return r;
}

}  // namespace

// The items point into `parts`, so the caller must keep that array until they are drawn. Two
// borders and two bars at each of four corners use ten images, and kFocusParts has to cover them.
void AddFocusRing(host::Runtime& rt, glm::vec2 screen, const SignalPalette& colours,
                  std::array<host::Image, kFocusParts>& parts, std::vector<host::UiDrawItem>& items) {
    if (rt.input.lastDevice == host::InputDevice::Pointer || rt.adverts().FullScreenShown()) return;
    host::Button* focused = rt.ui().FocusedButton();
    if (!focused) return;
    const host::Canvas* canvas = focused->gameObject()->GetComponentInParent<host::Canvas>();
    const host::UiFrame frame = host::UiSystem::FrameOf(*focused->gameObject(), screen);
    size_t used = 0;
    auto add = [&](const std::string& sprite, host::UiRect rect, glm::vec4 colour) {
        host::Image& image = parts[used++];
        image.sprite = sprite;
        host::UiDrawItem item;
        item.graphic = &image;
        item.image = &image;
        item.frame = frame;
        // Only the rectangle is replaced; the button's transform stays, so the ring turns and
        // scales with it. The object is left unset, so Render applies no animator or press effect
        // to the ring.
        item.frame.rect = rect;
        item.scale = canvas ? canvas->ScaleFactor(screen) : 1.0f;
        item.color = colour;
        items.push_back(item);
    };
    const host::UiRect r = frame.rect;
    // The wide, faint glow goes first so that the solid ring lies over it.
    add("panel-border", Grown(r, 11.0f), glm::vec4(colours.focusGlow, 0.55f));
    add("panel-border", Grown(r, 6.0f), glm::vec4(colours.focus, 1.0f));
    // four corner brackets just outside the ring
    const host::UiRect outer = Grown(r, 12.0f);
    // Limiting an arm to 0.45 of the shorter side keeps arms from opposite corners apart: at 40
    // high they are 18 long and leave a gap of 4.
    const float t = 5.0f, len = std::min(26.0f, 0.45f * std::min(outer.width(), outer.height()));
    for (int cx = 0; cx < 2; ++cx)
        for (int cy = 0; cy < 2; ++cy) {
            const float x = cx ? outer.max.x : outer.min.x, y = cy ? outer.max.y : outer.min.y;
            const float dx = cx ? -1.0f : 1.0f, dy = cy ? -1.0f : 1.0f;
            // Arms run inwards, so at the right and upper corners the second end is the smaller
            // one; sorting keeps min below max.
            auto span = [](float a, float b) { return glm::vec2(std::min(a, b), std::max(a, b)); };
            const glm::vec2 hx = span(x, x + dx * len), hy = span(y, y + dy * t);
            const glm::vec2 vx = span(x, x + dx * t), vy = span(y, y + dy * len);
            add("square", {{hx.x, hy.x}, {hx.y, hy.y}}, glm::vec4(colours.focus, 1.0f));
            add("square", {{vx.x, vy.x}, {vx.y, vy.y}}, glm::vec4(colours.focus, 1.0f));
        }
}

void UiRenderer::DrawSignalled(const host::UiDrawItem& item, const WidgetEffect& fx, const SignalPalette& colours) {
    const host::UiSignal signal = item.graphic ? item.graphic->signal : host::UiSignal::None;
    if (signal == host::UiSignal::None) {
        if (item.image) DrawImage(item, fx);
        else if (item.text) DrawText(item, fx);
        return;
    }
    host::UiDrawItem drawn = item;
    const float fill = item.image ? item.image->fillAmount : 1.0f;
    const float lowShare = item.image ? item.image->lowShare : 0.0f;
    const glm::vec4 c = SignalColour(colours, signal, item.color, fill, lowShare);
    // The signal decides the colour but not the opacity. The tint is multiplied in again because
    // the signal's colour replaces the item's own.
    drawn.color = glm::vec4(glm::vec3(c) * glm::vec3(item.tint), item.color.a);
    if (item.image) DrawImage(drawn, fx);
    else if (item.text) DrawText(drawn, fx);
    // Last, so the notches lie over the fill, and with `drawn`, whose alpha they take.
    if (signal == host::UiSignal::Meter && item.image) DrawMeterMarks(drawn, fx, colours);
}

// `r` is in the item's own space and goes through the same placement, so marks move and scale with
// the widget they belong to. An icon name that the atlas lacks gives a plain rectangle.
void UiRenderer::Quad(const host::UiDrawItem& item, const WidgetEffect& fx, const host::UiRect& r, glm::vec4 color,
                      const std::string& icon) {
    const glm::vec4 c = Apply(color, fx);
    if (c.a <= 0.0f) return;
    glm::vec2 uv0(0.0f), uv1(0.0f);
    const bool isIcon = !icon.empty() && icons_.Find(icon, uv0, uv1);
    const Placement place = Place(item, fx);
    const glm::vec2 o = place.Map(r.min);
    const float wPx = glm::length(place.Map({r.max.x, r.min.y}) - o);
    const float hPx = glm::length(place.Map({r.min.x, r.max.y}) - o);
    auto vertex = [&](glm::vec2 p) {
        V v;
        v.pos = place.Map(r.min + p * r.size());
        v.uv = uv0 + p * (uv1 - uv0);
        v.color = c;
        v.shape = glm::vec4(wPx * 0.5f, hPx * 0.5f, 0.0f, 0.0f);
        v.local = p;
        v.mode = isIcon ? 1.0f : 0.0f;
        return v;
    };
    const V a = vertex({0, 0}), b = vertex({1, 0}), cc = vertex({1, 1}), d = vertex({0, 1});
    Tri(a, b, cc);
    Tri(a, cc, d);
}

void UiRenderer::DrawMeterMarks(const host::UiDrawItem& item, const WidgetEffect& fx, const SignalPalette& colours) {
    const host::UiRect r = item.frame.rect;
    const float alpha = item.color.a;
    // a notch at each quarter, over the fill and the empty part alike: how much is left
    // reads by counting, not by hue
    for (int q = 1; q < 4; ++q) {
        // On a bar 200 wide the notches sit at 50, 100 and 150, each 3 units wide.
        const float x = r.min.x + r.width() * static_cast<float>(q) / 4.0f;
        Quad(item, fx, {{x - 1.5f, r.min.y}, {x + 1.5f, r.max.y}}, glm::vec4(0.03f, 0.04f, 0.07f, 0.75f * alpha));
    }
    // low: a warning triangle just past the bar's end
    if (MeterLow(item.image->fillAmount, item.image->lowShare)) {
        // The triangle starts 12 units past the bar: for a bar 20 high it is 34 wide with its
        // centre 29 past the end. It lies outside the item's rectangle.
        const float side = r.height() * 1.7f;
        const glm::vec2 c(r.max.x + 12.0f + side * 0.5f, r.center().y);
        Quad(item, fx, {c - glm::vec2(side * 0.5f), c + glm::vec2(side * 0.5f)}, glm::vec4(colours.low, alpha), "warning");
    }
}

void UiRenderer::Render(host::Runtime& rt, int width, int height) {
    textScale_ = std::clamp(rt.ui().textScale, 1.0f, 2.0f);
    screen_ = glm::vec2(static_cast<float>(width), static_cast<float>(height));
    // Entries are not removed when their label goes, so the map is emptied once it grows large.
    // Labels still in use are simply fitted again.
    if (textScale_ <= 1.0f || grown_.size() > 4096) grown_.clear();  // labels come and go with the scenes
    drawCalls_ = 0;
    const glm::vec2 screen(static_cast<float>(width), static_cast<float>(height));
    std::vector<host::UiDrawItem> items;
    rt.ui().CollectDrawList(screen, items);
    // the labels in the world first: the screen's own widgets lie over them
    std::vector<host::UiDrawItem> world = WorldTextItems(rt, screen);
    // The list is also the order of drawing: world labels, widgets, focus ring, effects, then the
    // veil over everything.
    items.insert(items.begin(), world.begin(), world.end());
    const SignalPalette& colours = PaletteOf(rt.ui().palette);
    // Declared here, like the veil below, because items hold pointers to these images until the
    // loop over them has finished.
    std::array<host::Image, kFocusParts> focusParts;
    AddFocusRing(rt, screen, colours, focusParts, items);
    // Must come before any text is drawn, since DrawText asks for this frame's figures, and after
    // the widgets are listed, since tallies start only for labels in the list.
    effects_.Collect(rt, screen, items);
    // a scene that has just taken over rises out of black (drawing only)
    host::Image veil;
    if (rt.sceneLoads() != sceneLoads_) {
        fade_ = seenScene_ ? 1.0f : 0.0f;  // the first scene the window shows needs no fade
        sceneLoads_ = rt.sceneLoads();
        seenScene_ = true;
    } else {
        // Counts down only from the frame after the change, so a new scene's first frame is fully
        // black.
        fade_ = std::max(0.0f, fade_ - rt.frameDeltaTime() / kFadeSeconds);
    }
    if (fade_ > 0.0f) {
        host::UiDrawItem item;
        item.graphic = &veil;
        item.image = &veil;
        item.frame.rect = {glm::vec2(0.0f), screen};
        // Squared, so the black clears quickly at first and gently at the end: half-way through,
        // the veil is at 0.25.
        item.color = glm::vec4(0.0f, 0.0f, 0.0f, fade_ * fade_);
        items.push_back(item);
    }
    verts_.clear();
    runs_.clear();
    for (const host::UiDrawItem& item : items) {
        // animators from the graphic up to its canvas shape what they hold
        WidgetEffect fx;
        // Effects combine on the way up: offsets add, scales and alphas multiply, and of the
        // flashes the strongest wins, as colours would blur into one another.
        for (host::GameObject* g = item.object; g; g = g->parent()) {
            if (auto* anim = g->GetComponent<host::Animator>(); anim && anim->isActiveAndEnabled()) {
                const WidgetEffect e =
                EffectOfMotion(anim->currentMotion(), anim->stateTime(), colours, rt.ui().reduceMotion);
                fx.offset += e.offset;
                fx.scale *= e.scale;
                fx.alpha *= e.alpha;
                if (e.flash.a > fx.flash.a) fx.flash = e.flash;
            }
            // Checked after the animator, so one on the canvas itself still counts, while those
            // above it do not.
            if (g->GetComponent<host::Canvas>()) break;
        }
        // a pressed button or pedal gives a little and darkens; a button that cannot be
        // pressed now fades with everything on it
        if (item.object) {
            const host::Button* button = item.object->GetComponentInParent<host::Button>();
            bool pressed = button && button->isPressed();
            // The search for the press target is skipped while nothing is held. It covers things
            // that are pressed without being a button.
            if (!pressed && rt.ui().heldCount() > 0)
                if (host::GameObject* target = host::UiSystem::PressTargetOf(item.object))
                    pressed = rt.ui().IsPressed(target);
            if (pressed) {
                fx.scale *= 0.93f;
                // Only a weaker flash is replaced, so a strong signal from an animator stays
                // visible on a pressed widget.
                if (fx.flash.a < 0.22f) fx.flash = {0.0f, 0.0f, 0.0f, 0.22f};
            } else if (button && !button->IsInteractable()) {
                fx.alpha *= 0.45f;
                if (fx.flash.a < 0.35f) fx.flash = {0.45f, 0.45f, 0.48f, 0.35f};
            }
        }
        DrawSignalled(item, fx, colours);
    }
    // Returns before any GL state is touched when there is nothing to draw.
    if (verts_.empty()) return;

    const GLuint glyphs = font_.Texture();
    const GLuint icons = icons_.Texture();
    glViewport(0, 0, width, height);
    // The order of the list alone decides what covers what, and triangles count whichever way they
    // wind.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target's alpha builds up as coverage; with
    // GL_SRC_ALPHA the source's alpha would be multiplied by itself.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, icons);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphs);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t bytes = verts_.size() * sizeof(V);
    // Grows to at least double, so a slowly growing UI does not change the buffer's size every
    // frame: with room for 100 KB, a need of 120 KB gives 200 KB.
    if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
    // Asking for fresh storage lets the driver keep the old one for draws still under way instead
    // of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts_.data());
    int current = -1;
    for (const Run& run : runs_) {
        if (run.mode != current) {
            const Program& p = programs_[run.mode];
            glUseProgram(p.id);
            // Uniforms belong to a program, so they are set again after each switch. Units 0 and 1
            // match the icon and glyph textures bound above.
            glUniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
            if (p.icons >= 0) glUniform1i(p.icons, 0);
            if (p.glyphs >= 0) glUniform1i(p.glyphs, 1);
            current = run.mode;
        }
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
        ++drawCalls_;
    }
    glBindVertexArray(0);
    // Blending and the depth test are set back for the 3D drawing. Face culling stays off, so code
    // that relies on it has to enable it itself.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace render
