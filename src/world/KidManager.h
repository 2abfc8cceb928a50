#pragma once
// Places a group of roadside kids ahead of the bus every 10 seconds of play.
#include "host/Object.h"

#include <vector>

class KidGroup;

class KidManager : public host::Behaviour<KidManager> {
public:
    static host::Ref<KidManager> Instance;

    std::vector<host::Ref<KidGroup>> groupTemplates;  // one is drawn per spawn
    // Live groups in the order they became active; the first is the oldest.
    std::vector<host::Ref<KidGroup>> groups;
    float spawnCD = 10.0f;
    host::Ref<host::GameObject> spawnTransform;  // marker ahead of the bus

    // The first live group, or null when there is none.
    KidGroup* FirstGroup() const;

    void SpawnKid();

    void Awake() override;

    static void ResetStatics();
};
