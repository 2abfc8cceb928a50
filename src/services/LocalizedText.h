#pragma once
// A label in both languages: shows the entry of the current language when it becomes
// active and on every language change while it is active.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <string>
#include <vector>

class LocalizedText : public host::Behaviour<LocalizedText> {
public:
    host::Ref<host::Text> label;            // the label on the same object
    std::vector<std::string> localizedText;  // indexed by language: {English, Indonesian}

    void SetText(int index);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // For scene builders: gives `label` its two texts and shows the current one at once.
    static LocalizedText* Attach(host::Text* label, std::string english, std::string indonesian);
};
