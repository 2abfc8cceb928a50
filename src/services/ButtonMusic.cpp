/*
 * Flips the music through the current AudioManager, doing nothing without one.
 */
#include "services/ButtonMusic.h"

#include "services/AudioManager.h"

void ButtonMusic::Toggle() {
    if (AudioManager::Instance) AudioManager::Instance->ToggleMusic();
}

bool ButtonMusic::IsOn() const { return AudioManager::MusicOn(); }
