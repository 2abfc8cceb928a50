/*
 * Polls for the trigger every frame and disables itself after the first one.
 */
#include "world/TrafficBlink.h"

void TrafficBlink::Update() {
    if (!anim || !anim->ConsumeTrigger("trigBlink")) return;
    if (hazard) hazard->SetActive(true);
    SetEnabled(false);
}
