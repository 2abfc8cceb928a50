/*
 * Shows one of several objects according to the language. It follows language changes only while
 * enabled, so OnEnable first applies the current language to catch up with changes made in the
 * meantime.
 */
#include "services/LocalizationImage.h"

#include "services/LocalizationManager.h"

void LocalizationImage::OnEnable() {
    SetGO(LocalizationManager::Localization());
    LocalizationManager::onLocalizationChanged.Add(this, [this](int index) { SetGO(index); });
}

void LocalizationImage::OnDisable() { LocalizationManager::onLocalizationChanged.Remove(this); }

void LocalizationImage::SetGO(int index) {
    // A list with a single object shows it in both languages.
    const size_t pick = index != 0 && localizedGO.size() > 1 ? 1 : 0;
    for (size_t i = 0; i < localizedGO.size(); ++i)
        if (localizedGO[i] && i != pick) localizedGO[i]->SetActive(false);
    if (pick < localizedGO.size() && localizedGO[pick]) localizedGO[pick]->SetActive(true);
}
