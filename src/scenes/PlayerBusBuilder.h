#pragma once
// The player's bus as it looks: its body and its lamps. The run scene dresses the bus's
// chassis with it, the showcase its bus object, so both draw the same bus.
//
// Player bus object structure (AddBusModel builds exactly this):
//   Bus                          MeshRenderer "Bus_DEF" / "Bus_SHD", paint = bus paint
//     BrakeLamp   (0, 1.6, -11.0)  group; GameManager scales it (1, 1.2, 1) for SHD
//       BrakeLampLeft  (-2.05, 0, 0)  MeshRenderer "Lamp_Brake", red, emissive (inactive)
//       BrakeLampRight ( 2.05, 0, 0)  same
//     SignalLeft  blinking amber lamps at the left front and rear corners (inactive)
//     SignalRight the same on the right
//     HeadLights  two "Lamp_Head" lenses at (±1.75, 1.5, 11.05) + a Projector (night)
// A lamp object's material with the float "_BlinkPeriod" > 0 blinks while it is active
// (lit for the first half of every period, game time).
//
// Cabin view: a camera view object of the rig at the driver's eye (right-hand drive,
// x ≈ +1.3, y ≈ 4.4 DEF / 5.3 SHD, z ≈ +9.2 from the bus origin), with children
// "Bus_Cabin" and a tilted mount holding the "SteeringWheel" object (`cabinSteer`).
#include "host/Render.h"
#include "host/Runtime.h"

#include <glm/glm.hpp>

class CameraFollow;
class CarControl;
class PlayerController;

namespace scenes {

// The visible parts of a bus built by AddBusModel, as the run scene wires them.
struct BusModel {
    host::MeshRenderer* body = nullptr;      // on the dressed object itself
    host::GameObject* brakeLamps = nullptr;  // "BrakeLamp" group (GameManager scales it for SHD)
    host::GameObject* brakeLampLeft = nullptr;
    host::GameObject* brakeLampRight = nullptr;
    host::GameObject* signal[2] = {nullptr, nullptr};  // "SignalLeft", "SignalRight"
    host::GameObject* headLights = nullptr;            // "HeadLights": lenses and the projector
    host::Projector* projector = nullptr;
    host::Light* light = nullptr;  // the headlight's light, for HeadLightController
};

// Dresses `bus` with a body ("Bus_DEF" for body 0, "Bus_SHD" for 1) in `paint`, and its
// lamp objects, all switched off (headlights too: HeadLightController switches them).
BusModel AddBusModel(host::Runtime& rt, host::GameObject* bus, int body, const glm::vec4& paint);

// The run's bus: its own collider, the chassis dressed by AddBusModel, the engine's sound,
// CarControl with the "bus" tuning, PlayerController, and the bumper and upper body as
// bodies of their own (each reports only its own contacts), all on kPlayerLayer.
inline constexpr int kPlayerLayer = 8;  // the bus's own colliders never test against each other
struct BusParts {
    host::GameObject* bus = nullptr;
    CarControl* car = nullptr;
    PlayerController* player = nullptr;
    host::GameObject* chassis = nullptr;
    BusModel model;  // body and lamps
};
BusParts BuildPlayerBus(host::Runtime& rt);
// The camera rig following `bus` with its three views (behind, high, the cabin with its
// steering wheel), all switched off until CameraFollow shows one.
CameraFollow* BuildCameraRig(host::Runtime& rt, const BusParts& bus);

}  // namespace scenes
