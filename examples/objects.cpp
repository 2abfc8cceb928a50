// Objects and components: a scene object carries components, and the runtime calls their
// life-cycle hooks from its frame loop (created, started, every frame, destroyed). A
// template is an inactive object tree; each copy of it is a fresh, live tree.
#include "host/Object.h"
#include "host/Runtime.h"

#include <cmath>
#include <cstdio>

// Turns its object about the vertical axis.
class Spinner : public host::Behaviour<Spinner> {
public:
    float degreesPerSecond = 90.0f;  // a public field: set by whoever builds the object

    void Awake() override { std::printf("Awake    %s is created\n", gameObject()->name.c_str()); }
    void Start() override { std::printf("Start    %s, just before its first frame\n", gameObject()->name.c_str()); }
    void Update() override {
        gameObject()->transform().Rotate({0.0f, degreesPerSecond * host::Time::deltaTime(), 0.0f});
    }
    void OnDestroy() override { std::printf("Destroy  %s, at the end of its last frame\n", gameObject()->name.c_str()); }
};

int main() {
    host::Runtime rt;  // headless: no window, we choose each frame's length

    host::GameObject* wheel = rt.CreateObject("Wheel");
    auto* spinner = wheel->AddComponent<Spinner>();
    host::GameObject* valve = rt.CreateObject("Valve", wheel);  // a child turns with its parent
    valve->transform().localPosition = {0.0f, 0.0f, 1.0f};

    for (int i = 0; i < 60; ++i) rt.Step(1.0f / 60.0f);  // one second of frames
    const glm::vec3 at = valve->transform().position();
    std::printf("after 1 s the valve is at (%.2f, %.2f, %.2f)\n", at.x, at.y, at.z);

    // A template gets no callbacks; Instantiate copies it, components and all.
    host::GameObject* fast = rt.CreateTemplate("FastWheel");
    fast->AddComponent<Spinner>()->degreesPerSecond = 180.0f;
    host::GameObject* copy = host::Instantiate(*fast);
    rt.Step(0.5f);
    std::printf("the copy turns at %.0f deg/s\n", copy->GetComponent<Spinner>()->degreesPerSecond);

    // A weak reference tests empty once its target is gone.
    host::Ref<Spinner> ref = spinner;
    host::Destroy(wheel);
    rt.Step(1.0f / 60.0f);
    std::printf("reference to the destroyed spinner is %s\n", ref ? "still set" : "empty");

    const bool ok = std::fabs(at.x - 1.0f) < 0.01f && !ref;  // 90 degrees: +z turned to +x
    return ok ? 0 : 1;
}
