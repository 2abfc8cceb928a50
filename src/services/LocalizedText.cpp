/*
 * Keeps a text label in the current language, refreshing it on enable and on each change until it
 * is disabled.
 */
#include "services/LocalizedText.h"

#include "services/LocalizationManager.h"

void LocalizedText::Awake() {
    // A label assigned beforehand is kept.
    if (!label) label = GetComponent<host::Text>();
}

void LocalizedText::OnEnable() {
    SetText(LocalizationManager::Localization());
    LocalizationManager::onLocalizationChanged.Add(this, [this](int index) { SetText(index); });
}

void LocalizedText::OnDisable() { LocalizationManager::onLocalizationChanged.Remove(this); }

void LocalizedText::SetText(int index) {
    if (label) label->text = LocalizationManager::Pick(localizedText, index);
}

LocalizedText* LocalizedText::Attach(host::Text* label, std::string english, std::string indonesian) {
    if (!label) return nullptr;
    auto* l = label->gameObject()->AddComponent<LocalizedText>();
    l->label = label;
    l->localizedText = {std::move(english), std::move(indonesian)};
    // The texts are assigned only after AddComponent returns, so a refresh by OnEnable before that
    // would have found an empty list.
    l->SetText(LocalizationManager::Localization());
    return l;
}
