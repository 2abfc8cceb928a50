#pragma once
// Placeholder until the module lands; the runtime owns one.
#include <vector>
namespace host {
class Runtime;
struct PointerEvent;
class UiSystem {
public:
    explicit UiSystem(Runtime&) {}
    void ProcessPointers(const std::vector<PointerEvent>&) {}  // input phase of the frame
};
}  // namespace host
