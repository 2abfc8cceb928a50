/*
 * Plays a sound when a vehicle leaves the zone; it keeps no state.
 */
#include "world/TakeOver.h"

#include "driving/CarControl.h"
#include "host/Audio.h"

void TakeOver::OnTriggerExit(host::Collider& other) {
    const CarControl* bus = car.get();
    if (other.CompareTag("Vehicle") && bus && bus->speed >= kMinSpeed) host::Audio::Play("TakeOver");
}
