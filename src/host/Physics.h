#pragma once
// Colliders, triggers, contact reports and raycasts on Bullet's collision world (no
// dynamics: game code moves the objects, physics only finds what touches what).
#include "host/Object.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace host {

class Runtime;
class Collider;
class Rigidbody;

constexpr int kAllLayers = ~0;

struct ContactPoint {
    glm::vec3 point{0.0f};
    // Points away from the other collider, towards the one that receives the report: the
    // bus hitting a car straight in front gets (0, 0, -1).
    glm::vec3 normal{0.0f};
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a contact report tells the receiver about the other side.
struct Collision {
    GameObject* gameObject = nullptr;  // the other object (the one holding the other collider)
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other side's body, if any
    std::vector<ContactPoint> contacts;
    const std::string& tag() const;
    const std::string& name() const;
    Transform& transform() const;
};

struct RaycastHit {
    GameObject* gameObject = nullptr;
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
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

    void Add(Collider* c);
    void Remove(Collider* c);

    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance,
                 int layerMask = kAllLayers, bool hitTriggers = false);
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Facade as the game calls it.
struct Physics {
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance,
                        int layerMask = kAllLayers);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                        int layerMask = kAllLayers) {
        return Raycast(origin, direction, nullptr, maxDistance, layerMask);
    }
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
};

}  // namespace host
