#pragma once
// The traffic side of the run scene: the traffic vehicle templates (cars, traffic buses,
// trucks and the fuel tanker) with their drivers, the spawner with its spawn point ahead
// of the bus and its live-vehicle label, the obstacle colliders that tell the drivers'
// side rays where the road ends (and, in the two-way mode, where the oncoming side
// begins), and the close-overtake and passing-sound zones on the bus with the bonus label.
// Tuning comes from data/traffic.json; the vehicles' motion values from data/vehicles.json.
#include "host/Object.h"
#include "host/Runtime.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

class AIManager;
class BonusCoinInfo;
class CarControl;
class SalipManager;
class TakeOver;
namespace host {
class Text;
}

namespace scenes {

// data/traffic.json.
struct TrafficTuning {
    struct Vehicle {
        std::string name;           // object name; the tanker's holds "Pertamina"
        std::string mesh;           // catalogue mesh
        std::string kind;           // entry of vehicles.json
        glm::vec3 size{3.9f, 2.7f, 9.0f};  // collider: width, height, length
        glm::vec4 paint{1.0f};
        bool bus = false;           // a traffic bus: random paint and body, answers the horn
        bool canChangeLane = true;
    };
    float minCD = 0.06f;  // distance units; the rush mode uses 0.05
    float maxCD = 0.12f;
    float spawnAhead = 300.0f;  // spawn point ahead of the bus
    float removeAhead = 700.0f; // a vehicle that has outrun the bus by this much is removed
    std::vector<float> xSpawnPosition{-10.5f, -3.5f, 3.5f, 10.5f};
    float rayHeight = 1.0f;     // height of both ray origins
    float frontRayGap = 0.5f;   // front origin this far ahead of the nose
    float rearRayInset = 1.5f;  // rear origin this far inside the tail
    // ordinary vehicles, then a group of five, then the last one (at least 7 in all)
    std::vector<Vehicle> vehicles;
    int obstacleLayer = 9;      // the guards beyond the outer lanes and at the centre line
    float guardX = 16.0f;
    glm::vec3 guardSize{1.0f, 3.0f, 3000.0f};
    float guardOffsetZ = 1000.0f;  // guard centre ahead of the bus
    glm::vec3 salipSize{15.0f, 8.0f, 26.0f};
    glm::vec3 takeOverSize{22.0f, 8.0f, 34.0f};
    int labelFontSize = 48;
    glm::vec4 labelColor{1.0f, 0.84f, 0.31f, 1.0f};

    TrafficTuning();  // the built-in values, with the built-in vehicle list

    // Reads what the file holds over the defaults. False, with `error` naming the field,
    // when a value is unusable; that field then keeps its default.
    static bool FromJson(const nlohmann::json& file, TrafficTuning& out, std::string* error = nullptr);
    static constexpr const char* kFileName = "traffic.json";
    // data/traffic.json; on failure the built-in values and one error line.
    static TrafficTuning Load();
    static TrafficTuning Load(const std::filesystem::path& file);
};

struct TrafficOptions {
    TrafficTuning tuning = TrafficTuning::Load();
    host::GameObject* hud = nullptr;  // canvas for the live-vehicle label; null: no label
};

// What BuildTraffic made. Templates are inactive trees of the runtime's template scene.
struct Traffic {
    AIManager* manager = nullptr;
    std::vector<CarControl*> templates;  // in the spawner's order
    host::GameObject* spawnPoint = nullptr;
    std::vector<host::GameObject*> guards;  // left, right, centre (centre: two-way only)
    SalipManager* salip = nullptr;
    TakeOver* takeOver = nullptr;
    BonusCoinInfo* bonusLabel = nullptr;  // template
    host::Text* totalLabel = nullptr;
};

// Builds the traffic into the active scene. `bus` (may be null) is the player's bus: the
// spawn point and the two zones become its children. Call inside the run scene's build,
// before its first frame.
Traffic BuildTraffic(host::Runtime& rt, host::GameObject* bus, const TrafficOptions& options = {});

// One traffic vehicle template (also for tests).
CarControl* BuildTrafficTemplate(host::Runtime& rt, const TrafficTuning& tuning, const TrafficTuning::Vehicle& v,
                                 const nlohmann::json& vehicles);

// Every static of the traffic and overtake components (tests start clean).
void ResetTrafficStatics();

}  // namespace scenes
