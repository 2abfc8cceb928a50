#include "driving/ButtonSteer.h"

#include "host/Audio.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "services/LocalizationManager.h"

namespace {
// The current language: "Localization", 0 English, 1 Indonesian (the default).
int Language() { return LocalizationManager::Localization(); }

// A stored method without a label of its own shows the last label: every value beyond
// the first two selects the wheel set.
const std::string& LabelFor(const std::vector<std::string>& labels, int value) {
    static const std::string none;
    if (labels.empty()) return none;
    const size_t i = value >= 0 && static_cast<size_t>(value) < labels.size() ? static_cast<size_t>(value)
                                                                              : labels.size() - 1;
    return labels[i];
}
}  // namespace

void ButtonSteer::Awake() { SetText(Language()); }

void ButtonSteer::OnEnable() {
    if (btn) btn->onClick.AddListener(this, [this] {
            host::Audio::Play("BtnClick");
            Cycle();
        });
    LocalizationManager::onLocalizationChanged.Add(this, [this](int id) { SetText(id); });
}

void ButtonSteer::OnDisable() {
    if (btn) btn->onClick.RemoveAllListeners();
    LocalizationManager::onLocalizationChanged.Remove(this);
}

void ButtonSteer::Cycle() {
    host::PrefStore& prefs = host::Runtime::Current().prefs();
    const int n = static_cast<int>(steerMethod.size());
    if (n == 0) return;
    const int next = ((prefs.GetInt("Steer", 0) + 1) % n + n) % n;
    prefs.SetInt("Steer", next);
    SetText(Language());
}

void ButtonSteer::SetText(int id) {
    if (!steerLabel) return;
    steerLabel->text = LabelFor(id != 0 ? steerMethodInd : steerMethod, host::Runtime::Current().prefs().GetInt("Steer", 0));
}
