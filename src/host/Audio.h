#pragma once
// Placeholder until the module lands; the runtime owns one.
namespace host {
class Runtime;
class AudioSystem {
public:
    explicit AudioSystem(Runtime&) {}
    void Update(float) {}  // once per frame after the after-frame callbacks
};
}  // namespace host
