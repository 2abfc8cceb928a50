/*
 * Keeps the display language in the preference store and tells listeners when it is set; nothing
 * is cached here, so each query reads the store.
 */
#include "services/LocalizationManager.h"

#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"

LocalizationManager::ChangeLocalizationEventListener LocalizationManager::onLocalizationChanged;
const host::StaticReset kStatics("LocalizationManager", &LocalizationManager::ResetStatics);

int LocalizationManager::Localization() {
    return host::Runtime::Current().prefs().GetInt(kPrefKey, kIndonesian) != 0 ? kIndonesian : kEnglish;
}

void LocalizationManager::SetLocalization(int index) {
    const int language = index != 0 ? kIndonesian : kEnglish;
    host::Runtime::Current().prefs().SetInt(kPrefKey, language);
    // Raised after the store is written, so a listener that calls Localization() already gets the
    // new language.
    if (onLocalizationChanged.HasListeners()) onLocalizationChanged.Raise(language);
}

// With two languages, 0 becomes 1 and 1 becomes (1 + 1) % 2 = 0.
void LocalizationManager::ToggleLocalization() { SetLocalization((Localization() + 1) % kLanguageCount); }

const std::string& LocalizationManager::Pick(const std::vector<std::string>& texts, int language) {
    // Static, so the returned reference stays valid after the call.
    static const std::string none;
    if (texts.empty()) return none;
    if (language != 0 && texts.size() > 1) return texts[1];
    return texts[0];
}

const char* LocalizationManager::Say(const char* english, const char* indonesian) {
    return Localization() != kEnglish ? indonesian : english;
}

void LocalizationManager::ResetStatics() { onLocalizationChanged.Clear(); }
