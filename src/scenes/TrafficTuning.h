#pragma once
// The traffic's tuning, data/traffic.json: the vehicle kinds with their looks and sizes,
// the spawner's distances and timings, the drivers' rays, the close-overtake zone and its
// bonus label.
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace scenes
