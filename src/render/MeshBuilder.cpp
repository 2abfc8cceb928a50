/*
 * Turns primitives such as boxes, cylinders and roofs into one indexed triangle list with a normal
 * and a packed colour per vertex. Flat faces go through Emit, which settles normal and winding
 * from a rough outward hint; cylinder sides, blob shadows and appended meshes write their vertices
 * directly and orient their triangles themselves. Points are placed through the top of the
 * transform stack at the moment of the call, so a transform must be set before the primitive it
 * should affect. Take ends a build by handing over the mesh with its bounds.
 */
#include "render/MeshBuilder.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace render {

namespace {
constexpr float kPi = 3.14159265358979f;
}

void MeshData::ComputeBounds() {
    // Without this case vertices[0] would be read from an empty vector; an empty mesh gets a point
    // box at the origin instead.
    if (vertices.empty()) {
        boundsMin = boundsMax = glm::vec3(0.0f);
        return;
    }
    // Seeding from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    boundsMin = boundsMax = vertices[0].position;
    for (const Vertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

// Red sits in the high byte here, so 0xff8000 gives about (1, 0.502, 0). Bits above the low 24 are
// ignored.
glm::vec3 Rgb(uint32_t hex) {
    return {static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
            static_cast<float>(hex & 0xff) / 255.0f};
}

// Red goes in the low byte, the reverse of Rgb's order: (1, 0.5, 0) with Paint packs to
// 0xff0080ff.
uint32_t PackColor(const glm::vec3& rgb, uint8_t surface) {
    // The clamp must come before the cast, since converting a negative float to unsigned is
    // undefined and a value above 1 would spill into the next channel. Adding 0.5 rounds to
    // nearest: 0.5 becomes 128.
    auto ch = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return ch(rgb.r) | (ch(rgb.g) << 8) | (ch(rgb.b) << 16) | (static_cast<uint32_t>(surface) << 24);
}

// The stack starts with an identity matrix and Pop keeps the last entry, so stack_.back() is valid
// in every method.
MeshBuilder::MeshBuilder() { stack_.push_back(glm::mat4(1.0f)); }

void MeshBuilder::Push(const glm::mat4& m) { stack_.push_back(stack_.back() * m); }
// This and the next four methods change the top matrix in place, so a later Pop undoes them only
// if a Push came first. Each multiplies on the right and so works in the axes already set:
// RotateY(90) followed by Translate({1, 0, 0}) moves along -z.
void MeshBuilder::Translate(const glm::vec3& t) { stack_.back() = glm::translate(stack_.back(), t); }
void MeshBuilder::RotateY(float d) { stack_.back() = glm::rotate(stack_.back(), glm::radians(d), {0, 1, 0}); }
void MeshBuilder::RotateX(float d) { stack_.back() = glm::rotate(stack_.back(), glm::radians(d), {1, 0, 0}); }
void MeshBuilder::RotateZ(float d) { stack_.back() = glm::rotate(stack_.back(), glm::radians(d), {0, 0, 1}); }
void MeshBuilder::Scale(const glm::vec3& s) { stack_.back() = glm::scale(stack_.back(), s); }
void MeshBuilder::Pop() {
    if (stack_.size() > 1) stack_.pop_back();
}

// Adds one flat face as a triangle fan, with its own vertices so that neighbouring faces keep hard
// edges. The ring must be convex and listed along its perimeter, in either direction; `out` needs
// only to lie on the correct side of the face, and its length is irrelevant.
void MeshBuilder::Emit(const glm::vec3* pts, int n, const glm::vec3& color, Surface s, glm::vec3 out) {
    if (n < 3) return;
    const glm::mat4& m = stack_.back();
    // The inverse transpose keeps normals perpendicular to their faces under uneven scaling. It
    // needs an invertible matrix, so no axis may be scaled to zero.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    // Newell normal of the ring, in local space
    glm::vec3 nrm(0.0f);
    // Summing over every edge gives a vector of twice the face's area, and still works when the
    // first three points are collinear or two points coincide.
    for (int i = 0; i < n; ++i) {
        const glm::vec3& a = pts[i];
        const glm::vec3& b = pts[(i + 1) % n];
        nrm += glm::vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    // Collapsed faces are dropped before normalize would divide by zero. The shape methods rely on
    // this for zero-sized parts.
    if (glm::dot(nrm, nrm) < 1e-20f) return;
    // Tested in local space, where both the ring and the hint live, before any transform is
    // applied.
    const bool flip = glm::dot(nrm, out) < 0.0f;
    if (flip) nrm = -nrm;
    const glm::vec3 worldN = glm::normalize(nm * nrm);
    // a mirroring transform reverses the winding once more
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
    const uint32_t c = PackColor(color, s);
    const auto base = static_cast<uint32_t>(mesh_.vertices.size());
    for (int i = 0; i < n; ++i) {
        // Reading the ring backwards reverses the winding, to match the normal negated above.
        const int k = flip ? (n - 1 - i) : i;
        mesh_.vertices.push_back({glm::vec3(m * glm::vec4(pts[k], 1.0f)), worldN, c});
    }
    // The fan gives n - 2 triangles: five points yield (0,1,2), (0,2,3) and (0,3,4).
    for (int i = 1; i + 1 < n; ++i) {
        if (mirrored) mesh_.indices.insert(mesh_.indices.end(), {base, base + i + 1, base + i});
        else mesh_.indices.insert(mesh_.indices.end(), {base, base + i, base + i + 1});
    }
}

void MeshBuilder::Tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& color, Surface s, glm::vec3 out) {
    const glm::vec3 p[3] = {a, b, c};
    Emit(p, 3, color, s, out);
}

void MeshBuilder::Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const glm::vec3& color, Surface s,
                       glm::vec3 out) {
    const glm::vec3 p[4] = {a, b, c, d};
    Emit(p, 4, color, s, out);
}

// An empty ring is harmless, because Emit returns on fewer than three points before it reads the
// pointer.
void MeshBuilder::Polygon(const std::vector<glm::vec3>& ring, const glm::vec3& color, Surface s, glm::vec3 out) {
    Emit(ring.data(), static_cast<int>(ring.size()), color, s, out);
}

// The mask lets a caller leave out hidden sides: 0x3b, for example, clears bit 2 and so omits the
// underside.
void MeshBuilder::Box(glm::vec3 c, glm::vec3 size, const glm::vec3& color, Surface s, unsigned faces) {
    const glm::vec3 h = size * 0.5f;
    const glm::vec3 lo = c - h, hi = c + h;
    if (faces & 1) Quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, color, s, {-1, 0, 0});
    if (faces & 2) Quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, color, s, {1, 0, 0});
    if (faces & 4) Quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, color, s, {0, -1, 0});
    if (faces & 8) Quad({lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, color, s, {0, 1, 0});
    if (faces & 16) Quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, color, s, {0, 0, -1});
    if (faces & 32) Quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, color, s, {0, 0, 1});
}

void MeshBuilder::ChamferBox(glm::vec3 c, glm::vec3 size, float ch, const glm::vec3& color, Surface s) {
    const glm::vec3 h = size * 0.5f;
    // Stopping at 95% of the smallest half extent keeps every main face from vanishing or turning
    // inside out. A size of (2, 1, 4) with a chamfer of 0.6 gets 0.475.
    ch = std::min(ch, std::min(h.x, std::min(h.y, h.z)) * 0.95f);
    // each corner (sx, sy, sz) splits into three points, one on each adjacent face
    auto P = [&](int axis, float sx, float sy, float sz) {
        // The point is pulled in by the chamfer on all three axes, then pushed back to the full
        // extent on the face's own axis.
        glm::vec3 p(sx * (h.x - ch), sy * (h.y - ch), sz * (h.z - ch));
        p[axis] = glm::vec3(sx, sy, sz)[axis] * h[axis];
        return c + p;
    };
    const float sg[2] = {-1.0f, 1.0f};
    // main faces
    for (int axis = 0; axis < 3; ++axis)
        for (float sa : sg) {
            glm::vec3 out(0.0f);
            out[axis] = sa;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            glm::vec3 q[4];
            // The sign pairs walk round the face. A crossed order would make a bow-tie whose
            // summed normal cancels out, and Emit would drop it.
            const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                glm::vec3 sgn(0.0f);
                sgn[axis] = sa;
                sgn[u] = su[k];
                sgn[v] = sv[k];
                q[k] = P(axis, sgn.x, sgn.y, sgn.z);
            }
            Quad(q[0], q[1], q[2], q[3], color, s, out);
        }
    // edge bevels: for an edge along axis a, between faces u and v
    for (int a = 0; a < 3; ++a) {
        const int u = (a + 1) % 3, v = (a + 2) % 3;
        for (float su : sg)
            for (float sv : sg) {
                // s0 and s1 hold the corner signs at the two ends of the edge, alike except along
                // a. The bevel joins the points these corners have on face u to those on face v,
                // with a diagonal hint between the two. At zero chamfer both pairs coincide and
                // Emit discards the strip.
                glm::vec3 s0(0.0f), s1(0.0f);
                s0[a] = -1;
                s1[a] = 1;
                s0[u] = s1[u] = su;
                s0[v] = s1[v] = sv;
                glm::vec3 out(0.0f);
                out[u] = su;
                out[v] = sv;
                Quad(P(u, s0.x, s0.y, s0.z), P(u, s1.x, s1.y, s1.z), P(v, s1.x, s1.y, s1.z), P(v, s0.x, s0.y, s0.z),
                     color, s, out);
            }
    }
    // corner triangles
    for (float sx : sg)
        for (float sy : sg)
            for (float sz : sg)
                Tri(P(0, sx, sy, sz), P(1, sx, sy, sz), P(2, sx, sy, sz), color, s, {sx, sy, sz});
}

void MeshBuilder::Ground(float x0, float x1, float z0, float z1, float y, const glm::vec3& color, Surface s) {
    Quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, color, s, {0, 1, 0});
}

// The sides bypass Emit, which would give each segment one flat normal, so normals, winding and
// mirroring are handled here. The caps are flat and go through Polygon.
void MeshBuilder::Cylinder(glm::vec3 c, int axis, float r, float len, int segs, const glm::vec3& color, Surface s,
                           bool caps) {
    segs = std::max(segs, 3);
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    auto ring = [&](float t, float ang) {
        glm::vec3 p = c;
        p[axis] += t;
        p[u] += r * std::cos(ang);
        p[v] += r * std::sin(ang);
        return p;
    };
    const glm::mat4& m = stack_.back();
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
    const uint32_t col = PackColor(color, s);
    // smooth sides: one quad per segment with per-vertex radial normals
    for (int i = 0; i < segs; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segs);
        const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(segs);
        glm::vec3 p[4] = {ring(-len * 0.5f, a0), ring(len * 0.5f, a0), ring(len * 0.5f, a1), ring(-len * 0.5f, a1)};
        glm::vec3 n[4];
        for (int k = 0; k < 4; ++k) {
            glm::vec3 d = p[k] - c;
            // Removing the axial part leaves the radial direction. Neighbouring segments therefore
            // get matching normals along their shared edge, which makes the shading smooth.
            d[axis] = 0.0f;
            n[k] = glm::normalize(nm * d);
        }
        // winding: outward = radial; check with the face normal
        const glm::vec3 fn = glm::cross(p[1] - p[0], p[2] - p[0]);
        glm::vec3 mid = (p[0] + p[2]) * 0.5f - c;
        mid[axis] = 0.0f;
        // With positive radius and length this corner order faces inwards, so flip is normally
        // true; a mirroring transform then cancels it.
        bool flip = glm::dot(fn, mid) < 0.0f;
        if (mirrored) flip = !flip;
        const auto base = static_cast<uint32_t>(mesh_.vertices.size());
        for (int k = 0; k < 4; ++k) mesh_.vertices.push_back({glm::vec3(m * glm::vec4(p[k], 1.0f)), n[k], col});
        if (flip) mesh_.indices.insert(mesh_.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        else mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (caps) {
        for (float side : {-1.0f, 1.0f}) {
            std::vector<glm::vec3> pts;
            for (int i = 0; i < segs; ++i)
                pts.push_back(ring(side * len * 0.5f, 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segs)));
            glm::vec3 out(0.0f);
            out[axis] = side;
            Polygon(pts, color, s, out);
        }
    }
}

void MeshBuilder::Cone(glm::vec3 base, float r, float height, int segs, const glm::vec3& color, Surface s) {
    segs = std::max(segs, 3);
    const glm::vec3 tip = base + glm::vec3(0, height, 0);
    std::vector<glm::vec3> bottom;
    for (int i = 0; i < segs; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segs);
        const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(segs);
        const glm::vec3 p0 = base + glm::vec3(r * std::cos(a0), 0, r * std::sin(a0));
        const glm::vec3 p1 = base + glm::vec3(r * std::cos(a1), 0, r * std::sin(a1));
        const glm::vec3 mid = (p0 + p1) * 0.5f - base;
        // The hint leans upwards by radius over height, as the slope does: radius 1 and height 2
        // give a rise of half the horizontal part. The floor on height avoids dividing by zero.
        Tri(p0, p1, tip, color, s, glm::vec3(mid.x, r / std::max(height, 1e-3f) * glm::length(mid), mid.z));
        bottom.push_back(p0);
    }
    Polygon(bottom, color, s, {0, -1, 0});
}

// Rings run from the +y pole down to the -y pole. The minimum of two is needed because a single
// ring would join pole to pole and have no width.
void MeshBuilder::Sphere(glm::vec3 c, glm::vec3 radii, int rings, int segs, const glm::vec3& color, Surface s) {
    rings = std::max(rings, 2);
    segs = std::max(segs, 3);
    auto P = [&](int ri, int si) {
        const float th = kPi * static_cast<float>(ri) / static_cast<float>(rings);
        const float ph = 2.0f * kPi * static_cast<float>(si) / static_cast<float>(segs);
        return c + radii * glm::vec3(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
    };
    for (int ri = 0; ri < rings; ++ri)
        for (int si = 0; si < segs; ++si) {
            const glm::vec3 a = P(ri, si), b = P(ri, si + 1), d = P(ri + 1, si), e = P(ri + 1, si + 1);
            const glm::vec3 out = (a + b + d + e) * 0.25f - c;
            // At the poles two corners of the patch meet in one point, so a triangle replaces the
            // quad. Four rings of eight segments give 16 triangles and 16 quads.
            if (ri == 0) Tri(a, e, d, color, s, out);
            else if (ri == rings - 1) Tri(a, b, d, color, s, out);
            else Quad(a, b, e, d, color, s, out);
        }
}

void MeshBuilder::Gable(float x0, float x1, float z0, float z1, float y, float h, float ov, const glm::vec3& roof,
                        const glm::vec3& gableColor) {
    const float xm = (x0 + x1) * 0.5f;
    // gable ends (triangles)
    Tri({x0, y, z0}, {x1, y, z0}, {xm, y + h, z0}, gableColor, Matte, {0, 0, -1});
    Tri({x0, y, z1}, {x1, y, z1}, {xm, y + h, z1}, gableColor, Matte, {0, 0, 1});
    // roof planes with overhang
    const float dx = (x1 - x0) * 0.5f;
    // Drop per unit of height that continues the roof slope out to the eaves. For a width of 4, h
    // = 1 and ov = 0.5, dx is 2 and sx is 0.25, so the eaves end 0.25 below y.
    const float sx = ov / std::max(dx, 1e-3f);
    const glm::vec3 l0{x0 - ov, y - h * sx, z0 - ov}, l1{x0 - ov, y - h * sx, z1 + ov};
    const glm::vec3 r0{x1 + ov, y - h * sx, z0 - ov}, r1{x1 + ov, y - h * sx, z1 + ov};
    const glm::vec3 t0{xm, y + h, z0 - ov}, t1{xm, y + h, z1 + ov};
    // The hint (-h, dx) is perpendicular to the slope (dx, h), so it is the plane's true outward
    // direction; the undersides use its negation.
    Quad(l0, l1, t1, t0, roof, Matte, {-h, dx, 0});
    Quad(r0, t0, t1, r1, roof * 0.9f, Matte, {h, dx, 0});
    // undersides so the overhang is not see-through from below
    Quad(l0, t0, t1, l1, roof * 0.5f, Matte, {h, -dx, 0});
    Quad(r0, r1, t1, t0, roof * 0.5f, Matte, {-h, -dx, 0});
}

// Each profile point holds z in x and height in y, so (2, 1) becomes (x0, 1, 2). The profile may
// run either way round, but must be convex for the end caps to fan correctly.
void MeshBuilder::ExtrudeX(const std::vector<glm::vec2>& prof, float x0, float x1, const std::vector<Look>& strips,
                           const Look& sides) {
    const size_t n = prof.size();
    if (n < 3) return;
    glm::vec2 centre(0.0f);
    for (const glm::vec2& p : prof) centre += p;
    centre /= static_cast<float>(n);
    std::vector<glm::vec3> left, right;
    for (const glm::vec2& p : prof) {
        left.push_back({x0, p.y, p.x});
        right.push_back({x1, p.y, p.x});
    }
    Polygon(left, sides.color, sides.surface, {-1, 0, 0});
    Polygon(right, sides.color, sides.surface, {1, 0, 0});
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = prof[i], b = prof[(i + 1) % n];
        // The direction from the mean point to the edge's middle serves as the outward hint, which
        // holds because the mean of a convex profile lies inside it.
        const glm::vec2 mid = (a + b) * 0.5f - centre;
        const Look& look = i < strips.size() ? strips[i] : sides;
        Quad({x0, a.y, a.x}, {x1, a.y, a.x}, {x1, b.y, b.x}, {x0, b.y, b.x}, look.color, look.surface, {0, mid.y, mid.x});
    }
}

void MeshBuilder::BlobShadow(glm::vec2 c, glm::vec2 radii, float strength, float y) {
    // a fan whose brightness channel carries the darkening: centre strong, rim zero
    const int segs = 16;
    const glm::mat4& m = stack_.back();
    // Layout from here: the centre, then an inner and an outer vertex for each segment, 33 in all.
    // The index arithmetic below depends on that order.
    const auto base = static_cast<uint32_t>(mesh_.vertices.size());
    const glm::vec3 up = glm::normalize(glm::mat3(m) * glm::vec3(0, 1, 0));
    const uint32_t centre = PackColor(glm::vec3(strength), Shadow);
    const uint32_t mid = PackColor(glm::vec3(strength * 0.85f), Shadow);
    const uint32_t rim = PackColor(glm::vec3(0.0f), Shadow);
    mesh_.vertices.push_back({glm::vec3(m * glm::vec4(c.x, y, c.y, 1.0f)), up, centre});
    for (int i = 0; i < segs; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segs);
        const glm::vec2 d(std::cos(a), std::sin(a));
        // squarish ellipse so long vehicles get a long shadow
        const float k = 1.0f / std::pow(std::pow(std::fabs(d.x), 4.0f) + std::pow(std::fabs(d.y), 4.0f), 0.25f);
        const glm::vec2 inner = c + d * radii * k * 0.7f;
        const glm::vec2 outer = c + d * radii * k * 1.05f;
        mesh_.vertices.push_back({glm::vec3(m * glm::vec4(inner.x, y, inner.y, 1.0f)), up, mid});
        mesh_.vertices.push_back({glm::vec3(m * glm::vec4(outer.x, y, outer.y, 1.0f)), up, rim});
    }
    auto tri = [&](uint32_t a, uint32_t b, uint32_t d) {
        const glm::vec3 n = glm::cross(mesh_.vertices[b].position - mesh_.vertices[a].position,
                                       mesh_.vertices[d].position - mesh_.vertices[a].position);
        // Winding is checked on transformed positions against the transformed up vector, so a
        // mirroring transform needs no separate test here.
        if (glm::dot(n, up) >= 0.0f) mesh_.indices.insert(mesh_.indices.end(), {a, b, d});
        else mesh_.indices.insert(mesh_.indices.end(), {a, d, b});
    };
    for (int i = 0; i < segs; ++i) {
        const uint32_t in0 = base + 1 + 2 * i, out0 = in0 + 1;
        // The modulo joins the last segment back to the first.
        const uint32_t in1 = base + 1 + 2 * ((i + 1) % segs), out1 = in1 + 1;
        tri(base, in0, in1);
        tri(in0, out0, out1);
        tri(in0, out1, in1);
    }
}

// m0 is applied first, then the current stack top. Vertex colours, and with them the surface
// bytes, are copied unchanged.
void MeshBuilder::Append(const MeshData& other, const glm::mat4& m0) {
    const glm::mat4 m = stack_.back() * m0;
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
    const auto base = static_cast<uint32_t>(mesh_.vertices.size());
    for (const Vertex& v : other.vertices)
        mesh_.vertices.push_back({glm::vec3(m * glm::vec4(v.position, 1.0f)), glm::normalize(nm * v.normal), v.color});
    // Indices are shifted past the vertices already present, and an incomplete triangle at the end
    // is ignored.
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        if (mirrored)
            mesh_.indices.insert(mesh_.indices.end(),
                                 {base + other.indices[i], base + other.indices[i + 2], base + other.indices[i + 1]});
        else
            mesh_.indices.insert(mesh_.indices.end(),
                                 {base + other.indices[i], base + other.indices[i + 1], base + other.indices[i + 2]});
    }
}

// Bounds are computed only here, on the transformed positions. The transform stack is left as it
// is, so a builder used again still applies its current matrix.
MeshData MeshBuilder::Take() {
    MeshData out = std::move(mesh_);
    // A moved-from vector has no guaranteed contents, so the mesh is reset explicitly before the
    // next build.
    mesh_ = MeshData{};
    out.ComputeBounds();
    return out;
}

}  // namespace render
