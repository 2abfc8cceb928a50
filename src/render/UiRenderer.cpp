#include "render/UiRenderer.h"

#include "host/Adverts.h"
#include "host/Animator.h"
#include "host/Log.h"
#include "host/Render.h"
#include "host/Runtime.h"
#include "host/Ui.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace render {

namespace {

constexpr float kPi = 3.14159265f;

float Luma(const glm::vec4& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// Where a point of the widget's own space lands on screen with the effect applied.
struct Placement {
    const host::UiFrame* frame;
    glm::vec2 centre;
    float scale;
    glm::vec2 offsetPx;
    glm::vec2 Map(glm::vec2 local) const {
        const glm::vec2 s = frame->ToScreen(local);
        return centre + (s - centre) * scale + offsetPx;
    }
};

Placement Place(const host::UiDrawItem& item, const WidgetEffect& fx) {
    Placement p{&item.frame, item.frame.Center(), fx.scale, fx.offset * item.scale};
    return p;
}

glm::vec4 Apply(glm::vec4 color, const WidgetEffect& fx) {
    glm::vec3 rgb = glm::mix(glm::vec3(color), glm::vec3(fx.flash), std::clamp(fx.flash.a, 0.0f, 1.0f));
    return {rgb, color.a * fx.alpha};
}

}  // namespace

std::vector<host::UiDrawItem> WorldTextItems(host::Runtime& rt, glm::vec2 screen) {
    std::vector<host::UiDrawItem> out;
    const host::Camera* cam = host::Camera::main();
    if (!cam || screen.y <= 0.0f) return out;
    const float halfFov = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
    std::vector<std::pair<float, host::UiDrawItem>> found;
    for (host::Component* c : rt.liveComponents()) {
        auto* text = host::ComponentCast<host::Text>(c);
        if (!text || !text->isActiveAndEnabled() || text->text.empty()) continue;
        host::GameObject* g = text->gameObject();
        if (g->GetComponent<host::RectTransform>() || g->GetComponentInParent<host::Canvas>()) continue;
        const glm::vec3 p = cam->WorldToScreenPoint(g->transform().position(), screen);
        if (p.z <= cam->nearClipPlane) continue;  // behind the camera
        const float pixelsPerUnit = screen.y / (2.0f * halfFov * p.z);
        const float scale = kWorldTextUnitsPerPoint * pixelsPerUnit;  // pixels per point
        const auto em = static_cast<float>(text->fontSize);
        host::UiDrawItem item;
        item.object = g;
        item.graphic = text;
        item.text = text;
        item.frame.rect.min = glm::vec2(-8.0f * em, -em);
        item.frame.rect.max = glm::vec2(8.0f * em, em);
        item.frame.toScreen = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(p.x, p.y, 0.0f)),
                                         glm::vec3(scale, scale, 1.0f));
        item.scale = scale;
        item.color = text->color;
        found.emplace_back(p.z, item);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [depth, item] : found) out.push_back(item);
    return out;
}

WidgetEffect EffectOfMotion(host::WidgetMotion motion, float t) {
    using host::WidgetMotion;
    WidgetEffect fx;
    if (motion == WidgetMotion::RedPulse) {
        const float w = 0.5f + 0.5f * std::cos(t * 2.0f * kPi * 2.0f);
        fx.alpha = 0.55f + 0.45f * w;
        fx.flash = {1.0f, 0.15f, 0.1f, 0.45f * w};
    } else if (motion == WidgetMotion::GreenSwell) {
        if (t < 0.7f) {
            fx.scale = 1.0f + 0.12f * std::sin(kPi * t / 0.7f);
            fx.flash = {0.55f, 1.0f, 0.55f, 0.65f * (1.0f - t / 0.7f)};
        }
    } else if (motion == WidgetMotion::RedShake) {
        if (t < 0.6f) {
            const float k = 1.0f - t / 0.6f;
            fx.offset = {std::sin(t * 70.0f) * 10.0f * k, std::cos(t * 53.0f) * 5.0f * k};
            fx.flash = {1.0f, 0.2f, 0.15f, 0.5f * k};
        }
    } else if (motion == WidgetMotion::Blink) {
        fx.alpha = std::fmod(t, 0.6f) < 0.4f ? 1.0f : 0.25f;
        if (t < 0.25f) fx.scale = 1.0f + 0.25f * (1.0f - t / 0.25f);
    } else if (motion == WidgetMotion::FadeOut) {
        fx.alpha = std::max(0.0f, 1.0f - t / 0.25f);
    }
    return fx;
}

UiRenderer::~UiRenderer() {
    if (prepared_.valid()) prepared_.wait();  // the worker fills font_ and icons_
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    for (Program& p : programs_)
        if (p.id) glDeleteProgram(p.id);
}

void UiRenderer::Prepare() {
    if (prepared_.valid()) return;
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
    Prepare();
    const char* defines[3] = {"#define SHAPE\n", "#define ICON\n", "#define TEXT\n"};
    for (int m = 0; m < 3; ++m) {
        Program& p = programs_[m];
        p.id = BuildProgram(shaders::kUiVertex, shaders::kUiFragment, dialect, error, defines[m]);
        if (!p.id) return false;
        p.screen = glGetUniformLocation(p.id, "uScreen");
        p.icons = glGetUniformLocation(p.id, "uIcons");
        p.glyphs = glGetUniformLocation(p.id, "uGlyphs");
    }
    if (const std::string failed = prepared_.get(); !failed.empty()) {
        if (error) *error = failed;
        return false;
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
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
    const int mode = static_cast<int>(a.mode);
    if (runs_.empty() || runs_.back().mode != mode)
        runs_.push_back({mode, static_cast<GLint>(verts_.size()), 0});
    runs_.back().count += 3;
    verts_.push_back(a);
    verts_.push_back(b);
    verts_.push_back(c);
}

void UiRenderer::DrawImage(const host::UiDrawItem& item, const WidgetEffect& fx) {
    const host::Image& image = *item.image;
    std::vector<glm::vec2> poly = image.FillPolygon();
    if (poly.size() < 3) return;
    const glm::vec4 color = Apply(item.color, fx);
    if (color.a <= 0.0f) return;
    host::UiRect r = item.frame.rect;
    const Placement place = Place(item, fx);

    glm::vec2 uv0(0.0f), uv1(0.0f);
    const ShapeSprite* shape = image.sprite.empty() ? nullptr : IconAtlas::FindShape(image.sprite);
    const bool icon = !image.sprite.empty() && !shape && icons_.Find(image.sprite, uv0, uv1);
    ShapeSprite plain{0.0f, 0.0f};
    if (!image.sprite.empty() && !shape && !icon) {
        if (unknownSprites_.insert(image.sprite).second)
            host::Log::Warning("UI sprite '" + image.sprite + "' is not drawn by this renderer; showing a rounded panel");
        plain = {12.0f, 0.0f};
    }
    if (!shape) shape = &plain;
    if (icon && image.preserveAspect) {
        // icons are square: fit a square in the rectangle
        const float side = std::min(r.width(), r.height());
        const glm::vec2 c = r.center();
        r.min = c - glm::vec2(side * 0.5f);
        r.max = c + glm::vec2(side * 0.5f);
    }
    // size of the rectangle in screen pixels (rotation and scale included)
    const glm::vec2 o = place.Map(r.min);
    const float wPx = glm::length(place.Map({r.max.x, r.min.y}) - o);
    const float hPx = glm::length(place.Map({r.min.x, r.max.y}) - o);
    glm::vec4 shapeParams(wPx * 0.5f, hPx * 0.5f, 0.0f, 0.0f);
    if (!icon) {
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
    for (size_t i = 1; i + 1 < poly.size(); ++i) Tri(first, vertex(poly[i]), vertex(poly[i + 1]));
}

void UiRenderer::DrawText(const host::UiDrawItem& item, const WidgetEffect& fx) {
    const host::Text& text = *item.text;
    const std::string& words = effects_.Shown(text);  // a rolling figure in place of the label's own
    if (words.empty() || text.fontSize <= 0) return;
    const glm::vec4 color = Apply(item.color, fx);
    if (color.a <= 0.0f) return;
    const int face = text.bold ? FontAtlas::kBold : FontAtlas::kRegular;
    const host::UiRect r = item.frame.rect;
    std::vector<uint32_t> all = DecodeUtf8(words);

    // lines: explicit breaks, then word wrap to the rectangle's width at `size` canvas units
    // per em; false when a word alone is wider than the rectangle
    std::vector<std::vector<uint32_t>> lines;
    auto wrap = [&](float size) {
        lines.clear();
        const float maxWidth = r.width() / size;  // em
        bool fits = true;
        std::vector<uint32_t> current;
        auto flush = [&]() {
            lines.push_back(current);
            current.clear();
        };
        size_t i = 0;
        while (i <= all.size()) {
            if (i == all.size() || all[i] == '\n') {
                flush();
                ++i;
                continue;
            }
            // next word, with the spaces before it
            size_t j = i;
            while (j < all.size() && all[j] == ' ') ++j;
            while (j < all.size() && all[j] != ' ' && all[j] != '\n') ++j;
            std::vector<uint32_t> candidate = current;
            candidate.insert(candidate.end(), all.begin() + static_cast<std::ptrdiff_t>(i),
                             all.begin() + static_cast<std::ptrdiff_t>(j));
            if (!current.empty() && maxWidth > 0.0f && font_.Measure(face, candidate) > maxWidth + 1e-3f) {
                flush();
                size_t k = i;
                while (k < j && all[k] == ' ') ++k;  // a wrapped line starts at the word
                current.assign(all.begin() + static_cast<std::ptrdiff_t>(k), all.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                current = std::move(candidate);
            }
            if (maxWidth > 0.0f && font_.Measure(face, current) > maxWidth + 1e-3f) fits = false;
            i = j;
        }
        return fits;
    };
    auto blockHeight = [&](float size) {
        return font_.LineHeight(face) * size * static_cast<float>(lines.size() - 1) +
               (font_.Ascent(face) + font_.Descent(face)) * size;
    };
    // the player's text size: as much larger as the label's rectangle holds, never smaller
    const auto base = static_cast<float>(text.fontSize);  // canvas units per em
    float size = base;
    if (textScale_ > 1.0f) {
        // the size found for a label is kept while its text, size, box and the setting stay
        // the same, so the search runs once, not every frame
        GrownText& kept = grown_[&text];
        const glm::vec2 box(r.width(), r.height());
        if (kept.text != words || kept.fontSize != text.fontSize || kept.box != box || kept.scale != textScale_) {
            kept = {words, text.fontSize, box, textScale_, base};
            for (float s = base * textScale_; s > base; s = std::max(base, s - base * 0.05f)) {
                if (wrap(s) && blockHeight(s) <= r.height() + 0.5f) {
                    kept.size = s;
                    break;
                }
            }
        }
        size = kept.size;
    }
    wrap(size);

    const float lineH = font_.LineHeight(face) * size;
    const float ascent = font_.Ascent(face) * size;
    const float descent = font_.Descent(face) * size;
    const float blockH = lineH * static_cast<float>(lines.size() - 1) + ascent + descent;
    const int a = static_cast<int>(text.alignment);
    const int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower
    float top = r.max.y;
    if (row == 1) top = r.center().y + blockH * 0.5f;
    else if (row == 2) top = r.min.y + blockH;
    const Placement place = Place(item, fx);

    // light text gets a thin dark outline so it reads over the 3D view
    glm::vec4 shape(0.0f);
    if (Luma(item.color) > 0.55f) shape = glm::vec4(0.05f, 0.05f, 0.08f, 0.16f);

    float baseline = top - ascent;
    for (const auto& line : lines) {
        const float width = font_.Measure(face, line) * size;
        float pen = r.min.x;
        if (col == 1) pen = r.center().x - width * 0.5f;
        else if (col == 2) pen = r.max.x - width;
        for (size_t k = 0; k < line.size(); ++k) {
            const Glyph& g = font_.Get(face, line[k]);
            if (g.visible) {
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

void UiRenderer::Render(host::Runtime& rt, int width, int height) {
    textScale_ = std::clamp(rt.ui().textScale, 1.0f, 2.0f);
    if (textScale_ <= 1.0f || grown_.size() > 4096) grown_.clear();  // labels come and go with the scenes
    drawCalls_ = 0;
    const glm::vec2 screen(static_cast<float>(width), static_cast<float>(height));
    std::vector<host::UiDrawItem> items;
    rt.ui().CollectDrawList(screen, items);
    // the labels in the world first: the screen's own widgets lie over them
    std::vector<host::UiDrawItem> world = WorldTextItems(rt, screen);
    items.insert(items.begin(), world.begin(), world.end());
    // a ring round the button the keyboard or the pad would press, over everything but a
    // full-screen advert (which takes the keys itself): a white line in a cyan glow, unlike
    // the gold frame of a chosen item
    host::Image ring, glow;
    if (rt.input.lastDevice != host::InputDevice::Pointer && !rt.adverts().FullScreenShown())
        if (host::Button* focused = rt.ui().FocusedButton()) {
            const host::Canvas* canvas = focused->gameObject()->GetComponentInParent<host::Canvas>();
            const host::UiFrame frame = host::UiSystem::FrameOf(*focused->gameObject(), screen);
            auto add = [&](host::Image& image, float grow, glm::vec4 colour) {
                image.sprite = "panel-border";
                host::UiDrawItem item;
                item.graphic = &image;
                item.image = &image;
                item.frame = frame;
                item.scale = canvas ? canvas->ScaleFactor(screen) : 1.0f;
                item.frame.rect.min -= glm::vec2(grow);
                item.frame.rect.max += glm::vec2(grow);
                item.color = colour;
                items.push_back(item);
            };
            add(glow, 11.0f, glm::vec4(0.25f, 0.85f, 1.0f, 0.55f));
            add(ring, 6.0f, glm::vec4(0.92f, 0.98f, 1.0f, 1.0f));
        }
    effects_.Collect(rt, screen, items);
    // a scene that has just taken over rises out of black (drawing only)
    host::Image veil;
    if (rt.sceneLoads() != sceneLoads_) {
        fade_ = seenScene_ ? 1.0f : 0.0f;  // the first scene the window shows needs no fade
        sceneLoads_ = rt.sceneLoads();
        seenScene_ = true;
    } else {
        fade_ = std::max(0.0f, fade_ - rt.frameDeltaTime() / kFadeSeconds);
    }
    if (fade_ > 0.0f) {
        host::UiDrawItem item;
        item.graphic = &veil;
        item.image = &veil;
        item.frame.rect = {glm::vec2(0.0f), screen};
        item.color = glm::vec4(0.0f, 0.0f, 0.0f, fade_ * fade_);
        items.push_back(item);
    }
    verts_.clear();
    runs_.clear();
    for (const host::UiDrawItem& item : items) {
        // animators from the graphic up to its canvas shape what they hold
        WidgetEffect fx;
        for (host::GameObject* g = item.object; g; g = g->parent()) {
            if (auto* anim = g->GetComponent<host::Animator>(); anim && anim->isActiveAndEnabled()) {
                const WidgetEffect e = EffectOfMotion(anim->currentMotion(), anim->stateTime());
                fx.offset += e.offset;
                fx.scale *= e.scale;
                fx.alpha *= e.alpha;
                if (e.flash.a > fx.flash.a) fx.flash = e.flash;
            }
            if (g->GetComponent<host::Canvas>()) break;
        }
        // a pressed button or pedal gives a little and darkens; a button that cannot be
        // pressed now fades with everything on it
        if (item.object) {
            const host::Button* button = item.object->GetComponentInParent<host::Button>();
            bool pressed = button && button->isPressed();
            if (!pressed && rt.ui().heldCount() > 0)
                if (host::GameObject* target = host::UiSystem::PressTargetOf(item.object))
                    pressed = rt.ui().IsPressed(target);
            if (pressed) {
                fx.scale *= 0.93f;
                if (fx.flash.a < 0.22f) fx.flash = {0.0f, 0.0f, 0.0f, 0.22f};
            } else if (button && !button->IsInteractable()) {
                fx.alpha *= 0.45f;
                if (fx.flash.a < 0.35f) fx.flash = {0.45f, 0.45f, 0.48f, 0.35f};
            }
        }
        if (item.image) DrawImage(item, fx);
        else if (item.text) DrawText(item, fx);
    }
    if (verts_.empty()) return;

    const GLuint glyphs = font_.Texture();
    const GLuint icons = icons_.Texture();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, icons);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphs);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t bytes = verts_.size() * sizeof(V);
    if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts_.data());
    int current = -1;
    for (const Run& run : runs_) {
        if (run.mode != current) {
            const Program& p = programs_[run.mode];
            glUseProgram(p.id);
            glUniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
            if (p.icons >= 0) glUniform1i(p.icons, 0);
            if (p.glyphs >= 0) glUniform1i(p.glyphs, 1);
            current = run.mode;
        }
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
        ++drawCalls_;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace render
