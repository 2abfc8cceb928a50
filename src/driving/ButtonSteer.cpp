#include "driving/ButtonSteer.h"

#include "driving/SettingsCycle.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "services/LocalizationManager.h"

#include <algorithm>

namespace {
constexpr const char* kKey = "Steer";

// The current language: "Localization", 0 English, 1 Indonesian (the default).
int Language() { return LocalizationManager::Localization(); }
}  // namespace

void ButtonSteer::Awake() { SetText(Language()); }

void ButtonSteer::OnEnable() {
    SettingsCycle::Listen(btn.get(), this, [this] { Cycle(); });
    LocalizationManager::onLocalizationChanged.Add(this, [this](int id) { SetText(id); });
}

void ButtonSteer::OnDisable() {
    SettingsCycle::Unlisten(btn.get());
    LocalizationManager::onLocalizationChanged.Remove(this);
}

void ButtonSteer::Cycle() {
    if (SettingsCycle::Next(kKey, static_cast<int>(steerMethod.size())) >= 0) SetText(Language());
}

void ButtonSteer::SetText(int id) {
    if (!steerLabel) return;
    // every stored method beyond the labels selects the wheel set: it shows the last label
    const int last = static_cast<int>((id != 0 ? steerMethodInd : steerMethod).size()) - 1;
    steerLabel->text =
        SettingsCycle::Label(steerMethod, steerMethodInd, id, std::clamp(SettingsCycle::Stored(kKey), 0, std::max(last, 0)));
}
