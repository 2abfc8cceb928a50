/*
 * Sets the flag on enabling and then follows the language event until disabled; the first call
 * catches up with changes made while it was not listening.
 */
#include "services/ButtonLocalization.h"

#include "services/LocalizationManager.h"

void ButtonLocalization::OnEnable() {
    SetFlag(LocalizationManager::Localization());
    LocalizationManager::onLocalizationChanged.Add(this, [this](int index) { SetFlag(index); });
}

void ButtonLocalization::OnDisable() { LocalizationManager::onLocalizationChanged.Remove(this); }

void ButtonLocalization::SetFlag(int index) {
    if (langImg && !langSprite.empty()) langImg->sprite = LocalizationManager::Pick(langSprite, index);
}
