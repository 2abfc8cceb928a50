/*
 * Flips the sound and takes its state from the audio's mute.
 */
#include "services/ButtonSound.h"

#include "host/Audio.h"
#include "services/AudioManager.h"

void ButtonSound::Toggle() { AudioManager::ToggleSound(); }

bool ButtonSound::IsOn() const { return !host::Audio::IsMuted(); }
