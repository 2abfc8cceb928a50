#include "world/KidGroup.h"

#include "world/KidManager.h"

#include <algorithm>

void KidGroup::Action() { isHappy = true; }

void KidGroup::OnEnable() {
    isHappy = false;
    if (KidManager::Instance) KidManager::Instance->groups.emplace_back(this);
}

void KidGroup::OnDisable() {
    if (!KidManager::Instance) return;
    auto& g = KidManager::Instance->groups;
    std::erase_if(g, [this](const host::Ref<KidGroup>& r) { return !r || r.get() == this; });
}
