/*
 * Shows the popup at the first start that finds no stored key, then stores the key at once, so
 * later starts return before touching the back key or the texts. While enabled it follows language
 * changes through SetText.
 */
#include "progress/AnnouncementManager.h"

#include "driving/AndroidBackButtonHandler.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "services/LocalizationManager.h"

void AnnouncementManager::OnEnable() {
    LocalizationManager::onLocalizationChanged.Add(this, [this](int language) { SetText(language); });
}

void AnnouncementManager::OnDisable() { LocalizationManager::onLocalizationChanged.Remove(this); }

void AnnouncementManager::Start() {
    host::PrefStore& prefs = host::Runtime::Current().prefs();
    if (prefs.HasKey(kPrefKey)) return;
    AndroidBackButtonHandler::ActionButton = okBtn;
    SetText(prefs.GetInt("Localization", 1));  // the language the player has chosen
    if (anGO) anGO->SetActive(true);
    prefs.SetString(kPrefKey, "seen");
}

void AnnouncementManager::SetText(int index) {
    // Language 0 picks the first text and any other number the second, so an odd stored value
    // cannot index past the two entries.
    const size_t i = index != 0 ? 1 : 0;
    if (anLabel) anLabel->text = annoucement[i];
    if (titleLabel) titleLabel->text = title[i];
}
