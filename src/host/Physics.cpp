// Bullet collision world: box colliders, the begin/end diff of touching pairs, raycasts.
#include "host/Physics.h"

#include "host/Runtime.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

namespace host {

namespace {

// Two boxes touch when one of their contact points is at most this far apart.
constexpr float kTouchDistance = 0.001f;
// Room kept around every box in the broadphase so that boxes that only just touch
// still become a pair.
constexpr float kAabbPadding = 0.02f;
// Longest ray handed to the broadphase (an "infinite" ray is cut here).
constexpr float kMaxRayLength = 1.0e7f;
// Rotation entries closer than this to 0 or ±1 are rounding noise of a quarter turn.
constexpr float kAxisSnap = 1.0e-6f;

constexpr int kBodyGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Adding +0 turns a negative zero into a positive one, so normals print and compare plainly.
glm::vec3 Tidy(const glm::vec3& v) { return v + glm::vec3(0.0f); }

bool ValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }
bool InMask(int layer, int mask) {
    return ValidLayer(layer) && ((static_cast<uint32_t>(mask) >> layer) & 1u) != 0;
}

// Rotation matrix of q. When every entry is within rounding of 0 or ±1 (a box turned by
// quarter turns, such as a car turned round to face the other way) the entries are made
// exact, so its faces stay exactly axis-aligned and so do the normals of straight hits.
glm::mat3 BasisOf(const glm::quat& q) {
    glm::mat3 m = glm::mat3_cast(q);
    bool quarterTurns = true;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            const float a = std::fabs(m[c][r]);
            if (!(a < kAxisSnap || std::fabs(a - 1.0f) < kAxisSnap)) quarterTurns = false;
        }
    if (quarterTurns)
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) {
                const float v = m[c][r];
                m[c][r] = std::fabs(v) < kAxisSnap ? 0.0f : (v > 0.0f ? 1.0f : -1.0f);
            }
    return m;
}

btMatrix3x3 ToBt(const glm::mat3& m) {
    // glm is column-major (m[column][row]); btMatrix3x3 takes rows
    return {m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]};
}

// One collider in the world.
struct Entry {
    PhysicsWorld* world = nullptr;
    Collider* collider = nullptr;  // valid while registered: it leaves before it is destroyed
    Ref<Collider> colliderRef;
    Ref<GameObject> objectRef;
    uint64_t serial = 0;  // a new one for every time a collider joins: pairs are told apart by it
    size_t index = 0;     // in Impl::entries

    btBoxShape shape{btVector3(0.5f, 0.5f, 0.5f)};
    btCollisionObject object;

    // the box as last placed
    bool placed = false;
    glm::vec3 centre{0.0f};
    glm::vec3 half{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::mat3 basis{1.0f};
    bool axisAligned = true;  // basis is the identity
    glm::vec3 lo{0.0f}, hi{0.0f};  // world bounds of the box

    // what the broadphase filter was last given
    bool active = false;  // enabled, on an active live object, with a finite box
    bool trigger = false;
    int layer = 0;
    Rigidbody* body = nullptr;
    uint32_t filterVersion = 0;
};

Entry* EntryOf(const btCollisionObject* o) { return o ? static_cast<Entry*>(o->getUserPointer()) : nullptr; }
Entry* EntryOf(const btBroadphaseProxy* p) {
    return p ? EntryOf(static_cast<const btCollisionObject*>(p->m_clientObject)) : nullptr;
}

// A pair touching after a step, oriented by serial: side 0 has the lower one.
struct PairRecord {
    uint64_t key[2] = {0, 0};
    bool trigger = false;
    Ref<Collider> collider[2];
    Ref<GameObject> object[2];
    Ref<Rigidbody> body[2];
    Ref<GameObject> bodyObject[2];
    Rigidbody* bodySeen[2] = {nullptr, nullptr};
};

struct Touch {
    Entry* entry[2];
    const btPersistentManifold* manifold;  // none for a trigger pair
    bool swapped;                          // entry[0] is the manifold's body 1
};

struct Report {
    bool enter = false;
    std::unique_ptr<PairRecord> exited;  // the record of an ended pair, kept for its handles
    const PairRecord* pair = nullptr;
    std::vector<ContactPoint> contacts;  // as side 0 sees them
};

bool KeyLess(const uint64_t a0, const uint64_t a1, const uint64_t b0, const uint64_t b1) {
    return a0 != b0 ? a0 < b0 : a1 < b1;
}

// Entry of a ray into a box (in the box's frame); false when missed, behind, beyond
// maxDistance, or when the ray starts inside.
bool RayBox(const Entry& e, const glm::vec3& origin, const glm::vec3& dir, float maxDistance, float& distance,
            glm::vec3& normal) {
    const glm::mat3 toLocal = glm::transpose(e.basis);
    const glm::vec3 o = toLocal * (origin - e.centre);
    const glm::vec3 d = toLocal * dir;
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    int axis = -1;
    float faceSign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float h = e.half[i];
        if (std::fabs(d[i]) < 1.0e-12f) {
            if (o[i] < -h || o[i] > h) return false;
            continue;
        }
        float t1 = (-h - o[i]) / d[i];
        float t2 = (h - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
            faceSign = d[i] > 0.0f ? -1.0f : 1.0f;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    if (axis < 0 || tNear < 0.0f || tNear > maxDistance) return false;
    glm::vec3 local(0.0f);
    local[axis] = faceSign;
    distance = tNear;
    normal = Tidy(e.basis * local);
    return true;
}

// Separating-axis test of two oriented boxes: true when no axis separates them by more
// than `tolerance`. Trigger pairs need only this; they carry no contact points.
bool BoxesOverlap(const Entry& a, const Entry& b, float tolerance) {
    for (int k = 0; k < 3; ++k)
        if (a.lo[k] > b.hi[k] + tolerance || b.lo[k] > a.hi[k] + tolerance) return false;
    if (a.axisAligned && b.axisAligned) return true;  // the bounds are the boxes
    const glm::mat3& A = a.basis;
    const glm::mat3& B = b.basis;
    const glm::vec3& ea = a.half;
    const glm::vec3& eb = b.half;
    const glm::vec3 d = b.centre - a.centre;
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(A[i], B[j]);
            AbsR[i][j] = std::fabs(R[i][j]) + 1.0e-6f;  // keeps near-parallel edges from fooling the cross axes
        }
    const float t[3] = {glm::dot(d, A[0]), glm::dot(d, A[1]), glm::dot(d, A[2])};
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > ea[i] + eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2] + tolerance)
            return false;
    for (int j = 0; j < 3; ++j) {
        const float dist = std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]);
        if (dist > ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j] + eb[j] + tolerance) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float dist = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            const float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            const float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            if (dist > ra + rb + tolerance) return false;
        }
    }
    return true;
}

// Narrow phase of the pairs the broadphase found: boxes that do not overlap are dropped
// at once; overlapping trigger pairs need nothing more (they carry no contact points);
// overlapping solid pairs that were already touching after the last step need nothing
// more either (contact points are reported only when a pair begins); the other
// overlapping solid pairs go to Bullet's box-box contact generation and its manifolds.
class Dispatcher final : public btCollisionDispatcher {
public:
    explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) { setNearCallback(Near); }
    std::vector<std::pair<Entry*, Entry*>> triggerPairs;  // overlapping this step
    std::vector<std::pair<Entry*, Entry*>> keptPairs;     // solid, touching before and overlapping still
    // Serial keys (lower first) of the pairs touching after the last step, sorted.
    const std::vector<std::pair<uint64_t, uint64_t>>* touchingBefore = nullptr;

private:
    bool WasTouching(const Entry& a, const Entry& b) const {
        if (!touchingBefore || touchingBefore->empty()) return false;
        const std::pair<uint64_t, uint64_t> key =
            a.serial < b.serial ? std::make_pair(a.serial, b.serial) : std::make_pair(b.serial, a.serial);
        return std::binary_search(touchingBefore->begin(), touchingBefore->end(), key);
    }
    static void Near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        Entry* a = EntryOf(pair.m_pProxy0);
        Entry* b = EntryOf(pair.m_pProxy1);
        if (!a || !b || !BoxesOverlap(*a, *b, kTouchDistance)) return;
        auto& self = static_cast<Dispatcher&>(d);
        if (a->trigger || b->trigger) {
            self.triggerPairs.emplace_back(a, b);
            return;
        }
        if (self.WasTouching(*a, *b)) {
            self.keptPairs.emplace_back(a, b);
            return;
        }
        defaultNearCallback(pair, d, info);
    }
};

}  // namespace

// ---------------------------------------------------------------- world state

struct PhysicsWorld::Impl final : btOverlapFilterCallback {
    explicit Impl(PhysicsWorld& o) : owner(o) {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(this);
        broadphase.m_cupdates = 100;  // drop every pair whose boxes parted, each step
        // a moving box's broadphase entry reaches half its length ahead, so it is
        // refreshed (and tested against the others again) only every few steps
        broadphase.m_prediction = 1.0f;
    }
    ~Impl() override {
        for (auto& e : entries) {
            world.removeCollisionObject(&e->object);
            e->collider->physicsHandle = nullptr;
        }
        entries.clear();
        rayBounds.clear();
    }

    // Bullet's pools start at 4096 contact manifolds and 4096 pair algorithms (4 MB, every
    // page written when the world is made); a run has a few dozen pairs at a time. Past
    // the pools Bullet takes memory from the heap, so a larger scene only costs a little.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config{PoolSizes()};
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    std::vector<std::unique_ptr<Entry>> entries;
    // World bounds of each entry as last placed, index for index with `entries`: what a
    // ray tests first, kept together so that a ray runs through them in one sweep.
    struct Bounds {
        glm::vec3 lo, hi;
    };
    std::vector<Bounds> rayBounds;
    std::unordered_map<const GameObject*, Rigidbody*> bodies;
    uint32_t ignored[kLayerCount] = {};
    uint32_t filterVersion = 1;
    uint64_t nextSerial = 1;

    std::vector<std::unique_ptr<PairRecord>> pairs;  // touching after the last step, sorted by key
    std::vector<std::unique_ptr<PairRecord>> nextPairs;
    std::vector<Touch> touches;
    std::vector<std::pair<uint64_t, uint64_t>> touchingKeys;  // of `pairs`, for the narrow phase
    bool dispatching = false;  // a callback stepping the world again is ignored

    // ---- filter: which boxes Bullet pairs up at all

    bool Ignored(int a, int b) const { return ValidLayer(a) && ValidLayer(b) && ((ignored[a] >> b) & 1u) != 0; }
    // at least one body, not both on the same body, layers not ignored
    bool CanPair(const Entry& a, const Entry& b) const { return a.body != b.body && !Ignored(a.layer, b.layer); }

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
            (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
            return false;  // two static colliders
        const Entry* a = EntryOf(p0);
        const Entry* b = EntryOf(p1);
        return a && b && CanPair(*a, *b);
    }

    Rigidbody* FindBody(const GameObject* g) const {
        if (bodies.empty()) return nullptr;
        for (; g; g = g->parent()) {
            auto it = bodies.find(g);
            if (it != bodies.end()) return it->second;
        }
        return nullptr;
    }

    void Insert(Entry& e) {
        const int group = e.body ? kBodyGroup : kStaticGroup;
        const int mask = e.body ? btBroadphaseProxy::AllFilter : btBroadphaseProxy::AllFilter ^ kStaticGroup;
        world.addCollisionObject(&e.object, group, mask);
        SetAabb(e);
    }

    void SetAabb(Entry& e) {
        const glm::vec3 pad(kAabbPadding);
        broadphase.setAabb(e.object.getBroadphaseHandle(), ToBt(e.lo - pad), ToBt(e.hi + pad), &dispatcher);
    }

    // Reads the collider's box from its transform; true when it moved or changed size.
    bool Place(Entry& e) {
        glm::vec3 c, h;
        glm::quat r;
        e.collider->WorldBox(c, h, r);
        h = glm::abs(h);
        const bool finite = Finite(c) && Finite(h) && Finite(r) && glm::dot(r, r) > 0.0f;
        e.active = finite && e.collider->isActiveAndEnabled();
        if (!finite) return false;
        if (e.placed && c == e.centre && h == e.half && r == e.rotation) return false;
        if (!e.placed || h != e.half) e.shape.setImplicitShapeDimensions(ToBt(h));  // margin is 0
        btTransform t = e.object.getWorldTransform();
        if (!e.placed || r != e.rotation) {
            e.rotation = r;
            e.basis = BasisOf(glm::normalize(r));
            e.axisAligned = e.basis == glm::mat3(1.0f);
            t.setBasis(ToBt(e.basis));
        }
        e.placed = true;
        e.centre = c;
        e.half = h;
        const glm::vec3 reach = e.axisAligned ? h
                                              : glm::abs(e.basis[0]) * h.x + glm::abs(e.basis[1]) * h.y +
                                                    glm::abs(e.basis[2]) * h.z;
        e.lo = c - reach;
        e.hi = c + reach;
        t.setOrigin(ToBt(c));
        e.object.setWorldTransform(t);
        return true;
    }

    void Sync(Entry& e) {
        if (Place(e)) SetAabb(e);
        rayBounds[e.index] = {e.lo, e.hi};
        e.trigger = e.collider->isTrigger;
        const GameObject* g = e.collider->gameObject();
        Rigidbody* body = FindBody(g);
        if (g->layer != e.layer || body != e.body || e.filterVersion != filterVersion) {
            e.layer = g->layer;
            e.body = body;
            e.filterVersion = filterVersion;
            // the broadphase keeps pairs it once accepted: re-insert to have it ask again
            world.removeCollisionObject(&e.object);
            Insert(e);
        }
    }

    void Add(Collider* c) {
        auto e = std::make_unique<Entry>();
        e->world = &owner;
        e->collider = c;
        e->colliderRef = c;
        e->objectRef = c->gameObject();
        e->serial = nextSerial++;
        e->index = entries.size();
        e->shape.setMargin(0.0f);
        e->object.setCollisionShape(&e->shape);
        e->object.setUserPointer(e.get());
        e->object.setActivationState(DISABLE_DEACTIVATION);
        e->trigger = c->isTrigger;
        Place(*e);
        e->layer = c->gameObject()->layer;
        e->body = FindBody(c->gameObject());
        e->filterVersion = filterVersion;
        Insert(*e);
        c->physicsHandle = e.get();
        rayBounds.push_back({e->lo, e->hi});
        entries.push_back(std::move(e));
    }

    void Remove(Entry* e) {
        world.removeCollisionObject(&e->object);
        e->collider->physicsHandle = nullptr;
        const size_t i = e->index;
        if (i + 1 != entries.size()) {
            std::swap(entries[i], entries.back());
            std::swap(rayBounds[i], rayBounds.back());
            entries[i]->index = i;
        }
        entries.pop_back();  // frees e
        rayBounds.pop_back();
    }

    // ---- the step

    void Detect() {
        world.computeOverlappingPairs();
        // fresh points every step: a pair touches exactly when its boxes overlap now
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) dispatcher.getManifoldByIndexInternal(i)->clearManifold();
        dispatcher.triggerPairs.clear();
        dispatcher.keptPairs.clear();
        touchingKeys.clear();
        for (const auto& p : pairs) touchingKeys.emplace_back(p->key[0], p->key[1]);  // pairs are sorted by key
        dispatcher.touchingBefore = &touchingKeys;
        dispatcher.dispatchAllCollisionPairs(broadphase.getOverlappingPairCache(), world.getDispatchInfo(), &dispatcher);
        dispatcher.touchingBefore = nullptr;

        touches.clear();
        auto consider = [this](Entry* a, Entry* b, const btPersistentManifold* m) {
            if (!a || !b || !a->active || !b->active || !CanPair(*a, *b)) return;
            if (a->serial < b->serial)
                touches.push_back({{a, b}, m, false});
            else
                touches.push_back({{b, a}, m, true});
        };
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            bool touching = false;
            for (int p = 0; p < m->getNumContacts() && !touching; ++p)
                touching = m->getContactPoint(p).getDistance() <= kTouchDistance;
            if (touching) consider(EntryOf(m->getBody0()), EntryOf(m->getBody1()), m);
        }
        for (auto& [a, b] : dispatcher.triggerPairs) consider(a, b, nullptr);
        for (auto& [a, b] : dispatcher.keptPairs) consider(a, b, nullptr);  // no points needed: not a begin
        std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
            return KeyLess(x.entry[0]->serial, x.entry[1]->serial, y.entry[0]->serial, y.entry[1]->serial);
        });
    }

    static void FillSide(PairRecord& r, int side, const Entry& e) {
        r.key[side] = e.serial;
        r.collider[side] = e.colliderRef;
        r.object[side] = e.objectRef;
        r.body[side] = e.body;
        r.bodyObject[side] = e.body ? e.body->gameObject() : nullptr;
        r.bodySeen[side] = e.body;
    }

    static std::vector<ContactPoint> Contacts(const Touch& t) {
        std::vector<ContactPoint> out;
        if (!t.manifold) return out;
        const btPersistentManifold& m = *t.manifold;
        for (int p = 0; p < m.getNumContacts(); ++p) {
            const btManifoldPoint& pt = m.getContactPoint(p);
            if (pt.getDistance() > kTouchDistance) continue;
            ContactPoint c;
            c.point = (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB())) * 0.5f;
            // Bullet's normal points from the manifold's body 1 towards its body 0
            const glm::vec3 n = ToGlm(pt.m_normalWorldOnB);
            c.normal = Tidy(t.swapped ? -n : n);
            c.separation = pt.getDistance();
            c.thisCollider = t.entry[0]->collider;
            c.otherCollider = t.entry[1]->collider;
            out.push_back(c);
        }
        return out;
    }

    void Step() {
        if (dispatching || (entries.empty() && pairs.empty())) return;
        for (auto& e : entries) Sync(*e);
        Detect();

        // diff against the previous step; reports are dispatched only once the new state stands
        std::vector<Report> reports;
        nextPairs.clear();
        size_t i = 0, j = 0;
        while (i < pairs.size() || j < touches.size()) {
            const bool havePair = i < pairs.size();
            const bool haveTouch = j < touches.size();
            const Touch* t = haveTouch ? &touches[j] : nullptr;
            if (haveTouch && j > 0 && touches[j - 1].entry[0] == t->entry[0] && touches[j - 1].entry[1] == t->entry[1]) {
                ++j;  // a second manifold of the same pair
                continue;
            }
            const bool pairFirst =
                havePair && (!haveTouch || KeyLess(pairs[i]->key[0], pairs[i]->key[1], t->entry[0]->serial,
                                                   t->entry[1]->serial));
            const bool touchFirst =
                haveTouch && (!havePair || KeyLess(t->entry[0]->serial, t->entry[1]->serial, pairs[i]->key[0],
                                                   pairs[i]->key[1]));
            if (pairFirst) {  // no longer touching
                Report r;
                r.pair = pairs[i].get();
                r.exited = std::move(pairs[i]);
                reports.push_back(std::move(r));
                ++i;
            } else if (touchFirst) {  // begins touching
                auto rec = std::make_unique<PairRecord>();
                FillSide(*rec, 0, *t->entry[0]);
                FillSide(*rec, 1, *t->entry[1]);
                rec->trigger = t->entry[0]->trigger || t->entry[1]->trigger;
                Report r;
                r.enter = true;
                r.pair = rec.get();  // stays put: records are not touched while reports go out
                r.contacts = Contacts(*t);
                reports.push_back(std::move(r));
                nextPairs.push_back(std::move(rec));
                ++j;
            } else {  // still touching
                PairRecord& r = *pairs[i];
                for (int s = 0; s < 2; ++s)
                    if (r.bodySeen[s] != t->entry[s]->body) FillSide(r, s, *t->entry[s]);
                nextPairs.push_back(std::move(pairs[i]));
                ++i;
                ++j;
            }
        }
        pairs.swap(nextPairs);
        nextPairs.clear();

        dispatching = true;
        for (Report& r : reports)
            if (!r.enter) Dispatch(r);
        for (Report& r : reports)
            if (r.enter) Dispatch(r);
        dispatching = false;
    }

    // ---- reports

    static void Dispatch(const Report& r) {
        Deliver(r, 0, r.contacts);
        std::vector<ContactPoint> flipped = r.contacts;
        for (ContactPoint& c : flipped) {
            c.normal = Tidy(-c.normal);
            std::swap(c.thisCollider, c.otherCollider);
        }
        Deliver(r, 1, flipped);
    }

    // Tells side `side` of the pair (its collider's object, then its body's object).
    static void Deliver(const Report& r, int side, const std::vector<ContactPoint>& contacts) {
        const PairRecord& p = *r.pair;
        const int other = 1 - side;
        if (!p.collider[other]) return;  // nothing left to name
        if (r.enter && !p.collider[side]) return;
        Send(r, side, p.object[side], contacts);
        if (p.bodyObject[side] && p.bodyObject[side].get() != p.object[side].get())
            Send(r, side, p.bodyObject[side], contacts);
    }

    // Every active, enabled component of `target`; every handle is checked before each
    // call because a callback may remove what the next one would use.
    static void Send(const Report& r, int side, const Ref<GameObject>& target, const std::vector<ContactPoint>& contacts) {
        const PairRecord& p = *r.pair;
        const int other = 1 - side;
        Collision collision;
        if (!p.trigger && r.enter) collision.contacts = contacts;
        for (size_t i = 0;; ++i) {
            GameObject* g = target.get();
            if (!g || i >= g->components().size()) return;
            Component* c = g->components()[i].get();
            if (!c->isActiveAndEnabled()) continue;
            Collider* o = p.collider[other].get();
            if (!o || (r.enter && !p.collider[side])) return;
            if (p.trigger) {
                if (r.enter)
                    c->OnTriggerEnter(*o);
                else
                    c->OnTriggerExit(*o);
                continue;
            }
            collision.gameObject = o->gameObject();
            collision.collider = o;
            collision.rigidbody = p.body[other].get();
            if (r.enter)
                c->OnCollisionEnter(collision);
            else
                c->OnCollisionExit(collision);
        }
    }

    // ---- queries

    struct RayCallback final : btBroadphaseRayCallback {
        glm::vec3 origin{0.0f}, dir{0.0f};
        float reach = 0.0f;
        int mask = kAllLayers;
        bool hitTriggers = false;
        RaycastHit* nearest = nullptr;
        bool found = false;
        std::vector<RaycastHit>* all = nullptr;

        bool process(const btBroadphaseProxy* proxy) override {
            Consider(EntryOf(proxy));
            return true;
        }
        // Cheap first test: the ray against a box's world bounds (a little widened, so
        // that no hit on the box's surface is lost to rounding). Made for each set of axes
        // the ray does not run along (bit k of Flat: axis k): those take two comparisons
        // each, come first and turn most boxes away.
        int flatAxes = 0;
        template <int Flat>
        [[gnu::always_inline]] bool MissesBoundsOf(const glm::vec3& boxLo, const glm::vec3& boxHi) const {
            constexpr float kPad = 1.0e-3f;
            for (int k = 0; k < 3; ++k)
                if ((Flat >> k) & 1)
                    if (origin[k] < boxLo[k] - kPad || origin[k] > boxHi[k] + kPad) return true;
            float t0 = 0.0f, t1 = reach;
            for (int k = 0; k < 3; ++k) {
                if ((Flat >> k) & 1) continue;
                const float lo = boxLo[k] - kPad, hi = boxHi[k] + kPad;
                const float inv = m_rayDirectionInverse[k];
                const float a = (lo - origin[k]) * inv, b = (hi - origin[k]) * inv;
                t0 = std::max(t0, std::min(a, b));
                t1 = std::min(t1, std::max(a, b));
                if (t0 > t1) return true;
            }
            return false;
        }
        bool MissesBounds(const glm::vec3& boxLo, const glm::vec3& boxHi) const {
            switch (flatAxes) {
                case 0: return MissesBoundsOf<0>(boxLo, boxHi);
                case 1: return MissesBoundsOf<1>(boxLo, boxHi);
                case 2: return MissesBoundsOf<2>(boxLo, boxHi);
                case 3: return MissesBoundsOf<3>(boxLo, boxHi);
                case 4: return MissesBoundsOf<4>(boxLo, boxHi);
                case 5: return MissesBoundsOf<5>(boxLo, boxHi);
                case 6: return MissesBoundsOf<6>(boxLo, boxHi);
                default: return MissesBoundsOf<7>(boxLo, boxHi);
            }
        }
        // Every entry whose bounds the ray meets, in order, to Consider.
        template <class B, class E>
        void Sweep(const std::vector<B>& bounds, const std::vector<E>& entries) {
            switch (flatAxes) {
                case 0: SweepOf<0>(bounds, entries); break;
                case 1: SweepOf<1>(bounds, entries); break;
                case 2: SweepOf<2>(bounds, entries); break;
                case 3: SweepOf<3>(bounds, entries); break;
                case 4: SweepOf<4>(bounds, entries); break;
                case 5: SweepOf<5>(bounds, entries); break;
                case 6: SweepOf<6>(bounds, entries); break;
                default: SweepOf<7>(bounds, entries); break;
            }
        }
        template <int Flat, class B, class E>
        void SweepOf(const std::vector<B>& bounds, const std::vector<E>& entries) {
            for (size_t i = 0; i < bounds.size(); ++i)
                if (!MissesBoundsOf<Flat>(bounds[i].lo, bounds[i].hi)) {
                    const Entry* e = &*entries[i];
                    if (prefiltered || Passes(e)) Hit(e);
                }
        }
        bool prefiltered = false;  // the swept colliders all pass already (a fan's)
        // A collider the ray may report: taken when it is in the world, of a wanted kind and
        // layer, and its bounds meet the ray (`Passes` without the bounds: the sweeps test
        // those themselves; a fan's colliders were sorted out before its rays).
        bool Passes(const Entry* e) const {
            return e && e->active && e->placed && !(e->collider->isTrigger && !hitTriggers) &&
                   InMask(e->collider->gameObject()->layer, mask);
        }
        void Consider(const Entry* e) {
            if (Passes(e) && !MissesBounds(e->lo, e->hi)) Hit(e);
        }
        void Hit(const Entry* e) {
            float t;
            glm::vec3 n;
            if (!RayBox(*e, origin, dir, reach, t, n)) return;
            if (!all && found && !(t < nearest->distance)) return;  // no nearer: nothing to record
            RaycastHit h;
            h.gameObject = e->collider->gameObject();
            h.collider = e->collider;
            h.point = origin + dir * t;
            h.normal = n;
            h.distance = t;
            if (all) all->push_back(h);
            if (!found || t < nearest->distance) *nearest = h;
            found = true;
        }
    };

    // Up to this many colliders a ray simply tests each box's bounds: cheaper than walking
    // the broadphase trees, whose long boxes (road, guards, zones) make every walk deep.
    static constexpr size_t kDirectRayEntries = 256;

    // A ray's callback, or false for a ray that sees nothing (not finite, no length, no reach).
    static bool Aim(RayCallback& cb, const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int mask,
                    bool hitTriggers) {
        if (!Finite(origin) || !Finite(direction) || !(maxDistance > 0.0f)) return false;
        const float length = glm::length(direction);
        if (!(length > 0.0f) || !std::isfinite(length)) return false;
        cb.origin = origin;
        cb.dir = direction / length;
        cb.reach = std::min(maxDistance, kMaxRayLength);
        cb.mask = mask;
        cb.hitTriggers = hitTriggers;
        for (int k = 0; k < 3; ++k) {
            cb.m_rayDirectionInverse[k] = cb.dir[k] == 0.0f ? BT_LARGE_FLOAT : 1.0f / cb.dir[k];
            cb.m_signs[k] = cb.m_rayDirectionInverse[k] < 0.0f;
        }
        cb.m_lambda_max = cb.reach;
        cb.flatAxes = (cb.dir.x == 0.0f ? 1 : 0) | (cb.dir.y == 0.0f ? 2 : 0) | (cb.dir.z == 0.0f ? 4 : 0);
        return true;
    }

    bool Cast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int mask, bool hitTriggers,
              RaycastHit* nearest, std::vector<RaycastHit>* all) {
        RaycastHit scratch;
        RayCallback cb;
        if (!Aim(cb, origin, direction, maxDistance, mask, hitTriggers)) return false;
        cb.nearest = nearest ? nearest : &scratch;
        cb.all = all;
        if (entries.size() <= kDirectRayEntries)
            cb.Sweep(rayBounds, entries);
        else
            broadphase.rayTest(ToBt(origin), ToBt(origin + cb.dir * cb.reach), cb);
        if (all) SortByDistance(*all);
        return cb.found;
    }

    // Nearest first; hits at the same distance keep their order (a few hits a ray: an
    // insertion sort, no buffer).
    static void SortByDistance(std::vector<RaycastHit>& hits) {
        for (size_t i = 1; i < hits.size(); ++i) {
            if (!(hits[i].distance < hits[i - 1].distance)) continue;
            RaycastHit h = hits[i];
            size_t j = i;
            for (; j > 0 && h.distance < hits[j - 1].distance; --j) hits[j] = hits[j - 1];
            hits[j] = h;
        }
    }

    void CastFan(std::span<const glm::vec3> origins, const glm::vec3& direction, float maxDistance, int mask,
                 bool hitTriggers, const std::function<bool(const Collider&)>& accept,
                 const std::function<bool(std::span<const ColliderBounds>)>* worth, std::span<RaycastHit> hits,
                 std::span<bool> found) {
        const size_t n = std::min({origins.size(), hits.size(), found.size()});
        std::fill(found.begin(), found.end(), false);
        // the box all the rays lie in, widened far beyond rounding: a collider outside it
        // meets none of them
        fanRays.resize(n);
        fanAimed.assign(n, false);
        glm::vec3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
        bool any = false;
        for (size_t r = 0; r < n; ++r) {
            RayCallback& cb = fanRays[r];
            if (!Aim(cb, origins[r], direction, maxDistance, mask, hitTriggers)) continue;
            fanAimed[r] = true;
            const glm::vec3 end = cb.origin + cb.dir * cb.reach;
            lo = glm::min(lo, glm::min(cb.origin, end));
            hi = glm::max(hi, glm::max(cb.origin, end));
            any = true;
        }
        if (!any) return;
        const glm::vec3 widen = glm::vec3(1.0f) + 1.0e-4f * glm::max(glm::abs(lo), glm::abs(hi));
        lo -= widen;
        hi += widen;
        // the colliders a ray of the fan may report: asked once each, in the order a ray
        // meets them, so that of two hits at one distance the same one wins
        fanBounds.clear();
        fanEntries.clear();
        fanCandidates.clear();
        for (size_t i = 0; i < entries.size(); ++i) {
            const Bounds& b = rayBounds[i];
            if (b.lo.x > hi.x || b.lo.y > hi.y || b.lo.z > hi.z || b.hi.x < lo.x || b.hi.y < lo.y || b.hi.z < lo.z)
                continue;
            Entry& e = *entries[i];
            if (!e.active || !e.placed || (e.collider->isTrigger && !hitTriggers)) continue;
            if (!InMask(e.collider->gameObject()->layer, mask) || !accept(*e.collider)) continue;
            fanBounds.push_back(b);
            fanEntries.push_back(&e);
            if (worth) fanCandidates.push_back({e.collider, b.lo, b.hi});
        }
        if (fanEntries.empty()) return;
        if (worth && !(*worth)(fanCandidates)) return;
        if (entries.size() > kDirectRayEntries) {
            // the broadphase lists hits in an order of its own: ray by ray, as RaycastAll
            std::vector<RaycastHit> all;
            for (size_t r = 0; r < n; ++r) {
                all.clear();
                Cast(origins[r], direction, maxDistance, mask, hitTriggers, nullptr, &all);
                for (const RaycastHit& h : all)
                    if (std::find(fanEntries.begin(), fanEntries.end(), h.collider->physicsHandle) !=
                        fanEntries.end()) {  // what `accept` took
                        hits[r] = h;
                        found[r] = true;
                        break;
                    }
            }
            return;
        }
        for (size_t r = 0; r < n; ++r) {
            if (!fanAimed[r]) continue;
            RayCallback& cb = fanRays[r];
            cb.nearest = &hits[r];
            cb.found = false;
            cb.all = nullptr;
            cb.prefiltered = true;
            cb.Sweep(fanBounds, fanEntries);
            found[r] = cb.found;
        }
    }
    // the colliders a fan may meet, in the world's order (kept to spare the allocations)
    std::vector<Bounds> fanBounds;
    std::vector<Entry*> fanEntries;
    std::vector<ColliderBounds> fanCandidates;
    std::vector<RayCallback> fanRays;  // a fan's rays as aimed, and which could be
    std::vector<bool> fanAimed;
};

// ---------------------------------------------------------------- small types

const std::string& Collision::tag() const { return gameObject->tag; }
const std::string& Collision::name() const { return gameObject->name; }
Transform& Collision::transform() const { return gameObject->transform(); }
Transform& RaycastHit::transform() const { return gameObject->transform(); }

// ---------------------------------------------------------------- components

Rigidbody::~Rigidbody() {
    if (world_) world_->RemoveBody(this);
}
void Rigidbody::OnEnable() {
    if (Runtime* rt = Runtime::CurrentOrNull(); rt && gameObject() && gameObject()->IsLive()) rt->physics().AddBody(this);
}
void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(this);
}

Collider::~Collider() {
    if (physicsHandle) static_cast<Entry*>(physicsHandle)->world->Remove(this);
}
void Collider::OnEnable() {
    if (Runtime* rt = Runtime::CurrentOrNull(); rt && gameObject() && gameObject()->IsLive()) rt->physics().Add(this);
}
void Collider::OnDisable() {
    if (physicsHandle) static_cast<Entry*>(physicsHandle)->world->Remove(this);
}

void BoxCollider::WorldBox(glm::vec3& c, glm::vec3& h, glm::quat& r) const {
    const Transform& t = transform();
    if (!t.parent()) {  // most colliders: no matrices needed
        r = t.localRotation;
        c = center == glm::vec3(0.0f) ? t.localPosition : t.localPosition + r * (center * t.localScale);
        h = size * 0.5f * t.localScale;
        return;
    }
    c = t.TransformPoint(center);
    h = size * 0.5f * t.lossyScale();
    r = t.rotation();
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(Runtime&) : impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [object, body] : impl_->bodies) body->world_ = nullptr;
}

void PhysicsWorld::Step() { impl_->Step(); }

void PhysicsWorld::SyncTransforms() {
    for (auto& e : impl_->entries) impl_->Sync(*e);
}

void PhysicsWorld::Add(Collider* c) {
    if (!c || c->physicsHandle || !c->gameObject() || !c->gameObject()->IsLive()) return;
    impl_->Add(c);
}

void PhysicsWorld::Remove(Collider* c) {
    if (!c || !c->physicsHandle) return;
    auto* e = static_cast<Entry*>(c->physicsHandle);
    if (e->world != this) return;
    impl_->Remove(e);
}

void PhysicsWorld::AddBody(Rigidbody* b) {
    if (!b || b->world_ || !b->gameObject()) return;
    if (impl_->bodies.emplace(b->gameObject(), b).second) b->world_ = this;
}

void PhysicsWorld::RemoveBody(Rigidbody* b) {
    if (!b || b->world_ != this) return;
    auto it = impl_->bodies.find(b->gameObject());
    if (it != impl_->bodies.end() && it->second == b) impl_->bodies.erase(it);
    b->world_ = nullptr;
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance,
                           int layerMask, bool hitTriggers) {
    return impl_->Cast(origin, direction, maxDistance, layerMask, hitTriggers, hit, nullptr);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, int layerMask, bool hitTriggers) {
    std::vector<RaycastHit> hits;
    impl_->Cast(origin, direction, maxDistance, layerMask, hitTriggers, nullptr, &hits);
    return hits;
}

void PhysicsWorld::RaycastFan(std::span<const glm::vec3> origins, const glm::vec3& direction, float maxDistance,
                              const std::function<bool(const Collider&)>& accept, std::span<RaycastHit> hits,
                              std::span<bool> found, int layerMask, bool hitTriggers) {
    impl_->CastFan(origins, direction, maxDistance, layerMask, hitTriggers, accept, nullptr, hits, found);
}

void PhysicsWorld::RaycastFanIf(std::span<const glm::vec3> origins, const glm::vec3& direction, float maxDistance,
                                const std::function<bool(const Collider&)>& accept,
                                const std::function<bool(std::span<const ColliderBounds>)>& worth,
                                std::span<RaycastHit> hits, std::span<bool> found, int layerMask, bool hitTriggers) {
    impl_->CastFan(origins, direction, maxDistance, layerMask, hitTriggers, accept, &worth, hits, found);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b)) return;
    if (GetIgnoreLayerCollision(a, b) == ignore) return;
    if (ignore) {
        impl_->ignored[a] |= 1u << b;
        impl_->ignored[b] |= 1u << a;
    } else {
        impl_->ignored[a] &= ~(1u << b);
        impl_->ignored[b] &= ~(1u << a);
    }
    ++impl_->filterVersion;  // every collider is re-filtered at the next step
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const { return impl_->Ignored(a, b); }

size_t PhysicsWorld::colliderCount() const { return impl_->entries.size(); }
size_t PhysicsWorld::touchingPairCount() const { return impl_->pairs.size(); }
size_t PhysicsWorld::broadphasePairCount() const {
    return static_cast<size_t>(impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
}

// ---------------------------------------------------------------- facade

bool Physics::Raycast(const glm::vec3& o, const glm::vec3& d, RaycastHit* h, float m, int mask, bool triggers) {
    return Runtime::Current().physics().Raycast(o, d, h, m, mask, triggers);
}
std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& o, const glm::vec3& d, float m, int mask, bool triggers) {
    return Runtime::Current().physics().RaycastAll(o, d, m, mask, triggers);
}
void Physics::RaycastFan(std::span<const glm::vec3> origins, const glm::vec3& direction, float maxDistance,
                         const std::function<bool(const Collider&)>& accept, std::span<RaycastHit> hits,
                         std::span<bool> found, int mask, bool triggers) {
    Runtime::Current().physics().RaycastFan(origins, direction, maxDistance, accept, hits, found, mask, triggers);
}
void Physics::RaycastFanIf(std::span<const glm::vec3> origins, const glm::vec3& direction, float maxDistance,
                           const std::function<bool(const Collider&)>& accept,
                           const std::function<bool(std::span<const ColliderBounds>)>& worth,
                           std::span<RaycastHit> hits, std::span<bool> found, int mask, bool triggers) {
    Runtime::Current().physics().RaycastFanIf(origins, direction, maxDistance, accept, worth, hits, found, mask,
                                              triggers);
}
void Physics::IgnoreLayerCollision(int a, int b, bool i) { Runtime::Current().physics().IgnoreLayerCollision(a, b, i); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return Runtime::Current().physics().GetIgnoreLayerCollision(a, b); }
void Physics::SyncTransforms() { Runtime::Current().physics().SyncTransforms(); }

}  // namespace host
