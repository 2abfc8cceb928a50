// Temporary no-op world until the Bullet-backed one lands.
#include "host/Physics.h"

#include "host/Runtime.h"

namespace host {
struct PhysicsWorld::Impl {};
const std::string& Collision::tag() const { return gameObject->tag; }
const std::string& Collision::name() const { return gameObject->name; }
Transform& Collision::transform() const { return gameObject->transform(); }
Transform& RaycastHit::transform() const { return gameObject->transform(); }
Collider::~Collider() = default;
void Collider::OnEnable() {}
void Collider::OnDisable() {}
void BoxCollider::WorldBox(glm::vec3& c, glm::vec3& h, glm::quat& r) const {
    c = transform().TransformPoint(center);
    h = size * 0.5f * transform().lossyScale();
    r = transform().rotation();
}
PhysicsWorld::PhysicsWorld(Runtime&) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::Step() {}
void PhysicsWorld::Add(Collider*) {}
void PhysicsWorld::Remove(Collider*) {}
bool PhysicsWorld::Raycast(const glm::vec3&, const glm::vec3&, RaycastHit*, float, int, bool) { return false; }
void PhysicsWorld::IgnoreLayerCollision(int, int, bool) {}
bool PhysicsWorld::GetIgnoreLayerCollision(int, int) const { return false; }
bool Physics::Raycast(const glm::vec3& o, const glm::vec3& d, RaycastHit* h, float m, int mask) {
    return Runtime::Current().physics().Raycast(o, d, h, m, mask);
}
void Physics::IgnoreLayerCollision(int a, int b, bool i) { Runtime::Current().physics().IgnoreLayerCollision(a, b, i); }
}  // namespace host
