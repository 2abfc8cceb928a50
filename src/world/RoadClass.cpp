/*
 * Keeps the road going: a piece left behind lays the next one, then recycles itself, once per
 * activation.
 */
#include "world/RoadClass.h"

#include "host/Physics.h"
#include "world/ObjectPool.h"
#include "world/RoadManager.h"

void RoadClass::OnTriggerExit(host::Collider& other) {
    if (!other.CompareTag(kLimitTag)) return;
    if (gameObject()->pendingDestroy() || !gameObject()->activeInHierarchy()) return;  // already recycled
    RoadManager::Rebuild();
    ObjectPool::Recycle(this);
}
