/*
 * Cycles one stored preference through a fixed list of ints. Each click writes the next value,
 * redraws the label and then calls the hook, so the hook already finds the new value stored; the
 * listeners live only between enable and disable.
 */
#include "services/PrefCycleButton.h"

#include "host/Audio.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "services/LocalizationManager.h"

int PrefCycleButton::Index() const {
    const int stored = host::Runtime::Current().prefs().GetInt(prefKey, defaultValue);
    // Takes the first match, so the values need to be distinct; a stored 7 with values {0, 1}
    // counts as index 0, and a click then stores 1.
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == stored) return static_cast<int>(i);
    return 0;
}

void PrefCycleButton::Cycle() {
    if (values.empty()) return;
    const int next = values[(static_cast<size_t>(Index()) + 1) % values.size()];
    host::Runtime::Current().prefs().SetInt(prefKey, next);
    host::Audio::Play("BtnClick");
    SetText(LocalizationManager::Localization());
    if (onChanged) onChanged(next);
}

void PrefCycleButton::SetText(int language) {
    if (!label) return;
    const auto& list = language != 0 && !labelsInd.empty() ? labelsInd : labels;
    const size_t i = static_cast<size_t>(Index());
    label->text = i < list.size() ? list[i] : "";
}

void PrefCycleButton::OnEnable() {
    if (btn) btn->onClick.AddListener(this, [this] { Cycle(); });
    LocalizationManager::onLocalizationChanged.Add(this, [this](int id) { SetText(id); });
    SetText(LocalizationManager::Localization());
}

void PrefCycleButton::OnDisable() {
    if (btn) btn->onClick.RemoveListener(this);
    LocalizationManager::onLocalizationChanged.Remove(this);
}
