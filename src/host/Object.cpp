/*
 * Places scene objects in space and in their tree, and passes life-cycle changes on to the current
 * Runtime. World poses are worked out on demand by walking up the parents, so moving a parent
 * needs no notice to its children; the matrix alone is cached. A parent, or the scene for a root,
 * owns its children, and moving an object hands that ownership from one list to another. Tree and
 * flag changes are finished first and reported to the Runtime afterwards, and only for objects in
 * a live scene. Timers, coroutines, creation, removal and lookups by name or tag are handed to the
 * Runtime.
 */
#include "host/Object.h"

#include "host/Runtime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <glm/gtc/matrix_transform.hpp>

namespace host {

// ---------------------------------------------------------------- type numbers

int detail::TypeNumberOf(const std::type_info& type) {
    // Two type_info objects of one type (possible across shared libraries) just get two
    // numbers: each table then learns the same answer twice.
    static std::unordered_map<const std::type_info*, int> numbers;
    // The size is read before the insertion, so numbers run 0, 1, 2 … without gaps and can index
    // the cast tables directly. For a known type the insertion does nothing and the old number
    // stands.
    const auto [it, added] = numbers.try_emplace(&type, static_cast<int>(numbers.size()));
    (void)added;
    return it->second;
}

// ---------------------------------------------------------------- Transform

Transform* Transform::parent() const {
    return owner_->parent() ? &owner_->parent()->transform() : nullptr;
}

namespace {
// Stamps of made world matrices: never the same twice on a thread (a runtime and its scene
// live on one thread), so a parent made anew, or a new parent at an old one's address,
// never looks unchanged to its children.
thread_local uint64_t g_lastWorldStamp = 0;

// Compares bits, not values: a NaN matches itself and so does not force a rebuild at each call,
// while 0.0 against -0.0 merely costs one needless rebuild.
bool SameBits(const glm::vec3& a, const glm::vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const glm::quat& a, const glm::quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

// Brings the parent chain up to date first, then rebuilds this matrix only if a local value, the
// parent or the parent's stamp differs. A rebuild takes a new stamp, which in turn makes the
// children rebuild when they are next asked. The reference points into the cache, so a later call
// may change what it shows.
const glm::mat4& Transform::WorldMatrix() const {
    const Transform* p = parent();
    const glm::mat4* parentMatrix = p ? &p->WorldMatrix() : nullptr;
    // Must be read after the parent's WorldMatrix() call above, which may have just renewed the
    // stamp.
    const uint64_t parentStamp = p ? p->world_.stamp : 0;
    WorldCache& w = world_;
    if (w.stamp != 0 && w.parent == p && w.parentStamp == parentStamp && SameBits(w.position, localPosition) &&
        SameBits(w.rotation, localRotation) && SameBits(w.scale, localScale))
        return w.matrix;
    // Scale acts first, then rotation, then translation.
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                        glm::scale(glm::mat4(1.0f), localScale);
    w.matrix = parentMatrix ? *parentMatrix * m : m;
    w.position = localPosition;
    w.rotation = localRotation;
    w.scale = localScale;
    w.parent = p;
    w.parentStamp = parentStamp;
    // Incremented before use, so the first stamp is 1 and 0 stays free to mean no matrix yet, or
    // no parent.
    w.stamp = ++g_lastWorldStamp;
    return w.matrix;
}

glm::mat4 Transform::localToWorldMatrix() const { return WorldMatrix(); }

// Needs just the parent's matrix, so this transform's own cache is neither checked nor rebuilt.
glm::vec3 Transform::position() const {
    if (Transform* p = parent()) return glm::vec3(p->WorldMatrix() * glm::vec4(localPosition, 1.0f));
    return localPosition;
}

// Takes the world point back through the parent's matrix, which must be invertible: a zero scale
// anywhere above leaves no answer.
void Transform::SetPosition(const glm::vec3& world) {
    if (Transform* p = parent())
        localPosition = glm::vec3(glm::inverse(p->WorldMatrix()) * glm::vec4(world, 1.0f));
    else
        localPosition = world;
}

// Multiplies the rotations down the chain without going through the matrix, so scale has no part
// in it.
glm::quat Transform::rotation() const {
    if (Transform* p = parent()) return p->rotation() * localRotation;
    return localRotation;
}

void Transform::SetRotation(const glm::quat& world) {
    // Normalized so that rounding does not build up over repeated sets.
    if (Transform* p = parent())
        localRotation = glm::normalize(glm::inverse(p->rotation()) * world);
    else
        localRotation = glm::normalize(world);
}

glm::quat Transform::Euler(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first: z, then x, then y. ToEuler relies on this same order.
    return qy * qx * qz;
}

namespace {
// Brings an angle into [0, 360): -90 becomes 270, and 359.99997 snaps to 0 rather than 360.
float Wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0.0f) w += 360.0f;
    // A tiny negative angle such as -0.000001 rounds to exactly 360 when 360 is added in float.
    if (w >= 360.0f) w -= 360.0f;
    // snap values that only differ from a whole angle by rounding
    const float r = std::round(w);
    if (std::fabs(w - r) < 1e-4f) w = r == 360.0f ? 0.0f : r;
    return w;
}
}  // namespace

glm::vec3 Transform::ToEuler(const glm::quat& q) {
    // R = Ry * Rx * Rz; glm matrices are column-major: m[col][row]
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // In this order m[2][1] is -sin x. Rounding can carry it slightly past 1, where asin would
    // give NaN, hence the clamp.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Within about a quarter degree of x = ±90 the y and z turns share one axis and cannot be
        // told apart. z is set to 0 and y takes the whole turn: (90, 30, 10) reads back as (90,
        // 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::vec3 Transform::eulerAngles() const { return ToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(Euler(degrees)); }
glm::vec3 Transform::localEulerAngles() const { return ToEuler(localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { localRotation = Euler(degrees); }

// Component-wise product of the scales up the chain; rotations between the levels are not
// accounted for.
glm::vec3 Transform::lossyScale() const {
    if (Transform* p = parent()) return p->lossyScale() * localScale;
    return localScale;
}

// Multiplying on the right turns about the object's own axes; on the left it would turn about the
// parent's.
void Transform::Rotate(const glm::vec3& eulerDegrees) { localRotation = glm::normalize(localRotation * Euler(eulerDegrees)); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(WorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 dir = target - position();
    // A target within a millionth of a unit gives no usable direction, so the rotation is kept.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

// ---------------------------------------------------------------- Component

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view t) const { return gameObject_->tag == t; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && gameObject_->IsLive();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already set when the runtime hears of it. On a template or an unattached
    // component the flag is merely stored.
    if (gameObject_ && gameObject_->IsLive()) Runtime::Current().OnEnabledChanged(this);
}

void Component::Invoke(const std::string& name, float delay, std::function<void()> fn) {
    // The period of -1 marks a one-shot; InvokeRepeating passes its own period through the same
    // call.
    Runtime::Current().AddTimer(this, name, delay, -1.0f, std::move(fn));
}
void Component::InvokeRepeating(const std::string& name, float delay, float period, std::function<void()> fn) {
    Runtime::Current().AddTimer(this, name, delay, period, std::move(fn));
}
void Component::CancelInvoke(const std::string& name) { Runtime::Current().CancelTimer(this, name); }
void Component::CancelInvoke() { Runtime::Current().CancelTimers(this); }
bool Component::IsInvoking(const std::string& name) const { return Runtime::Current().HasTimer(this, name); }

RoutineId Component::StartCoroutine(Routine routine) { return Runtime::Current().StartRoutine(this, std::move(routine)); }
void Component::StopCoroutine(RoutineId id) { Runtime::Current().StopRoutine(id); }
void Component::StopAllCoroutines() { Runtime::Current().StopRoutines(this); }

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string n) : name(std::move(n)), transform_(this) {}

// Handles to this object still answer while its components are destroyed, because the Object base
// clears the shared life after this body.
GameObject::~GameObject() {
    // children first, then own components (their destructors may still look at the object)
    children_.clear();
    components_.clear();
}

bool GameObject::IsLive() const { return scene_ && scene_->live(); }

GameObject* GameObject::root() {
    GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    c->typeNumber();  // while it is whole: a lookup from its destructor must not see a base
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // Reported once the component is in the list, so the runtime can already find it through its
    // object.
    if (IsLive()) Runtime::Current().OnComponentAttached(raw);
}

void GameObject::SetScene(Scene* scene) {
    scene_ = scene;
    for (auto& ch : children_) ch->SetScene(scene);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (auto& ch : children_) ch->UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const bool before = activeInHierarchy_;
    // Settles the flags of the whole subtree before the single report below. Under an inactive
    // parent only activeSelf_ changes and nothing is reported.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    if (before != activeInHierarchy_ && IsLive()) Runtime::Current().OnActiveChanged(this);
}

void GameObject::SetAsLastSibling() {
    auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    // Shifts the later siblings down by one and keeps their order: moving B in A B C D gives A C D
    // B.
    if (it != siblings.end()) std::rotate(it, it + 1, siblings.end());
    if (IsLive()) Runtime::Current().OnReparented(this, parent_);  // the drawing order changed
}

// Moves the object with its subtree under newParent, or among its scene's roots when null. Naming
// the present parent does nothing, not even to the sibling order. Without worldPositionStays the
// local values are kept, so the object takes up the same place relative to its new parent.
void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // The world pose has to be taken here, while the old parent still defines it.
    const glm::vec3 worldPos = transform_.position();
    const glm::quat worldRot = transform_.rotation();
    const glm::vec3 worldScale = transform_.lossyScale();

    std::unique_ptr<GameObject> self;
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == this) {
            // Ownership is taken out before the erase, which would otherwise destroy this object.
            self = std::move(*it);
            from.erase(it);
            break;
        }
    const bool wasActive = activeInHierarchy_;
    Scene* oldScene = scene_;
    GameObject* oldParent = parent_;
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(std::move(self));
        if (newParent->scene_ != scene_) SetScene(newParent->scene_);
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    if (worldPositionStays) {
        // parent_ is already the new one, so these setters solve for local values under it.
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
        const glm::vec3 ps = newParent ? newParent->transform_.lossyScale() : glm::vec3(1.0f);
        // World scale 2 under a parent of world scale 4 gives local scale 0.5; the parent's scale
        // must have no zero component.
        transform_.localScale = worldScale / ps;
    }
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    if (IsLive()) Runtime::Current().OnReparented(this, oldParent);
    // A change of scene is reported even when the active state stayed the same.
    if (IsLive() && (wasActive != activeInHierarchy_ || oldScene != scene_)) Runtime::Current().OnActiveChanged(this);
}

// Goes down one name at a time, inactive children included, taking the first match without turning
// back: if two children are named a and only the second holds b, "a/b" finds nothing. An empty
// path gives this object itself.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name == part) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

// ---------------------------------------------------------------- free functions

GameObject* NewObject(std::string name, GameObject* parent) { return Runtime::Current().CreateObject(std::move(name), parent); }
GameObject* Instantiate(const GameObject& original, GameObject* parent) {
    return Runtime::Current().Clone(original, parent, nullptr, nullptr);
}
GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent) {
    return Runtime::Current().Clone(original, parent, &position, &rotation);
}
void Destroy(GameObject* object) { Runtime::Current().Destroy(object); }
void Destroy(Component* component) { Runtime::Current().Destroy(component); }
void DestroyImmediate(GameObject* object) { Runtime::Current().DestroyImmediate(object); }
void DontDestroyOnLoad(GameObject* object) { Runtime::Current().DontDestroyOnLoad(object); }
GameObject* FindObject(std::string_view name) { return Runtime::Current().Find(name); }
GameObject* FindWithTag(std::string_view tag) { return Runtime::Current().FindWithTag(tag); }
// Appends to out without clearing it, parents before their children. An inactive object ends the
// walk there, since nothing below it can be active.
void FindObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) {
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        if (!g->activeInHierarchy()) return;
        if (g->tag == tag) out.push_back(g);
        for (auto& ch : g->children()) walk(ch.get());
    };
    Runtime::Current().ForEachLiveRoot(walk);
}

}  // namespace host
