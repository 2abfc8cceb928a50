/*
 * Steps the stored side on a click, relabels the button and raises onChange with the new value.
 * OnEnable hooks up the button and the language event, and OnDisable undoes both. SetText reads
 * the stored side afresh, so a language change needs only the language id.
 */
#include "driving/ButtonSteerPosition.h"

#include "driving/SettingsCycle.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "services/LocalizationManager.h"

ButtonSteerPosition::OnSteerPositionChangedEventHandler ButtonSteerPosition::onChange;
const host::StaticReset kStatics("ButtonSteerPosition", &ButtonSteerPosition::ResetStatics);

namespace {
constexpr const char* kKey = "SteerPos";

int Language() { return LocalizationManager::Localization(); }
}  // namespace

void ButtonSteerPosition::Awake() { SetText(Language()); }

void ButtonSteerPosition::OnEnable() {
    SettingsCycle::Listen(btn.get(), this, [this] { Cycle(); });
    LocalizationManager::onLocalizationChanged.Add(this, [this](int id) { SetText(id); });
}

void ButtonSteerPosition::OnDisable() {
    SettingsCycle::Unlisten(btn.get());
    LocalizationManager::onLocalizationChanged.Remove(this);
}

void ButtonSteerPosition::Cycle() {
    const int next = SettingsCycle::Next(kKey, static_cast<int>(steerPos.size()));
    // A negative result leaves the label alone and raises no event.
    if (next < 0) return;
    SetText(Language());
    if (onChange.HasListeners()) onChange.Raise(next);
}

void ButtonSteerPosition::SetText(int id) {
    if (!prefLabel) return;
    // a side the labels do not name is placed on the left, so it reads as the first label
    const int stored = SettingsCycle::Stored(kKey);
    // Counted in the list of the language shown, as the two may differ in length. With two labels,
    // a stored 2 or -1 becomes 0.
    const int count = static_cast<int>((id != 0 ? steerPosInd : steerPos).size());
    prefLabel->text = SettingsCycle::Label(steerPos, steerPosInd, id, stored >= 0 && stored < count ? stored : 0);
}

void ButtonSteerPosition::ResetStatics() { onChange.Clear(); }
