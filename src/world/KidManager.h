#pragma once
// Places a group of roadside kids ahead of the bus every 10 seconds of play: not while the
// run is paused or over, and not before the mode's tutorial is done.
#include "host/Event.h"
#include "host/Object.h"

#include <vector>

class KidGroup;

class KidManager : public host::Behaviour<KidManager> {
public:
    static constexpr float kSpawnPeriod = 10.0f;  // seconds of play between two groups
    static constexpr float kRoadsideX = 18.0f;    // the groups stand this far left or right

    static host::Ref<KidManager> Instance;
    using OnSpawnGroup = host::Event<>;
    static OnSpawnGroup onSpawnGroup;  // raised for every group placed

    std::vector<host::Ref<KidGroup>> groupTemplates;  // one is drawn per spawn
    // Live groups in the order they became active; the first is the oldest.
    std::vector<host::Ref<KidGroup>> groups;
    float spawnCD = kSpawnPeriod;                // seconds to the next group
    host::Ref<host::GameObject> spawnTransform;  // marker ahead of the bus; its z is the spawn distance

    // The first live group, or null when there is none.
    KidGroup* FirstGroup() const;

    // Places one group at the roadside level with the spawn marker.
    void SpawnKid();

    // The horn played with the bus at `busZ`: a tune from kHornMinAhead to kHornMaxAhead
    // (PlayerController) behind the first group pleases it, when it is not yet happy and the
    // run counts the tune.
    void HearHorn(float busZ);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void ResetStatics();
};
