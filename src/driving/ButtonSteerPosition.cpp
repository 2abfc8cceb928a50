#include "driving/ButtonSteerPosition.h"

#include "host/Audio.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "services/LocalizationManager.h"

ButtonSteerPosition::OnSteerPositionChangedEventHandler ButtonSteerPosition::onChange;

namespace {
int Language() { return LocalizationManager::Localization(); }

const std::string& LabelFor(const std::vector<std::string>& labels, int value) {
    static const std::string none;
    if (labels.empty()) return none;
    const size_t i = value >= 0 && static_cast<size_t>(value) < labels.size() ? static_cast<size_t>(value) : 0;
    return labels[i];
}
}  // namespace

void ButtonSteerPosition::Awake() { SetText(Language()); }

void ButtonSteerPosition::OnEnable() {
    if (btn) btn->onClick.AddListener(this, [this] {
            host::Audio::Play("BtnClick");
            Cycle();
        });
    LocalizationManager::onLocalizationChanged.Add(this, [this](int id) { SetText(id); });
}

void ButtonSteerPosition::OnDisable() {
    if (btn) btn->onClick.RemoveAllListeners();
    LocalizationManager::onLocalizationChanged.Remove(this);
}

void ButtonSteerPosition::Cycle() {
    host::PrefStore& prefs = host::Runtime::Current().prefs();
    const int n = static_cast<int>(steerPos.size());
    if (n == 0) return;
    const int next = ((prefs.GetInt("SteerPos", 0) + 1) % n + n) % n;
    prefs.SetInt("SteerPos", next);
    SetText(Language());
    if (onChange.HasListeners()) onChange.Raise(next);
}

void ButtonSteerPosition::SetText(int id) {
    if (!prefLabel) return;
    prefLabel->text = LabelFor(id != 0 ? steerPosInd : steerPos, host::Runtime::Current().prefs().GetInt("SteerPos", 0));
}

void ButtonSteerPosition::ResetStatics() { onChange.Clear(); }
