#pragma once
// Colliders, triggers, contact reports and raycasts on Bullet's collision world (no
// dynamics: game code moves the objects, physics only finds what touches what).
//
// Rules the game can rely on:
// - A collider takes part while it is enabled on an active object of a live scene; it joins
//   the world when it becomes active and leaves it when it becomes inactive or is destroyed.
// - Each physics step, after every FixedUpdate, the colliders are moved to their objects'
//   transforms, the touching pairs are found and compared with the previous step's, and
//   begins and ends are reported: OnCollisionEnter/Exit for two solid colliders,
//   OnTriggerEnter/Exit when either of them is a trigger. Each overlap begins once and
//   ends once, however many steps it lasts. Exits are reported before enters.
// - A pair is considered only when at least one side has an enabled Rigidbody (on the
//   collider's object or an ancestor), the two sides do not share the same Rigidbody and
//   their layers are not ignored against each other. Two colliders without a body are
//   never even tested. isKinematic does not change what is reported.
// - Reports go to every active, enabled component of the collider's object and, when it
//   is a different object, of its Rigidbody's object.
// - A collider that is disabled, or whose object is deactivated, while it touches others
//   ends its pairs at the next step, and every side that still exists is told (so a zone
//   sees an object leave when the object is switched off inside it). A collider that has
//   been destroyed by then takes its pairs with it: the other side gets no exit, because
//   there is no collider left to name.
// - Raycasts see the colliders where the last physics step (or their
//   joining the world) put them; SyncTransforms() moves them to the transforms now.
#include "host/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace host {

class Runtime;
class Collider;
class Rigidbody;
class PhysicsWorld;

constexpr int kAllLayers = ~0;
constexpr int kLayerCount = 32;

struct ContactPoint {
    glm::vec3 point{0.0f};
    // Points away from the other collider, towards the one that receives the report: the
    // bus hitting a car straight in front gets (0, 0, -1).
    glm::vec3 normal{0.0f};
    float separation = 0.0f;  // negative while the boxes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a contact report tells the receiver about the other side. Valid during the callback.
struct Collision {
    GameObject* gameObject = nullptr;  // the other object (the one holding the other collider)
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other side's body, if any
    std::vector<ContactPoint> contacts;  // on enter; empty on exit
    const std::string& tag() const;
    const std::string& name() const;
    Transform& transform() const;
};

// A collider and its world bounds where the last physics step (or its joining the world)
// put it: the boxes rays see.
struct ColliderBounds {
    Collider* collider = nullptr;
    glm::vec3 lo{0.0f}, hi{0.0f};
};

struct RaycastHit {
    GameObject* gameObject = nullptr;
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // of the face the ray enters through
    float distance = 0.0f;
    Transform& transform() const;
};

// Marks an object (and the colliders below it) as a moving body; contacts and trigger
// overlaps are reported only for pairs where at least one side has a body. Reports go to
// the collider's own object and, when different, to the body's object.
class Rigidbody : public Behaviour<Rigidbody> {
public:
    bool isKinematic = true;
    bool useGravity = false;  // kept for scene data; there are no dynamics

    Rigidbody() = default;
    Rigidbody(const Rigidbody& o) : Behaviour(o), isKinematic(o.isKinematic), useGravity(o.useGravity) {}
    ~Rigidbody() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;  // the world this body is registered with
};

class Collider : public Component {
public:
    bool isTrigger = false;
    Rigidbody* attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

    Collider() = default;
    Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger) {}
    ~Collider() override;
    void OnEnable() override;
    void OnDisable() override;

    // world-space box of this collider (centre, half extents, rotation) for the physics world
    virtual void WorldBox(glm::vec3& centre, glm::vec3& halfExtents, glm::quat& rotation) const = 0;
    void* physicsHandle = nullptr;  // owned by the physics world
};

class BoxCollider : public Behaviour<BoxCollider, Collider> {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    void WorldBox(glm::vec3& centre, glm::vec3& halfExtents, glm::quat& rotation) const override;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Runtime& rt);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // After the physics-step callbacks: moves every collider to its object's transform,
    // detects overlaps and reports begins and ends (diff against the previous step).
    void Step();
    // Moves every collider to its object's transform now, for queries made before the
    // next step.
    void SyncTransforms();

    // Called by the colliders and bodies themselves as they become active and inactive.
    void Add(Collider* c);
    void Remove(Collider* c);
    void AddBody(Rigidbody* b);
    void RemoveBody(Rigidbody* b);

    // Nearest collider on the ray whose object's layer is in layerMask, within maxDistance
    // of origin (direction need not be normalised). A ray starting inside a box does not
    // see that box but goes on to whatever lies beyond it. Triggers only with hitTriggers.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance,
                 int layerMask = kAllLayers, bool hitTriggers = false);
    // Every collider on the ray, nearest first, with the same rules.
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                       int layerMask = kAllLayers, bool hitTriggers = false);
    // Rays of one direction and length from several origins, cast together: for each
    // origin, the nearest collider on its ray that `accept` takes, which is the first hit
    // RaycastAll lists among those `accept` takes (of two at the same distance, the one it
    // lists first). found[i] tells whether ray i has one, in hits[i]. `accept` is asked
    // at most once a collider, and must only read the scene.
    void RaycastFan(std::span<const glm::vec3> origins, const glm::vec3& direction, float maxDistance,
                    const std::function<bool(const Collider&)>& accept, std::span<RaycastHit> hits,
                    std::span<bool> found, int layerMask = kAllLayers, bool hitTriggers = false);

    // RaycastFan for a caller that may not need the rays: the colliders `accept` takes whose
    // bounds meet the box the rays lie in (every collider a ray can report, and some it
    // cannot) go to `worth` first, with those bounds, in the world's order; when it says
    // false no ray is cast and nothing is found, else the answer is RaycastFan's. `worth` is
    // not asked when there is no such collider (nothing is found then either); like
    // `accept`, it must only read the scene, and cast no rays of its own.
    void RaycastFanIf(std::span<const glm::vec3> origins, const glm::vec3& direction, float maxDistance,
                      const std::function<bool(const Collider&)>& accept,
                      const std::function<bool(std::span<const ColliderBounds>)>& worth, std::span<RaycastHit> hits,
                      std::span<bool> found, int layerMask = kAllLayers, bool hitTriggers = false);

    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    size_t colliderCount() const;
    size_t touchingPairCount() const;     // pairs touching after the last step
    size_t broadphasePairCount() const;   // pairs whose boxes Bullet is currently testing

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Facade as the game calls it.
struct Physics {
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance,
                        int layerMask = kAllLayers, bool hitTriggers = false);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                        int layerMask = kAllLayers) {
        return Raycast(origin, direction, nullptr, maxDistance, layerMask);
    }
    static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance, int layerMask = kAllLayers,
                                              bool hitTriggers = false);
    static void RaycastFan(std::span<const glm::vec3> origins, const glm::vec3& direction, float maxDistance,
                           const std::function<bool(const Collider&)>& accept, std::span<RaycastHit> hits,
                           std::span<bool> found, int layerMask = kAllLayers, bool hitTriggers = false);
    static void RaycastFanIf(std::span<const glm::vec3> origins, const glm::vec3& direction, float maxDistance,
                             const std::function<bool(const Collider&)>& accept,
                             const std::function<bool(std::span<const ColliderBounds>)>& worth,
                             std::span<RaycastHit> hits, std::span<bool> found, int layerMask = kAllLayers,
                             bool hitTriggers = false);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    static void SyncTransforms();
};

}  // namespace host
