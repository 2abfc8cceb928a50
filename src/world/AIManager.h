#pragma once
// Places waves of traffic ahead of the player's bus. The cool-down runs on distance
// driven, not on time: the faster the bus, the sooner the next wave. A wave has one to
// four vehicles, each in its own lane, drawn from a weighted list of templates; in the
// two-way mode the vehicles right of the centre line face the bus.
#include "host/Event.h"
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <vector>

class CarControl;
enum class eGameMode : int;

class AIManager : public host::Behaviour<AIManager> {
public:
    static host::Ref<AIManager> Instance;

    float minCD = 0.06f;  // cool-down bounds in distance units (both 0.05 in the rush mode)
    float maxCD = 0.12f;
    float cdValue = 0.0f;  // remaining cool-down; idle while 0 or below
    // Ordered: ordinary vehicles first, then a group of five, then one last template.
    std::vector<host::Ref<CarControl>> traffic;
    host::Ref<host::GameObject> spawnTransform;  // ahead of the bus; its y and z are the spawn point
    std::vector<float> xSpawnPosition{-10.5f, -3.5f, 3.5f, 10.5f};  // lane centres, ascending
    int totalAI = 0;                 // live traffic vehicles
    host::Ref<host::Text> totalLabel;

    using OnSpawn = host::Event<>;
    static OnSpawn onSpawn;  // raised for every vehicle placed

    static constexpr float kRushCD = 0.05f;   // rush mode: a wave every 0.05 distance units
    static constexpr int kGroupSize = 5;      // the weighted group before the last template
    static constexpr int kMinTemplates = kGroupSize + 2;

    void ResetCoolDown();
    // A wave of `total` vehicles in distinct random lanes.
    void Spawn(int total);
    // Template `id` in lane `posId`, facing along the road (the tutorial's vehicles); the copy,
    // or null when there is no such template or lane.
    CarControl* Spawn(int id, int posId);
    void ShowTotalAI(int i);

    // Wave size bounds [low, high) for the run distance `d` in `mode`.
    static void WaveSize(float d, eGameMode mode, int& low, int& high);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void ResetStatics();

private:
    int AIindex();
    CarControl* SpawnAt(int id, float x, const glm::quat& rotation);

    std::vector<float> lanes_;  // working list of a wave's free lanes
};
