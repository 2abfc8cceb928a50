// The vehicles: the player's and traffic buses in their two bodies, the cars, the box
// truck, the fuel tanker, and the lamp lenses that light up on them.
#include "render/Catalogue.h"

#include <cmath>

namespace render {

namespace {

const glm::vec3 kTyre = Rgb(0x1c1d20);
const glm::vec3 kHub = Rgb(0xb9bec6);
const glm::vec3 kTrim = Rgb(0x2b2e33);
const glm::vec3 kDarkGlass = Rgb(0x1b2430);
const glm::vec3 kWhite = Rgb(0xf3f3f0);
// Darker than kTyre, so the tyre's tread and sidewall still stand out against the painted arch
// behind them.
const glm::vec3 kArch = Rgb(0x141517);

// A wheel with its outer face at |x| = outerX on side `side` (-1 left, +1 right): the
// tyre's tread, its outer sidewall and a hub disc (the inner side is never seen).
void Wheel(MeshBuilder& b, float side, float outerX, float z, float radius, float width) {
    // outerX is a distance from the centre line, so stepping half a width inwards puts the outer
    // face exactly on it. A bus wheel with outerX 2.63 and width 0.9 is centred at 2.18 and spans
    // 1.73 to 2.63. Using the radius as the height rests the tyre on the ground at y = 0.
    const float cx = side * (outerX - width * 0.5f);
    b.Cylinder({cx, radius, z}, 0, radius, width, 10, kTyre, Matte, false);
    // The angle stops one step short of a full turn, so the first point is not repeated at the
    // end. The points run the same way round on both sides of the vehicle, which is why the
    // outward direction is passed to Polygon explicitly.
    auto disc = [&](float x, float r, int segs, const glm::vec3& c) {
        std::vector<glm::vec3> ring;
        for (int i = 0; i < segs; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segs);
            ring.push_back({x, radius + r * std::cos(a), z + r * std::sin(a)});
        }
        b.Polygon(ring, c, Matte, {side, 0, 0});
    };
    disc(side * outerX, radius, 10, kTyre * 1.2f);
    // The hub sits 0.02 outside the sidewall. On the same plane the two discs would flicker
    // against each other.
    disc(side * (outerX + 0.02f), radius * 0.55f, 8, kHub);
}

// Overlay quads a hair in front of a box face.
void SideQuad(MeshBuilder& b, float side, float x, float z0, float z1, float y0, float y1, const glm::vec3& c,
              Surface s) {
    // x is a positive distance from the centre line, and the side's sign mirrors it. z0 and z1 are
    // real positions and are not mirrored.
    const float px = side * x;
    b.Quad({px, y0, z0}, {px, y0, z1}, {px, y1, z1}, {px, y1, z0}, c, s, {side, 0, 0});
}
void EndQuad(MeshBuilder& b, float end, float z, float x0, float x1, float y0, float y1, const glm::vec3& c,
             Surface s) {
    // As with SideQuad, z is a positive distance for both ends: a rear plate passes hl + 0.33 and
    // lands at -(hl + 0.33). Only z is mirrored, so x0 and x1 keep their left and right meaning at
    // the rear.
    const float pz = end * z;
    b.Quad({x0, y0, pz}, {x1, y0, pz}, {x1, y1, pz}, {x0, y1, pz}, c, s, {0, 0, end});
}

// ---------------------------------------------------------------- buses

MeshData Bus(bool shd) {
    MeshBuilder b;
    const float W = 5.2f, hw = W * 0.5f, L = 22.0f, hl = L * 0.5f;
    const float y0 = shd ? 1.0f : 0.9f;
    const float H = shd ? 7.6f : 6.6f;
    // Details are flat quads floating just off the body, because quads on the body's own faces
    // would fight with it for depth. Details that lie on other details add a further 0.002 to
    // 0.004, so the offsets also set the order in which layers cover each other.
    const float ox = hw + 0.015f, oz = hl + 0.015f;  // overlay planes

    b.ChamferBox({0, (y0 + H) * 0.5f, 0}, {W, H - y0, L}, 0.38f, glm::vec3(1.0f), Paint);

    // sides: skirt, livery, window band, doors, wheel arches
    const float winLo = shd ? 4.15f : 3.35f;
    const float winHi = shd ? 6.85f : 5.8f;
    // The same list places the arches and the wheels, so moving an axle here moves both. The
    // high-deck rear axles are 2.45 apart, which leaves 0.21 between tyres of radius 1.12.
    const std::vector<float> axles = shd ? std::vector<float>{7.0f, -4.9f, -7.35f} : std::vector<float>{7.0f, -5.9f};
    for (float side : {-1.0f, 1.0f}) {
        SideQuad(b, side, ox, -hl + 0.35f, hl - 0.35f, y0, y0 + 0.55f, kTrim, Matte);
        SideQuad(b, side, ox, -hl + 0.35f, hl - 0.35f, 2.05f, 2.55f, glm::vec3(0.55f), Paint);
        SideQuad(b, side, ox, -hl + 0.35f, hl - 0.35f, 2.6f, 2.85f, kWhite, Matte);
        // This second stripe fits only under the high-deck windows, which start at 4.15. On the
        // lower body they start at 3.35 and would run into it.
        if (shd) SideQuad(b, side, ox, -hl + 0.35f, hl - 0.35f, 3.25f, 3.55f, kWhite, Matte);
        // window panes with pillars between
        const float zA = -hl + 0.7f, zB = 8.1f;
        const int panes = 7;
        const float pillar = 0.28f;
        // Seven panes have six pillars between them, so the glass shares what is left: (18.4 - 6 *
        // 0.28) / 7 is about 2.39. The last pane then ends exactly at zB, 0.35 short of the door
        // or driver's window at 8.45.
        const float pane = (zB - zA - pillar * (panes - 1)) / panes;
        for (int i = 0; i < panes; ++i) {
            const float z0 = zA + static_cast<float>(i) * (pane + pillar);
            SideQuad(b, side, ox, z0, z0 + pane, winLo, winHi, kDarkGlass, Glass);
        }
        SideQuad(b, side, ox + 0.004f, zA - 0.1f, zB + 0.1f, winLo - 0.12f, winLo, kTrim, Matte);
        // Negative x is the left side, so the two sides differ only in this front section. It
        // begins at 8.45, exactly where the front arch ends (7.0 + 1.45), so a wider arch or a
        // shifted front axle would cut into it.
        if (side < 0.0f) {
            // passenger door at the front left
            SideQuad(b, side, ox, 8.45f, 10.3f, y0 + 0.3f, winHi, kDarkGlass, Glass);
            SideQuad(b, side, ox + 0.004f, 9.34f, 9.41f, y0 + 0.3f, winHi, kTrim, Matte);
        } else {
            // driver's window
            SideQuad(b, side, ox, 8.45f, 10.35f, winLo - 0.4f, winHi, kDarkGlass, Glass);
        }
        // No wheel well is cut into the body: a dark panel stands in for the opening, and the tyre
        // shows because its outer face is slightly further out (2.63 against 2.617). On the
        // high-deck body the two rear panels overlap from -6.35 to -5.9 and read as one long arch,
        // since they share a colour.
        for (float az : axles) SideQuad(b, side, ox + 0.002f, az - 1.45f, az + 1.45f, y0 - 0.01f, 2.45f, kArch, Matte);
    }

    // front: windscreen, destination sign, grille, lamp housings, bumper
    const float wsLo = shd ? 3.0f : 2.75f;
    EndQuad(b, 1, oz, -hw + 0.35f, hw - 0.35f, wsLo, H - 0.75f, kDarkGlass, Glass);
    EndQuad(b, 1, oz + 0.003f, -0.05f, 0.05f, wsLo, H - 0.75f, kTrim, Matte);
    EndQuad(b, 1, oz, -1.95f, 1.95f, H - 0.66f, H - 0.22f, Rgb(0x241a10), Matte);
    EndQuad(b, 1, oz + 0.004f, -1.8f, 1.8f, H - 0.58f, H - 0.3f, Rgb(0xffa43a), Glow);
    EndQuad(b, 1, oz, -1.55f, 1.55f, 1.25f, 2.35f, Rgb(0x2e3238), Matte);
    for (int i = 0; i < 3; ++i) {
        // The bars start at 1.45, 1.78 and 2.11, so the top one ends at 2.20, inside the grille
        // panel that reaches 2.35.
        const float y = 1.45f + 0.33f * static_cast<float>(i);
        EndQuad(b, 1, oz + 0.004f, -1.45f, 1.45f, y, y + 0.09f, Rgb(0xc1c6cc), Matte);
    }
    for (float side : {-1.0f, 1.0f}) {
        const float cx = side * 1.75f;
        EndQuad(b, 1, oz, cx - 0.6f, cx + 0.6f, 1.3f, 1.9f, Rgb(0x1d1f22), Matte);
        EndQuad(b, 1, oz + 0.004f, cx - 0.55f, cx + 0.55f, 1.35f, 1.85f, Rgb(0xe8e4d4), Glow);
        // The bounds are written out per side to keep x0 below x1; multiplying one pair by the
        // side would swap them on the left.
        EndQuad(b, 1, oz, side > 0 ? 2.25f : -2.55f, side > 0 ? 2.55f : -2.25f, 1.35f, 1.85f, Rgb(0xa8650c), Matte);
        // rabbit-ear mirrors
        b.Box({side * (hw + 0.05f), H - 0.55f, hl + 0.35f}, {0.14f, 0.14f, 0.9f}, kTrim);
        // The post hangs from the front end of the arm above it and runs down into the mirror
        // housing. All three parts overlap, so no gaps show at the joints.
        b.Box({side * (hw + 0.05f), H - 1.25f, hl + 0.75f}, {0.14f, 1.45f, 0.14f}, kTrim);
        b.ChamferBox({side * (hw + 0.05f), H - 2.3f, hl + 0.75f}, {0.32f, 1.1f, 0.22f}, 0.06f, kTrim);
    }
    b.ChamferBox({0, 0.98f, hl + 0.1f}, {W + 0.12f, 0.7f, 0.42f}, 0.12f, kTrim);
    // The bumper's front face is at hl + 0.1 + 0.21 = hl + 0.31, so the plate has to be measured
    // from there and not from the body's overlay plane. The rear plate follows the same sum.
    EndQuad(b, 1, hl + 0.33f, -0.75f, 0.75f, 0.8f, 1.15f, Rgb(0x101010), Matte);

    // rear: window, lamp housings, engine grille, bumper, plate
    EndQuad(b, -1, oz, -hw + 0.45f, hw - 0.45f, H - 2.3f, H - 0.55f, kDarkGlass, Glass);
    EndQuad(b, -1, oz, -1.35f, 1.35f, 2.7f, 3.9f, Rgb(0x24272c), Matte);
    for (int i = 0; i < 4; ++i) {
        const float y = 2.82f + 0.27f * static_cast<float>(i);
        EndQuad(b, -1, oz + 0.004f, -1.25f, 1.25f, y, y + 0.1f, Rgb(0x5d636b), Matte);
    }
    for (float side : {-1.0f, 1.0f}) {
        // The lamp centres are spaced so that the signal's outer edge (1.4 + 0.25) meets the brake
        // housing's inner edge (2.05 - 0.4) at 1.65.
        const float bx = side * 2.05f, sx = side * 1.4f;
        EndQuad(b, -1, oz, bx - 0.4f, bx + 0.4f, 1.5f, 2.55f, Rgb(0x1a0a0a), Matte);
        EndQuad(b, -1, oz + 0.004f, bx - 0.35f, bx + 0.35f, 1.6f, 2.5f, Rgb(0x6b1414), Glow);
        EndQuad(b, -1, oz + 0.004f, sx - 0.25f, sx + 0.25f, 1.6f, 2.1f, Rgb(0x7a4a10), Matte);
    }
    b.ChamferBox({0, 0.98f, -hl - 0.1f}, {W + 0.12f, 0.7f, 0.42f}, 0.12f, kTrim);
    EndQuad(b, -1, hl + 0.33f, -0.75f, 0.75f, 0.8f, 1.15f, Rgb(0x101010), Matte);

    // roof: air conditioner and, on the high-deck body, a front visor
    b.ChamferBox({0, H + 0.22f, -1.5f}, {3.4f, 0.45f, 6.5f}, 0.15f, Rgb(0xd8dce1));
    if (shd) b.ChamferBox({0, H - 0.05f, hl - 0.5f}, {W - 0.3f, 0.3f, 1.2f}, 0.12f, glm::vec3(0.8f), Paint);

    for (float az : axles)
        for (float side : {-1.0f, 1.0f}) Wheel(b, side, hw + 0.03f, az, 1.12f, 0.9f);
    b.BlobShadow({0, 0}, {hw + 0.7f, hl + 0.9f}, 0.9f);
    return b.Take();
}

// ---------------------------------------------------------------- cars

struct CarSpec {
    // bottom and belt are heights above the ground; the painted lower body fills the space between
    // them, and the cabin stands on the belt.
    float length, width, bottom, belt;
    // Four points are expected in a fixed order: rear and front at the belt, then front and rear
    // of the roof. Car gives each edge its look by position and reads the first point as the back
    // of the cab, so a different starting point would put glass and paint on the wrong faces.
    std::vector<glm::vec2> cabin;  // (z, y), convex
    float wheelRadius;
    // Measured from each end of the body to its axle, so a sedan of length 9.0 with 1.65 has axles
    // at 2.85 and -2.85.
    float axleInset;
    int kind;  // 0 plain, 1 pickup bed, 2 roof rack
};

MeshData Car(const CarSpec& s) {
    MeshBuilder b;
    const float hw = s.width * 0.5f, hl = s.length * 0.5f;
    b.ChamferBox({0, (s.bottom + s.belt) * 0.5f, 0}, {s.width, s.belt - s.bottom, s.length}, 0.28f, glm::vec3(1.0f),
                 Paint);
    const MeshBuilder::Look glass{kDarkGlass, Glass};
    const MeshBuilder::Look roof{glm::vec3(1.0f), Paint};
    // cabin: windscreen, roof, rear window; the edge along the belt stays hidden
    b.ExtrudeX(s.cabin, -hw + 0.25f, hw - 0.25f, {{kTrim, Matte}, glass, roof, glass}, glass);
    // B-pillar on both sides
    float zMid = 0.0f, yTop = s.belt;
    // The roof height comes from the cabin outline and then drives the pillar and the roof rack,
    // so a new body shape needs no separate height.
    for (const glm::vec2& p : s.cabin) yTop = std::max(yTop, p.y);
    for (float side : {-1.0f, 1.0f}) {
        // The cabin is 0.25 narrower than the body on each side, so this plane is 0.01 outside its
        // glass. The pillar is fixed around z = 0 and rises to full roof height, so the flat roof
        // must cover -0.12 to 0.12 or the pillar would stick out above the cabin.
        SideQuad(b, side, hw - 0.24f, zMid - 0.12f, zMid + 0.12f, s.belt, yTop, glm::vec3(0.9f), Paint);
        SideQuad(b, side, hw + 0.012f, -hl + 0.35f, hl - 0.35f, s.bottom, s.bottom + 0.22f, kTrim, Matte);
        SideQuad(b, side, hw + 0.012f, -0.05f, 0.05f, s.bottom + 0.25f, s.belt - 0.1f, glm::vec3(0.6f), Paint);
    }
    const float oz = hl + 0.012f;
    // front: headlights, grille; rear: tail lamps, plate
    for (float side : {-1.0f, 1.0f}) {
        const float cx = side * (hw - 0.65f);
        EndQuad(b, 1, oz, cx - 0.42f, cx + 0.42f, s.belt - 0.45f, s.belt - 0.12f, Rgb(0xf4efdc), Glow);
        EndQuad(b, -1, oz, cx - 0.42f, cx + 0.42f, s.belt - 0.45f, s.belt - 0.12f, Rgb(0xb41a14), Glow);
    }
    // The grille stops 1.2 from the body's side and the headlights reach in to 1.07 from it, which
    // keeps a 0.13 gap at any car width.
    EndQuad(b, 1, oz, -hw + 1.2f, hw - 1.2f, s.belt - 0.5f, s.belt - 0.15f, Rgb(0x202327), Matte);
    b.ChamferBox({0, s.bottom + 0.2f, hl}, {s.width + 0.06f, 0.4f, 0.3f}, 0.1f, kTrim);
    b.ChamferBox({0, s.bottom + 0.2f, -hl}, {s.width + 0.06f, 0.4f, 0.3f}, 0.1f, kTrim);
    EndQuad(b, -1, hl + 0.16f, -0.55f, 0.55f, s.bottom + 0.35f, s.bottom + 0.62f, Rgb(0x111111), Matte);
    // The bed's front edge is taken from the cabin's first point. For the pickup it runs from -4.7
    // to -1.05, ending 0.15 behind the cab.
    if (s.kind == 1) {
        // open load bed behind the cab
        const float zBack = -hl + 0.3f, zFront = s.cabin[0].x - 0.15f;
        // The bed is a dark floor laid 0.01 above the solid lower body, with no hollow beneath it.
        b.Ground(-hw + 0.25f, hw - 0.25f, zBack, zFront, s.belt + 0.01f, Rgb(0x2a2b2d));
    }
    if (s.kind == 2) {
        for (float side : {-1.0f, 1.0f}) b.Box({side * (hw - 0.55f), yTop + 0.12f, -0.6f}, {0.1f, 0.18f, 3.6f}, kTrim);
    }
    for (float z : {hl - s.axleInset, -hl + s.axleInset})
        for (float side : {-1.0f, 1.0f}) Wheel(b, side, hw + 0.04f, z, s.wheelRadius, 0.55f);
    b.BlobShadow({0, 0}, {hw + 0.45f, hl + 0.5f}, 0.85f);
    return b.Take();
}

// ---------------------------------------------------------------- trucks

void TruckCab(MeshBuilder& b, float hw, float zBack, float zFront, float top) {
    // The cab's underside is fixed at 1.0 while its top varies, so top must be well above the 2.7
    // at which the windows begin. zBack must be less than zFront, or the box gets a negative
    // length.
    b.ChamferBox({0, (1.0f + top) * 0.5f, (zBack + zFront) * 0.5f}, {hw * 2.0f, top - 1.0f, zFront - zBack}, 0.3f,
                 glm::vec3(1.0f), Paint);
    const float oz = zFront + 0.012f;
    b.Quad({-hw + 0.3f, 2.7f, oz}, {hw - 0.3f, 2.7f, oz}, {hw - 0.3f, top - 0.35f, oz}, {-hw + 0.3f, top - 0.35f, oz},
           kDarkGlass, Glass, {0, 0, 1});
    for (float side : {-1.0f, 1.0f}) {
        SideQuad(b, side, hw + 0.012f, zFront - 1.6f, zFront - 0.25f, 2.7f, top - 0.35f, kDarkGlass, Glass);
        const float cx = side * (hw - 0.6f);
        b.Quad({cx - 0.4f, 1.3f, oz}, {cx + 0.4f, 1.3f, oz}, {cx + 0.4f, 1.7f, oz}, {cx - 0.4f, 1.7f, oz},
               Rgb(0xf4efdc), Glow, {0, 0, 1});
        b.Box({side * (hw + 0.2f), top - 1.0f, zFront - 0.3f}, {0.12f, 1.0f, 0.35f}, kTrim);
    }
    // The grille has a fixed half-width of 1.0, while the lamps' inner edges are at hw - 1.0. They
    // stay apart only while hw is above 2.0; the trucks here use 2.3 and 2.4.
    b.Quad({-1.0f, 1.25f, oz}, {1.0f, 1.25f, oz}, {1.0f, 2.4f, oz}, {-1.0f, 2.4f, oz}, Rgb(0x2a2d31), Matte, {0, 0, 1});
    b.ChamferBox({0, 0.95f, zFront + 0.1f}, {hw * 2.0f + 0.1f, 0.55f, 0.35f}, 0.1f, kTrim);
}

void TailLamps(MeshBuilder& b, float hw, float z) {
    for (float side : {-1.0f, 1.0f}) {
        const float cx = side * (hw - 0.45f);
        EndQuad(b, -1, z + 0.012f, cx - 0.3f, cx + 0.3f, 1.2f, 1.6f, Rgb(0xb41a14), Glow);
    }
}

MeshData BoxTruck() {
    MeshBuilder b;
    const float hw = 2.3f;
    b.Box({0, 0.85f, -1.0f}, {2.6f, 0.5f, 13.0f}, kTrim);
    TruckCab(b, hw, 3.9f, 7.0f, 4.5f);
    // The cargo box ends at z = -7.3 and 3.3, leaving 0.6 to the back of the cab. The rear layers
    // build outwards from there: door panel at 7.32, centre seam at 7.33, lamps at 7.342.
    b.ChamferBox({0, 3.7f, -2.0f}, {hw * 2.0f + 0.1f, 5.0f, 10.6f}, 0.12f, Rgb(0xe9eaec));
    for (float side : {-1.0f, 1.0f}) {
        // The box is 0.05 wider than hw on each side, so the stripes need hw + 0.07 to lie outside
        // it.
        SideQuad(b, side, hw + 0.07f, -7.1f, 3.1f, 1.7f, 2.2f, glm::vec3(1.0f), Paint);
        SideQuad(b, side, hw + 0.07f, -7.1f, 3.1f, 5.6f, 5.9f, glm::vec3(1.0f), Paint);
    }
    EndQuad(b, -1, 7.32f, -2.2f, 2.2f, 1.35f, 6.0f, Rgb(0xcfd1d4), Matte);
    EndQuad(b, -1, 7.33f, -0.03f, 0.03f, 1.35f, 6.0f, Rgb(0x8a8d91), Matte);
    TailLamps(b, hw, 7.33f);
    for (float z : {5.3f, -4.0f, -5.9f})
        for (float side : {-1.0f, 1.0f}) Wheel(b, side, hw + 0.03f, z, 1.0f, 0.8f);
    b.BlobShadow({0, -0.2f}, {hw + 0.6f, 8.0f}, 0.9f);
    return b.Take();
}

MeshData Tanker() {
    MeshBuilder b;
    const float hw = 2.4f;
    b.Box({0, 0.9f, -1.3f}, {2.6f, 0.55f, 14.0f}, kTrim);
    TruckCab(b, hw, 4.4f, 7.6f, 4.6f);
    // the tank with its coloured rings, catwalk and ladder
    const float tz = -2.0f, tl = 11.4f, tr = 2.05f;
    b.Cylinder({0, 3.35f, tz}, 2, tr, tl, 20, Rgb(0xf1f2f0));
    // These narrower discs are centred on the tank's end faces, so half of their 0.25 thickness
    // shows and gives each end a stepped shape.
    b.Cylinder({0, 3.35f, tz + tl * 0.5f}, 2, tr * 0.85f, 0.25f, 20, Rgb(0xe2e3e1));
    b.Cylinder({0, 3.35f, tz - tl * 0.5f}, 2, tr * 0.85f, 0.25f, 20, Rgb(0xe2e3e1));
    const glm::vec3 rings[3] = {Rgb(0xd7261e), Rgb(0x1c9a48), Rgb(0x1f5fb4)};
    // The rings are centred at 0.4, -0.6 and -1.6. Each is 0.5 long, so equal bands of tank show
    // between them, and the extra 0.03 of radius lifts them off its surface.
    for (int i = 0; i < 3; ++i) b.Cylinder({0, 3.35f, tz + 2.4f - 1.0f * static_cast<float>(i)}, 2, tr + 0.03f, 0.5f, 20, rings[i]);
    for (float z : {tz - 4.2f, tz + 4.2f}) b.Cylinder({0, 3.35f, z}, 2, tr + 0.03f, 0.18f, 20, Rgb(0xb9bcc0));
    b.Box({0, 5.47f, tz}, {0.9f, 0.1f, tl - 1.0f}, Rgb(0x8d9196));
    // The tank's top is at 3.35 + 2.05 = 5.4, exactly where these lids begin. They end at 5.6 and
    // so rise 0.08 above the catwalk.
    for (float z : {tz - 3.0f, tz, tz + 3.0f}) b.Cylinder({0, 5.5f, z}, 1, 0.35f, 0.2f, 8, Rgb(0x9aa0a6));
    b.Box({0.9f, 3.2f, tz - tl * 0.5f - 0.2f}, {0.08f, 3.6f, 0.08f}, Rgb(0x8d9196));
    b.Box({0.3f, 3.2f, tz - tl * 0.5f - 0.2f}, {0.08f, 3.6f, 0.08f}, Rgb(0x8d9196));
    // This beam carries the tail lamps: its rear face is at -8.35, the distance given to
    // TailLamps, and its height of 1.0 to 1.7 frames lamps at 1.2 to 1.6. Move the beam and that
    // distance together.
    b.Box({0, 1.35f, -8.2f}, {hw * 2.0f, 0.7f, 0.3f}, kTrim);
    TailLamps(b, hw, 8.35f);
    for (float z : {5.8f, -4.6f, -6.6f})
        for (float side : {-1.0f, 1.0f}) Wheel(b, side, hw + 0.03f, z, 1.0f, 0.8f);
    b.BlobShadow({0, -0.4f}, {hw + 0.6f, 8.8f}, 0.9f);
    return b.Take();
}

// ---------------------------------------------------------------- lamps

MeshData LampBox(glm::vec3 center, glm::vec3 size, uint32_t color) {
    MeshBuilder b;
    b.Box(center, size, Rgb(color));
    return b.Take();
}

}  // namespace

// Every call builds all the meshes again and appends them without looking for existing names, so a
// second call on the same catalogue would add duplicates.
void AddVehicleModels(Catalogue& out) {
    out.emplace_back("Bus_DEF", Bus(false));
    out.emplace_back("Bus_SHD", Bus(true));
    // The first two cabin points share the belt height of 1.55, which hides the cabin's lower edge
    // against the body. The windscreen then slopes from z = 2.0 at the belt back to 0.7 at the
    // roof.
    out.emplace_back("Car_Sedan", Car({9.0f, 3.9f, 0.5f, 1.55f, {{-3.3f, 1.55f}, {2.0f, 1.55f}, {0.7f, 2.6f}, {-2.3f, 2.6f}},
                                       0.72f, 1.65f, 0}));
    out.emplace_back("Car_Hatchback",
                     Car({7.6f, 3.7f, 0.5f, 1.6f, {{-3.6f, 1.6f}, {1.4f, 1.6f}, {0.2f, 2.7f}, {-3.3f, 2.7f}}, 0.7f, 1.4f, 0}));
    out.emplace_back("Car_SUV", Car({9.2f, 4.1f, 0.75f, 1.95f, {{-4.45f, 1.95f}, {1.6f, 1.95f}, {0.6f, 3.3f}, {-4.3f, 3.3f}},
                                     0.85f, 1.65f, 2}));
    out.emplace_back("Car_Pickup", Car({10.0f, 4.0f, 0.75f, 1.85f, {{-0.9f, 1.85f}, {1.9f, 1.85f}, {1.0f, 3.1f}, {-0.8f, 3.1f}},
                                        0.85f, 1.8f, 1}));
    out.emplace_back("Car_MiniVan", Car({8.0f, 3.8f, 0.5f, 1.5f, {{-4.0f, 1.5f}, {2.7f, 1.5f}, {1.6f, 3.45f}, {-3.95f, 3.45f}},
                                         0.68f, 1.4f, 0}));
    out.emplace_back("Truck_Box", BoxTruck());
    out.emplace_back("Tanker", Tanker());
    // The lens matches the bus headlight quad, 1.1 wide and 0.5 high, and is centred on its
    // origin.
    out.emplace_back("Lamp_Head", LampBox({0, 0, 0}, {1.1f, 0.5f, 0.2f}, 0xfffbea));
    // Raised by half its height, this lens has its origin at the bottom edge, unlike the other
    // two. Its 0.7 by 0.9 face matches the bus brake lamp, so placement must use that lamp's lower
    // edge, not its centre.
    out.emplace_back("Lamp_Brake", LampBox({0, 0.45f, 0}, {0.7f, 0.9f, 0.2f}, 0xff2414));
    out.emplace_back("Lamp_Signal", LampBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 0xffa018));
}

}  // namespace render
