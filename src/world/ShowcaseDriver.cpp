/*
 * Moves the bus first, then measures road pieces, traffic, kid groups and barrel against its new z
 * and relays them ahead once they have fallen far enough behind, so a fixed set of objects serves
 * an open-ended road. The bend, brake lamps and health bar follow from the clock alone. `bus` and
 * `rig` must be set; rain, barrel, lamps and HUD parts may be null.
 */
#include "world/ShowcaseDriver.h"

#include "host/Runtime.h"
#include "world/KidController.h"

#include <cmath>
#include <cstdio>
#include <random>

void ShowcaseDriver::Update() {
    const float dt = host::Time::deltaTime();
    const double t = host::Time::time();
    // Seeded anew each frame from the frame number, so a draw does not depend on how many were
    // made in earlier frames.
    std::mt19937 rng(seed + static_cast<unsigned>(host::Time::frameCount()));
    glm::vec3 p = bus->transform().localPosition;
    p.z += busSpeed * dt;
    bus->transform().localPosition = p;
    rig->transform().localPosition = p + rigOffset;
    if (rain) rain->transform().localPosition = p + glm::vec3(0, 20, 40);

    const float span = static_cast<float>(pieces.size()) * kPiece;
    for (host::GameObject* piece : pieces) {
        glm::vec3 q = piece->transform().localPosition;
        // A piece jumps by the whole row's length, which keeps the joints closed: with 10 pieces,
        // one centred at z 0 goes to 1778 once the bus is past 208.9.
        if (q.z + kPiece * 0.5f < p.z - 120.0f) q.z += span;
        piece->transform().localPosition = q;
    }
    for (Mover& m : traffic) {
        glm::vec3 q = m.object->transform().localPosition;
        const bool oncoming = m.speed < 0.0f;
        q.z += m.speed * dt;
        if (q.z < p.z - 80.0f) {
            q.z = p.z + std::uniform_real_distribution<float>(350.0f, 800.0f)(rng);
            q.x = oncoming ? kLanes[2 + rng() % 2] : kLanes[rng() % 2];
        }
        m.object->transform().localPosition = q;
    }
    cheered.resize(kidGroups.size(), false);
    for (size_t gi = 0; gi < kidGroups.size(); ++gi) {
        host::GameObject* g = kidGroups[gi];
        glm::vec3 q = g->transform().localPosition;
        // The flag keeps Happy() to one call per pass; without it the kids would be cheered every
        // frame from 110 ahead until the group is relaid.
        if (q.z - p.z < 110.0f && !cheered[gi]) {
            cheered[gi] = true;
            for (const auto& kid : g->children())
                if (auto* child = kid->GetComponent<KidController>()) child->Happy();
        }
        if (q.z < p.z - 60.0f) {
            // a fresh group waits again
            q.z = p.z + std::uniform_real_distribution<float>(400.0f, 700.0f)(rng);
            cheered[gi] = false;
            g->transform().localPosition = q;
        }
    }
    if (barrel) {
        glm::vec3 q = barrel->transform().localPosition;
        if (q.z < p.z - 30.0f) q.z = p.z + 500.0f;
        q.y = 2.8f + 0.35f * static_cast<float>(std::sin(t * 2.2));
        barrel->transform().localPosition = q;
        barrel->transform().Rotate({0.0f, 70.0f * dt, 0.0f});
    }
    // the world sways left and right, as the run's bend does
    const float x = sway ? 1.0f - std::fabs(std::fmod(0.05f * static_cast<float>(t) + 1.2f, 4.0f) - 2.0f) : 0.0f;
    // x is a triangle wave between -1 and 1 with a period of 80 seconds: 0.2 at t = 0, 1 at t =
    // 16, -1 at t = 56.
    for (auto& m : curved) {
        m->SetFloat("_xCurve", x);
        m->SetFloat("_yCurve", yCurve);
    }
    // brake lamps now and then
    const bool braking = std::fmod(t, 6.0) > 4.5;
    // Lit for the last 1.5 of every 6 seconds. The lamps are set as a pair: the left one's
    // presence stands for both.
    if (brakeLampLeft) {
        brakeLampLeft->SetActive(braking);
        brakeLampRight->SetActive(braking);
    }
    if (distance) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f km", static_cast<double>(p.z) / 3000.0 + 1.25);
        distance->text = buf;
    }
    if (speedLabel) {
        char buf[32];
        // Braking changes the figure only: 62 reads as 50 (49.6 rounded) while the bus keeps its
        // pace.
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(busSpeed * (braking ? 0.8f : 1.0f)));
        speedLabel->text = buf;
    }
    if (health) health->fillAmount = 0.62f + 0.12f * static_cast<float>(std::sin(t * 0.3));
}
