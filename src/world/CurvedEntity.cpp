/*
 * On enabling, the materials of the renderers and projectors found are handed to the
 * CurvedManager, whose Register ignores repeats, so enabling again adds nothing twice.
 */
#include "world/CurvedEntity.h"

#include "world/CurvedManager.h"

void CurvedEntity::OnEnable() {
    if (auto* own = GetComponent<host::MeshRenderer>()) {
        // Done before the manager is looked up, so `material` is set even when there is no
        // manager.
        if (!own->sharedMaterial) own->sharedMaterial = host::MakeMaterial(gameObject()->name);
        material = own->sharedMaterial;
    }
    CurvedManager* manager = CurvedManager::Instance.get();
    if (!manager) return;
    std::vector<host::MeshRenderer*> renderers;
    gameObject()->GetComponentsInChildren(renderers, true);
    for (host::MeshRenderer* r : renderers) {
        if (!r->sharedMaterial) r->sharedMaterial = host::MakeMaterial(r->gameObject()->name);
        manager->Register(r->sharedMaterial);
    }
    // the pools of light its lamps throw lie on the bent road too
    std::vector<host::Projector*> projectors;
    gameObject()->GetComponentsInChildren(projectors, true);
    for (host::Projector* p : projectors) manager->Register(p->material);
}
