/*
 * Keeps a switch's picture in step with the state its subclass reports: a click flips, plays and
 * redraws, while the per-frame check redraws only when the state differs from the one last drawn.
 */
#include "services/AudioSwitchButton.h"

#include "host/Audio.h"

void AudioSwitchButton::Awake() {
    if (!btn) btn = GetComponent<host::Button>();
}

void AudioSwitchButton::Start() { Refresh(); }

void AudioSwitchButton::OnEnable() {
    if (btn) btn->onClick.AddListener(this, [this] { Click(); });
}

void AudioSwitchButton::OnDisable() {
    if (btn) btn->onClick.RemoveAllListeners();
}

void AudioSwitchButton::Click() {
    Toggle();
    host::Audio::Play("BtnClick");
    Refresh();
}

void AudioSwitchButton::Update() {
    if ((IsOn() ? 1 : 0) != shown_) Refresh();
}

void AudioSwitchButton::Refresh() {
    shown_ = IsOn() ? 1 : 0;
    if (host::Image* picture = Picture()) picture->sprite = Sprites()[static_cast<size_t>(shown_)];
}
