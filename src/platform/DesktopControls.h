#pragma once
// The names of the run's on-screen controls that the desktop's keys, pad buttons, triggers
// and stick press (the run scene's control presser answers to them; see driving/RunControls.h).
#include <string_view>

namespace platform::control {
inline constexpr std::string_view Gas = "gas";
inline constexpr std::string_view Brake = "brake";
inline constexpr std::string_view Left = "left";
inline constexpr std::string_view Right = "right";
inline constexpr std::string_view Horn = "horn";
inline constexpr std::string_view SignalLeft = "signal-left";
inline constexpr std::string_view SignalRight = "signal-right";
inline constexpr std::string_view Hazard = "hazard";
inline constexpr std::string_view Camera = "camera";
inline constexpr std::string_view Pause = "pause";
// The notice on screen during a run: the mission banner's button, else the cabin notice.
inline constexpr std::string_view Notice = "notice";
// Axis: the steering wheel widget turned to a fraction of full lock in [-1, 1].
inline constexpr std::string_view Wheel = "wheel";
}  // namespace platform::control
