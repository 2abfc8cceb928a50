#pragma once
// Lays the endless road: a fixed number of pieces along +z; each piece the bus has passed
// is removed and one new piece is laid at the far end. The look follows "StageID".
#include "host/Object.h"

#include <vector>

class RoadClass;

class RoadManager : public host::Behaviour<RoadManager> {
public:
    static constexpr float kLength = 177.8f;          // one ordinary piece
    static constexpr float kSimpangStep = 103.72f;    // to or from an intersection
    static constexpr int kAdditionalEvery = 15;       // slots between long pieces
    static constexpr int kAdditionalSlots = 3;        // a long piece counts as three
    static constexpr int kSimpangChanceOutOf10 = 4;   // city stage: intersection odds

    static host::Ref<RoadManager> _instance;
    static bool fromSimpang;  // the last piece laid was an intersection

    // Templates (scene data).
    std::vector<host::Ref<RoadClass>> addRoads;       // one long piece per stage 0-3
    std::vector<host::Ref<RoadClass>> panturaRoads;   // stage 0 (only the first is used)
    std::vector<host::Ref<RoadClass>> kampoengRoads;  // stage 1
    std::vector<host::Ref<RoadClass>> cipaliRoads;    // stage 2
    std::vector<host::Ref<RoadClass>> kotaRoads;      // stage 3
    std::vector<host::Ref<RoadClass>> simpangKota;    // intersections (stage 3)
    int amount = 8;

    float length = 0.0f;  // set at start
    float index = 0.0f;   // slots laid so far
    glm::vec3 currentPosition{0.0f};

    static RoadManager* instance() { return _instance.get(); }

    // Lays the next piece; called by a piece the bus has passed.
    static void Rebuild();

    void BuildRoad();
    void BuildSimpang();
    void BuildAdditional();

    static constexpr int kLastStage = 3;              // the city
    // "StageID" (default 0), read at every lay, brought into 0-3 (below 0 the coast,
    // above 3 the city).
    static int Stage();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void ResetStatics();

private:
    RoadClass* OrdinaryTemplate(int stage) const;
    static RoadClass* Pick(const std::vector<host::Ref<RoadClass>>& list);
};
