/*
 * Decides at activation whether the light pool shows, so SkyboxController::ID must hold the run's
 * sky before this component is enabled.
 */
#include "world/HeadLightController.h"

#include "world/SkyboxController.h"

void HeadLightController::OnEnable() {
    host::Projector* p = projector.get();
    if (!p) return;
    if (SkyboxController::ID != SkyboxController::kNightSky) {
        p->gameObject()->SetActive(false);
        return;
    }
    p->gameObject()->SetActive(true);
    if (p->material && light) p->material->color = light->color * light->intensity;
}
