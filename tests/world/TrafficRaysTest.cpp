// The drivers' rays on a crowded road: a few colliders and many colliders give the same
// nearest hits as a plain box-by-box check (the physics world tests few colliders one by
// one and many through its broadphase).
#include "WorldFixture.h"
#include "host/Physics.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Builds a random row of boxes, keeps a plain record of the extents in step with the colliders,
// and fires 400 rays at both. Enter works out the expected distance from the record, and the
// physics query has to agree on hit or miss and on distance. Triggers and masked layers are left
// out of the expected side by index and by layer, so the record must stay in creation order.
class TrafficRaysTest : public worldtest::WorldFixture, public ::testing::WithParamInterface<int> {};

struct Box {
    glm::vec3 lo, hi;
    host::GameObject* object;
};

// Entry distance of a ray into an axis-aligned box; infinity when it misses or starts inside.
float Enter(const Box& b, glm::vec3 o, glm::vec3 d, float reach) {
    // t0 collects the latest entry over the three axes and t1 the earliest exit; the ray meets the
    // box when t0 does not pass t1.
    float t0 = -std::numeric_limits<float>::infinity(), t1 = std::numeric_limits<float>::infinity();
    for (int k = 0; k < 3; ++k) {
        // A ray parallel to this pair of faces would divide by zero, so it either lies between
        // them and the axis sets no limit, or it misses outright.
        if (d[k] == 0.0f) {
            if (o[k] < b.lo[k] || o[k] > b.hi[k]) return std::numeric_limits<float>::infinity();
            continue;
        }
        float a = (b.lo[k] - o[k]) / d[k], c = (b.hi[k] - o[k]) / d[k];
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
    }
    // A negative t0 means the origin is already past the entry, with the box around it or behind
    // it.
    if (t0 > t1 || t0 < 0.0f || t0 > reach) return std::numeric_limits<float>::infinity();
    return t0;
}

TEST_P(TrafficRaysTest, NearestHitMatchesABoxByBoxCheck) {
    const int count = GetParam();
    std::mt19937 rng(static_cast<unsigned>(count));
    std::uniform_real_distribution<float> lane(-14.0f, 14.0f), along(0.0f, 400.0f), size(0.5f, 6.0f);
    std::vector<Box> boxes;
    {
        host::BuildScope build;
        for (int i = 0; i < count; ++i) {
            host::GameObject* g = rt->CreateObject("Box" + std::to_string(i));
            const glm::vec3 at(lane(rng), 0.0f, along(rng));
            const glm::vec3 s(size(rng), size(rng), size(rng) * 3.0f);
            g->transform().localPosition = at;
            g->layer = i % 3 == 0 ? 9 : 0;
            auto* c = g->AddComponent<host::BoxCollider>();
            c->size = s;
            c->center = {0.0f, s.y * 0.5f, 0.0f};
            c->isTrigger = i % 7 == 0;
            // The object sits at the middle of the box's base, so y runs from 0 to s.y. Rays start
            // at y = 1 and stay level, which makes boxes lower than 1 a miss.
            boxes.push_back({at - glm::vec3(s.x, 0.0f, s.z) * 0.5f, at + glm::vec3(s.x * 0.5f, s.y, s.z * 0.5f), g});
        }
    }
    rt->Step(1.0f / 60.0f);
    const glm::vec3 dirs[] = {{0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, glm::normalize(glm::vec3(-1, 0, 1)),
                              glm::normalize(glm::vec3(1, 0, -1))};
    int hits = 0;
    for (int r = 0; r < 400; ++r) {
        const glm::vec3 o(lane(rng), 1.0f, along(rng));
        const glm::vec3 d = dirs[r % 5];
        const int mask = r % 2 ? host::kAllLayers : ~(1 << 9);
        const float reach = r % 5 == 0 ? 25.0f : 8.0f;
        float best = std::numeric_limits<float>::infinity();
        for (size_t i = 0; i < boxes.size(); ++i) {
            // This is the same i % 7 that set isTrigger above, and it holds because boxes were
            // pushed in creation order.
            if (i % 7 == 0) continue;  // triggers are not seen
            if (((mask >> boxes[i].object->layer) & 1) == 0) continue;
            best = std::min(best, Enter(boxes[i], o, d, reach));
        }
        host::RaycastHit hit;
        const bool found = host::Physics::Raycast(o, d, &hit, reach, mask);
        ASSERT_EQ(found, std::isfinite(best)) << "ray " << r;
        if (found) {
            ++hits;
            EXPECT_NEAR(hit.distance, best, 1e-3f) << "ray " << r;
        }
        const std::vector<host::RaycastHit> all = host::Physics::RaycastAll(o, d, reach, mask, true);
        for (size_t k = 1; k < all.size(); ++k) EXPECT_LE(all[k - 1].distance, all[k].distance);
    }
    // Guards against a run where both sides agree merely because nearly every ray misses.
    EXPECT_GT(hits, 40);
}

INSTANTIATE_TEST_SUITE_P(Crowds, TrafficRaysTest, ::testing::Values(40, 600));

}  // namespace
