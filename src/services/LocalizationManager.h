#pragma once
// The display language: 0 English, 1 Indonesian (a new installation starts in Indonesian).
// It lives only in the preference store under "Localization", so a change made in one scene
// holds in every later one. Every bilingual label and button follows `onLocalizationChanged`.
//
// Where a translator works: each screen's texts stand beside the code that builds that screen
// (the scene builders in src/scenes and the components that compose texts, such as the
// mission sentences), always as an {English, Indonesian} pair.
#include "host/Event.h"
#include "host/Object.h"

#include <string>
#include <vector>

class LocalizationManager : public host::Behaviour<LocalizationManager> {
public:
    using ChangeLocalizationEventListener = host::Event<int>;  // the new language

    static constexpr const char* kPrefKey = "Localization";
    static constexpr int kEnglish = 0;
    static constexpr int kIndonesian = 1;
    static constexpr int kLanguageCount = 2;

    static ChangeLocalizationEventListener onLocalizationChanged;

    // The current language, read from the store on every call (default Indonesian). A stored
    // value other than 0 reads as Indonesian, so a damaged preference never picks a
    // language that does not exist.
    static int Localization();
    // Stores the language, then tells the followers.
    static void SetLocalization(int index);
    static void ToggleLocalization();

    // The entry of `texts` for `language` (non-zero: the Indonesian entry); the English one
    // when no Indonesian entry exists, empty when the list is.
    static const std::string& Pick(const std::vector<std::string>& texts, int language);
    // The text of the pair in the current language.
    static const char* Say(const char* english, const char* indonesian);

    static void ResetStatics();
};
