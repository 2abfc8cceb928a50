#pragma once
// Presses the run scene's on-screen controls by name through the UI routing, exactly as a
// finger would; the keyboard and the pad of the desktop, the input scripts and the
// autopilot all press them this way:
//   Hold/Release/Tap("gas" | "brake" | "left" | "right" | "horn" | "signal-left" |
//                    "signal-right" | "hazard" | "camera" | "pause" | "resume" |
//                    "pause-garage" | "steer" | "steer-pos" | "cabin-tilt" | "wheel" |
//                    "retry" | "garage" (game-over panel) | "mission-ok" |
//                    "notice" (the mission banner's button, else the cabin notice's))
//   DragWheel(deg)  a finger on the wheel's rim turns it by deg (clockwise = right) and
//                   stays down; Release("wheel") lets go.
//   Axis("wheel", v) sets the wheel to v of full lock.
#include "host/ControlPresser.h"
#include "host/Object.h"

#include <map>
#include <string>
#include <string_view>

class RunControls : public host::Behaviour<RunControls>, public host::ControlPresser {
public:
    static constexpr std::string_view kGas = "gas";
    static constexpr std::string_view kBrake = "brake";
    static constexpr std::string_view kWheel = "wheel";
    // The notice on screen: the mission banner's button, else the cabin notice's.
    static constexpr std::string_view kNotice = "notice";

    // The run scene's presser, the one the devices find (null outside a run).
    static RunControls* Find();
    static void ResetStatics() { current_.reset(); }

    void OnEnable() override;
    void OnDisable() override;

    // Fixed widgets by control name; "gas" and "brake" follow the pair in use instead.
    std::map<std::string, host::Ref<host::GameObject>, std::less<>> widgets;

    static constexpr float kWheelStepDegrees = 5.0f;  // finger moves per drag step
    static constexpr int kWheelPointer = 999;         // pointer id of the finger on the wheel

    // The widget a name presses now, or null.
    host::GameObject* Widget(std::string_view name) const;

    void Hold(std::string_view name) override;
    // Hold a button control only when nothing covers it at its centre (a panel over it);
    // false, and nothing held, when covered or unknown.
    bool HoldIfOnTop(std::string_view name);
    void Release(std::string_view name) override;
    void Tap(std::string_view name) override;
    void Axis(std::string_view name, float value) override;
    void DragWheel(float degrees);
    bool IsHeld(std::string_view name) const { return held_.count(name) > 0 || (name == kWheel && wheelHeld_); }

private:
    static host::Ref<RunControls> current_;  // the one listed last, while active
    std::map<std::string, host::Ref<host::GameObject>, std::less<>> held_;
    bool wheelHeld_ = false;
    float fingerAngle_ = 0.0f;  // clockwise from the top of the rim
};
