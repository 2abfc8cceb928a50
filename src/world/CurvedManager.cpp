#include "world/CurvedManager.h"

#include "driving/RunState.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "services/AccessibilityOptions.h"
#include "world/SkyboxController.h"

#include <algorithm>
#include <cmath>

host::Ref<CurvedManager> CurvedManager::Instance;
const host::StaticReset kStatics("CurvedManager", &CurvedManager::ResetStatics);

namespace {
constexpr float kTargetCurve = 0.3f;
constexpr double kSwayRate = 0.05;  // a quarter of the wave per 20 s
}  // namespace

float CurvedManager::Sway(double t) {
    // The phase runs from 0 to 4 and is folded around 2. At t = 10 it is 0.5, which gives 1 - 1.5
    // = -0.5; at t = 60 it is 3, which gives 0.
    return static_cast<float>(1.0 - std::fabs(std::fmod(kSwayRate * t, 4.0) - 2.0));
}

void CurvedManager::Awake() { Instance = this; }

void CurvedManager::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
}

void CurvedManager::Start() {
    targetCurve = kTargetCurve;
    isChange = SkyboxController::ID != SkyboxController::kNightSky;
}

void CurvedManager::Register(const host::MaterialRef& material) {
    if (!material) return;
    // a material only this list still holds belongs to objects that are gone
    std::erase_if(materials, [](const host::MaterialRef& m) { return m.use_count() == 1; });
    if (std::find(materials.begin(), materials.end(), material) == materials.end()) materials.push_back(material);
}

void CurvedManager::ChangeCurve() {
    isChange = true;
    targetCurve = -targetCurve;
}

void CurvedManager::Update() {
    if (RunState::GameState != eGameState::STATE_PLAYING) return;
    if (isChange) xCurve = Sway(host::Time::time());
    // less motion: the world is drawn straight (the bend is only drawn; play is the same)
    const bool straight = AccessibilityOptions::ReduceMotion();
    for (const host::MaterialRef& m : materials) {
        m->SetFloat("_xCurve", straight ? 0.0f : xCurve);
        m->SetFloat("_yCurve", straight ? 0.0f : yCurve);
    }
}

void CurvedManager::ResetStatics() { Instance.reset(); }
