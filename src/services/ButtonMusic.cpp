#include "services/ButtonMusic.h"

#include "host/Audio.h"
#include "services/AudioManager.h"

void ButtonMusic::Awake() {
    if (!btn) btn = GetComponent<host::Button>();
}

void ButtonMusic::Start() { Refresh(); }

void ButtonMusic::OnEnable() {
    if (btn) btn->onClick.AddListener(this, [this] { Click(); });
}

void ButtonMusic::OnDisable() {
    if (btn) btn->onClick.RemoveAllListeners();
}

void ButtonMusic::Click() {
    if (AudioManager::Instance) AudioManager::Instance->ToggleMusic();
    host::Audio::Play("BtnClick");
    Refresh();
}

void ButtonMusic::Refresh() {
    if (musicImg) musicImg->sprite = musicSprite[AudioManager::MusicOn() ? 1 : 0];
}
