#pragma once
// The world side of the run scene: the endless road with the piece templates of the four
// stages, the "Limit" zone that travels with the bus, the game manager with the fuel
// barrel template, the score with its head-up display component, the kid manager and the
// tutorial manager. Tuning comes from data/road.json.
#include "host/Object.h"
#include "host/Runtime.h"

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace host {
class MeshRenderer;
}
class FuelObject;
class GameManager;
class KidManager;
class RoadClass;
class RoadManager;
class ScoreManager;
class TutorialManager;
class UIDashBoard;

namespace scenes {

// data/road.json.
struct RoadTuning {
    struct Stage {
        std::vector<std::string> ordinary;  // mesh names of the ordinary pieces
        std::string additional;             // mesh name of the long piece
        std::vector<std::string> simpang;   // mesh names of the intersections (city only)
    };
    int amount = 8;
    float pieceWidth = 44.0f;
    float triggerHeight = 20.0f;
    float separatorX = 14.5f;
    float separatorWidth = 1.0f;
    float separatorHeight = 1.2f;
    float ordinaryLength = 177.8f;
    float additionalLength = 533.4f;
    float simpangLength = 29.64f;
    std::array<Stage, 4> stages{
        Stage{{"Road_Pantura"}, "Road_Pantura_Long", {}},
        Stage{{"Road_Kampoeng_A", "Road_Kampoeng_B"}, "Road_Kampoeng_Long", {}},
        Stage{{"Road_Cipali_A", "Road_Cipali_B"}, "Road_Cipali_Long", {}},
        Stage{{"Road_Kota_A", "Road_Kota_B"}, "Road_Kota_Long", {"Simpang_Kota"}},
    };
    // The pieces' triggers meet only the "Limit" zone (on the bus's layer), so traffic and
    // the bus's own colliders make no pairs with them.
    int roadLayer = 12;
    float limitOffsetZ = -30.0f;  // behind the bus
    glm::vec3 limitSize{60.0f, 30.0f, 2.0f};
    std::string fuelMesh = "FuelBarrel";
    float fuelY = 2.0f;
    glm::vec3 fuelTriggerSize{3.0f};
    float fuelSpeed = 0.6f;
    std::vector<float> fuelHeights{1.6f, 2.4f};
    std::vector<float> xSpawnPosition{-10.5f, -3.5f, 3.5f, 10.5f};
    float highestSpeed = 0.0f;
    float highspeedThreshold = 70.0f;
    int parapapSpeedThreshold = 20;
    std::vector<std::string> meshVariation{"Bus_DEF", "Bus_SHD"};
    std::vector<glm::vec4> busPaints;  // at least 17; filled with a default range when absent

    // Reads what the file holds over the defaults. False, with `error` naming the field,
    // when a value is unusable; `out` then keeps the defaults for that field only.
    static bool FromJson(const nlohmann::json& file, RoadTuning& out, std::string* error = nullptr);
    static constexpr const char* kFileName = "road.json";
    // data/road.json; on failure the built-in values and one error line.
    static RoadTuning Load();
    static RoadTuning Load(const std::filesystem::path& file);
};

struct WorldOptions {
    RoadTuning tuning = RoadTuning::Load();
    // The renderer of the bus body that takes the chosen body and paint; null: the first
    // renderer in the bus's tree showing a "Bus_" mesh.
    host::MeshRenderer* busBody = nullptr;
};

// What BuildWorld made. Templates are inactive trees of the runtime's template scene.
struct World {
    RoadManager* road = nullptr;
    GameManager* game = nullptr;
    ScoreManager* score = nullptr;
    UIDashBoard* dashBoard = nullptr;  // labels to be wired by the head-up display
    KidManager* kids = nullptr;
    TutorialManager* tutorial = nullptr;
    FuelObject* fuelBarrel = nullptr;  // template
    host::GameObject* limit = nullptr;
    host::GameObject* root = nullptr;  // "World", holder of the managers
};

// Builds the world objects into the active scene. `bus` (may be null) is the player's
// bus object: the "Limit" zone becomes its child (on the bus's layer), and its body
// renderer takes the chosen body and paint. Call inside the run scene's build, before its first frame.
World BuildWorld(host::Runtime& rt, host::GameObject* bus, const WorldOptions& options = {});

// The piece templates alone (the road manager's arrays are filled from them).
void BuildRoadTemplates(host::Runtime& rt, RoadManager& road, const RoadTuning& tuning);

}  // namespace scenes
