#pragma once
// Scene objects, their transforms and components, and weak handles to them.
#include "host/Routine.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace host {

class Object;
class GameObject;
class Component;
class Scene;
struct Collision;
class Collider;

// Shared by an object and every handle to it; cleared when the object is destroyed.
struct ObjectLife {
    Object* object = nullptr;
};

// Base of everything a handle can point at. A copy is a new object with its own life.
class Object {
public:
    Object() : life_(std::make_shared<ObjectLife>(ObjectLife{this})) {}
    Object(const Object&) : life_(std::make_shared<ObjectLife>(ObjectLife{this})) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { life_->object = nullptr; }

    const std::shared_ptr<ObjectLife>& life() const { return life_; }

private:
    std::shared_ptr<ObjectLife> life_;
};

namespace detail {
// While a tree is being copied, handles copied inside it register here so they can be
// pointed at the copy once the whole tree exists.
struct RefFixup {
    std::shared_ptr<ObjectLife>* life;
    Object** target;
};
struct CloneContext {
    std::vector<RefFixup> fixups;
    static CloneContext*& Current() {
        static CloneContext* current = nullptr;
        return current;
    }
};
}  // namespace detail

namespace detail {
// Lookups of components by type. Each dynamic type of component gets a small number the
// first time it is seen (keyed by the address of its type_info, so no name is compared),
// and each looked-up type keeps a table from that number to where the looked-up part sits
// inside such a component, or that it has none. A lookup is then one table read; only the
// first meeting of a pair of types pays for a dynamic_cast. Main thread only, like every
// other use of the scene.
int TypeNumberOf(const std::type_info& type);
inline constexpr std::ptrdiff_t kCastUnknown = std::numeric_limits<std::ptrdiff_t>::min();
inline constexpr std::ptrdiff_t kCastNone = kCastUnknown + 1;
template <class T>
std::vector<std::ptrdiff_t>& CastTable() {
    static std::vector<std::ptrdiff_t> table;
    return table;
}
}  // namespace detail

// Weak handle: tests empty once its target is destroyed. Copying a handle while a tree is
// being copied remaps it to the copy of its target when the target lies inside the tree.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Set(target); }
    Ref(const Ref& other) : life_(other.life_), target_(other.target_) { Register(); }
    Ref& operator=(const Ref& other) {
        life_ = other.life_;
        target_ = other.target_;
        Register();
        return *this;
    }
    Ref& operator=(T* target) {
        Set(target);
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Set(other.get());
    }

    T* get() const { return life_ && life_->object ? static_cast<T*>(target_) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        life_.reset();
        target_ = nullptr;
    }

private:
    void Set(T* target) {
        if (target) {
            life_ = static_cast<const Object*>(target)->life();
            target_ = static_cast<Object*>(target);
        } else {
            reset();
        }
    }
    void Register() {
        if (auto* ctx = detail::CloneContext::Current(); ctx && target_) ctx->fixups.push_back({&life_, &target_});
    }
    std::shared_ptr<ObjectLife> life_;
    Object* target_ = nullptr;  // stored as Object so remapping needs no type
    template <class U>
    friend class Ref;
};

// Position, rotation and scale of a scene object relative to its parent.
class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    // Euler angles in degrees, applied z, then x, then y; read back in [0, 360).
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    void Translate(const glm::vec3& delta) { SetPosition(position() + delta); }
    void Rotate(const glm::vec3& eulerDegrees);  // in local space, like the editor's rotate tool
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});

    static glm::quat Euler(const glm::vec3& degrees);
    static glm::vec3 ToEuler(const glm::quat& q);

private:
    // The world matrix as last made, and what it was made from: this transform's local
    // values (compared bit for bit) and its parent's matrix (known by the stamp that
    // matrix got when it was made). Fields are written directly all over the game, so the
    // matrix is checked against them when asked for, never told; an unchanged chain
    // answers from here with the very matrix it would make again.
    struct WorldCache {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        const Transform* parent = nullptr;
        uint64_t parentStamp = 0;
        uint64_t stamp = 0;  // 0: nothing made yet
        glm::mat4 matrix{1.0f};
    };
    const glm::mat4& WorldMatrix() const;

    GameObject* owner_;
    mutable WorldCache world_;
};

// Component base: the life cycle a scene object's components go through.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Life cycle, in the order the runtime calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Named timer callbacks on game time; kept until cancelled or the component is destroyed.
    void Invoke(const std::string& name, float delay, std::function<void()> fn);
    void InvokeRepeating(const std::string& name, float delay, float period, std::function<void()> fn);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // Timed routines; stopped when the component is destroyed or its object deactivated.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    virtual std::unique_ptr<Component> Clone() const = 0;

    // The per-frame hooks a class overrides; the runtime calls only those (a class that
    // does not say calls them all).
    enum Hook : unsigned { kFixedUpdateHook = 1u, kUpdateHook = 2u, kLateUpdateHook = 4u };
    virtual unsigned Hooks() const { return kFixedUpdateHook | kUpdateHook | kLateUpdateHook; }

    // The number of this component's dynamic type (see detail::TypeNumberOf).
    int typeNumber() const {
        if (typeNumber_ < 0) typeNumber_ = detail::TypeNumberOf(typeid(*this));
        return typeNumber_;
    }

private:
    friend class GameObject;
    friend class Runtime;
    mutable int typeNumber_ = -1;  // taken once the component is whole (attached or copied)
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool registered_ = false;
    bool destroyed_ = false;
    size_t liveIndex_ = 0;
    size_t hookIndex_[3] = {0, 0, 0};  // places in the runtime's lists of FixedUpdate, Update, LateUpdate
};

// Components derive from Behaviour<Self> to get a copy-constructing Clone.
template <class Self, class Base = Component>
class Behaviour : public Base {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Self>(static_cast<const Self&>(*this)); }
    // A hook Self (or a base between it and Component) declares has a member pointer of
    // another class than Component's own.
    unsigned Hooks() const override {
        using Hook = void (Component::*)();
        return (std::is_same_v<decltype(&Self::FixedUpdate), Hook> ? 0u : Component::kFixedUpdateHook) |
               (std::is_same_v<decltype(&Self::Update), Hook> ? 0u : Component::kUpdateHook) |
               (std::is_same_v<decltype(&Self::LateUpdate), Hook> ? 0u : Component::kLateUpdateHook);
    }
};

// dynamic_cast<T*>(component) for any T (a component class or an interface a component
// implements), through the tables above.
template <class T>
T* ComponentCast(Component* c) {
    using Plain = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<Plain, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        std::vector<std::ptrdiff_t>& table = detail::CastTable<Plain>();
        const size_t n = static_cast<size_t>(c->typeNumber());
        if (n >= table.size()) table.resize(n + 1, detail::kCastUnknown);
        std::ptrdiff_t offset = table[n];
        if (offset == detail::kCastUnknown) {
            Plain* t = dynamic_cast<Plain*>(c);
            offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : detail::kCastNone;
            table[n] = offset;
        }
        return offset == detail::kCastNone ? nullptr : reinterpret_cast<Plain*>(reinterpret_cast<char*>(c) + offset);
    }
}
template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<std::remove_cv_t<T>>(const_cast<Component*>(c));
}

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    // Moves the object to the end of its parent's children (drawn over its siblings).
    void SetAsLastSibling();
    GameObject* Find(std::string_view path) const;  // child path "a/b/c"
    GameObject* root();
    Scene* scene() const { return scene_; }
    bool IsLive() const;  // in a scene whose objects get callbacks (not a template)
    bool pendingDestroy() const { return pendingDestroy_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && IsLive()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && IsLive()) return;
        GetComponents(out);
        for (auto& ch : children_) ch->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Sends a message to every active, enabled component of this object.
    template <class F>
    void ForEachActiveComponent(F&& f) {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->isActiveAndEnabled() && !c->destroyed_) f(*c);
        }
    }

private:
    friend class Runtime;
    friend class Scene;
    friend class Transform;
    void Attach(std::unique_ptr<Component> c);
    void SetScene(Scene* scene);
    void UpdateActiveInHierarchy(bool parentActive);

    Transform transform_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool pendingDestroy_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

// Creation and removal of objects in the current runtime.
GameObject* NewObject(std::string name, GameObject* parent = nullptr);
// Deep copy of a template (or of any object) into the live scene. References inside the
// copied tree point at the copy; the copy is created, then woken like a new object.
GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent = nullptr);
template <class T>
T* Instantiate(const T& component, const glm::vec3& position, const glm::quat& rotation) {
    GameObject* copy = Instantiate(*component.gameObject(), position, rotation);
    // the copy's component at the same index as the original's
    const auto& src = component.gameObject()->components();
    for (size_t i = 0; i < src.size(); ++i)
        if (src[i].get() == &component) return static_cast<T*>(copy->components()[i].get());
    return nullptr;
}
// Removal at the end of the frame.
void Destroy(GameObject* object);
void Destroy(Component* component);
// Removal now (tests and scene unloading).
void DestroyImmediate(GameObject* object);
void DontDestroyOnLoad(GameObject* object);

// Keeps one instance of a component across scene loads: the first becomes `instance`,
// moves to the root and survives loads; a later copy removes its own object. False for
// such a copy.
template <class T>
bool KeepSingleInstance(T*& instance, T* self) {
    if (instance && instance != self) {
        Destroy(self->gameObject());
        return false;
    }
    instance = self;
    self->gameObject()->SetParent(nullptr);
    DontDestroyOnLoad(self->gameObject());
    return true;
}

GameObject* FindObject(std::string_view name);  // active objects only
GameObject* FindWithTag(std::string_view tag);
void FindObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out);
template <class T>
T* FindObjectOfType();
template <class T>
void FindObjectsOfType(std::vector<T*>& out);

}  // namespace host
