/*
 * Runs a kid group's voice from activation to recycling. Enabling lists the group in KidManager,
 * clears isHappy for a reused copy and sets up the waiting call. From there Action switches to the
 * cheer, or LateUpdate to the disappointed sound, and disabling takes the group off the list and
 * the audio event again.
 */
#include "world/KidGroup.h"

#include "driving/PlayerController.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "services/AudioManager.h"
#include "world/KidController.h"
#include "world/KidManager.h"
#include "world/ObjectPool.h"

#include <algorithm>

float KidGroup::SoundSwitch() {
    return host::Runtime::Current().prefs().GetInt("Sound", 1) != 0 ? 1.0f : 0.0f;
}

void KidGroup::OnEnable() {
    if (KidManager::Instance) KidManager::Instance->groups.emplace_back(this);
    isHappy = false;
    if (host::AudioSource* voice = audio.get()) {
        voice->clip = clip[0];
        voice->loop = true;
        voice->volume = SoundSwitch();
        // a group taken back from a pool starts its call again, not the last sound it made
        if (voice->playOnAwake) voice->Play();
    }
    AudioManager::onAudioToggle.Add(this, [this](int i) { SetAudioVolume(i); });
}

void KidGroup::OnDisable() {
    AudioManager::onAudioToggle.Remove(this);
    if (!KidManager::Instance) return;
    // Also sweeps out references to groups that no longer exist.
    std::erase_if(KidManager::Instance->groups,
                  [this](const host::Ref<KidGroup>& g) { return !g || g.get() == this; });
}

void KidGroup::LateUpdate() {
    host::AudioSource* voice = audio.get();
    // The current clip doubles as the "already disappointed" mark, so the sound starts once and
    // not every frame.
    if (isHappy || !voice || voice->clip == clip[1]) return;
    const PlayerController* bus = PlayerController::_Instance.get();
    if (!bus) return;
    // Signed distance along z: a group at 100 reacts once the bus is beyond 95, and still does
    // after being passed.
    if (transform().position().z - bus->transform().position().z < kMissDistance) {
        voice->clip = clip[1];
        voice->loop = false;
        voice->Play();
    }
}

void KidGroup::Action() {
    for (const auto& kid : kids)
        if (kid) kid->Happy();
    if (host::AudioSource* voice = audio.get()) {
        voice->clip = clip[2];
        voice->volume = SoundSwitch() * kCheerVolume;
        voice->loop = false;
        voice->Play();
    }
    isHappy = true;
}

void KidGroup::SetAudioVolume(int i) {
    if (audio) audio->volume = i != 0 ? 1.0f : 0.0f;
}

void KidGroup::OnTriggerEnter(host::Collider& other) {
    if (other.CompareTag(kLimitTag)) ObjectPool::Recycle(this);
}
