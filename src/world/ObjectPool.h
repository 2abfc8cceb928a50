#pragma once
// The one place through which a run creates and removes the objects that come and go:
// road pieces, traffic, kid groups, fuel barrels, bonus labels. Per template it can keep
// a list of free copies for reuse; a template without a list (the game never makes one)
// gets a fresh copy at every spawn, and its copies are destroyed when recycled.
#include "host/Object.h"

#include <deque>
#include <unordered_map>

class ObjectPool : public host::Behaviour<ObjectPool> {
public:
    static constexpr const char* kHolderName = "_ObjectPool";

    // The scene's pool; creates the holder object when there is none (or it was destroyed).
    static ObjectPool& instance();

    template <class T>
    static void CreatePool(T* prefab) {
        CreatePoolImpl(prefab);
    }
    template <class T>
    static T* Spawn(T* prefab, const glm::vec3& position, const glm::quat& rotation, host::GameObject* parent) {
        return static_cast<T*>(SpawnImpl(prefab, position, rotation, parent, [&] {
            return static_cast<host::Component*>(host::Instantiate(*prefab, position, rotation));
        }));
    }
    template <class T>
    static T* Spawn(T* prefab, const glm::vec3& position) {
        return Spawn(prefab, position, glm::quat(1, 0, 0, 0), nullptr);
    }
    template <class T>
    static T* Spawn(T* prefab) {
        return Spawn(prefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), nullptr);
    }
    template <class T>
    static void Recycle(T* copy) {
        RecycleImpl(copy);
    }
    template <class T>
    static int Count(T* prefab) {
        return CountImpl(prefab);
    }
    static void Clear();

    static void ResetStatics();

private:
    struct Origin {
        host::Ref<host::Component> copy;     // tells a live entry from a stale address
        host::Ref<host::Component> prefab;
    };
    struct FreeList {
        host::Ref<host::Component> prefab;
        std::deque<host::Ref<host::Component>> copies;
    };

    static void CreatePoolImpl(host::Component* prefab);
    template <class Make>
    static host::Component* SpawnImpl(host::Component* prefab, const glm::vec3& position, const glm::quat& rotation,
                                      host::GameObject* parent, Make&& make);
    static host::Component* TakeFree(host::Component* prefab, bool& pooled);
    static void Enter(host::Component* copy, host::Component* prefab);
    static void Place(host::Component* copy, const glm::vec3& position, const glm::quat& rotation,
                      host::GameObject* parent);
    static void RecycleImpl(host::Component* copy);
    static int CountImpl(host::Component* prefab);

    FreeList* FindList(const host::Component* prefab);

    static host::Ref<ObjectPool> _instance;
    std::unordered_map<const host::Component*, FreeList> freeLists_;
    std::unordered_map<const host::Component*, Origin> origins_;
};

template <class Make>
host::Component* ObjectPool::SpawnImpl(host::Component* prefab, const glm::vec3& position, const glm::quat& rotation,
                                       host::GameObject* parent, Make&& make) {
    if (!prefab) return nullptr;
    bool pooled = false;
    if (host::Component* reused = TakeFree(prefab, pooled)) {
        Place(reused, position, rotation, parent);
        Enter(reused, prefab);
        return reused;
    }
    host::Component* copy = make();
    if (copy && pooled) Enter(copy, prefab);
    return copy;
}
