#pragma once
// The driving tuning of the vehicles (the player's bus and each traffic kind), read from
// data/vehicles.json.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class CarControl;

namespace scenes {

// The tuning of one vehicle kind in data/vehicles.json.
struct VehicleTuning {
    static constexpr const char* kFileName = "vehicles.json";

    float acceleration = 1.5f;
    float brakePower = 2.0f;
    float driftSpeed = 2.0f;
    int minSpeed = 0;
    int maxSpeed = 80;
    int totalGears = 4;
    std::vector<float> changeGearLimit{20.0f, 40.0f, 60.0f, 78.0f, 130.0f};
    std::vector<float> handling{0.8f, 0.35f, 0.15f, 0.07f, 0.03f};

    // Entry `kind` of a vehicles.json object. False, with `error` naming the kind and the
    // field, when it is missing or unusable (a table shorter than totalGears + 1, minSpeed
    // above maxSpeed, a value that is not a finite number); `out` is then untouched.
    static bool FromJson(const nlohmann::json& file, const std::string& kind, VehicleTuning& out,
                         std::string* error = nullptr);
    // data/vehicles.json; on failure the built-in values above and one error line.
    static VehicleTuning Load(const std::string& kind);
    void ApplyTo(CarControl& car) const;
};

}  // namespace scenes
