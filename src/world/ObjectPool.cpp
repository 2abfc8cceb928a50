/*
 * Hands out copies of templates and takes them back, using two maps keyed by raw address: the free
 * list of each pooled template, and the origin of each pooled copy that is out. An address can be
 * reused after its object dies, so entries also hold a Ref that shows whether the object is still
 * the same one. A copy moves from free list to origin when spawned and back again when recycled.
 */
#include "world/ObjectPool.h"

#include "host/Runtime.h"
#include "host/StaticResets.h"

host::Ref<ObjectPool> ObjectPool::_instance;
const host::StaticReset kStatics("ObjectPool", &ObjectPool::ResetStatics);

ObjectPool& ObjectPool::instance() {
    if (!_instance || _instance->gameObject()->pendingDestroy()) {
        host::GameObject* holder = host::NewObject(kHolderName);
        holder->transform().localPosition = glm::vec3(0.0f);
        _instance = holder->AddComponent<ObjectPool>();
    }
    return *_instance;
}

ObjectPool::FreeList* ObjectPool::FindList(const host::Component* prefab) {
    auto it = freeLists_.find(prefab);
    if (it == freeLists_.end()) return nullptr;
    if (!it->second.prefab) {  // the template is gone; its address may be reused
        freeLists_.erase(it);
        return nullptr;
    }
    return &it->second;
}

void ObjectPool::CreatePoolImpl(host::Component* prefab) {
    if (!prefab) return;
    ObjectPool& pool = instance();
    // A second call keeps the existing list, and with it the free copies it holds.
    if (pool.FindList(prefab)) return;
    pool.freeLists_[prefab] = FreeList{host::Ref<host::Component>(prefab), {}};
}

host::Component* ObjectPool::TakeFree(host::Component* prefab, bool& pooled) {
    ObjectPool& pool = instance();
    FreeList* list = pool.FindList(prefab);
    // A null result with pooled set tells SpawnImpl to enter the copy it makes; without a list the
    // copy gets no origin.
    pooled = list != nullptr;
    if (!list) return nullptr;
    while (!list->copies.empty()) {
        host::Ref<host::Component> front = list->copies.front();
        list->copies.pop_front();
        // Copies destroyed while they lay in the list are dropped on the way to the first usable
        // one.
        if (front && !front->gameObject()->pendingDestroy()) return front.get();
    }
    return nullptr;
}

void ObjectPool::Enter(host::Component* copy, host::Component* prefab) {
    instance().origins_[copy] = Origin{host::Ref<host::Component>(copy), host::Ref<host::Component>(prefab)};
}

void ObjectPool::Place(host::Component* copy, const glm::vec3& position, const glm::quat& rotation,
                       host::GameObject* parent) {
    host::GameObject* obj = copy->gameObject();
    obj->SetParent(parent, false);
    obj->transform().localPosition = position;
    obj->transform().localRotation = rotation;
    obj->SetActive(true);  // after placement: the activation handlers see the new place
}

void ObjectPool::RecycleImpl(host::Component* copy) {
    if (!copy) return;
    ObjectPool& pool = instance();
    auto it = pool.origins_.find(copy);
    // An origin lasts only while the copy is out, so a copy recycled a second time is destroyed
    // here, and TakeFree then skips it.
    if (it == pool.origins_.end() || it->second.copy.get() != copy) {
        if (it != pool.origins_.end()) pool.origins_.erase(it);  // stale address
        host::Destroy(copy->gameObject());
        return;
    }
    // Taken before the erase, which destroys the entry it is read from.
    host::Ref<host::Component> prefab = it->second.prefab;
    pool.origins_.erase(it);
    FreeList* list = prefab ? pool.FindList(prefab.get()) : nullptr;
    if (!list) {  // its template or its list is gone: nothing to return it to
        host::Destroy(copy->gameObject());
        return;
    }
    list->copies.emplace_back(copy);
    copy->gameObject()->SetParent(pool.gameObject());
    copy->gameObject()->SetActive(false);
}

int ObjectPool::CountImpl(host::Component* prefab) {
    if (!prefab) return 0;
    FreeList* list = instance().FindList(prefab);
    return list ? static_cast<int>(list->copies.size()) : 0;
}

void ObjectPool::Clear() {
    ObjectPool& pool = instance();
    // Copies still out lose their origin, so recycling destroys them; a template needs CreatePool
    // again to be pooled.
    pool.freeLists_.clear();
    pool.origins_.clear();
}

void ObjectPool::ResetStatics() { _instance.reset(); }
