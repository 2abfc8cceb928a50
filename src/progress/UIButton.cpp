/*
 * Keys the click listener to this object, so OnDisable() removes exactly it; the sound name is
 * read at click time.
 */
#include "progress/UIButton.h"

#include "host/Audio.h"

void UIButton::Awake() { btn = GetComponent<host::Button>(); }

void UIButton::Start() { sfxID = "BtnClick"; }

void UIButton::OnEnable() {
    if (host::Button* b = btn.get()) b->onClick.AddListener(this, [this] { host::Audio::Play(sfxID); });
}

void UIButton::OnDisable() {
    if (host::Button* b = btn.get()) b->onClick.RemoveListener(this);
}
