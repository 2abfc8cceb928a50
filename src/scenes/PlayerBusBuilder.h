#pragma once
// The player's bus as it looks: its body and its lamps. The run scene dresses the bus's
// chassis with it, the showcase its bus object, so both draw the same bus.
#include "host/Render.h"
#include "host/Runtime.h"

#include <glm/glm.hpp>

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

}  // namespace scenes
