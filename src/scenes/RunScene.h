#pragma once
// The run scene (build number 2, "Run"): the player's bus with its chassis, lamps,
// colliders and engine, the endless road with its fuel barrels, kids and traffic, the
// camera rig with three views, and the in-run screen: the three control sets here, the
// head-up display and its panels in RunScreens.
//
// Driving it without a window: RunControls (driving/RunControls.h) presses the on-screen
// controls by name through the UI routing, exactly as a finger would.
// What a trace reads: PlayerController::Car() (x/z of its object, speed, currentGear,
// isChangeGear, verticalInput, horizontalInput), PlayerController::_Instance (health,
// maxHealth), CameraFollow::Instance->ActiveIndex(), RunState::GameState (and
// TimeLeft() of UIManager::Instance, the rush clock), GameManager::MODE.
#include "host/Object.h"
#include "host/Runtime.h"
#include "scenes/SceneIds.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>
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

// Process-wide services (the player record, the balancing tables) for whichever scene
// loads first.
void EnsureServices(host::Runtime& rt);

void BuildRunScene(host::Runtime& rt);
// Registers "Run" with build number 2.
void RegisterRunScene(host::Runtime& rt);

// Every static of the driving components and the run scene (tests start clean).
void ResetDrivingStatics();

}  // namespace scenes
