#include "world/KidManager.h"

#include "world/KidGroup.h"

host::Ref<KidManager> KidManager::Instance;

KidGroup* KidManager::FirstGroup() const {
    for (const auto& g : groups)
        if (g) return g.get();
    return nullptr;
}

void KidManager::SpawnKid() {}

void KidManager::Awake() { Instance = this; }

void KidManager::ResetStatics() { Instance.reset(); }
