/*
 * Draws the interface icons from formulas and packs them into one mipmapped RGBA texture. An icon
 * is a named list of layers, each a signed distance function (negative inside the shape) with a
 * colour; AllIcons lists them, and Build gives each a cell by its place in that list, composites
 * its layers with Paint and halves the result into smaller levels. Texture uploads the levels once
 * and then frees the pixels, so Build has to run before the first Texture call. Find turns a name
 * into the texture coordinates of its cell.
 */
#include "render/Icons.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace render {

namespace {

using glm::vec2;
using Sdf = std::function<float(vec2)>;

// ---------------------------------------------------------------- distance functions
// Icon space runs from -1 to 1 on both axes, y up.

float Circle(vec2 p, vec2 c, float r) { return glm::length(p - c) - r; }
// The half extents h already include the corner radius r, so rounding does not enlarge the box,
// and r must not exceed the smaller half extent. With h.x 0.42 and r 0.2, a point 0.52 to the side
// gives q.x = 0.3 and a distance of 0.3 - 0.2 = 0.1.
float Box(vec2 p, vec2 c, vec2 h, float r = 0.0f) {
    const vec2 q = glm::abs(p - c) - h + vec2(r);
    return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
float Segment(vec2 p, vec2 a, vec2 b, float r) {
    const vec2 pa = p - a, ba = b - a;
    // The position of the nearest point along a to b, held to the ends, which gives the stroke its
    // round caps. The two ends must differ, or this divides by zero; r is half the stroke's width.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
float Triangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
    const vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    const vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    // Each pq is the offset from p to the nearest point of one edge; the smallest squared length
    // gives the distance without its sign.
    const vec2 pq0 = v0 - e0 * std::clamp(glm::dot(v0, e0) / glm::dot(e0, e0), 0.0f, 1.0f);
    const vec2 pq1 = v1 - e1 * std::clamp(glm::dot(v1, e1) / glm::dot(e1, e1), 0.0f, 1.0f);
    const vec2 pq2 = v2 - e2 * std::clamp(glm::dot(v2, e2) / glm::dot(e2, e2), 0.0f, 1.0f);
    // The sign of the winding, so corners may be listed either way round: "arrow-left" goes
    // clockwise and "arrow-up" counter-clockwise.
    const float s = (e0.x * e2.y - e0.y * e2.x) > 0.0f ? 1.0f : -1.0f;
    const float dx = std::min({glm::dot(pq0, pq0), glm::dot(pq1, pq1), glm::dot(pq2, pq2)});
    // Positive only when p is on the inner side of all three edges, which makes the returned
    // distance negative inside.
    const float dy = std::min({s * (v0.x * e0.y - v0.y * e0.x), s * (v1.x * e1.y - v1.y * e1.x),
                               s * (v2.x * e2.y - v2.y * e2.x)});
    return -std::sqrt(dx) * (dy > 0.0f ? 1.0f : dy < 0.0f ? -1.0f : 0.0f);
}
// Here w is half the width of the band: r 0.8 with w 0.13 covers radii 0.67 to 0.93.
float Ring(vec2 p, vec2 c, float r, float w) { return std::fabs(glm::length(p - c) - r) - w; }
// A ring between angles a0 and a1 (radians, counter-clockwise from +x), round ends.
float Arc(vec2 p, vec2 c, float r, float w, float a0, float a1) {
    const vec2 d = p - c;
    // atan2 gives -pi to pi, and the angle is then raised by whole turns until it reaches a0. For
    // an arc from 0.9 to 6.0, a point at -0.5 becomes 5.78 and counts as covered. The angle is
    // never lowered, so a0 must not be below -pi.
    float a = std::atan2(d.y, d.x);
    while (a < a0) a += 6.2831853f;
    if (a <= a1) return std::fabs(glm::length(d) - r) - w;
    // Beyond the arc's angles the nearest part is one of its two ends, each a disc of radius w.
    const vec2 e0 = c + r * vec2(std::cos(a0), std::sin(a0));
    const vec2 e1 = c + r * vec2(std::cos(a1), std::sin(a1));
    return std::min(glm::length(p - e0), glm::length(p - e1)) - w;
}
float Star(vec2 p, vec2 c, float r, float inner) {
    // five points, one up: distance to the polygon through its ten corners
    vec2 pts[10];
    for (int i = 0; i < 10; ++i) {
        // Corners follow every 36 degrees from straight up; even ones lie on r, odd ones on r *
        // inner. A star of 0.42 with inner 0.45 has its notches at radius 0.189.
        const float a = 1.5707963f + 3.14159265f * static_cast<float>(i) / 5.0f;
        const float rr = i % 2 ? r * inner : r;
        pts[i] = c + rr * vec2(std::cos(a), std::sin(a));
    }
    float d = 1e9f;
    bool inside = false;
    // j trails i by one and starts at 9, so the first edge closes the outline.
    for (int i = 0, j = 9; i < 10; j = i++) {
        const vec2 e = pts[j] - pts[i], w = p - pts[i];
        const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // Even-odd test: a ray towards +x flips inside at each edge it crosses. Comparing the two
        // ends with the same strict > counts a shared corner once and rules out level edges, which
        // would divide by zero below.
        if (((pts[i].y > p.y) != (pts[j].y > p.y)) &&
            (p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x))
            inside = !inside;
    }
    return inside ? -std::sqrt(d) : std::sqrt(d);
}
float Heart(vec2 p) {
    p.x = std::fabs(p.x);
    // The formula works in a space of its own with the tip at the origin and the notch at y = 1.
    // Scaling by 1.25 and shifting by 0.6 puts the tip at -0.6 / 1.25 = -0.48 and the notch at
    // 0.32 in icon space.
    p = p * 1.25f + vec2(0.0f, 0.6f);
    // The round lobe, a circle about (0.25, 0.75) with radius sqrt(2) / 4. Each result is divided
    // by 1.25 to bring it back to icon units; otherwise the edge would be smoothed over the wrong
    // width.
    if (p.y + p.x > 1.0f) return (std::sqrt(glm::dot(p - vec2(0.25f, 0.75f), p - vec2(0.25f, 0.75f))) - 0.3535534f) / 1.25f;
    const float a = glm::dot(p - vec2(0.0f, 1.0f), p - vec2(0.0f, 1.0f));
    const float m = 0.5f * std::max(p.x + p.y, 0.0f);
    const float b = glm::dot(p - vec2(m), p - vec2(m));
    return std::sqrt(std::min(a, b)) * (p.x - p.y < 0.0f ? -1.0f : 1.0f) / 1.25f;
}
float Union(float a, float b) { return std::min(a, b); }
// Takes shape b out of shape a. Order matters where icons mix Cut and Union: a part added after a
// cut is not touched by it.
float Cut(float a, float b) { return std::max(a, -b); }
// Turns the point clockwise by deg, so a shape measured at the turned point appears turned
// counter-clockwise. Rot({1, 0}, 90) gives {0, -1}.
vec2 Rot(vec2 p, float deg) {
    const float a = glm::radians(deg), c = std::cos(a), s = std::sin(a);
    return {c * p.x + s * p.y, -s * p.x + c * p.y};
}

// One coat of an icon; later layers cover earlier ones.
struct Layer {
    Sdf sdf;
    glm::vec4 color;
};
using Icon = std::vector<Layer>;
const glm::vec4 W{1.0f};
// Takes red, green and blue from the high to the low byte, fully opaque: 0xffc93a becomes about
// (1.0, 0.79, 0.23).
glm::vec4 Hex(uint32_t h) { return {((h >> 16) & 255) / 255.0f, ((h >> 8) & 255) / 255.0f, (h & 255) / 255.0f, 1.0f}; }

// A filled triangle, slightly rounded.
Sdf Tri(vec2 a, vec2 b, vec2 c, float round = 0.05f) {
    // The corners are captured by value because the function is called long after Tri has
    // returned. Subtracting round moves the edge outwards by that much and rounds the corners.
    return [=](vec2 p) { return Triangle(p, a, b, c) - round; };
}

Icon SpeakerIcon(bool off) {
    Icon icon;
    Sdf body = [](vec2 p) {
        return Union(Box(p, {-0.55f, 0.0f}, {0.18f, 0.25f}, 0.04f), Triangle(p, {-0.45f, 0.0f}, {0.1f, 0.6f}, {0.1f, -0.6f}) - 0.04f);
    };
    icon.push_back({body, W});
    // The loudspeaker is the same in both states; only the second layer changes, between a cross
    // and two sound waves, so the symbol does not shift when the state is switched.
    if (off) {
        icon.push_back({[](vec2 p) {
                            return Union(Segment(p, {0.35f, 0.3f}, {0.85f, -0.3f}, 0.09f),
                                         Segment(p, {0.35f, -0.3f}, {0.85f, 0.3f}, 0.09f));
                        },
                        W});
    } else {
        icon.push_back({[](vec2 p) {
                            return Union(Arc(p, {0.05f, 0.0f}, 0.42f, 0.07f, -0.8f, 0.8f),
                                         Arc(p, {0.05f, 0.0f}, 0.72f, 0.07f, -0.8f, 0.8f));
                        },
                        W});
    }
    return icon;
}

// The pictures of the four stages on the garage's stage choice: a road running to the
// horizon through each stage's scenery, inside a rounded frame.
float Frame(vec2 p) { return Box(p, {0, 0}, {0.94f, 0.94f}, 0.2f); }
Sdf Framed(Sdf f) {
    // The larger of two distances is the overlap of the shapes, so whatever f covers is trimmed to
    // the rounded frame. f is moved into the result, which then owns it.
    return [f = std::move(f)](vec2 p) { return std::max(f(p), Frame(p)); };
}
Sdf Road(float horizon) {
    // The road is 1.5 wide at the bottom edge and narrows to a point at the horizon, giving the
    // perspective.
    return Framed([horizon](vec2 p) { return Triangle(p, {-0.75f, -1.0f}, {0.75f, -1.0f}, {0.0f, horizon}); });
}
Sdf RoadLine(float horizon) {
    return Framed([horizon](vec2 p) {
        float d = 1e9f;
        for (int i = 0; i < 3; ++i) {
            // The three dashes shrink with distance: centres at -0.95, -0.57 and -0.19, half
            // widths 0.05, 0.038 and 0.026.
            const float y0 = -0.95f + 0.38f * static_cast<float>(i), w = 0.05f - 0.012f * static_cast<float>(i);
            d = Union(d, Box(p, {0, y0}, {w, 0.09f - 0.02f * static_cast<float>(i)}));
        }
        // Nothing of the line may show above the horizon. At -0.15, the city's value, this trims
        // the third dash, which would reach up to -0.14.
        return std::max(d, p.y - horizon);
    });
}
Sdf Below(float y) {
    return Framed([y](vec2 p) { return p.y - y; });
}
std::vector<std::pair<std::string, Icon>> StagePictures() {
    std::vector<std::pair<std::string, Icon>> v;
    // Each picture starts with the whole frame as its sky, and the scenery follows from back to
    // front. Build also takes the first layer's colour for the transparent pixels around the
    // picture, so that layer should stay the one that forms the outer edge.
    const Sdf frame = [](vec2 p) { return Frame(p); };
    v.emplace_back("stage-coast", Icon{{frame, Hex(0x8fd3f4)},
                                       {[](vec2 p) { return Circle(p, {0.5f, 0.45f}, 0.2f); }, Hex(0xffe27a)},
                                       {Below(0.05f), Hex(0x2a8fd6)},
                                       {Framed([](vec2 p) { return Triangle(p, {-1.0f, -1.0f}, {-0.15f, -1.0f}, {-1.0f, 0.1f}); }),
                                        Hex(0xf1d89a)},
                                       {Road(0.05f), Hex(0x4a4d55)},
                                       {RoadLine(0.05f), Hex(0xf5f0e0)}});
    v.emplace_back("stage-village",
                   Icon{{frame, Hex(0xa9dcf2)},
                        {Below(0.0f), Hex(0x5fb54a)},
                        {[](vec2 p) { return Box(p, {-0.55f, 0.14f}, {0.22f, 0.16f}); }, Hex(0xf3e3c3)},
                        {Tri({-0.82f, 0.28f}, {-0.28f, 0.28f}, {-0.55f, 0.52f}, 0.01f), Hex(0xc1442e)},
                        {[](vec2 p) { return Box(p, {0.58f, 0.1f}, {0.18f, 0.12f}); }, Hex(0xf3e3c3)},
                        {Tri({0.36f, 0.2f}, {0.8f, 0.2f}, {0.58f, 0.4f}, 0.01f), Hex(0xc1442e)},
                        {Road(0.0f), Hex(0x6b6157)},
                        {RoadLine(0.0f), Hex(0xf5f0e0)}});
    v.emplace_back("stage-toll",
                   Icon{{frame, Hex(0xbfe3f5)},
                        {Below(0.1f), Hex(0x8fae6a)},
                        {Road(0.1f), Hex(0x3d4048)},
                        {RoadLine(0.1f), Hex(0xffffff)},
                        {[](vec2 p) {
                             // The gantry comes after the road and its line, so its beam spans
                             // them, and the sign is laid on the beam last.
                             return Union(Union(Box(p, {-0.62f, -0.05f}, {0.05f, 0.45f}), Box(p, {0.62f, -0.05f}, {0.05f, 0.45f})),
                                          Box(p, {0, 0.42f}, {0.66f, 0.1f}));
                         },
                         Hex(0x9aa0a8)},
                        {[](vec2 p) { return Box(p, {0, 0.42f}, {0.4f, 0.08f}, 0.02f); }, Hex(0x1f7a3e)}});
    v.emplace_back("stage-city",
                   Icon{{frame, Hex(0xf2a46b)},
                        {Framed([](vec2 p) {
                             // The four blocks reach below -0.15, where the ground painted later
                             // hides their feet; raising a block's lower edge above that line
                             // would leave it floating.
                             float d = Box(p, {-0.62f, 0.2f}, {0.2f, 0.55f});
                             d = Union(d, Box(p, {-0.28f, 0.35f}, {0.14f, 0.65f}));
                             d = Union(d, Box(p, {0.32f, 0.28f}, {0.16f, 0.5f}));
                             return Union(d, Box(p, {0.66f, 0.1f}, {0.2f, 0.35f}));
                         }),
                         Hex(0x3a3f5a)},
                        {[](vec2 p) {
                             // Windows: four up the block at x = -0.28 and three up the one at
                             // 0.32. A huge starting distance stands for an empty shape, so the
                             // first Union simply takes the box.
                             float d = 1e9f;
                             for (int i = 0; i < 4; ++i)
                                 d = Union(d, Box(p, {-0.28f, 0.1f + 0.22f * static_cast<float>(i)}, {0.05f, 0.05f}));
                             for (int i = 0; i < 3; ++i)
                                 d = Union(d, Box(p, {0.32f, 0.12f + 0.22f * static_cast<float>(i)}, {0.05f, 0.05f}));
                             return d;
                         },
                         Hex(0xffd56a)},
                        {Below(-0.15f), Hex(0x6d6f78)},
                        {Road(-0.15f), Hex(0x3a3c44)},
                        {RoadLine(-0.15f), Hex(0xf5f0e0)}});
    return v;
}

std::vector<std::pair<std::string, Icon>> AllIcons() {
    std::vector<std::pair<std::string, Icon>> v;
    // A name must be used once only: Build files cells by name, so a second icon with the same
    // name would replace the first in the lookup while both took a cell.
    auto add = [&](const std::string& name, Icon icon) { v.emplace_back(name, std::move(icon)); };
    auto one = [&](const std::string& name, Sdf f) { add(name, {{std::move(f), W}}); };

    one("arrow-left", Tri({-0.75f, 0.0f}, {0.55f, 0.75f}, {0.55f, -0.75f}, 0.08f));
    one("arrow-right", Tri({0.75f, 0.0f}, {-0.55f, -0.75f}, {-0.55f, 0.75f}, 0.08f));
    one("arrow-up", Tri({0.0f, 0.75f}, {-0.75f, -0.55f}, {0.75f, -0.55f}, 0.08f));
    one("arrow-down", Tri({0.0f, -0.75f}, {0.75f, 0.55f}, {-0.75f, 0.55f}, 0.08f));
    one("chevron-left", [](vec2 p) { return Union(Segment(p, {0.3f, 0.7f}, {-0.35f, 0.0f}, 0.14f), Segment(p, {-0.35f, 0.0f}, {0.3f, -0.7f}, 0.14f)); });
    one("chevron-right", [](vec2 p) { return Union(Segment(p, {-0.3f, 0.7f}, {0.35f, 0.0f}, 0.14f), Segment(p, {0.35f, 0.0f}, {-0.3f, -0.7f}, 0.14f)); });
    one("pedal-gas", [](vec2 p) {
        float d = Box(p, {0, 0}, {0.42f, 0.88f}, 0.2f);
        // Five slots across the pedal, at heights -0.52, -0.26, 0, 0.26 and 0.52.
        for (int i = -2; i <= 2; ++i) d = Cut(d, Box(p, {0, 0.26f * static_cast<float>(i)}, {0.26f, 0.05f}, 0.04f));
        return d;
    });
    one("pedal-brake", [](vec2 p) {
        float d = Box(p, {0, 0}, {0.82f, 0.55f}, 0.22f);
        for (int i = -1; i <= 1; ++i) d = Cut(d, Box(p, {0, 0.26f * static_cast<float>(i)}, {0.6f, 0.05f}, 0.04f));
        return d;
    });
    one("horn", [](vec2 p) {
        // Two triangles sharing a diagonal make the four-cornered bell. Each is grown by 0.03, so
        // they overlap and leave no seam.
        const float body = Union(Box(p, {-0.6f, 0.0f}, {0.22f, 0.2f}, 0.06f),
                                 Union(Triangle(p, {-0.45f, 0.2f}, {0.2f, 0.62f}, {0.2f, -0.62f}) - 0.03f,
                                       Triangle(p, {-0.45f, 0.2f}, {-0.45f, -0.2f}, {0.2f, -0.62f}) - 0.03f));
        const float waves = Union(Arc(p, {0.2f, 0.0f}, 0.33f, 0.065f, -0.75f, 0.75f), Arc(p, {0.2f, 0.0f}, 0.6f, 0.065f, -0.75f, 0.75f));
        return Union(body, waves);
    });
    one("camera", [](vec2 p) {
        float d = Union(Box(p, {0, -0.12f}, {0.82f, 0.52f}, 0.16f), Box(p, {-0.3f, 0.44f}, {0.26f, 0.14f}, 0.06f));
        // The opening is cut first and the smaller lens put in afterwards, leaving a clear ring of
        // 0.14 between them; the other way round the cut would remove the lens.
        d = Cut(d, Circle(p, {0, -0.12f}, 0.34f));
        return Union(d, Circle(p, {0, -0.12f}, 0.2f));
    });
    one("pause", [](vec2 p) { return Union(Box(p, {-0.3f, 0}, {0.16f, 0.68f}, 0.06f), Box(p, {0.3f, 0}, {0.16f, 0.68f}, 0.06f)); });
    one("play", Tri({0.72f, 0.0f}, {-0.5f, -0.72f}, {-0.5f, 0.72f}, 0.08f));
    one("signal-left", [](vec2 p) { return Union(Triangle(p, {-0.8f, 0}, {-0.1f, 0.65f}, {-0.1f, -0.65f}) - 0.04f, Box(p, {0.3f, 0}, {0.45f, 0.22f}, 0.04f)); });
    one("signal-right", [](vec2 p) { return Union(Triangle(p, {0.8f, 0}, {0.1f, -0.65f}, {0.1f, 0.65f}) - 0.04f, Box(p, {-0.3f, 0}, {0.45f, 0.22f}, 0.04f)); });
    one("hazard", [](vec2 p) {
        const float outer = Triangle(p, {0, 0.78f}, {-0.86f, -0.66f}, {0.86f, -0.66f}) - 0.06f;
        // The inner triangle hollows the outer one into a frame, and a small solid triangle is
        // then set in the middle.
        const float inner = Triangle(p, {0, 0.48f}, {-0.58f, -0.5f}, {0.58f, -0.5f});
        return Union(Cut(outer, inner), Triangle(p, {0, 0.16f}, {-0.24f, -0.28f}, {0.24f, -0.28f}) - 0.03f);
    });
    // a meter's low state: a filled triangle (tinted by the palette) with a dark "!", edged dark so
    // it reads over any ground
    add("warning", {{[](vec2 p) { return Triangle(p, {0, 0.9f}, {-0.96f, -0.76f}, {0.96f, -0.76f}) - 0.04f; }, Hex(0x15161a)},
                    {[](vec2 p) { return Triangle(p, {0, 0.7f}, {-0.76f, -0.62f}, {0.76f, -0.62f}) - 0.04f; }, W},
                    {[](vec2 p) {
                         return Union(Segment(p, {0, 0.38f}, {0, -0.18f}, 0.11f), Circle(p, {0, -0.46f}, 0.12f));
                     },
                     Hex(0x15161a)}});
    // the colours row: a painter's palette, its thumb hole and three dabs cut out
    one("palette", [](vec2 p) {
        float d = Circle(p, {0, 0}, 0.86f);
        d = Cut(d, Circle(p, {0.34f, -0.36f}, 0.17f));
        d = Cut(d, Circle(p, {-0.36f, 0.3f}, 0.15f));
        d = Cut(d, Circle(p, {0.1f, 0.48f}, 0.15f));
        return Cut(d, Circle(p, {-0.44f, -0.22f}, 0.15f));
    });
    one("fuel", [](vec2 p) {
        float d = Box(p, {-0.22f, -0.02f}, {0.42f, 0.74f}, 0.1f);
        d = Cut(d, Box(p, {-0.22f, 0.36f}, {0.26f, 0.2f}, 0.04f));
        d = Union(d, Box(p, {-0.22f, -0.84f}, {0.58f, 0.08f}, 0.03f));
        // The hose is a chain of five strokes, each starting where the last one ended, so the
        // round caps form the bends. It leaves from the body's right edge, at -0.22 + 0.42 = 0.2.
        d = Union(d, Segment(p, {0.2f, 0.1f}, {0.5f, 0.1f}, 0.07f));
        d = Union(d, Segment(p, {0.5f, 0.1f}, {0.58f, -0.45f}, 0.07f));
        d = Union(d, Segment(p, {0.58f, -0.45f}, {0.72f, -0.45f}, 0.07f));
        d = Union(d, Segment(p, {0.72f, -0.45f}, {0.72f, 0.42f}, 0.07f));
        return Union(d, Segment(p, {0.72f, 0.42f}, {0.52f, 0.62f}, 0.07f));
    });
    // The lighter disc sits 0.04 above the centre of the darker one, so the rim is 0.14 wide at
    // the bottom and 0.06 at the top, which reads as thickness.
    add("coin", {{[](vec2 p) { return Circle(p, {0, 0}, 0.9f); }, Hex(0xe0951a)},
                 {[](vec2 p) { return Circle(p, {0.0f, 0.04f}, 0.8f); }, Hex(0xffc93a)},
                 {[](vec2 p) { return Ring(p, {0.0f, 0.04f}, 0.64f, 0.035f); }, Hex(0xe39b17)},
                 {[](vec2 p) { return Star(p, {0.0f, 0.02f}, 0.42f, 0.45f); }, Hex(0xfff0b0)}});
    one("heart", [](vec2 p) { return Heart(p); });
    one("clock", [](vec2 p) {
        float d = Ring(p, {0, 0}, 0.78f, 0.1f);
        d = Union(d, Segment(p, {0, 0}, {0, 0.5f}, 0.08f));
        d = Union(d, Segment(p, {0, 0}, {0.36f, -0.2f}, 0.08f));
        return Union(d, Box(p, {0, 0.95f}, {0.22f, 0.06f}, 0.03f));
    });
    one("steering-wheel", [](vec2 p) {
        float d = Ring(p, {0, 0}, 0.8f, 0.13f);
        d = Union(d, Circle(p, {0, 0}, 0.24f));
        d = Union(d, Segment(p, {0, 0}, {-0.75f, 0.08f}, 0.1f));
        d = Union(d, Segment(p, {0, 0}, {0.75f, 0.08f}, 0.1f));
        return Union(d, Segment(p, {0, 0}, {0, -0.75f}, 0.1f));
    });
    one("lock", [](vec2 p) {
        // The shackle is the upper half of a ring with two straight legs. They run down to y = 0,
        // below the body's top edge at 0.08, so they join it without a gap.
        float d = Arc(p, {0, 0.22f}, 0.38f, 0.1f, 0.0f, 3.14159f);
        d = Union(d, Segment(p, {-0.38f, 0.22f}, {-0.38f, 0.0f}, 0.1f));
        d = Union(d, Segment(p, {0.38f, 0.22f}, {0.38f, 0.0f}, 0.1f));
        float body = Box(p, {0, -0.38f}, {0.62f, 0.46f}, 0.12f);
        body = Cut(body, Union(Circle(p, {0, -0.28f}, 0.13f), Box(p, {0, -0.48f}, {0.05f, 0.16f})));
        return Union(d, body);
    });
    one("check", [](vec2 p) { return Union(Segment(p, {-0.62f, 0.02f}, {-0.18f, -0.45f}, 0.13f), Segment(p, {-0.18f, -0.45f}, {0.66f, 0.52f}, 0.13f)); });
    one("close", [](vec2 p) { return Union(Segment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.14f), Segment(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.14f)); });
    one("plus", [](vec2 p) { return Union(Segment(p, {-0.6f, 0}, {0.6f, 0}, 0.15f), Segment(p, {0, -0.6f}, {0, 0.6f}, 0.15f)); });
    one("minus", [](vec2 p) { return Segment(p, {-0.6f, 0}, {0.6f, 0}, 0.15f); });
    one("star", [](vec2 p) { return Star(p, {0, -0.05f}, 0.92f, 0.45f) - 0.02f; });
    one("gift", [](vec2 p) {
        float d = Union(Box(p, {0, -0.32f}, {0.7f, 0.52f}, 0.06f), Box(p, {0, 0.32f}, {0.82f, 0.16f}, 0.05f));
        // The ribbon is cut before the bow is added: the loops reach inwards to x = 0 and would be
        // sliced by the vertical cut.
        d = Cut(d, Box(p, {0, 0}, {0.09f, 1.0f}));
        d = Cut(d, Box(p, {0, 0.12f}, {1.0f, 0.05f}));
        return Union(d, Union(Ring(p, {-0.22f, 0.64f}, 0.16f, 0.06f), Ring(p, {0.22f, 0.64f}, 0.16f, 0.06f)));
    });
    one("settings", [](vec2 p) {
        float d = Circle(p, {0, 0}, 0.58f);
        // One tooth, measured at eight turned points 45 degrees apart. It starts at radius 0.5,
        // inside the disc of 0.58, so it stays attached.
        for (int i = 0; i < 8; ++i) d = Union(d, Box(Rot(p, 45.0f * static_cast<float>(i)), {0, 0.7f}, {0.15f, 0.2f}, 0.05f));
        return Cut(d, Circle(p, {0, 0}, 0.26f));
    });
    add("sound", SpeakerIcon(false));
    add("sound-off", SpeakerIcon(true));
    one("music", [](vec2 p) {
        float d = Union(Circle(p, {-0.45f, -0.55f}, 0.24f), Circle(p, {0.45f, -0.4f}, 0.24f));
        d = Union(d, Box(p, {-0.25f, 0.05f}, {0.06f, 0.6f}));
        d = Union(d, Box(p, {0.65f, 0.2f}, {0.06f, 0.6f}));
        return Union(d, Segment(p, {-0.25f, 0.62f}, {0.65f, 0.78f}, 0.12f));
    });
    {
        // music off: the note with a stroke through it
        const Sdf note = [](vec2 p) {
            float d = Union(Circle(p, {-0.45f, -0.55f}, 0.24f), Circle(p, {0.45f, -0.4f}, 0.24f));
            d = Union(d, Box(p, {-0.25f, 0.05f}, {0.06f, 0.6f}));
            d = Union(d, Box(p, {0.65f, 0.2f}, {0.06f, 0.6f}));
            // The gap cut here has a half width of 0.2 and the stroke laid in it 0.08, so 0.12
            // stays clear on both sides and the stroke stands out from a note of the same colour.
            return Cut(Union(d, Segment(p, {-0.25f, 0.62f}, {0.65f, 0.78f}, 0.12f)),
                       Segment(p, {-0.85f, 0.85f}, {0.85f, -0.85f}, 0.2f));
        };
        add("music-off", {{note, W}, {[](vec2 p) { return Segment(p, {-0.8f, 0.8f}, {0.8f, -0.8f}, 0.08f); }, W}});
    }
    // the language button's flags: a 3:2 field inside the cell
    {
        const Sdf field = [](vec2 p) { return Box(p, {0, 0}, {0.9f, 0.6f}, 0.06f); };
        // Clips a flag's stripes to the field, so they may overshoot it: the crosses use half
        // lengths of 1.0 and the diagonals have round caps at the corners.
        auto inField = [field](Sdf f) { return Sdf([field, f](vec2 p) { return std::max(f(p), field(p)); }); };
        const glm::vec4 red = Hex(0xce1126), white = W, blue = Hex(0x012169), ukRed = Hex(0xc8102e);
        // The distance -p.y is negative above the middle, so red fills the upper half and the
        // white field shows below.
        add("flag-id", {{field, white}, {inField([](vec2 p) { return -(p.y); }), red}});
        // Order makes the borders: wide white diagonals, narrow red ones on them, then a white
        // cross over both and a red one on top. The upright cross keeps 0.2 - 0.12 = 0.08 of white
        // on each side.
        add("flag-en", {{field, blue},
                        {inField([](vec2 p) {
                             return Union(Segment(p, {-0.9f, -0.6f}, {0.9f, 0.6f}, 0.12f),
                                          Segment(p, {-0.9f, 0.6f}, {0.9f, -0.6f}, 0.12f));
                         }),
                         white},
                        {inField([](vec2 p) {
                             return Union(Segment(p, {-0.9f, -0.6f}, {0.9f, 0.6f}, 0.04f),
                                          Segment(p, {-0.9f, 0.6f}, {0.9f, -0.6f}, 0.04f));
                         }),
                         ukRed},
                        {inField([](vec2 p) { return Union(Box(p, {0, 0}, {1.0f, 0.2f}), Box(p, {0, 0}, {0.2f, 1.0f})); }),
                         white},
                        {inField([](vec2 p) { return Union(Box(p, {0, 0}, {1.0f, 0.12f}), Box(p, {0, 0}, {0.12f, 1.0f})); }),
                         ukRed}});
    }
    one("home", [](vec2 p) {
        float d = Union(Triangle(p, {0, 0.85f}, {-0.9f, 0.05f}, {0.9f, 0.05f}) - 0.02f, Box(p, {0, -0.4f}, {0.6f, 0.5f}, 0.04f));
        // The door reaches down to -0.9, level with the bottom of the wall, so it is open below.
        return Cut(d, Box(p, {0, -0.55f}, {0.18f, 0.35f}, 0.04f));
    });
    one("retry", [](vec2 p) {
        // The arc leaves a gap between 6.0 radians and 0.9 of the next turn, and the arrowhead
        // sits on its 0.9 end, pointing clockwise.
        return Union(Arc(p, {0, 0}, 0.62f, 0.12f, 0.9f, 6.0f), Triangle(p, {0.22f, 0.92f}, {0.22f, 0.2f}, {0.72f, 0.56f}) - 0.02f);
    });
    one("share", [](vec2 p) {
        float d = Union(Circle(p, {0.55f, 0.6f}, 0.22f), Union(Circle(p, {-0.55f, 0}, 0.22f), Circle(p, {0.55f, -0.6f}, 0.22f)));
        return Union(d, Union(Segment(p, {-0.55f, 0}, {0.55f, 0.6f}, 0.07f), Segment(p, {-0.55f, 0}, {0.55f, -0.6f}, 0.07f)));
    });
    one("trophy", [](vec2 p) {
        // The bowl is a disc with everything above y = 0.65 cut off; the rim added next covers the
        // straight edge from 0.57 to 0.67.
        float cup = Cut(Circle(p, {0, 0.3f}, 0.5f), Box(p, {0, 0.95f}, {1.0f, 0.3f}));
        cup = Union(cup, Box(p, {0, 0.62f}, {0.5f, 0.05f}));
        cup = Union(cup, Union(Arc(p, {-0.5f, 0.38f}, 0.2f, 0.06f, 1.57f, 4.71f), Arc(p, {0.5f, 0.38f}, 0.2f, 0.06f, -1.57f, 1.57f)));
        cup = Union(cup, Box(p, {0, -0.32f}, {0.08f, 0.2f}));
        return Union(cup, Box(p, {0, -0.62f}, {0.38f, 0.1f}, 0.04f));
    });
    one("bus", [](vec2 p) {
        float d = Box(p, {0, 0.05f}, {0.9f, 0.5f}, 0.14f);
        for (int i = 0; i < 4; ++i) d = Cut(d, Box(p, {-0.62f + 0.36f * static_cast<float>(i), 0.22f}, {0.13f, 0.16f}, 0.03f));
        // Wheel arches of radius 0.27 are cut out before wheels of 0.18 are put back, leaving a
        // clear gap of 0.09 around each.
        d = Cut(d, Union(Circle(p, {-0.52f, -0.45f}, 0.27f), Circle(p, {0.5f, -0.45f}, 0.27f)));
        return Union(d, Union(Circle(p, {-0.52f, -0.45f}, 0.18f), Circle(p, {0.5f, -0.45f}, 0.18f)));
    });
    one("speed", [](vec2 p) {
        // The dial runs from -0.5 to 3.64, which is pi + 0.5, so it dips equally far below the
        // level on the left and the right.
        float d = Arc(p, {0, -0.1f}, 0.75f, 0.11f, -0.5f, 3.64f);
        d = Union(d, Segment(p, {0, -0.1f}, {0.42f, 0.36f}, 0.08f));
        return Union(d, Circle(p, {0, -0.1f}, 0.14f));
    });
    one("brake", [](vec2 p) {
        float d = Cut(Circle(p, {0, 0}, 0.82f), Circle(p, {0, 0}, 0.3f));
        // Here Rot turns a fixed point rather than p, placing six holes at radius 0.56, 60 degrees
        // apart.
        for (int i = 0; i < 6; ++i) d = Cut(d, Circle(p, Rot({0, 0.56f}, 60.0f * static_cast<float>(i)), 0.08f));
        return Union(d, Circle(p, {0, 0}, 0.14f));
    });
    one("tank", [](vec2 p) {
        float d = Box(p, {0, -0.12f}, {0.62f, 0.72f}, 0.14f);
        d = Cut(d, Box(p, {-0.12f, 0.42f}, {0.26f, 0.09f}, 0.05f));
        d = Union(d, Segment(p, {0.4f, 0.62f}, {0.62f, 0.86f}, 0.1f));
        return Cut(d, Segment(p, {-0.32f, -0.45f}, {0.32f, 0.15f}, 0.06f));
    });
    one("info", [](vec2 p) {
        return Cut(Circle(p, {0, 0}, 0.88f), Union(Circle(p, {0, 0.42f}, 0.13f), Box(p, {0, -0.2f}, {0.1f, 0.36f}, 0.03f)));
    });
    one("video", [](vec2 p) {
        return Cut(Box(p, {0, 0}, {0.88f, 0.62f}, 0.18f), Triangle(p, {0.36f, 0}, {-0.24f, -0.34f}, {-0.24f, 0.34f}));
    });
    one("kid", [](vec2 p) {
        float d = Circle(p, {0, 0.55f}, 0.24f);
        d = Union(d, Box(p, {0, -0.1f}, {0.25f, 0.32f}, 0.1f));
        d = Union(d, Union(Segment(p, {-0.2f, 0.1f}, {-0.6f, 0.55f}, 0.08f), Segment(p, {0.2f, 0.1f}, {0.6f, 0.55f}, 0.08f)));
        return Union(d, Union(Segment(p, {-0.12f, -0.4f}, {-0.2f, -0.85f}, 0.09f), Segment(p, {0.12f, -0.4f}, {0.2f, -0.85f}, 0.09f)));
    });
    add("barrel", {{[](vec2 p) { return Box(p, {0, 0}, {0.55f, 0.85f}, 0.12f); }, Hex(0xd42b1e)},
                   {[](vec2 p) { return Box(p, {0, 0}, {0.57f, 0.2f}, 0.02f); }, Hex(0xffcf2e)},
                   {[](vec2 p) { return Union(Box(p, {0, 0.5f}, {0.58f, 0.04f}), Box(p, {0, -0.5f}, {0.58f, 0.04f})); }, Hex(0x8e1a12)}});
    one("wrench", [](vec2 p) {
        // The wrench is drawn upright in q; turning by -45 degrees makes it lean to the right,
        // with its jaw at the upper right.
        const vec2 q = Rot(p, -45.0f);
        float d = Union(Segment(q, {0, -0.8f}, {0, 0.3f}, 0.14f), Circle(q, {0, 0.55f}, 0.32f));
        return Cut(d, Box(q, {0, 0.78f}, {0.13f, 0.3f}));
    });
    one("leaderboard", [](vec2 p) {
        // The three bars differ in height but share a bottom at -0.8, for instance -0.1 - 0.7 and
        // -0.45 - 0.35.
        return Union(Box(p, {0, -0.1f}, {0.25f, 0.7f}, 0.04f), Union(Box(p, {-0.58f, -0.3f}, {0.25f, 0.5f}, 0.04f), Box(p, {0.58f, -0.45f}, {0.25f, 0.35f}, 0.04f)));
    });
    one("medal", [](vec2 p) {
        float d = Union(Triangle(p, {-0.45f, 0.9f}, {-0.15f, 0.9f}, {0.05f, 0.1f}) - 0.02f, Triangle(p, {0.45f, 0.9f}, {0.15f, 0.9f}, {-0.05f, 0.1f}) - 0.02f);
        d = Union(d, Circle(p, {0, -0.3f}, 0.55f));
        return Cut(d, Star(p, {0, -0.32f}, 0.32f, 0.45f));
    });
    one("cloud", [](vec2 p) {
        float d = Union(Circle(p, {-0.38f, -0.1f}, 0.38f), Circle(p, {0.12f, 0.12f}, 0.5f));
        d = Union(d, Circle(p, {0.55f, -0.15f}, 0.32f));
        return Union(d, Box(p, {0.05f, -0.3f}, {0.6f, 0.17f}, 0.12f));
    });
    one("power", [](vec2 p) { return Union(Arc(p, {0, -0.05f}, 0.66f, 0.12f, -0.9f + 1.57f * 2.0f + 0.7f, 7.4f), Segment(p, {0, 0.1f}, {0, 0.85f}, 0.12f)); });
    one("globe", [](vec2 p) {
        float d = Ring(p, {0, 0}, 0.8f, 0.08f);
        // Dividing x by 0.42 squeezes a circle into an ellipse with a half width of 0.42 * 0.8 =
        // 0.336. That stretches sideways distances, so the result is multiplied by 0.42 to give
        // the sides their intended stroke.
        d = Union(d, std::fabs(glm::length(vec2(p.x / 0.42f, p.y)) - 0.8f) * 0.42f - 0.06f);
        d = Union(d, Box(p, {0, 0}, {0.8f, 0.06f}));
        return Union(d, Box(p, {0, 0}, {0.06f, 0.8f}));
    });
    one("tilt", [](vec2 p) {
        const vec2 q = Rot(p, 22.0f);
        float d = Cut(Box(q, {0, 0}, {0.72f, 0.38f}, 0.1f), Box(q, {0.05f, 0}, {0.52f, 0.26f}, 0.03f));
        // The two arcs lie about half a turn apart, 0.4 to 1.2 and 3.55 to 4.35, on opposite
        // corners of the turned outline.
        return Union(d, Union(Arc(p, {0, 0}, 0.92f, 0.05f, 0.4f, 1.2f), Arc(p, {0, 0}, 0.92f, 0.05f, 3.55f, 4.35f)));
    });
    one("touch", [](vec2 p) {
        float d = Box(p, {0.05f, -0.35f}, {0.32f, 0.4f}, 0.18f);
        d = Union(d, Segment(p, {0.0f, -0.2f}, {0.0f, 0.6f}, 0.1f));
        return Union(d, Arc(p, {0.0f, 0.6f}, 0.3f, 0.05f, 0.2f, 2.94f));
    });
    one("road", [](vec2 p) {
        float d = Union(Triangle(p, {-0.25f, 0.9f}, {-0.85f, -0.9f}, {0.85f, -0.9f}), Triangle(p, {-0.25f, 0.9f}, {0.85f, -0.9f}, {0.25f, 0.9f}));
        // The dashes grow towards the viewer: centres at 0.6, 0.05 and -0.5 with half widths 0.04,
        // 0.06 and 0.08.
        for (int i = 0; i < 3; ++i) d = Cut(d, Box(p, {0, 0.6f - 0.55f * static_cast<float>(i)}, {0.04f + 0.02f * static_cast<float>(i), 0.14f}));
        return d;
    });
    for (auto& picture : StagePictures()) v.push_back(std::move(picture));
    return v;
}

// Composites one layer over the cell with coverage from its distance.
void Paint(std::vector<uint8_t>& px, int cellX, int cellY, const Layer& layer) {
    const int n = IconAtlas::kCell;
    // Size of one cell pixel in icon space, which is 2 units across.
    const float pixel = 2.0f / static_cast<float>(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Samples at pixel centres. Row 0 of the cell is y = -1, the icon's bottom, so the
            // smaller v coordinate from Find belongs to the lower edge.
            const vec2 p((static_cast<float>(x) + 0.5f) * pixel - 1.0f, (static_cast<float>(y) + 0.5f) * pixel - 1.0f);
            const float d = layer.sdf(p);
            // Turns distance into an edge one pixel wide: half covered on the outline, full half a
            // pixel inside and nothing half a pixel outside. Only distances close to the outline
            // matter, so inexact values further away do no harm.
            const float cov = std::clamp(0.5f - d / pixel, 0.0f, 1.0f) * layer.color.a;
            if (cov <= 0.0f) continue;
            uint8_t* o = &px[(static_cast<size_t>(cellY + y) * IconAtlas::kSize + static_cast<size_t>(cellX + x)) * 4];
            const float a0 = static_cast<float>(o[3]) / 255.0f;
            // Source-over blending with colour kept unmultiplied, hence the division by the new
            // alpha below. Half coverage over an opaque pixel mixes the two colours equally; over
            // an empty one it keeps the layer's colour with alpha 0.5.
            const float a = cov + a0 * (1.0f - cov);
            for (int c = 0; c < 3; ++c) {
                const float src = layer.color[c], dst = static_cast<float>(o[c]) / 255.0f;
                const float v = a > 0.0f ? (src * cov + dst * a0 * (1.0f - cov)) / a : src;
                o[c] = static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
            }
            o[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
        }
}

}  // namespace

IconAtlas::~IconAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

// Fills pixels_, mips_ and cells_ without any GL call, so it can run before a context exists.
void IconAtlas::Build() {
    pixels_.assign(static_cast<size_t>(kSize) * kSize * 4, 0);
    const auto icons = AllIcons();
    const int perRow = kSize / kCell;
    for (size_t i = 0; i < icons.size(); ++i) {
        // The cell follows from the icon's place in the list, row by row; the list has to fit into
        // perRow * perRow cells, since the pixel addresses below come from this alone.
        const int cx = static_cast<int>(i) % perRow * kCell, cy = static_cast<int>(i) / perRow * kCell;
        // transparent pixels take the first layer's colour so filtering leaves no dark fringe
        const glm::vec4 base = icons[i].second.front().color;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                uint8_t* o = &pixels_[(static_cast<size_t>(cy + y) * kSize + static_cast<size_t>(cx + x)) * 4];
                // Alpha stays 0 here. The colour still matters, because the halving below and the
                // texture filter average the channels separately.
                for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(base[c] * 255.0f);
            }
        for (const Layer& layer : icons[i].second) Paint(pixels_, cx, cy, layer);
        cells_[icons[i].first] = static_cast<int>(i);
    }
    // the smaller levels, each the box-filtered half of the one above (a software driver's
    // own mipmap making compiles a blit for it: tens of milliseconds of the first frame)
    mips_.clear();
    const std::vector<uint8_t>* up = &pixels_;
    for (int level = 1, size = kSize / 2; level <= kMipLevels; ++level, size /= 2) {
        std::vector<uint8_t> down(static_cast<size_t>(size) * size * 4);
        // Bytes in one row of the level above, which is twice as wide with four bytes to a pixel;
        // a[row] is thus the same channel one pixel further on in y, and a[4] the next one in x.
        const size_t row = static_cast<size_t>(size) * 2 * 4;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                for (int c = 0; c < 4; ++c) {
                    const uint8_t* a = &(*up)[static_cast<size_t>(2 * y) * row + static_cast<size_t>(2 * x) * 4 + c];
                    // the pairs of each row averaged, then the two rows, each rounded half
                    // up: bit for bit what the driver's own filter makes
                    const int top = (a[0] + a[4] + 1) / 2, bottom = (a[row] + a[row + 4] + 1) / 2;
                    // For 10 and 11 above 10 and 10, top is 11 and bottom 10, and the result is
                    // (11 + 10 + 1) / 2 = 11.
                    down[(static_cast<size_t>(y) * size + x) * 4 + c] = static_cast<uint8_t>((top + bottom + 1) / 2);
                }
        mips_.push_back(std::move(down));
        // Taken anew after each push_back, which may move the vectors and leave an older pointer
        // dangling.
        up = &mips_.back();
    }
}

GLuint IconAtlas::Texture() {
    // Later calls return the finished texture, and a further Build would not reach it.
    if (texture_) return texture_;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Four-byte pixels fill rows to a multiple of 4; the value is set because FontAtlas::Texture
    // leaves it at 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // the whole chain's storage at once: level by level, the driver would make the texture
    // again with room for the levels as they come (the atlas twice over for a moment)
    const bool storage = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
    // The count includes the full-size level, hence the + 1. This storage cannot be resized, so
    // the levels are then filled with glTexSubImage2D.
    if (storage) glTexStorage2D(GL_TEXTURE_2D, kMipLevels + 1, GL_RGBA8, kSize, kSize);
    for (int level = 0; level <= kMipLevels && level <= static_cast<int>(mips_.size()); ++level) {
        const GLsizei size = kSize >> level;
        const uint8_t* px = level == 0 ? pixels_.data() : mips_[static_cast<size_t>(level - 1)].data();
        if (storage) glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, px);
        else glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    }
    // the driver has its own copy now: 5 MB less
    std::vector<uint8_t>().swap(pixels_);
    std::vector<std::vector<uint8_t>>().swap(mips_);
    // Tells GL where the chain ends. Without it, a texture made level by level would count as
    // incomplete, as its chain stops before 1 x 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kMipLevels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture_;
}

bool IconAtlas::Find(const std::string& name, glm::vec2& uv0, glm::vec2& uv1) const {
    auto it = cells_.find(name);
    // An unknown name leaves uv0 and uv1 as they were, so the result has to be checked before they
    // are used.
    if (it == cells_.end()) return false;
    const int perRow = kSize / kCell;
    const float inv = 1.0f / static_cast<float>(kSize);
    // The reverse of the placing in Build: with 8 cells to a row, index 10 is column 2 of row 1.
    const float x = static_cast<float>(it->second % perRow * kCell), y = static_cast<float>(it->second / perRow * kCell);
    uv0 = glm::vec2(x, y) * inv;
    uv1 = glm::vec2(x + kCell, y + kCell) * inv;
    return true;
}

const ShapeSprite* IconAtlas::FindShape(const std::string& name) {
    // Built on the first call and kept until the program ends, so the returned pointers stay
    // valid. The atlas is not consulted, so this works before Build; an unknown name gives null.
    static const std::unordered_map<std::string, ShapeSprite> shapes = {
        {"square", {0.0f, 0.0f}},         {"rounded", {16.0f, 0.0f}},     {"rounded-small", {8.0f, 0.0f}},
        {"rounded-large", {32.0f, 0.0f}}, {"panel", {22.0f, 0.0f}},       {"panel-border", {22.0f, 4.0f}},
        {"circle", {-1.0f, 0.0f}},        {"pill", {-1.0f, 0.0f}},        {"bar", {-1.0f, 0.0f}},
        {"ring", {-1.0f, 6.0f}},          {"rounded-border", {16.0f, 4.0f}}, {"pill-border", {-1.0f, 4.0f}},
    };
    auto it = shapes.find(name);
    return it == shapes.end() ? nullptr : &it->second;
}

std::vector<std::string> IconAtlas::Names() const {
    std::vector<std::string> out;
    for (auto& [n, i] : cells_) out.push_back(n);
    // Sorted so that the result does not depend on the order in which cells_ is walked.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace render
