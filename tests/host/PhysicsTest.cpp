#include "host/Log.h"
#include "host/Physics.h"
#include "host/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace host;

namespace {

// Shared by all probes, so the order of reports between objects can be compared as well.
// StepEvents empties it before each step.
std::vector<std::string> g_events;

// Records every contact and trigger report as "<object>.<callback>(<other object>)".
class Probe : public Behaviour<Probe> {
public:
    // Optional hooks through which a test acts from inside a callback, for example to destroy the
    // object that was hit. An empty one is skipped, since calling an empty std::function throws.
    std::function<void(const Collision&)> onCollisionEnter;
    std::function<void(Collider&)> onTriggerEnter;
    // Copied out of the report so that a test can examine the contacts after the step has
    // returned.
    std::vector<ContactPoint> lastContacts;
    Rigidbody* lastRigidbody = nullptr;

    void OnCollisionEnter(const Collision& c) override {
        Log("CollisionEnter", c.name());
        lastContacts = c.contacts;
        lastRigidbody = c.rigidbody;
        // The hook comes last, after the entry is written, so whatever it destroys cannot remove
        // the record of this report.
        if (onCollisionEnter) onCollisionEnter(c);
    }
    void OnCollisionExit(const Collision& c) override { Log("CollisionExit", c.name()); }
    void OnTriggerEnter(Collider& other) override {
        Log("TriggerEnter", other.name());
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerExit(Collider& other) override { Log("TriggerExit", other.name()); }

private:
    // Inside Probe this name hides host::Log, so the logger cannot be reached here by its short
    // name.
    void Log(const char* what, const std::string& other) {
        g_events.push_back(gameObject()->name + "." + what + "(" + other + ")");
    }
};

using Events = std::vector<std::string>;

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        Log::SetEcho(false);
    }

    // An object with a box collider (and a body when asked) and a probe.
    GameObject* Box(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1.0f), bool body = false,
                    bool trigger = false, GameObject* parent = nullptr) {
        // The position is local, so with a parent it is an offset from that parent.
        GameObject* g = NewObject(name, parent);
        g->transform().localPosition = position;
        if (body) g->AddComponent<Rigidbody>();
        auto* c = g->AddComponent<BoxCollider>();
        // Size and trigger flag are set after the collider has been added. The step or
        // SyncTransforms that follows works with these values.
        c->size = size;
        c->isTrigger = trigger;
        g->AddComponent<Probe>();
        return g;
    }

    // One frame with exactly one physics step; returns the reports it produced.
    Events StepEvents() {
        g_events.clear();
        // One fixed step is 0.02 s long. A longer frame could run several steps and mix their
        // reports.
        rt.Step(0.02f);
        return g_events;
    }

    // A new world for each test, so colliders, layer rules and pairs do not carry over.
    Runtime rt;
};

// ---------------------------------------------------------------- begin and end

TEST_F(PhysicsTest, EachOverlapBeginsOnceAndEndsOnceWhateverItsLength) {
    struct Case {
        bool moverTrigger, otherTrigger;
        const char* enter;
        const char* exit;
    };
    // One trigger on either side is enough to turn the whole pair into a trigger pair, and both
    // sides then get the trigger callbacks.
    const Case cases[] = {
        {false, false, "CollisionEnter", "CollisionExit"},
        {true, false, "TriggerEnter", "TriggerExit"},
        {false, true, "TriggerEnter", "TriggerExit"},
        {true, true, "TriggerEnter", "TriggerExit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.enter) + (c.moverTrigger ? " mover trigger" : "") +
                     (c.otherTrigger ? " other trigger" : ""));
        GameObject* mover = Box("mover", {0, 0, -5}, glm::vec3(1.0f), true, c.moverTrigger);
        GameObject* wall = Box("wall", {0, 0, 0}, glm::vec3(1.0f), false, c.otherTrigger);
        // The boxes start 4 apart, so the first step takes them into the world without a report.
        EXPECT_TRUE(StepEvents().empty());

        const std::string m = "mover.", w = "wall.";
        for (int pass = 0; pass < 2; ++pass) {  // a second visit is a second overlap
            mover->transform().localPosition = {0, 0, -0.5f};
            EXPECT_EQ(StepEvents(), (Events{m + c.enter + "(wall)", w + c.enter + "(mover)"}));
            for (int i = 0; i < 30; ++i) {  // keeps overlapping, moving about inside
                // z runs from -0.5 to 0.37 and x from 0 to 0.2. Unit boxes overlap while their
                // centres are less than 1 apart on each axis, so the pair never breaks.
                mover->transform().localPosition = {0.1f * (i % 3), 0, -0.5f + 0.03f * i};
                EXPECT_TRUE(StepEvents().empty()) << "step " << i;
            }
            mover->transform().localPosition = {0, 0, 3};
            EXPECT_EQ(StepEvents(), (Events{m + c.exit + "(wall)", w + c.exit + "(mover)"}));
            EXPECT_TRUE(StepEvents().empty());
        }
        // Removed at once rather than deferred, because the next case creates objects with the
        // same names in the same places.
        DestroyImmediate(mover);
        DestroyImmediate(wall);
    }
}

TEST_F(PhysicsTest, BoxesThatOnlyTouchCountAndAGapDoesNot) {
    // The half sizes add up to 0.5 + 0.5 = 1, so centres 1.001 apart leave a gap of 0.001 and
    // centres exactly 1 apart touch.
    GameObject* mover = Box("mover", {0, 0, -1.001f}, glm::vec3(1.0f), true);
    Box("wall", {0, 0, 0});
    EXPECT_TRUE(StepEvents().empty());  // 0.001 apart
    mover->transform().localPosition = {0, 0, -1.0f};
    EXPECT_EQ(StepEvents(), (Events{"mover.CollisionEnter(wall)", "wall.CollisionEnter(mover)"}));
    // A gap of 0.01 is enough to end the contact at the next step.
    mover->transform().localPosition = {0, 0, -1.01f};
    EXPECT_EQ(StepEvents(), (Events{"mover.CollisionExit(wall)", "wall.CollisionExit(mover)"}));
}

TEST_F(PhysicsTest, ReportsReachTheColliderObjectAndItsBodyObject) {
    // bus root with the body; its bumper is a child collider with its own probe
    GameObject* bus = NewObject("bus");
    // The root has a body but no collider of its own. The colliders of its children belong to this
    // body, and that is why the root hears their contacts.
    bus->AddComponent<Rigidbody>();
    bus->AddComponent<Probe>();
    GameObject* bumper = Box("bumper", {0, 0, 2}, glm::vec3(1.0f), false, false, bus);
    Box("body", {0, 0, 0}, {1, 1, 4}, false, false, bus);  // overlaps the bumper, but on the same body
    GameObject* car = Box("car", {0, 0, 10}, glm::vec3(1.0f), true);
    EXPECT_TRUE(StepEvents().empty());

    // The car now spans z 2.4 to 3.4. It overlaps the bumper, which ends at 2.5, but not the
    // "body" box, which ends at 2, so there is only one pair.
    car->transform().localPosition = {0, 0, 2.9f};
    // The bumper and the bus root are both told of the one contact, while the car hears the name
    // of the collider's object, not that of the root.
    EXPECT_EQ(StepEvents(),
              (Events{"bumper.CollisionEnter(car)", "bus.CollisionEnter(car)", "car.CollisionEnter(bumper)"}));
    // Each side is handed the other side's body, even where the collider sits on a child object.
    EXPECT_EQ(bus->GetComponent<Probe>()->lastRigidbody, car->GetComponent<Rigidbody>());
    EXPECT_EQ(car->GetComponent<Probe>()->lastRigidbody, bus->GetComponent<Rigidbody>());

    // an inactive component on the receiving object is not told
    bus->GetComponent<Probe>()->SetEnabled(false);
    car->transform().localPosition = {0, 0, 10};
    // The contact still ends for the other two; only the entry of the disabled probe is missing.
    EXPECT_EQ(StepEvents(), (Events{"bumper.CollisionExit(car)", "car.CollisionExit(bumper)"}));
    (void)bumper;
}

// ---------------------------------------------------------------- normals

TEST_F(PhysicsTest, ContactNormalsPointFromTheOtherBoxTowardsTheReceiver) {
    // moverNormal is the normal the mover must receive; the other car must receive its opposite.
    struct Case {
        const char* name;
        glm::vec3 moverTo;  // the mover (a bus-sized body) steps from the origin to here
        float moverYaw;
        glm::vec3 otherAt;
        float otherYaw;
        glm::vec3 moverNormal;
    };
    const glm::vec3 size(2.0f, 2.0f, 4.0f);
    // Each move leaves an overlap of 0.2 on one axis. In the first case the mover's front reaches
    // 0.5 + 2 = 2.5 and the other's rear is at 4.3 - 2 = 2.3. The other axes overlap by far more,
    // so the normal has to lie on the axis of the hit. It is a world direction, so turning a car
    // by 180 degrees must not change it.
    const Case cases[] = {
        {"straight hit on the front", {0, 0, 0.5f}, 0.0f, {0, 0, 4.3f}, 0.0f, {0, 0, -1}},
        {"front of a car turned round", {0, 0, 0.5f}, 0.0f, {0, 0, 4.3f}, 180.0f, {0, 0, -1}},
        {"two cars turned round", {0, 0, 0.5f}, 180.0f, {0, 0, 4.3f}, 180.0f, {0, 0, -1}},
        {"rear-ended", {0, 0, -0.5f}, 0.0f, {0, 0, -4.3f}, 0.0f, {0, 0, 1}},
        {"side swipe to the right", {0.5f, 0, 0}, 0.0f, {2.3f, 0, 1.0f}, 0.0f, {-1, 0, 0}},
        {"side swipe to the left", {-0.5f, 0, 0}, 0.0f, {-2.3f, 0, -1.0f}, 0.0f, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Bullet orders a pair by when its boxes joined the broadphase: try both orders
        for (bool moverRejoins : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (moverRejoins ? ", mover rejoined" : ""));
            GameObject* bus = Box("bus", {0, 0, 0}, size, true);
            bus->transform().SetEulerAngles({0, c.moverYaw, 0});
            GameObject* car = Box("car", c.otherAt, size, true);
            car->transform().SetEulerAngles({0, c.otherYaw, 0});
            EXPECT_TRUE(StepEvents().empty());
            if (moverRejoins) {
                // The layer change makes the mover's box join the broadphase again, now after the
                // car's. The reports and normals below must come out the same either way.
                bus->layer = 1;
                EXPECT_TRUE(StepEvents().empty());
            }
            bus->transform().localPosition = c.moverTo;
            // An assertion that stops the test, because the contact lists read below are filled
            // only if both reports arrived.
            ASSERT_EQ(StepEvents(), (Events{"bus.CollisionEnter(car)", "car.CollisionEnter(bus)"}));

            const auto& mine = bus->GetComponent<Probe>()->lastContacts;
            const auto& theirs = car->GetComponent<Probe>()->lastContacts;
            ASSERT_FALSE(mine.empty());
            // Both sides must list the same contacts, since the loop compares them index by index.
            ASSERT_EQ(mine.size(), theirs.size());
            for (size_t i = 0; i < mine.size(); ++i) {
                // exact: the crash rule tests n.x = 0 and n.z = -1
                EXPECT_EQ(mine[i].normal.x, c.moverNormal.x);
                EXPECT_EQ(mine[i].normal.y, c.moverNormal.y);
                EXPECT_EQ(mine[i].normal.z, c.moverNormal.z);
                // Negation turns zeros into -0.0, which still compare equal to 0.0.
                EXPECT_EQ(theirs[i].normal, -c.moverNormal);
                // Separation is negative while the boxes overlap and zero where they just touch.
                EXPECT_LE(mine[i].separation, 0.0f);
                EXPECT_EQ(mine[i].thisCollider, bus->GetComponent<Collider>());
                // Each report is written from its receiver's side: thisCollider is its own
                // collider and otherCollider the one it met.
                EXPECT_EQ(mine[i].otherCollider, car->GetComponent<Collider>());
                EXPECT_EQ(theirs[i].thisCollider, car->GetComponent<Collider>());
            }
            DestroyImmediate(bus);
            DestroyImmediate(car);
        }
    }
}

// ---------------------------------------------------------------- raycasts

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderWithinReachAndMask) {
    GameObject* near = Box("near", {0, 0, 5});
    near->layer = 3;
    Box("far", {0, 0, 10});
    GameObject* zone = Box("zone", {0, 0, 2}, glm::vec3(1.0f), false, true);  // a trigger
    Box("aside", {3, 0, 3});
    // No step runs before the casts, so the new positions have to be handed to the physics world
    // here.
    rt.physics().SyncTransforms();

    RaycastHit hit;
    // The direction has length 2, yet the distance is 4.5 in world units: the box centre at 5 less
    // its half size of 0.5.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, &hit, 25.0f));  // direction is normalised
    EXPECT_EQ(hit.gameObject, near);
    EXPECT_EQ(hit.collider, near->GetComponent<Collider>());
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    EXPECT_EQ(hit.point, glm::vec3(0, 0, 4.5f));
    EXPECT_EQ(hit.normal, glm::vec3(0, 0, -1));

    // The mask holds one bit for each layer, so ~(1 << 3) means every layer except 3, the layer of
    // the nearest box.
    struct Case {
        const char* name;
        float maxDistance;
        int mask;
        bool triggers;
        const char* expect;  // nullptr: no hit
    };
    // The faces towards the ray lie at 1.5 for the zone, 4.5 for near and 9.5 for far. Reaches of
    // 4.4 and 4.6 fall on either side of the near face, and 9.4 stops just short of the far one.
    const Case cases[] = {
        {"reach ends before the first box", 4.4f, kAllLayers, false, nullptr},
        {"reach ends just inside the first box", 4.6f, kAllLayers, false, "near"},
        {"layer of the nearest box masked out", 25.0f, ~(1 << 3), false, "far"},
        {"only the nearest box's layer", 25.0f, 1 << 3, false, "near"},
        {"no layer", 25.0f, 0, false, nullptr},
        {"triggers asked for", 25.0f, kAllLayers, true, "zone"},
        {"beyond the far box", 9.4f, ~(1 << 3), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit h;
        const bool found = rt.physics().Raycast({0, 0, 0}, {0, 0, 1}, &h, c.maxDistance, c.mask, c.triggers);
        EXPECT_EQ(found, c.expect != nullptr);
        if (found && c.expect) {
            EXPECT_EQ(h.gameObject->name, c.expect);
        }
    }

    // a box to the side of the ray, a ray pointing away, a degenerate direction
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, 25.0f));
    // A zero direction cannot be normalised and has to come back as no hit.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 25.0f));
    // The ray runs along z = 3, between the zone and the near box, and meets the side box at x =
    // 2.5.
    ASSERT_TRUE(Physics::Raycast({0, 0, 3}, {1, 0, 0}, &hit, 8.0f));
    EXPECT_EQ(hit.gameObject->name, "aside");
    EXPECT_EQ(hit.normal, glm::vec3(-1, 0, 0));

    // Hits come back sorted by distance, and the trigger zone is among them only because the last
    // argument asks for triggers.
    auto all = rt.physics().RaycastAll({0, 0, 0}, {0, 0, 1}, 25.0f, kAllLayers, true);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].gameObject, zone);
    EXPECT_EQ(all[1].gameObject, near);
    EXPECT_EQ(all[2].gameObject->name, "far");
}

TEST_F(PhysicsTest, RayStartingInsideABoxSeesWhatLiesBeyondIt) {
    // The box reaches from -2 to 2 in z and -1 to 1 in x, so rays from z = 1.5 start inside it and
    // must not report it.
    GameObject* own = Box("own", {0, 0, 0}, {2, 2, 4}, true);
    Box("ahead", {0, 0, 10});
    Box("left", {-4, 0, 1.5f});
    rt.physics().SyncTransforms();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 1.5f}, {0, 0, 1}, &hit, 25.0f));
    EXPECT_EQ(hit.gameObject->name, "ahead");
    // The left box covers z 1 to 2 and its near face is at x = -3.5, so the ray leaves its own box
    // at x = -1 and hits 3.5 away.
    ASSERT_TRUE(Physics::Raycast({0, 0, 1.5f}, {-1, 0, 0}, &hit, 8.0f));
    EXPECT_EQ(hit.gameObject->name, "left");
    // from outside, the vehicle's own box counts like any other
    ASSERT_TRUE(Physics::Raycast({-2, 0, 2.5f}, {1, 0, -1}, &hit, 8.0f));
    EXPECT_EQ(hit.gameObject, own);
    EXPECT_EQ(hit.normal, glm::vec3(-1, 0, 0));
    // The diagonal ray enters through the side at (-1, 0, 1.5), one unit along in x and one in z,
    // hence the square root of 2.
    EXPECT_FLOAT_EQ(hit.distance, std::sqrt(2.0f));
}

// A fan of rays must answer what RaycastAll answers ray by ray: the first hit it lists
// among the colliders the filter takes, including which of two boxes at one distance wins,
// with both the direct sweep (few colliders) and the broadphase (many).
TEST_F(PhysicsTest, AFanOfRaysFindsWhatEachRayFindsAlone) {
    auto field = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const float x = static_cast<float>((i * 7) % 13) - 6.0f;
            const float z = 4.0f + static_cast<float>((i * 5) % 17) * 3.0f;
            GameObject* g = Box((i % 3 == 0 ? "car" : "post") + std::to_string(i), {x, (i % 4) * 0.5f, z},
                                {1.5f + (i % 2), 1.0f, 2.0f + (i % 3)}, false, i % 11 == 5);
            if (i % 7 == 2) g->transform().SetEulerAngles({0.0f, 30.0f, 0.0f});
        }
        Box("car-twin-a", {20, 0, 10}, {2, 2, 2});
        Box("car-twin-b", {20, 0, 10}, {2, 2, 2});  // the same face at the same distance
        rt.physics().SyncTransforms();
    };
    const auto isCar = [](const Collider& c) { return c.gameObject()->name.rfind("car", 0) == 0; };
    for (int count : {40, 300}) {  // the second round adds to the first: past the direct sweep's limit
        SCOPED_TRACE(count);
        field(count);
        std::vector<glm::vec3> origins;
        for (float x = -7.0f; x <= 21.0f; x += 0.35f) origins.push_back({x, 0.25f, 0.0f});
        origins.push_back({std::nanf(""), 0.0f, 0.0f});  // a ray that sees nothing
        for (float reach : {12.0f, 60.0f}) {
            std::vector<RaycastHit> hits(origins.size());
            bool flags[200];
            ASSERT_LE(origins.size(), 200u);
            Physics::RaycastFan(origins, {0, 0, 2}, reach, isCar, hits, std::span<bool>(flags, origins.size()));
            int seen = 0;
            for (size_t r = 0; r < origins.size(); ++r) {
                const RaycastHit* first = nullptr;
                const auto all = Physics::RaycastAll(origins[r], {0, 0, 2}, reach);
                for (const RaycastHit& h : all)
                    if (isCar(*h.collider)) {
                        first = &h;
                        break;
                    }
                ASSERT_EQ(flags[r], first != nullptr) << "ray " << r;
                if (!first) continue;
                ++seen;
                EXPECT_EQ(hits[r].collider, first->collider) << "ray " << r;
                EXPECT_EQ(hits[r].point, first->point);
                EXPECT_EQ(hits[r].distance, first->distance);
                EXPECT_EQ(hits[r].normal, first->normal);
            }
            EXPECT_GT(seen, 5);  // the field is in the fan's way
        }
        RaycastHit twin;
        bool twinFound = false;
        const glm::vec3 o(20, 0, 0);
        Physics::RaycastFan(std::span<const glm::vec3>(&o, 1), {0, 0, 1}, 50.0f, isCar, std::span<RaycastHit>(&twin, 1),
                            std::span<bool>(&twinFound, 1));
        ASSERT_TRUE(twinFound);
        EXPECT_EQ(twin.collider, Physics::RaycastAll(o, {0, 0, 1}, 50.0f).front().collider);
    }
}

// A fan whose caller may not need its rays: it is shown just the colliders the filter takes
// in the rays' reach, with the bounds where the rays would meet them, and its answer decides
// whether the rays are cast; cast, they find what RaycastFan finds (direct sweep and
// broadphase alike).
TEST_F(PhysicsTest, AFanAsksWhetherItsRaysAreWorthCastingFirst) {
    const auto isCar = [](const Collider& c) { return c.gameObject()->name.rfind("car", 0) == 0; };
    Box("car-ahead", {0, 0, 10}, {2, 2, 4});
    Box("car-turned", {3, 0, 20}, {2, 2, 4})->transform().SetEulerAngles({0.0f, 30.0f, 0.0f});
    Box("post", {-2, 0, 6});
    Box("car-zone", {0, 0, 4}, {4, 4, 2}, false, true);  // a trigger: rays pass through it
    Box("car-aside", {40, 0, 10}, {2, 2, 4});            // far outside the fan
    Box("car-beyond", {0, 0, 200}, {2, 2, 4});           // past the rays' reach
    const std::vector<glm::vec3> origins = {{-1, 0, 0}, {0, 0, 0}, {2.5f, 0, 0}, {6, 0, 0}};
    for (int extra : {0, 300}) {  // the second round: past the direct sweep's limit
        SCOPED_TRACE(extra);
        for (int i = 0; i < extra; ++i) Box("filler" + std::to_string(i), {-60.0f - i % 20, 0, i * 1.0f});
        rt.physics().SyncTransforms();
        RaycastHit plain[4], hits[4];
        bool plainFound[4], found[4];
        int asked = 0;
        const auto countedCar = [&](const Collider& c) { return ++asked, isCar(c); };
        Physics::RaycastFan(origins, {0, 0, 1}, 50.0f, isCar, plain, plainFound);
        std::vector<std::string> shown;
        bool boundsHoldHits = true;
        for (bool cast : {true, false}) {
            shown.clear();
            asked = 0;
            Physics::RaycastFanIf(origins, {0, 0, 1}, 50.0f, countedCar,
                                  [&](std::span<const ColliderBounds> boxes) {
                                      for (const ColliderBounds& b : boxes) {
                                          shown.push_back(b.collider->gameObject()->name);
                                          for (int r = 0; r < 4; ++r)
                                              if (plainFound[r] && plain[r].collider == b.collider)
                                                  boundsHoldHits = boundsHoldHits &&
                                                                   glm::all(glm::lessThanEqual(b.lo, plain[r].point + 1e-4f)) &&
                                                                   glm::all(glm::greaterThanEqual(b.hi, plain[r].point - 1e-4f));
                                      }
                                      return cast;
                                  },
                                  hits, found);
            EXPECT_EQ(shown, (std::vector<std::string>{"car-ahead", "car-turned"}));
            EXPECT_LE(asked, 3);  // each collider in the fan's box at most once
            for (int r = 0; r < 4; ++r) {
                SCOPED_TRACE(r);
                ASSERT_EQ(found[r], cast && plainFound[r]);
                if (!found[r]) continue;
                EXPECT_EQ(hits[r].collider, plain[r].collider);
                EXPECT_EQ(hits[r].point, plain[r].point);
                EXPECT_EQ(hits[r].distance, plain[r].distance);
            }
        }
        EXPECT_TRUE(boundsHoldHits);
        EXPECT_TRUE(plainFound[0] && plainFound[1] && plainFound[2]);
        EXPECT_EQ(plain[1].gameObject->name, "car-ahead");
        // a fan with no car in reach: nothing to ask about, nothing found
        bool askedEmpty = false;
        Physics::RaycastFanIf(origins, {0, 0, -1}, 50.0f, isCar,
                              [&](std::span<const ColliderBounds>) { return askedEmpty = true; }, hits, found);
        EXPECT_FALSE(askedEmpty);
        EXPECT_FALSE(found[0] || found[1] || found[2] || found[3]);
    }
}

TEST_F(PhysicsTest, RaycastsSeeBoxesWhereTheLastStepLeftThem) {
    GameObject* box = Box("box", {0, 0, 5});
    rt.Step(0.02f);
    // Moving the object alone does not move its box in the physics world: the next cast still hits
    // at the old place.
    box->transform().localPosition = {0, 0, 50};
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
    rt.Step(0.02f);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
    box->transform().localPosition = {0, 0, 5};
    // Brings the box back without a step, so no game time passes and no contact reports are
    // needed.
    Physics::SyncTransforms();
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
}

// ---------------------------------------------------------------- leaving the world

TEST_F(PhysicsTest, SwitchingAColliderOffInsideAZoneEndsItsPair) {
    // a trigger zone with a body, like the zone that trails the bus
    Box("limit", {0, 0, 0}, {10, 10, 10}, true, true);
    // The piece has no body. The one on the zone is enough to form the pair.
    GameObject* piece = Box("piece", {0, 0, 2});
    auto* pieceCollider = piece->GetComponent<BoxCollider>();
    EXPECT_EQ(StepEvents(), (Events{"limit.TriggerEnter(piece)", "piece.TriggerEnter(limit)"}));

    pieceCollider->SetEnabled(false);  // the piece's object stays active and still hears
    // The end is reported by the next step, not by SetEnabled itself.
    EXPECT_EQ(StepEvents(), (Events{"limit.TriggerExit(piece)", "piece.TriggerExit(limit)"}));
    EXPECT_TRUE(StepEvents().empty());
    pieceCollider->SetEnabled(true);
    EXPECT_EQ(StepEvents(), (Events{"limit.TriggerEnter(piece)", "piece.TriggerEnter(limit)"}));

    piece->SetActive(false);  // an inactive object hears nothing; the zone does
    EXPECT_EQ(StepEvents(), (Events{"limit.TriggerExit(piece)"}));
    piece->SetActive(true);
    EXPECT_EQ(StepEvents(), (Events{"limit.TriggerEnter(piece)", "piece.TriggerEnter(limit)"}));

    // off and on again between two steps: the old overlap ends, a new one begins
    piece->SetActive(false);
    piece->SetActive(true);
    // Both changes fall between two steps, yet they are not cancelled out: the exits come first,
    // then the enters.
    EXPECT_EQ(StepEvents(), (Events{"limit.TriggerExit(piece)", "piece.TriggerExit(limit)", "limit.TriggerEnter(piece)",
                                    "piece.TriggerEnter(limit)"}));

    Destroy(piece);  // gone by the next step: nothing left to name, nobody is told
    EXPECT_TRUE(StepEvents().empty());
    // A destroyed collider must also leave the pair list, or a later step would report on an
    // object that is gone.
    EXPECT_EQ(rt.physics().touchingPairCount(), 0u);
    EXPECT_EQ(rt.physics().colliderCount(), 1u);
}

TEST_F(PhysicsTest, CallbacksMayDestroyOrSwitchOffWhatTheyTouch) {
    // Only the bus has a body, so the boxes stacked at z = 5 pair with the bus and not with each
    // other.
    GameObject* bus = Box("bus", {0, 0, 0}, glm::vec3(1.0f), true);
    GameObject* a = Box("a", {0, 0, 5});
    GameObject* b = Box("b", {0, 0, 5});
    Box("c", {0, 0, 5}, glm::vec3(1.0f), false, true);
    GameObject* d = Box("d", {0, 0, 5});
    Box("e", {0, 0, 5});
    // Handles rather than pointers: they turn empty when their object goes, which the hooks and
    // the checks at the end rely on.
    Ref<GameObject> aRef = a, bRef = b, busRef = bus;
    bus->GetComponent<Probe>()->onCollisionEnter = [&](const Collision& hit) {
        if (hit.gameObject == aRef.get()) Destroy(hit.gameObject);            // deferred, as the game does
        if (hit.gameObject == bRef.get()) DestroyImmediate(hit.gameObject);  // gone at once
    };
    // Switches off the collider of the trigger it has just met, in the middle of the round of
    // reports.
    bus->GetComponent<Probe>()->onTriggerEnter = [](Collider& other) { other.SetEnabled(false); };
    // d removes the bus while the bus's reports with e are still to come
    d->GetComponent<Probe>()->onCollisionEnter = [&](const Collision&) { DestroyImmediate(busRef.get()); };
    EXPECT_TRUE(StepEvents().empty());

    // One move starts all the overlaps in the same step. Their reports follow the order in which
    // the boxes were created, so d removes the bus before e has its turn.
    bus->transform().localPosition = {0, 0, 5};
    // a hears of its contact before the frame ends; b is gone before it can; c's object
    // still hears although its collider was switched off; nobody hears of e once the bus is gone
    EXPECT_EQ(StepEvents(), (Events{"bus.CollisionEnter(a)", "a.CollisionEnter(bus)", "bus.CollisionEnter(b)",
                                    "bus.TriggerEnter(c)", "c.TriggerEnter(bus)", "bus.CollisionEnter(d)",
                                    "d.CollisionEnter(bus)"}));
    // The deferred Destroy of a has also taken effect by the end of the frame.
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(bRef);
    EXPECT_FALSE(busRef);
    EXPECT_TRUE(StepEvents().empty());  // the bus's pairs end with no one left to name it
    EXPECT_EQ(rt.physics().colliderCount(), 2u);  // d and e; c's collider is off
    EXPECT_EQ(rt.physics().touchingPairCount(), 0u);
}

// ---------------------------------------------------------------- filtering

TEST_F(PhysicsTest, CollidersWithoutABodyAreNeverPairedWithEachOther) {
    // The separator lies wholly inside the road, so only the missing body keeps the two from being
    // reported.
    GameObject* road = Box("road", {0, 0, 0}, {10, 1, 10});
    GameObject* separator = Box("separator", {0, 0, 0});
    EXPECT_TRUE(StepEvents().empty());
    EXPECT_EQ(rt.physics().broadphasePairCount(), 0u);  // not even tested

    separator->AddComponent<Rigidbody>();  // a body added later counts from the next step
    // The road is named first although the separator owns the body.
    EXPECT_EQ(StepEvents(), (Events{"road.CollisionEnter(separator)", "separator.CollisionEnter(road)"}));
    EXPECT_EQ(rt.physics().broadphasePairCount(), 1u);
    (void)road;
}

TEST_F(PhysicsTest, IgnoredLayersNeverReportEachOther) {
    rt.physics().IgnoreLayerCollision(8, 9);
    // Set as (8, 9) and read as (9, 8): the rule has no order. The next line checks that layer 8
    // still meets itself.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
    GameObject* bus = Box("bus", {0, 0, 0}, glm::vec3(1.0f), true);
    bus->layer = 8;
    GameObject* kid = Box("kid", {0, 0, 0.5f});
    kid->layer = 9;
    EXPECT_TRUE(StepEvents().empty());

    kid->layer = 10;  // a layer change counts from the next step
    EXPECT_EQ(StepEvents(), (Events{"bus.CollisionEnter(kid)", "kid.CollisionEnter(bus)"}));
    Physics::IgnoreLayerCollision(8, 10);  // ignoring while they touch ends the pair
    EXPECT_EQ(StepEvents(), (Events{"bus.CollisionExit(kid)", "kid.CollisionExit(bus)"}));
    // Passing false lifts the rule. The boxes have not moved, so the overlap counts as a new one
    // and begins again.
    Physics::IgnoreLayerCollision(8, 10, false);
    EXPECT_EQ(StepEvents(), (Events{"bus.CollisionEnter(kid)", "kid.CollisionEnter(bus)"}));
}

TEST_F(PhysicsTest, TemplatesStayOutOfTheWorldAndCopiesJoinIt) {
    GameObject* tmpl = rt.CreateTemplate("car");
    tmpl->AddComponent<Rigidbody>();
    tmpl->AddComponent<BoxCollider>();
    tmpl->AddComponent<Probe>();
    Box("wall", {0, 0, 0});
    // Only the wall counts: the template's collider never enters the world, although the template
    // has a body and sits where the wall is.
    EXPECT_EQ(rt.physics().colliderCount(), 1u);
    EXPECT_TRUE(StepEvents().empty());

    GameObject* copy = Instantiate(*tmpl, glm::vec3(0, 0, 0.5f), glm::quat(1, 0, 0, 0));
    // The copy joins during Instantiate, before any step, but its first contact is reported only
    // by the step that follows.
    EXPECT_EQ(rt.physics().colliderCount(), 2u);
    EXPECT_EQ(StepEvents(), (Events{"wall.CollisionEnter(car)", "car.CollisionEnter(wall)"}));
    EXPECT_EQ(copy->GetComponent<BoxCollider>()->physicsHandle != nullptr, true);
    // The handle is set only on the collider that has joined the world, so copying must not give
    // the template one.
    EXPECT_EQ(tmpl->GetComponent<BoxCollider>()->physicsHandle, nullptr);
}

}  // namespace
