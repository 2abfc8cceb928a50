/*
 * OnEnable settles the sky, publishes it in the static ID and has UpdateSkybox write it to the
 * shared render settings. From then on Update only keeps the rain's visibility in step with the
 * reduced-motion option, which may change during the run.
 */
#include "world/SkyboxController.h"

#include "host/Audio.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "services/AccessibilityOptions.h"

host::Ref<SkyboxController> SkyboxController::_instance;
int SkyboxController::ID = 0;
int SkyboxController::fixedID = -1;
const host::StaticReset kStatics("SkyboxController", &SkyboxController::ResetStatics);

void SkyboxController::Awake() { _instance = this; }

void SkyboxController::OnDestroy() {
    if (_instance.get() == this) _instance.reset();
}

void SkyboxController::OnEnable() {
    const int count = static_cast<int>(ambientColors.size());
    // A fixedID outside 0 to 3 is ignored like -1, and the sky is drawn at random.
    id = fixedID >= 0 && fixedID < count ? fixedID : host::Runtime::Current().LookRange(0, count);
    ID = id;
    if (id == kNightSky) {
        if (rain) rain->SetActive(!AccessibilityOptions::ReduceMotion());
        host::Audio::Play("Rain");
    } else if (rain) {
        rain->SetActive(false);
    }
    UpdateSkybox(id);
}

void SkyboxController::Update() {
    // less motion: no falling streaks on the rainy night (the rain still sounds)
    if (!rain || id != kNightSky) return;
    const bool show = !AccessibilityOptions::ReduceMotion();
    // SetActive is called only on a change, not every frame.
    if (rain->activeSelf() != show) rain->SetActive(show);
}

void SkyboxController::UpdateSkybox(int skyId) {
    // Even skies are turned to 45 degrees, odd ones to 225.
    rot = (skyId % 2) * 180 + 45;
    host::RenderSettings& settings = host::RenderSettings::Current();
    // Material and light are checked separately: a sky without a material still sets its ambient
    // light and leaves the previous skybox in place.
    if (skyId >= 0 && static_cast<size_t>(skyId) < s.size() && s[static_cast<size_t>(skyId)]) {
        s[static_cast<size_t>(skyId)]->SetInt("_Rotation", rot);
        settings.skybox = s[static_cast<size_t>(skyId)];
    }
    if (skyId >= 0 && static_cast<size_t>(skyId) < ambientColors.size())
        settings.ambientLight = ambientColors[static_cast<size_t>(skyId)];
}

void SkyboxController::ResetStatics() {
    _instance.reset();
    ID = 0;
    fixedID = -1;
}
