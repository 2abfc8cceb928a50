#pragma once
// Named controls as the keyboard and a game controller reach them. The platform layer
// maps keys and pad buttons to the names of its own key map; a scene implements
// ControlPresser on one of its components and presses its real widgets through the UI
// routing, so every rule of the controls holds for every device. The engine knows no
// control name.
#include "host/Object.h"
#include "host/Runtime.h"

#include <string_view>

namespace host {

// Implemented by a component of the scene whose controls the devices press (derive from
// a Component and from this; list it with Runtime::AddControlPresser when it becomes
// active, RemoveControlPresser when it becomes inactive). Hold/Release pair up like a finger on a button; Tap is a
// press and release in one (camera, pause, signals, hazard); Axis sets an analogue
// control (the wheel, from the stick and the steering keys, every frame while they steer).
// Names the scene does not know are ignored.
class ControlPresser {
public:
    virtual ~ControlPresser() = default;
    virtual void Hold(std::string_view name) = 0;
    virtual void Release(std::string_view name) = 0;
    virtual void Tap(std::string_view name) = 0;
    virtual void Axis(std::string_view name, float value) { (void)name, (void)value; }
};

// The presser of the current scene: the first listed one that is active and enabled.
inline ControlPresser* FindControlPresser() {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt ? rt->controlPresser() : nullptr;
}

}  // namespace host
