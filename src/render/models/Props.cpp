// Roadside children, the fuel barrel, the cabin view's dashboard and wheel, rain and the
// plain primitives.
#include "render/Catalogue.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace render {

namespace {

const glm::vec3 kSkin = Rgb(0xc58b5c);
const glm::vec3 kHair = Rgb(0x1d1510);

// A child of about 2.6 units, facing -z, arms up in greeting.
MeshData Kid(bool girl) {
    MeshBuilder b;
    const glm::vec3 shorts = girl ? Rgb(0xb03a64) : Rgb(0x27408b);
    for (float side : {-1.0f, 1.0f}) {
        b.Box({side * 0.2f, 0.07f, -0.04f}, {0.3f, 0.14f, 0.42f}, Rgb(0x262626));  // shoes
        b.Box({side * 0.2f, 0.48f, 0.0f}, {0.24f, 0.7f, 0.26f}, kSkin);           // legs
    }
    if (girl) {
        b.Cone({0, 0.62f, 0}, 0.6f, 0.55f, 8, shorts);
        b.Box({0, 1.02f, 0}, {0.62f, 0.3f, 0.42f}, shorts);
    } else {
        b.ChamferBox({0, 0.95f, 0}, {0.66f, 0.38f, 0.42f}, 0.06f, shorts);
    }
    b.ChamferBox({0, 1.45f, 0}, {0.78f, 0.75f, 0.48f}, 0.12f, glm::vec3(1.0f), Paint);  // shirt
    // arms raised, one waving higher
    for (float side : {-1.0f, 1.0f}) {
        b.Push(glm::mat4(1.0f));
        b.Translate({side * 0.45f, 1.72f, 0.0f});
        b.RotateZ(-side * (girl ? 32.0f : 24.0f) - (side > 0 ? 10.0f : 0.0f));
        b.Box({0, 0.3f, 0}, {0.22f, 0.36f, 0.24f}, glm::vec3(1.0f), Paint);  // sleeve
        b.Box({0, 0.68f, 0}, {0.17f, 0.5f, 0.18f}, kSkin);
        b.Box({0, 0.98f, 0}, {0.2f, 0.16f, 0.2f}, kSkin);
        b.Pop();
    }
    b.Box({0, 1.9f, 0}, {0.18f, 0.14f, 0.18f}, kSkin);  // neck
    b.Sphere({0, 2.2f, 0}, {0.34f, 0.36f, 0.34f}, 5, 8, kSkin);
    b.Sphere({0, 2.32f, 0.04f}, {0.36f, 0.28f, 0.36f}, 4, 8, kHair);
    if (girl) b.Box({0, 2.0f, 0.22f}, {0.56f, 0.5f, 0.16f}, kHair);
    for (float side : {-1.0f, 1.0f}) b.Box({side * 0.12f, 2.22f, -0.33f}, {0.07f, 0.07f, 0.02f}, Rgb(0x111111));
    b.Box({0, 2.08f, -0.33f}, {0.14f, 0.04f, 0.02f}, Rgb(0x7a2c2c));
    b.BlobShadow({0, 0}, {0.55f, 0.45f}, 0.7f);
    return b.Take();
}

MeshData Barrel() {
    MeshBuilder b;
    b.Cylinder({0, 0, 0}, 1, 0.9f, 2.4f, 16, Rgb(0xd52b1e));
    for (float y : {-0.85f, 0.85f}) b.Cylinder({0, y, 0}, 1, 0.95f, 0.12f, 16, Rgb(0x8e1a12));
    b.Cylinder({0, 0, 0}, 1, 0.93f, 0.55f, 16, Rgb(0xffcf2e), Glow);
    b.Cylinder({0, 1.21f, 0}, 1, 0.78f, 0.04f, 16, Rgb(0xa11d14));
    b.Cylinder({0.45f, 1.25f, 0.2f}, 1, 0.14f, 0.1f, 8, Rgb(0xcfcfcf));
    return b.Take();
}

// Dashboard, pillars and roof edge as the driver sees them, modelled around the eye at
// the origin (the eye looks along +z, the view reaching 35 degrees above and below). The
// dashboard's top meets the windscreen 11 degrees under the middle of the view, so the
// road shows above it and the gauges sit between the road and the on-screen controls;
// its surfaces are self-lit (instrument lighting), so they read on the rainy night too.
MeshData Cabin() {
    MeshBuilder b;
    const glm::vec3 dash = Rgb(0x363e4b), trim = Rgb(0x2a3039), top = Rgb(0x4a5361), edge = Rgb(0x68758a);
    // the bus is 5.2 wide and the driver sits 1.3 right of its centre
    const float left = -3.9f, right = 1.3f;
    b.Box({(left + right) * 0.5f, -0.6f, 1.6f}, {right - left, 0.3f, 1.6f}, top, Glow);
    b.Box({(left + right) * 0.5f, -0.46f, 2.3f}, {right - left, 0.03f, 0.16f}, edge, Glow);  // the windscreen's lower rim
    b.Box({(left + right) * 0.5f, -1.3f, 1.4f}, {right - left, 1.1f, 1.4f}, dash, Glow);
    // the instrument hood in front of the driver, its face towards the eye
    b.ChamferBox({0.0f, -0.37f, 1.42f}, {1.25f, 0.36f, 0.34f}, 0.06f, trim, Glow);
    b.Box({0.0f, -0.37f, 1.245f}, {1.12f, 0.3f, 0.01f}, Rgb(0x161a20), Glow);
    // two round gauges (speed and engine), a ring of light, ticks and a needle each
    for (float x : {-0.3f, 0.3f}) {
        b.Cylinder({x, -0.33f, 1.238f}, 2, 0.112f, 0.008f, 16, Rgb(0x9fd8ff), Glow);
        b.Cylinder({x, -0.33f, 1.233f}, 2, 0.097f, 0.008f, 16, Rgb(0x10141a), Glow);
        for (int k = 0; k < 7; ++k) {
            const float a = glm::radians(-210.0f + 40.0f * static_cast<float>(k));
            b.Box({x + 0.078f * std::cos(a), -0.33f + 0.078f * std::sin(a), 1.228f}, {0.016f, 0.016f, 0.004f},
                  Rgb(0xf2f5fa), Glow);
        }
        b.Push(glm::mat4(1.0f));
        b.Translate({x, -0.33f, 1.224f});
        b.RotateZ(x < 0.0f ? 35.0f : -20.0f);
        b.Box({0.0f, 0.038f, 0.0f}, {0.011f, 0.076f, 0.004f}, Rgb(0xff6a2a), Glow);
        b.Pop();
    }
    // a small fuel display between them, and warning lamps
    b.Box({0.0f, -0.3f, 1.235f}, {0.2f, 0.07f, 0.006f}, Rgb(0x53e08a), Glow);
    for (float x : {-0.06f, 0.06f}) b.Box({x, -0.4f, 1.235f}, {0.04f, 0.03f, 0.006f}, Rgb(0xffb347), Glow);
    // the windscreen's pillars at the bus's front corners, slim, at the very edges of the view
    b.Box({right + 0.3f, 0.6f, 1.3f}, {0.07f, 2.6f, 0.07f}, trim);
    b.Box({left - 0.1f, 0.0f, 2.9f}, {0.14f, 3.8f, 0.14f}, trim);
    // roof edge, sun visor, mirror
    b.Box({(left + right) * 0.5f, 1.65f, 2.0f}, {right - left + 0.6f, 0.45f, 0.7f}, Rgb(0x3d424a));
    b.Box({-0.1f, 1.3f, 1.9f}, {1.6f, 0.1f, 0.5f}, Rgb(0x4a4f57));
    b.Box({-1.3f, 1.3f, 1.8f}, {0.8f, 0.25f, 0.08f}, trim);
    b.Box({left + 0.3f, -0.4f, 1.0f}, {0.2f, 1.6f, 0.2f}, trim);  // door pillar
    return b.Take();
}

// The cabin's steering wheel: rim, three spokes and a hub in the local x-y plane.
MeshData SteeringWheel() {
    MeshBuilder b;
    const int segs = 18;
    const float r = 0.55f;
    const glm::vec3 rim = Rgb(0x2b2e34);
    for (int i = 0; i < segs; ++i) {
        const float a = 6.2831853f * (static_cast<float>(i) + 0.5f) / static_cast<float>(segs);
        b.Push(glm::mat4(1.0f));
        b.Translate({r * std::cos(a), r * std::sin(a), 0});
        b.RotateZ(glm::degrees(a));
        b.Box({0, 0, 0}, {0.07f, 0.2f, 0.07f}, rim, Glow);
        b.Pop();
    }
    b.ChamferBox({0, 0, 0.02f}, {0.32f, 0.26f, 0.1f}, 0.04f, Rgb(0x2b2d31));
    b.Box({0, 0.06f, -0.04f}, {0.1f, 0.06f, 0.01f}, Rgb(0xc0c4ca));
    for (float deg : {0.0f, 180.0f, 270.0f}) {
        b.Push(glm::mat4(1.0f));
        b.RotateZ(deg);
        b.Box({0.33f, 0, 0.02f}, {0.42f, 0.07f, 0.05f}, Rgb(0x2b2d31));
        b.Pop();
    }
    b.Cylinder({0, 0, 0.4f}, 2, 0.07f, 0.7f, 8, Rgb(0x26282c));  // column
    return b.Take();
}

MeshData Rain() {
    MeshBuilder b;
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> x(-60.0f, 60.0f), y(-30.0f, 30.0f), z(-60.0f, 60.0f), l(1.2f, 2.4f);
    const glm::vec3 c = Rgb(0x8d9bb3);
    for (int i = 0; i < 1400; ++i) {
        const glm::vec3 p(x(rng), y(rng), z(rng));
        const float len = l(rng), w = 0.03f;
        b.Quad(p + glm::vec3(-w, 0, 0), p + glm::vec3(w, 0, 0), p + glm::vec3(w, len, 0), p + glm::vec3(-w, len, 0), c, Matte,
               {0, 0, -1});
        b.Quad(p + glm::vec3(0, 0, -w), p + glm::vec3(0, 0, w), p + glm::vec3(0, len, w), p + glm::vec3(0, len, -w), c, Matte,
               {-1, 0, 0});
    }
    return b.Take();
}

// The pool of light headlights throw on the road, lying on the ground with its origin
// under the lamp and reaching along +z: brightest a little ahead, fading to black at its
// edges, so drawn additively it only brightens.
MeshData LightPool() {
    constexpr int kRows = 14, kColumns = 10;
    constexpr float kNear = 3.0f, kFar = 64.0f, kSpread = 0.42f, kPeak = 16.0f;
    MeshData m;
    for (int r = 0; r <= kRows; ++r) {
        const float t = static_cast<float>(r) / kRows;
        const float z = kNear + (kFar - kNear) * t;
        const float half = 1.6f + z * kSpread;
        const float along = z < kPeak ? (z - kNear) / (kPeak - kNear) : std::pow(1.0f - (z - kPeak) / (kFar - kPeak), 1.6f);
        for (int c = 0; c <= kColumns; ++c) {
            const float u = static_cast<float>(c) / kColumns * 2.0f - 1.0f;
            const float across = 1.0f - u * u;
            const float v = std::clamp(along * std::pow(across, 1.4f), 0.0f, 1.0f) * 0.5f;
            m.vertices.push_back({glm::vec3(u * half, 0.0f, z), glm::vec3(0, 1, 0), PackColor(glm::vec3(v), Matte)});
        }
    }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const uint32_t a = static_cast<uint32_t>(r * (kColumns + 1) + c), b = a + 1;
            const uint32_t d = a + kColumns + 1, e = d + 1;
            m.indices.insert(m.indices.end(), {a, d, b, b, d, e});
        }
    m.ComputeBounds();
    return m;
}

}  // namespace

void AddPropModels(Catalogue& out) {
    out.emplace_back("LightPool", LightPool());
    out.emplace_back("Kid_A", Kid(false));
    out.emplace_back("Kid_B", Kid(true));
    out.emplace_back("FuelBarrel", Barrel());
    out.emplace_back("Bus_Cabin", Cabin());
    out.emplace_back("SteeringWheel", SteeringWheel());
    out.emplace_back("Rain", Rain());
    {
        MeshBuilder b;
        b.Box({0, 0, 0}, {1, 1, 1}, glm::vec3(1.0f), Paint);
        out.emplace_back("Cube", b.Take());
    }
    {
        MeshBuilder b;
        b.Sphere({0, 0, 0}, glm::vec3(0.5f), 8, 12, glm::vec3(1.0f), Paint);
        out.emplace_back("Sphere", b.Take());
    }
    {
        MeshBuilder b;
        b.Cylinder({0, 0, 0}, 1, 0.5f, 1.0f, 16, glm::vec3(1.0f), Paint);
        out.emplace_back("Cylinder", b.Take());
    }
    {
        MeshBuilder b;
        b.Ground(-5, 5, -5, 5, 0, glm::vec3(1.0f), Paint);
        out.emplace_back("Plane", b.Take());
    }
}

}  // namespace render
