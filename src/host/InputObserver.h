#pragma once
// Watches the input that reaches a run, at the points every device and script passes
// through: pointer presses, drags and releases as the UI routing takes them, keys as the
// input state takes them, analogue controls as a scene's presser takes them, and the start
// of each frame's input phase. A replay recorder notes them; a replay player feeds its
// recorded input in the input phase. The engine itself never depends on an observer.
#include <string>
#include <string_view>

namespace host {

struct PointerEvent;

class InputObserver {
public:
    virtual ~InputObserver() = default;
    // A pointer event the UI routing takes (a press, a drag of a held pointer, a release).
    virtual void Pointer(const PointerEvent& event) { (void)event; }
    virtual void Key(const std::string& key, bool down) { (void)key, (void)down; }
    // An analogue control set through the scene's presser ("wheel").
    virtual void Axis(std::string_view name, float value) { (void)name, (void)value; }
    // The frame's input phase begins: after the network and main-thread callbacks, before
    // the frame's queued pointers and keys are routed.
    virtual void InputPhase() {}
    // The application gained or lost focus (a lost focus pauses a run).
    virtual void Focus(bool hasFocus) { (void)hasFocus; }
};

}  // namespace host
