#pragma once
// The run scene (build number 2, "Run"): the player's bus with its chassis, lamps,
// colliders and engine, the endless road with its fuel barrels, kids and traffic, the
// camera rig with three views, and the in-run screen: the three control sets here, the
// head-up display and its panels in RunScreens.
//
// Driving it without a window: RunControls (the scene's ControlPresser) presses the
// on-screen controls by name through the UI routing, exactly as a finger would:
//   Hold/Release/Tap("gas" | "brake" | "left" | "right" | "horn" | "signal-left" |
//                    "signal-right" | "hazard" | "camera" | "pause" | "resume" |
//                    "pause-garage" | "steer" | "steer-pos" | "cabin-tilt" | "wheel" |
//                    "retry" | "garage" (game-over panel) | "mission-ok")
//   DragWheel(deg)  a finger on the wheel's rim turns it by deg (clockwise = right) and
//                   stays down; Release("wheel") lets go.
//   Axis("wheel", v) sets the wheel to v of full lock.
// What a trace reads: PlayerController::Car() (x/z of its object, speed, currentGear,
// isChangeGear, verticalInput, horizontalInput), PlayerController::_Instance (health,
// maxHealth), CameraFollow::Instance->ActiveIndex(), UIManager::GameState (and
// TimeLeft() of UIManager::Instance, the rush clock), GameManager::MODE.
#include "host/Controls.h"
#include "host/Object.h"
#include "host/Runtime.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

class CarControl;

namespace scenes {

inline constexpr int kRunSceneBuildIndex = 2;
inline constexpr const char* kRunSceneName = "Run";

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

// Presses the run scene's on-screen controls by name (see the top of this file).
class RunControls : public host::Behaviour<RunControls>, public host::ControlPresser {
public:
    static host::Ref<RunControls> Instance;

    // Fixed widgets by control name; "gas" and "brake" follow the pair in use instead.
    std::map<std::string, host::Ref<host::GameObject>, std::less<>> widgets;

    static constexpr float kWheelStepDegrees = 5.0f;  // finger moves per drag step
    static constexpr int kWheelPointer = 999;         // pointer id of the finger on the wheel

    // The widget a name presses now, or null.
    host::GameObject* Widget(std::string_view name) const;

    void Hold(std::string_view name) override;
    void Release(std::string_view name) override;
    void Tap(std::string_view name) override;
    void Axis(std::string_view name, float value) override;
    void DragWheel(float degrees);
    bool IsHeld(std::string_view name) const { return held_.count(name) > 0 || (name == "wheel" && wheelHeld_); }

    void Awake() override;
    void OnDestroy() override;

    static void ResetStatics();

private:
    std::map<std::string, host::Ref<host::GameObject>, std::less<>> held_;
    bool wheelHeld_ = false;
    float fingerAngle_ = 0.0f;  // clockwise from the top of the rim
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
