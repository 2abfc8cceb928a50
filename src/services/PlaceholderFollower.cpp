/*
 * Applies the current language when enabled and then subscribes to language changes until
 * disabled, so a switch made while it was disabled is picked up at the next enable.
 */
#include "services/PlaceholderFollower.h"

#include "services/LocalizationManager.h"

void PlaceholderFollower::OnEnable() {
    Apply(LocalizationManager::Localization());
    LocalizationManager::onLocalizationChanged.Add(this, [this](int language) { Apply(language); });
}

void PlaceholderFollower::OnDisable() { LocalizationManager::onLocalizationChanged.Remove(this); }

void PlaceholderFollower::Apply(int language) {
    if (!field) return;
    field->placeholder = language != 0 ? indonesian : english;
    field->SetText(field->text);  // shows the new placeholder while the field is empty
}
