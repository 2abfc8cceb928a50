#include "services/ButtonSound.h"

#include "host/Audio.h"
#include "services/AudioManager.h"

void ButtonSound::Awake() {
    if (!btn) btn = GetComponent<host::Button>();
}

void ButtonSound::Start() { Refresh(); }

void ButtonSound::OnEnable() {
    if (btn) btn->onClick.AddListener(this, [this] { Click(); });
}

void ButtonSound::OnDisable() {
    if (btn) btn->onClick.RemoveAllListeners();
}

void ButtonSound::Click() {
    AudioManager::ToggleSound();
    host::Audio::Play("BtnClick");
    Refresh();
}

void ButtonSound::Refresh() {
    if (soundImg) soundImg->sprite = soundSprite[host::Audio::IsMuted() ? 0 : 1];
}
