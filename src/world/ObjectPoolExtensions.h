/*
 * Forwards to ObjectPool and fills in what the caller leaves out: position zero, no rotation, no
 * parent. It holds no state, so null handling and reuse follow the pool's rules.
 */
#pragma once
// The pool's operations called with the template (or the copy) first.
#include "world/ObjectPool.h"

struct ObjectPoolExtensions {
    // Must come before Spawn for the copies to be reusable; those spawned earlier have no origin
    // record.
    template <class T>
    static void CreatePool(T* prefab) {
        ObjectPool::CreatePool(prefab);
    }
    template <class T>
    static T* Spawn(T* prefab) {
        return ObjectPool::Spawn(prefab, glm::vec3(0.0f), kIdentity, nullptr);
    }
    template <class T>
    static T* Spawn(T* prefab, const glm::vec3& position) {
        return ObjectPool::Spawn(prefab, position, kIdentity, nullptr);
    }
    template <class T>
    static T* Spawn(T* prefab, const glm::vec3& position, const glm::quat& rotation) {
        return ObjectPool::Spawn(prefab, position, rotation, nullptr);
    }
    template <class T>
    static T* Spawn(T* prefab, const glm::vec3& position, host::GameObject* parent) {
        return ObjectPool::Spawn(prefab, position, kIdentity, parent);
    }
    template <class T>
    static void Recycle(T* copy) {
        ObjectPool::Recycle(copy);
    }
    // Free copies only; 0 for a template without a list.
    template <class T>
    static int Count(T* prefab) {
        return ObjectPool::Count(prefab);
    }

    // glm takes w first, so this is "no turn".
    static constexpr glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};
};
