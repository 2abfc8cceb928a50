#pragma once
// The world bend: every frame of play it writes "_xCurve" and "_yCurve" to the bent
// materials, which the world's shader reads. By day the sideways bend sways as a triangle
// wave of 80 s on game time; at night it keeps its scene value. While the run is paused or
// over the materials are left alone, so the sway freezes.
#include "host/Object.h"
#include "host/Render.h"

#include <vector>

class CurvedManager : public host::Behaviour<CurvedManager> {
public:
    static host::Ref<CurvedManager> Instance;

    float xCurve = 0.0f;  // sideways bend (scene value; the sway's output by day)
    float yCurve = 0.0f;  // vertical bend (scene value)
    float targetCurve = 0.0f;
    std::vector<host::MaterialRef> materials;
    bool isChange = false;

    // -1 at t = 0, 1 at t = 40 s, -1 again at 80 s.
    static float Sway(double t);

    // Adds `material` unless it is already there; drops materials nothing else uses any more.
    void Register(const host::MaterialRef& material);
    // Starts the sway and turns the target bend the other way.
    void ChangeCurve();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void ResetStatics();
};
