// Road pieces of the four stage looks: the coastal highway, the village road, the toll
// road and the city with its intersections. Every piece is one mesh with its lane
// markings, separators and roadside scenery, so a whole stretch of road costs a handful
// of draw calls. Long surfaces are cut into short segments along z so the world bend
// curves them smoothly.
#include "render/Catalogue.h"

#include <cmath>
#include <random>

namespace render {

namespace {

// The long piece is exactly three ordinary ones (3 x 177.8 = 533.4). Spacings further down are
// fractions of 177.8 so that posts, lamps and dashes keep their rhythm from one piece to the next;
// a changed length means changing those too.
constexpr float kOrdinary = 177.8f;
constexpr float kLong = 533.4f;
constexpr float kCross = 29.64f;
// The carriageway is 28 units wide: four lanes of 7, with the centre line at x = 0, lane dashes at
// -7 and 7 and edge lines at -13.4 and 13.4.
constexpr float kHalfRoad = 14.0f;
// Twelve periods of about 14.82 fill an ordinary piece and 36 a long one, so the dashes run on
// across a join. The dash loops stop 0.1 short of the end because the summed period may round to
// just below it, which would add one more dash beyond the piece.
constexpr float kDashPeriod = kOrdinary / 12.0f;
// Upper limit for the length of one segment, not its exact length: the helpers divide a stretch
// into equal parts no longer than this.
constexpr float kSegment = 11.0f;

using Rng = std::mt19937;

// Set while the far variant of a piece is built: scenery that is only a few pixels at
// that distance is left out or drawn with fewer faces. The random draws stay the same,
// so near and far variants place things alike.
bool gFar = false;
// The distribution is made anew on each call and keeps nothing between calls, so a layout depends
// only on the seed and the sequence of draws. Adding, removing or moving a call shifts everything
// placed after it with the same generator.
float Uniform(Rng& r, float a, float b) { return std::uniform_real_distribution<float>(a, b)(r); }
// Gives 0 to n - 1 with both ends included, so it can index an array of n entries directly; n must
// be at least 1.
int Pick(Rng& r, int n) { return std::uniform_int_distribution<int>(0, n - 1)(r); }
// One random factor scales all three channels, which changes the brightness and leaves the hue
// alone until a channel reaches the clamp. An amount of 0.1 gives factors from 0.9 to 1.1.
glm::vec3 Vary(Rng& r, const glm::vec3& c, float amount) {
    return glm::clamp(c * (1.0f + Uniform(r, -amount, amount)), glm::vec3(0.0f), glm::vec3(1.0f));
}

// A flat strip cut into segments along z.
void Strip(MeshBuilder& b, float x0, float x1, float z0, float z1, float y, const glm::vec3& c, Surface s = Matte,
           float seg = kSegment) {
    // Rounding up keeps each part within seg, and the minimum of 1 still gives a surface for a
    // very short stretch. For 177.8 units and a seg of 11, 16.2 rounds up to 17 parts of about
    // 10.46.
    const int n = std::max(1, static_cast<int>(std::ceil((z1 - z0) / seg)));
    for (int i = 0; i < n; ++i) {
        // Both ends are computed from the index instead of by adding up a step, so the end of one
        // part is the same value as the start of the next and no crack opens between them.
        const float a = z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(n);
        const float e = z0 + (z1 - z0) * static_cast<float>(i + 1) / static_cast<float>(n);
        b.Ground(x0, x1, a, e, y, c, s);
    }
}
// A vertical wall facing `side` (±1 along x), cut into segments along z.
void Wall(MeshBuilder& b, float x, float side, float z0, float z1, float y0, float y1, const glm::vec3& c) {
    const int n = std::max(1, static_cast<int>(std::ceil((z1 - z0) / kSegment)));
    for (int i = 0; i < n; ++i) {
        const float a = z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(n);
        const float e = z0 + (z1 - z0) * static_cast<float>(i + 1) / static_cast<float>(n);
        // The normal is passed explicitly from side because the corners are listed in the same
        // order whichever way the wall faces.
        b.Quad({x, y0, a}, {x, y0, e}, {x, y1, e}, {x, y1, a}, c, Matte, {side, 0, 0});
    }
}
// A long box (rail, kerb, barrier) cut into segments along z.
void Rail(MeshBuilder& b, float x, float y, float w, float h, float z0, float z1, const glm::vec3& c) {
    const int n = std::max(1, static_cast<int>(std::ceil((z1 - z0) / kSegment)));
    for (int i = 0; i < n; ++i) {
        const float a = z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(n);
        const float e = z0 + (z1 - z0) * static_cast<float>(i + 1) / static_cast<float>(n);
        // x and y are the middle of the cross-section, not its foot: a rail at y 0.85 with height
        // 0.42 spans 0.64 to 1.06.
        b.Box({x, y, (a + e) * 0.5f}, {w, h, e - a}, c, Matte, 0x0f);
    }
}

// ---------------------------------------------------------------- road surface

struct RoadLook {
    glm::vec3 asphalt;
    glm::vec3 centre;  // centre line colour
    bool dashedCentre;
};

// Lays the surface and markings centred on the origin, from -len/2 to len/2. Heights keep the
// layers apart: asphalt at 0, patches at 0.008, paint at 0.02; on equal heights they would flicker
// against each other.
void Carriageway(MeshBuilder& b, float len, const RoadLook& look, Rng& rng) {
    const float z0 = -len * 0.5f, z1 = len * 0.5f;
    Strip(b, -kHalfRoad, kHalfRoad, z0, z1, 0.0f, look.asphalt);
    // patches of darker and lighter asphalt
    for (int i = 0; i < static_cast<int>(len / 40.0f); ++i) {
        // The ranges keep patches inside the piece: x ends at 8 + 5 = 13 at most, short of the
        // edge line, and z stays at least 4 units from either end.
        const float x = Uniform(rng, -12.0f, 8.0f), z = Uniform(rng, z0 + 4.0f, z1 - 14.0f);
        const float w = Uniform(rng, 2.0f, 5.0f), l = Uniform(rng, 3.0f, 10.0f);
        const glm::vec3 c = Vary(rng, look.asphalt, 0.06f);
        // The test comes after all five draws of the patch, so the far variant uses up the same
        // random numbers and the scenery that follows lands in the same places.
        if (!gFar) b.Ground(x, x + w, z, z + l, 0.008f, c);
    }
    const glm::vec3 white = Rgb(0xe9e9e2);
    // lane dashes between lanes 0-1 and 2-3
    if (!gFar)
        for (float x : {-7.0f, 7.0f})
            for (float z = z0; z + 0.1f < z1; z += kDashPeriod) b.Ground(x - 0.14f, x + 0.14f, z + 2.0f, z + 8.0f, 0.02f, white);
    // centre line between the two directions
    if (look.dashedCentre && !gFar) {
        for (float z = z0; z + 0.1f < z1; z += kDashPeriod) b.Ground(-0.16f, 0.16f, z + 2.0f, z + 10.0f, 0.02f, look.centre);
    } else {
        // Two solid lines of 0.22 with a gap of 0.42 between them. A dashed look also ends up here
        // in the far variant, where its separate dashes are not drawn.
        for (float x : {-0.32f, 0.32f}) Strip(b, x - 0.11f, x + 0.11f, z0, z1, 0.02f, look.centre);
    }
    // edge lines
    for (float x : {-13.4f, 13.4f}) Strip(b, x - 0.15f, x + 0.15f, z0, z1, 0.02f, white);
}

// ---------------------------------------------------------------- scenery pieces

void Palm(MeshBuilder& b, glm::vec3 p, float h, float lean, Rng& outer) {
    // Exactly one number is taken from the caller's generator, however many the tree then uses, so
    // the early return below cannot shift what is placed next.
    Rng rng(outer());  // its own draws, so near and far variants stay in step
    const glm::vec3 trunk = Rgb(0x8a6a48);
    if (gFar) {
        b.Cylinder(p + glm::vec3(lean * h * 0.1f, h * 0.5f, 0.0f), 1, 0.3f, h, 4, trunk, Matte, false);
        b.Sphere(p + glm::vec3(lean * h * 0.3f, h, 0.0f), glm::vec3(3.4f, 1.0f, 3.4f), 2, 5, Rgb(0x3f8a34));
        return;
    }
    glm::vec3 top = p;
    const int parts = 5;
    for (int i = 0; i < parts; ++i) {
        const float t = static_cast<float>(i) / parts;
        // The sideways offset grows with the square of the height, which bends the trunk instead
        // of tilting it. With h = 10 and lean = 1 the part centres lie at heights 1, 3, 5, 7 and
        // 9, and the last is 1.92 to the side.
        const glm::vec3 c = p + glm::vec3(lean * t * t * h * 0.3f, h * (t + 0.5f / parts), 0.0f);
        // Parts narrow from 0.32 to 0.16 and are 0.05 taller than their share, so neighbours
        // overlap and the bend shows no gaps.
        b.Cylinder(c, 1, 0.32f - 0.04f * static_cast<float>(i), h / parts + 0.05f, 6, Vary(rng, trunk, 0.08f), Matte, false);
        top = c + glm::vec3(0, h / parts * 0.5f, 0);
    }
    const glm::vec3 leaf = Rgb(0x3f8a34);
    const int fronds = 7;
    for (int i = 0; i < fronds; ++i) {
        b.Push(glm::mat4(1.0f));
        b.Translate(top);
        // Fronds stand 51.4 degrees apart and stray by up to 15 either way, so two neighbours keep
        // at least 21 degrees between them.
        b.RotateY(360.0f * static_cast<float>(i) / fronds + Uniform(rng, -15.0f, 15.0f));
        // Applied after the turn about y, so the droop of 28 to 46 degrees is in the frond's own
        // direction. Swapping the two rotations would tilt the whole ring to one side.
        b.RotateZ(-28.0f - Uniform(rng, 0.0f, 18.0f));
        // The box is centred at half its length, so its inner end sits on the trunk top and the
        // frond pivots there.
        b.Box({2.2f, 0, 0}, {4.4f, 0.1f, 1.0f}, Vary(rng, leaf, 0.15f));
        b.Pop();
    }
    b.Sphere(top, glm::vec3(0.5f), 3, 5, Rgb(0x5a4a2a));
}

void RoundTree(MeshBuilder& b, glm::vec3 p, float s, Rng& outer, uint32_t leafHex = 0x4b8b3b) {
    Rng rng(outer());  // its own draws, so near and far variants stay in step
    if (gFar) {
        // This single ball reaches 6.9 * s, close to the 6.8 * s of the full crown, so the outline
        // hardly jumps when variants change. Its tint is the first draw of the local generator,
        // the same one the main crown gets below.
        b.Sphere(p + glm::vec3(0, 4.3f * s, 0), glm::vec3(2.9f, 2.6f, 2.9f) * s, 2, 5, Vary(rng, Rgb(leafHex), 0.12f));
        return;
    }
    b.Cylinder(p + glm::vec3(0, 1.6f * s, 0), 1, 0.35f * s, 3.2f * s, 6, Rgb(0x6d5238), Matte, false);
    const glm::vec3 leaf = Rgb(leafHex);
    b.Sphere(p + glm::vec3(0, 4.6f * s, 0), glm::vec3(2.6f, 2.2f, 2.6f) * s, 3, 6, Vary(rng, leaf, 0.12f));
    b.Sphere(p + glm::vec3(1.2f * s, 3.9f * s, 0.6f * s), glm::vec3(1.8f) * s, 3, 5, Vary(rng, leaf, 0.15f));
    b.Sphere(p + glm::vec3(-1.0f * s, 4.1f * s, -0.7f * s), glm::vec3(1.7f) * s, 3, 5, Vary(rng, leaf, 0.15f));
}

void Banana(MeshBuilder& b, glm::vec3 p, Rng& outer) {
    Rng rng(outer());  // its own draws, so near and far variants stay in step
    // Returning before the seed is drawn would leave the caller's generator one number behind in
    // the far variant, and all later scenery would move.
    if (gFar) return;
    b.Cylinder(p + glm::vec3(0, 1.4f, 0), 1, 0.25f, 2.8f, 6, Rgb(0x7f9a4a), Matte, false);
    for (int i = 0; i < 5; ++i) {
        b.Push(glm::mat4(1.0f));
        b.Translate(p + glm::vec3(0, 2.8f, 0));
        b.RotateY(72.0f * static_cast<float>(i) + Uniform(rng, -20.0f, 20.0f));
        b.RotateZ(-35.0f);
        b.Box({1.5f, 0, 0}, {3.0f, 0.08f, 1.3f}, Vary(rng, Rgb(0x5ea83e), 0.12f));
        b.Pop();
    }
}

void Shrub(MeshBuilder& b, glm::vec3 p, float s, Rng& outer) {
    Rng rng(outer());  // its own draws, so near and far variants stay in step
    if (gFar) return;
    // The ball's centre is at 0.7 * s and its vertical radius is 0.9 * s, so it sinks 0.2 * s into
    // the ground and leaves no gap under its curved underside.
    b.Sphere(p + glm::vec3(0, 0.7f * s, 0), glm::vec3(1.4f, 0.9f, 1.4f) * s, 3, 5, Vary(rng, Rgb(0x4f8a3a), 0.2f));
}

// Takes no generator because nothing here is random, so near and far need no balancing of draws.
void UtilityPole(MeshBuilder& b, glm::vec3 p) {
    if (gFar) {
        b.Box(p + glm::vec3(0, 6.0f, 0), {0.4f, 12.0f, 0.4f}, Rgb(0x9b9b94), Matte, 0x2b);
        return;
    }
    b.Cylinder(p + glm::vec3(0, 6.0f, 0), 1, 0.22f, 12.0f, 6, Rgb(0x9b9b94), Matte, false);
    b.Box(p + glm::vec3(0, 11.0f, 0), {3.2f, 0.18f, 0.18f}, Rgb(0x6a6a66));
    for (float x : {-1.3f, 0.0f, 1.3f}) b.Box(p + glm::vec3(x, 11.2f, 0), {0.12f, 0.25f, 0.12f}, Rgb(0xdadada));
}

void StreetLamp(MeshBuilder& b, glm::vec3 p, float side, float h = 10.0f) {
    // the arm reaches over the road (towards -side)
    if (gFar) {
        b.Box(p + glm::vec3(0, h * 0.5f, 0), {0.35f, h, 0.35f}, Rgb(0x8c9096), Matte, 0x2b);
        return;
    }
    b.Cylinder(p + glm::vec3(0, h * 0.5f, 0), 1, 0.18f, h, 6, Rgb(0x8c9096), Matte, false);
    b.Box(p + glm::vec3(-side * 1.4f, h - 0.1f, 0), {2.8f, 0.16f, 0.16f}, Rgb(0x8c9096));
    b.Box(p + glm::vec3(-side * 2.8f, h - 0.3f, 0), {1.1f, 0.25f, 0.5f}, Rgb(0x5a5e63));
    // The glowing plate reaches 0.055 below the underside of the lamp head. Fully inside the head
    // it would not be seen.
    b.Box(p + glm::vec3(-side * 2.8f, h - 0.45f, 0), {0.9f, 0.06f, 0.36f}, Rgb(0xfff0c0), Glow);
}

void House(MeshBuilder& b, glm::vec3 p, float side, Rng& outer) {
    Rng rng(outer());  // its own draws, so near and far variants stay in step
    // a village house facing the road (its front towards -side)
    const glm::vec3 walls[] = {Rgb(0xeadcb4), Rgb(0xd5e4c6), Rgb(0xf2cba6), Rgb(0xc7dbea), Rgb(0xf0e6d8)};
    const glm::vec3 wall = walls[Pick(rng, 5)];
    // w runs along the road (z) and d away from it (x). The narrowest house, 8 units, puts its
    // windows at 2.4 to either side of the middle, which clears the door's half width of 0.8 and
    // the wall ends at 4.
    const float w = Uniform(rng, 8.0f, 11.0f), d = Uniform(rng, 8.0f, 10.0f), h = Uniform(rng, 3.6f, 4.4f);
    if (!gFar) b.Box(p + glm::vec3(0, 0.25f, 0), {d + 1.0f, 0.5f, w + 1.0f}, Rgb(0x9d9a90));
    b.Box(p + glm::vec3(0, 0.5f + h * 0.5f, 0), {d, h, w}, wall, Matte, 0x3b);
    // The front plane lies 0.01 outside the wall on the road side, so doors and windows do not
    // flicker against it.
    const float fx = p.x - side * (d * 0.5f + 0.01f);
    // Places a rectangle on the front plane from absolute z and y ranges; p.y is not added, so
    // callers give heights from the ground at 0.
    auto front = [&](float z0, float z1, float y0, float y1, const glm::vec3& c, Surface s) {
        b.Quad({fx, y0, z0}, {fx, y0, z1}, {fx, y1, z1}, {fx, y1, z0}, c, s, {-side, 0, 0});
    };
    if (!gFar) front(p.z - 0.8f, p.z + 0.8f, 0.5f, 3.1f, Rgb(0x6b4528), Matte);
    if (!gFar) for (float dz : {-w * 0.3f, w * 0.3f}) {
        front(p.z + dz - 0.9f, p.z + dz + 0.9f, 1.6f, 3.0f, Rgb(0x5a3a22), Matte);
        front(p.z + dz - 0.75f, p.z + dz + 0.75f, 1.7f, 2.9f, Rgb(0x2a3440), Glow);
    }
    const glm::vec3 roofs[] = {Rgb(0xb4512b), Rgb(0x9c3f25), Rgb(0x7d5a4a), Rgb(0x5f6c78)};
    // ridge along z (parallel to the road)
    b.Gable(p.x - d * 0.5f, p.x + d * 0.5f, p.z - w * 0.5f, p.z + w * 0.5f, 0.5f + h, Uniform(rng, 2.4f, 3.2f), 0.8f,
            roofs[Pick(rng, 4)], wall * 0.92f);
}

void Warung(MeshBuilder& b, glm::vec3 p, float side, Rng& outer) {
    Rng rng(outer());  // its own draws, so near and far variants stay in step
    // a roadside stall with a striped awning
    b.Box(p + glm::vec3(0, 1.6f, 0), {4.0f, 3.2f, 6.0f}, Rgb(0xdcc7a0), Matte, 0x3b);
    const glm::vec3 awning[] = {Rgb(0x2f7fd1), Rgb(0xd94c3d), Rgb(0x3aa65a), Rgb(0xf2b632)};
    const glm::vec3 a = awning[Pick(rng, 4)];
    if (gFar) return;
    for (int i = 0; i < 4; ++i) {
        // Four stripes of 1.5 cover the stall's 6 units from end to end, alternating the chosen
        // colour with off-white.
        const float z = p.z - 3.0f + 1.5f * static_cast<float>(i);
        b.Push(glm::mat4(1.0f));
        b.Translate({p.x - side * 2.6f, 3.1f, z + 0.75f});
        // Multiplying by side lets the edge over the road drop and the edge at the stall rise on
        // whichever side of the road the stall stands.
        b.RotateZ(side * 18.0f);
        b.Box({0, 0, 0}, {2.0f, 0.12f, 1.5f}, i % 2 ? glm::vec3(0.95f) : a);
        b.Pop();
    }
    b.Box(p + glm::vec3(-side * 2.4f, 0.55f, 0), {0.8f, 1.1f, 5.0f}, Rgb(0x8b5a33));
    const float fx = p.x - side * 2.01f;
    b.Quad({fx, 1.2f, p.z - 2.4f}, {fx, 1.2f, p.z + 2.4f}, {fx, 2.6f, p.z + 2.4f}, {fx, 2.6f, p.z - 2.4f}, Rgb(0x3a3024),
           Glow, {-side, 0, 0});
}

// Callers put hills 320 units or more from the middle of the road and 2 or 3 below the ground, so
// the base edge stays buried.
void Hill(MeshBuilder& b, glm::vec3 p, float r, float h, const glm::vec3& c) { b.Cone(p, r, h, 7, c); }

// ---------------------------------------------------------------- stage 0: coastal highway

MeshData Pantura(float len, unsigned seed) {
    MeshBuilder b;
    Rng rng(seed);
    const float z0 = -len * 0.5f, z1 = len * 0.5f;
    Carriageway(b, len, {Rgb(0x45484d), Rgb(0xe9e9e2), false}, rng);
    Strip(b, -17.5f, -kHalfRoad, z0, z1, 0.0f, Rgb(0x9c977f));
    Strip(b, kHalfRoad, 18.0f, z0, z1, 0.0f, Rgb(0x9c977f));
    // sea side: guardrail, beach, foam, sea
    if (!gFar)
        for (float z = z0; z < z1; z += 6.0f) b.Box({-17.6f, 0.5f, z + 3.0f}, {0.2f, 1.0f, 0.2f}, Rgb(0x8d8f92), Matte, 0x3b);
    Rail(b, -17.6f, 0.85f, 0.12f, 0.42f, z0, z1, Rgb(0xc9ccd0));
    // From here the ground steps down towards the sea: beach at 0, wet sand at -0.1, water at
    // -0.3. The water starts at -62 and runs under the wet sand, which ends at -64, so no gap
    // shows at the shoreline.
    Strip(b, -60.0f, -17.5f, z0, z1, 0.0f, Rgb(0xe0cc98));
    Strip(b, -64.0f, -60.0f, z0, z1, -0.1f, Rgb(0xcfc3a6));
    for (float z = z0; z < z1; z += 9.0f) {
        // The length is drawn before the detail test because the palms below continue with the
        // same generator.
        const float l = Uniform(rng, 4.0f, 8.0f);
        if (!gFar) b.Ground(-63.0f, -61.5f, z, z + l, -0.05f, Rgb(0xf4f6f4));
    }
    Strip(b, -900.0f, -62.0f, z0, z1, -0.3f, Rgb(0x2b7fb3), Glass, 22.0f);
    for (int i = 0; i < static_cast<int>(len / 26.0f); ++i)
        Palm(b, {Uniform(rng, -56.0f, -24.0f), 0.0f, Uniform(rng, z0, z1)}, Uniform(rng, 9.0f, 13.0f),
             Uniform(rng, -1.5f, 0.5f), rng);
    // land side: grass, rice fields, poles, stalls, shrubs, hills
    Strip(b, 18.0f, 70.0f, z0, z1, 0.0f, Rgb(0x6c9e45));
    // Wide, distant surfaces use segments of up to 22 units, which halves their quads roughly: a
    // long piece needs 25 instead of 49.
    Strip(b, 70.0f, 700.0f, z0, z1, 0.0f, Rgb(0x8dbf55), Matte, 22.0f);
    for (float x = 90.0f; x < 400.0f; x += 28.0f) Strip(b, x, x + 1.2f, z0, z1, 0.05f, Rgb(0x5f8c3c), Matte, 22.0f);
    // 44.45 is a quarter of an ordinary piece, so it gets four poles, and the distance from its
    // last pole to the first of a following piece is again 44.45.
    for (float z = z0 + 10.0f; z < z1; z += 44.45f) UtilityPole(b, {22.0f, 0.0f, z});
    // The added 1 makes sure even a short piece has a stall; an ordinary piece gets 2 and a long
    // one 4.
    const int stalls = static_cast<int>(len / 150.0f) + 1;
    for (int i = 0; i < stalls; ++i) Warung(b, {30.0f, 0.0f, Uniform(rng, z0 + 10.0f, z1 - 10.0f)}, 1.0f, rng);
    for (int i = 0; i < static_cast<int>(len / 12.0f); ++i) Shrub(b, {Uniform(rng, 24.0f, 66.0f), 0.0f, Uniform(rng, z0, z1)}, Uniform(rng, 0.7f, 1.5f), rng);
    for (int i = 0; i < static_cast<int>(len / 40.0f); ++i)
        RoundTree(b, {Uniform(rng, 40.0f, 90.0f), 0.0f, Uniform(rng, z0, z1)}, Uniform(rng, 0.9f, 1.4f), rng);
    for (int i = 0; i < static_cast<int>(len / 120.0f) + 1; ++i)
        Hill(b, {Uniform(rng, 380.0f, 620.0f), -2.0f, Uniform(rng, z0, z1)}, Uniform(rng, 90.0f, 160.0f),
             Uniform(rng, 40.0f, 80.0f), Vary(rng, Rgb(0x5f8a5a), 0.1f));
    return b.Take();
}

// ---------------------------------------------------------------- stage 1: village road

MeshData Kampoeng(float len, unsigned seed, bool variantB) {
    MeshBuilder b;
    Rng rng(seed);
    const float z0 = -len * 0.5f, z1 = len * 0.5f;
    Carriageway(b, len, {Rgb(0x505256), Rgb(0xf0d34a), false}, rng);
    for (float side : {-1.0f, 1.0f}) {
        const float s0 = side * kHalfRoad, s1 = side * 16.5f;
        Strip(b, std::min(s0, s1), std::max(s0, s1), z0, z1, 0.0f, Rgb(0x8e7c5c));
        Strip(b, side > 0 ? 16.5f : -400.0f, side > 0 ? 400.0f : -16.5f, z0, z1, 0.0f, Rgb(0x5d9440), Matte, 22.0f);
        // rice paddies behind the houses
        for (float x = 60.0f; x < 300.0f; x += 34.0f)
            Strip(b, side * x, side * (x + 30.0f), z0, z1, 0.04f, Rgb(0x84bd4f), Matte, 22.0f);
        // houses with their fences, and trees between
        float z = z0 + Uniform(rng, 2.0f, 12.0f);
        // Each pass handles one plot. House and fence take its first 12 units and the step is 18
        // to 30, so at least 6 units stay free before the next house.
        while (z < z1 - 10.0f) {
            // The draw happens only on the right side of variant B, where about one plot in three
            // stays empty. The choice does not depend on the detail level, so near and far skip
            // the same plots.
            const bool skip = variantB && side > 0 && Pick(rng, 3) == 0;
            if (!skip) {
                House(b, {side * Uniform(rng, 29.0f, 34.0f), 0.0f, z + 6.0f}, side, rng);
                // The fence uses no random numbers, so it can be left out as a whole without
                // disturbing the plots after it.
                if (!gFar) {
                    for (float fz = z; fz < z + 12.0f; fz += 2.0f)
                        b.Box({side * 21.0f, 0.6f, fz + 1.0f}, {0.12f, 1.2f, 0.12f}, Rgb(0xe8e2d2), Matte, 0x3b);
                    Rail(b, side * 21.0f, 0.95f, 0.08f, 0.12f, z, z + 12.0f, Rgb(0xe8e2d2));
                }
            }
            const float gap = Uniform(rng, 18.0f, 30.0f);
            if (Pick(rng, 2) == 0) Banana(b, {side * Uniform(rng, 22.0f, 26.0f), 0.0f, z + gap * 0.6f}, rng);
            else RoundTree(b, {side * Uniform(rng, 24.0f, 40.0f), 0.0f, z + gap * 0.6f}, Uniform(rng, 1.0f, 1.5f), rng, 0x3f7f34);
            z += gap;
        }
        for (int i = 0; i < static_cast<int>(len / 30.0f); ++i)
            Palm(b, {side * Uniform(rng, 45.0f, 90.0f), 0.0f, Uniform(rng, z0, z1)}, Uniform(rng, 10.0f, 15.0f),
                 Uniform(rng, -1.0f, 1.0f), rng);
    }
    if (variantB) {
        // a small mosque with its dome and minaret on the right
        const glm::vec3 m{40.0f, 0.0f, Uniform(rng, z0 + 30.0f, z1 - 30.0f)};
        b.Box(m + glm::vec3(0, 3.5f, 0), {14.0f, 7.0f, 14.0f}, Rgb(0xf1efe6));
        // Centred on the roof at height 7, so the lower half of the ball is hidden in the building
        // and only a dome shows.
        b.Sphere(m + glm::vec3(0, 7.0f, 0), glm::vec3(5.0f), 5, 10, Rgb(0x2e8b6a));
        b.Cylinder(m + glm::vec3(-9.0f, 8.0f, 6.0f), 1, 0.9f, 16.0f, 8, Rgb(0xf1efe6));
        b.Cone(m + glm::vec3(-9.0f, 16.0f, 6.0f), 1.2f, 2.5f, 8, Rgb(0x2e8b6a));
    }
    for (int i = 0; i < static_cast<int>(len / 100.0f) + 1; ++i)
        Hill(b, {Uniform(rng, -600.0f, -350.0f), -2.0f, Uniform(rng, z0, z1)}, Uniform(rng, 100.0f, 160.0f),
             Uniform(rng, 60.0f, 110.0f), Vary(rng, Rgb(0x54805a), 0.1f));
    return b.Take();
}

// ---------------------------------------------------------------- stage 2: toll road

MeshData Cipali(float len, unsigned seed, bool gantry) {
    MeshBuilder b;
    Rng rng(seed);
    const float z0 = -len * 0.5f, z1 = len * 0.5f;
    Carriageway(b, len, {Rgb(0x3b3e43), Rgb(0xf2cf3c), false}, rng);
    for (float side : {-1.0f, 1.0f}) {
        Strip(b, side > 0 ? kHalfRoad : -18.5f, side > 0 ? 18.5f : -kHalfRoad, z0, z1, 0.0f, Rgb(0x858580));
        // W-beam guardrail on posts
        if (!gFar)
            for (float z = z0; z < z1; z += 4.0f)
                b.Box({side * 18.9f, 0.5f, z + 2.0f}, {0.18f, 1.0f, 0.18f}, Rgb(0x7b7e82), Matte, 0x3b);
        // The rail sits 0.15 nearer the road than its posts, so it runs along their front faces.
        Rail(b, side * 18.75f, 0.8f, 0.1f, 0.45f, z0, z1, Rgb(0xc8ccd1));
        // embankment and fields
        Strip(b, side > 0 ? 18.5f : -60.0f, side > 0 ? 60.0f : -18.5f, z0, z1, 0.0f, Rgb(0x6a9a46));
        Strip(b, side > 0 ? 60.0f : -700.0f, side > 0 ? 700.0f : -60.0f, z0, z1, 0.0f, Rgb(0x7aa84c), Matte, 22.0f);
        for (int i = 0; i < static_cast<int>(len / 9.0f); ++i)
            RoundTree(b, {side * Uniform(rng, 45.0f, 75.0f), 0.0f, Uniform(rng, z0, z1)}, Uniform(rng, 1.1f, 1.7f), rng,
                      0x3e7a36);
        for (int i = 0; i < static_cast<int>(len / 14.0f); ++i)
            Shrub(b, {side * Uniform(rng, 22.0f, 40.0f), 0.0f, Uniform(rng, z0, z1)}, Uniform(rng, 0.6f, 1.2f), rng);
        for (int i = 0; i < static_cast<int>(len / 110.0f) + 1; ++i)
            Hill(b, {side * Uniform(rng, 320.0f, 600.0f), -3.0f, Uniform(rng, z0, z1)}, Uniform(rng, 110.0f, 180.0f),
                 Uniform(rng, 50.0f, 100.0f), Vary(rng, Rgb(0x5b8a5c), 0.1f));
    }
    // 59.27 is about a third of an ordinary piece, giving three lamps in it and nine in a long
    // one, all on the +x side and evenly spaced across joins.
    for (float z = z0 + 20.0f; z < z1; z += 59.27f) StreetLamp(b, {20.0f, 0.0f, z}, 1.0f, 11.0f);
    // Nothing in this block is random, so a piece with a gantry differs from one without it only
    // by the seed and the gantry itself.
    if (gantry) {
        // an overhead sign bridge across the carriageway
        const float z = 0.0f;
        for (float side : {-1.0f, 1.0f}) b.Box({side * 20.0f, 6.5f, z}, {0.6f, 13.0f, 0.6f}, Rgb(0x9ca0a5));
        b.Box({0, 12.6f, z}, {41.0f, 0.8f, 0.8f}, Rgb(0x9ca0a5));
        for (float x : {-7.0f, 7.0f}) {
            b.Box({x, 10.5f, z - 0.5f}, {11.0f, 3.6f, 0.2f}, Rgb(0x0e6a3c));
            for (int r = 0; r < 3; ++r)
                b.Quad({x - 4.5f, 9.3f + 0.9f * r, z - 0.61f}, {x + (r == 1 ? 2.0f : 3.5f), 9.3f + 0.9f * r, z - 0.61f},
                       {x + (r == 1 ? 2.0f : 3.5f), 9.75f + 0.9f * r, z - 0.61f}, {x - 4.5f, 9.75f + 0.9f * r, z - 0.61f},
                       Rgb(0xf2f2f2), Glow, {0, 0, -1});
        }
    }
    return b.Take();
}

// ---------------------------------------------------------------- stage 3: city

void Building(MeshBuilder& b, float side, float xNear, float za, float zb, float h, Rng& outer, bool lowDetail) {
    Rng rng(outer());  // its own draws, so near and far variants stay in step
    const glm::vec3 walls[] = {Rgb(0xb9b3a8), Rgb(0xd9d2c2), Rgb(0x8f98a3), Rgb(0xc7a98b), Rgb(0x9fb3c2), Rgb(0xe3ddd0)};
    const glm::vec3 wall = walls[Pick(rng, 6)];
    const float depth = Uniform(rng, 18.0f, 28.0f);
    // xNear is the distance from the road's middle to the front wall, without sign. On the left
    // with xNear 23.5 and depth 20 the centre is at -33.5 and the front at -23.5.
    const float xc = side * (xNear + depth * 0.5f);
    b.Box({xc, h * 0.5f, (za + zb) * 0.5f}, {depth, h, zb - za}, wall, Matte, 0x3f & ~4u);
    b.Box({xc, h + 0.4f, (za + zb) * 0.5f}, {depth + 0.4f, 0.8f, zb - za + 0.4f}, wall * 0.8f, Matte, 0x3f & ~4u);
    const float fx = side * (xNear - 0.02f);
    // Draws one pane just in front of the wall: warm and glowing when lit, dark glass otherwise.
    auto window = [&](float z0w, float z1w, float y0, float y1, bool lit) {
        b.Quad({fx, y0, z0w}, {fx, y0, z1w}, {fx, y1, z1w}, {fx, y1, z0w}, lit ? Rgb(0xffd88a) : Rgb(0x2a3644),
               lit ? Glow : Glass, {-side, 0, 0});
    };
    // shop front on the ground floor, window rows above
    window(za + 1.0f, zb - 1.0f, 0.6f, 3.6f, Pick(rng, 2) == 0);
    const glm::vec3 awn[] = {Rgb(0xc8412f), Rgb(0x2b6cb0), Rgb(0x2f9a5c), Rgb(0xe0a72e)};
    b.Box({side * (xNear - 0.9f), 4.0f, (za + zb) * 0.5f}, {1.8f, 0.2f, zb - za - 1.0f}, awn[Pick(rng, 4)]);
    // Distant buildings get one unlit band per storey instead of single panes. Wall, depth, shop
    // front and awning are already drawn by now, so they match in both variants.
    if (lowDetail || gFar) {
        for (float y = 6.0f; y + 2.5f < h; y += 4.0f) window(za + 1.0f, zb - 1.0f, y, y + 2.2f, false);
        return;
    }
    // Panes are about 4 units wide and stretch to fill the front. A 20 unit front gives 19 / 4,
    // rounded down to 4 columns of 4.75, each with 1 unit of wall between panes. The minimum of 1
    // prevents a division by zero on a narrow front.
    const float cols = std::max(1.0f, std::floor((zb - za - 1.0f) / 4.0f));
    const float cw = (zb - za - 1.0f) / cols;
    // A row is added only while its top stays below the roof: a height of 20 gives rows at 6, 10
    // and 14, since 18 + 2.5 would exceed it.
    for (float y = 6.0f; y + 2.5f < h; y += 4.0f)
        for (int c = 0; c < static_cast<int>(cols); ++c) {
            const float z0w = za + 0.5f + cw * static_cast<float>(c) + 0.5f;
            window(z0w, z0w + cw - 1.0f, y, y + 2.4f, Pick(rng, 5) == 0);
        }
}

void CitySide(MeshBuilder& b, float side, float z0, float z1, Rng& rng) {
    // sidewalk with its kerb, lamps and trees
    Strip(b, side > 0 ? kHalfRoad : -23.0f, side > 0 ? 23.0f : -kHalfRoad, z0, z1, 0.3f, Rgb(0xa9a59c));
    Wall(b, side * kHalfRoad, -side, z0, z1, 0.0f, 0.3f, Rgb(0xcfcac0));
    if (!gFar)
        for (float z = z0; z < z1; z += 5.0f)
            b.Ground(side > 0 ? 14.0f : -14.6f, side > 0 ? 14.6f : -14.0f, z, z + 2.5f, 0.31f, Rgb(0xd8d2c4));
    // 29.63 is about a sixth of an ordinary piece. The trees use the same step but start 14 units
    // later, so a lamp and a tree never share a spot.
    for (float z = z0 + 8.0f; z < z1 - 2.0f; z += 29.63f) StreetLamp(b, {side * 15.2f, 0.3f, z}, side, 9.5f);
    for (float z = z0 + 22.0f; z < z1 - 6.0f; z += 29.63f) {
        if (!gFar) b.Box({side * 19.5f, 0.75f, z}, {2.0f, 0.9f, 2.0f}, Rgb(0x8d8a84), Matte, 0x3b);
        RoundTree(b, {side * 19.5f, 0.9f, z}, 0.75f, rng, 0x3f8a3c);
    }
    // a row of buildings and a skyline behind it
    float z = z0 + 0.5f;
    while (z < z1 - 6.0f) {
        // The last building is cut to the room left, ending 0.5 before the piece does. With 18.4
        // units left, a drawn width of 25 becomes 18.4; under 6 units nothing is built.
        const float w = std::min(Uniform(rng, 14.0f, 30.0f), z1 - 0.5f - z);
        if (w < 6.0f) break;
        Building(b, side, 23.5f, z, z + w, Uniform(rng, 12.0f, 46.0f), rng, false);
        z += w + Uniform(rng, 0.0f, 2.0f);
    }
    for (int i = 0; i < static_cast<int>((z1 - z0) / 45.0f) + 1; ++i) {
        const float za = Uniform(rng, z0, z1 - 30.0f);
        // The skyline starts at 70, behind the front row, which reaches 23.5 + 28 = 51.5 at most.
        Building(b, side, Uniform(rng, 70.0f, 130.0f), za, za + Uniform(rng, 20.0f, 34.0f), Uniform(rng, 40.0f, 110.0f),
                 rng, true);
    }
    Strip(b, side > 0 ? 23.0f : -700.0f, side > 0 ? 700.0f : -23.0f, z0, z1, 0.0f, Rgb(0x76756f), Matte, 22.0f);
}

MeshData Kota(float len, unsigned seed) {
    MeshBuilder b;
    Rng rng(seed);
    const float z0 = -len * 0.5f, z1 = len * 0.5f;
    Carriageway(b, len, {Rgb(0x404348), Rgb(0xe9e9e2), false}, rng);
    // Both sides share one generator, left first, so a change in the draws on the left also
    // rearranges the right.
    for (float side : {-1.0f, 1.0f}) CitySide(b, side, z0, z1, rng);
    return b.Take();
}

MeshData Simpang() {
    MeshBuilder b;
    Rng rng(77);
    // Half the depth of the crossing along the main road, 14.82. The cross street takes 11.3 of it
    // on either side of the middle and the sidewalks the remaining 3.52.
    const float h = kCross * 0.5f;
    const glm::vec3 asphalt = Rgb(0x404348), white = Rgb(0xe9e9e2);
    const float far = 220.0f, street = 11.3f;
    // the crossing: main carriageway, cross street, its sidewalks
    b.Ground(-kHalfRoad, kHalfRoad, -h, h, 0.0f, asphalt);
    for (float side : {-1.0f, 1.0f}) {
        const float xa = side > 0 ? kHalfRoad : -far, xb = side > 0 ? far : -kHalfRoad;
        for (float x = xa; x < xb; x += 22.0f) {
            // The arm is 206 units long, so the tenth part is trimmed to end exactly at the arm's
            // end.
            const float e = std::min(x + 22.0f, xb);
            b.Ground(x, e, -street, street, 0.0f, asphalt);
            // cross-street lane dashes and its sidewalks
            b.Ground(x, e, -0.12f, 0.12f, 0.02f, white);
            b.Ground(x, e, street, h, 0.3f, Rgb(0xa9a59c));
            b.Ground(x, e, -h, -street, 0.3f, Rgb(0xa9a59c));
            // The two kerb faces look at each other across the street, so their normals point in
            // opposite directions along z.
            b.Quad({x, 0, street}, {e, 0, street}, {e, 0.3f, street}, {x, 0.3f, street}, Rgb(0xcfcac0), Matte, {0, 0, -1});
            b.Quad({x, 0, -street}, {e, 0, -street}, {e, 0.3f, -street}, {x, 0.3f, -street}, Rgb(0xcfcac0), Matte, {0, 0, 1});
        }
        // ground beyond the blocks so the crossing never shows the void
        b.Ground(side > 0 ? far : -700.0f, side > 0 ? 700.0f : -far, -h, h, 0.0f, Rgb(0x76756f));
        // zebra crossings over the cross street and stop lines on the main road
        for (float z = -street + 1.0f; z < street - 1.0f; z += 1.6f)
            b.Ground(side * 15.0f - 2.0f, side * 15.0f + 2.0f, z, z + 0.8f, 0.02f, white);
        // traffic lights at the corners
        for (float zs : {-1.0f, 1.0f}) {
            const glm::vec3 p{side * 15.3f, 0.3f, zs * (street + 1.2f)};
            b.Cylinder(p + glm::vec3(0, 3.2f, 0), 1, 0.15f, 6.4f, 6, Rgb(0x2d3035), Matte, false);
            b.Box(p + glm::vec3(0, 6.6f, 0), {0.7f, 2.0f, 0.7f}, Rgb(0x1f2226));
            const glm::vec3 lamps[3] = {Rgb(0xff3b2a), Rgb(0xffb52a), Rgb(0x35d463)};
            for (int i = 0; i < 3; ++i)
                b.Box(p + glm::vec3(0, 7.2f - 0.6f * static_cast<float>(i), -zs * 0.36f), {0.4f, 0.4f, 0.04f},
                      lamps[i] * (i == 2 ? 1.0f : 0.45f), i == 2 ? Glow : Matte);
        }
    }
    for (float zs : {-1.0f, 1.0f}) {
        // Seventeen bars of 0.8 with equal gaps, from -13.5 to 12.9. They cover z from 8.4 to
        // 11.6, and the edge lines resume at 11.6 where the crossing ends.
        for (float x = -13.5f; x < 13.0f; x += 1.6f) b.Ground(x, x + 0.8f, zs * 10.0f - 1.6f, zs * 10.0f + 1.6f, 0.02f, white);
        for (float x : {-13.4f, 13.4f}) b.Ground(x - 0.15f, x + 0.15f, zs > 0 ? 11.6f : -h, zs > 0 ? h : -11.6f, 0.02f, white);
    }
    // the main road's lane dashes across the junction are left out, as at a real crossing
    return b.Take();
}

}  // namespace

void AddRoadModels(Catalogue& out) {
    // each piece also gets its far variant, "<name>#far", which the renderer draws for a
    // piece that lies wholly beyond the detail distance
    for (bool far : {false, true}) {
        // Must be set before the builders run, as they read it while making the mesh. Both passes
        // use the same seeds, which is what lines up a piece with its far variant.
        gFar = far;
        const std::string sfx = far ? "#far" : "";
        out.emplace_back("Road_Pantura" + sfx, Pantura(kOrdinary, 11));
        out.emplace_back("Road_Pantura_Long" + sfx, Pantura(kLong, 12));
        out.emplace_back("Road_Kampoeng_A" + sfx, Kampoeng(kOrdinary, 21, false));
        out.emplace_back("Road_Kampoeng_B" + sfx, Kampoeng(kOrdinary, 22, true));
        out.emplace_back("Road_Kampoeng_Long" + sfx, Kampoeng(kLong, 23, true));
        out.emplace_back("Road_Cipali_A" + sfx, Cipali(kOrdinary, 31, false));
        out.emplace_back("Road_Cipali_B" + sfx, Cipali(kOrdinary, 32, true));
        out.emplace_back("Road_Cipali_Long" + sfx, Cipali(kLong, 33, true));
        out.emplace_back("Road_Kota_A" + sfx, Kota(kOrdinary, 41));
        out.emplace_back("Road_Kota_B" + sfx, Kota(kOrdinary, 42));
        out.emplace_back("Road_Kota_Long" + sfx, Kota(kLong, 43));
    }
    // Back to full detail, so that models built later do not inherit the far setting.
    gFar = false;
    // The crossing is added once, without a far variant: its builder does not look at the detail
    // setting, so a second pass would give the same mesh.
    out.emplace_back("Simpang_Kota", Simpang());
}

}  // namespace render
