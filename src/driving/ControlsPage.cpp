/*
 * Runs the rebinding dialogue as a small state machine held in two strings. With both empty the
 * page is idle; with action_ set it waits for an input; with pending_ set as well it waits for the
 * answer to a conflict. Listen starts a wait, Update polls for the captured input, and the input
 * is either assigned at once or parked in pending_ until MoveConflicting or KeepConflicting.
 * Refresh derives all texts from this state, so the state has to be changed before it is called.
 */
#include "driving/ControlsPage.h"

#include "driving/ControlMap.h"
#include "host/Audio.h"
#include "host/Runtime.h"
#include "services/LocalizationManager.h"

namespace {
constexpr const char* kBackKey = "Escape";

// Takes the language as an argument because the status line is built in both languages before Say
// chooses one.
std::string CaptionOf(const std::string& action, int language) {
    const std::vector<std::string> c = ControlMap::Caption(action);
    return LocalizationManager::Pick(c, language);
}
}  // namespace

void ControlsPage::OnEnable() {
    // The event's argument is ignored, since Refresh reads the current language itself.
    LocalizationManager::onLocalizationChanged.Add(this, [this](int) { Refresh(); });
    Refresh();
}

void ControlsPage::OnDisable() {
    LocalizationManager::onLocalizationChanged.Remove(this);
    // leaving the page ends any wait
    if (!action_.empty()) host::Runtime::Current().input.CancelCapture();
    // With both strings empty the page opens idle next time, and a late move or keep call does
    // nothing.
    action_.clear();
    pending_.clear();
    if (conflict) conflict->SetActive(false);
}

void ControlsPage::Listen(const std::string& action, host::BindingDevice device) {
    host::Runtime& rt = host::Runtime::Current();
    // An unknown action is refused before anything changes, so a wait already running goes on.
    if (!rt.bindings.Find(action)) return;
    action_ = action;
    device_ = device;
    pending_.clear();
    if (conflict) conflict->SetActive(false);
    rt.input.CaptureNext();
    Refresh();
}

void ControlsPage::Update() {
    // While a conflict is open no input is taken; only the player's answer, a new Listen, a reset
    // or leaving the page ends it.
    if (action_.empty() || !pending_.empty()) return;
    host::Runtime& rt = host::Runtime::Current();
    auto got = rt.input.TakeCaptured();
    if (!got) {
        if (!rt.input.capturing()) rt.input.CaptureNext();  // something else ended the wait
        return;
    }
    // Tested before the device check, so Escape also cancels while a pad button is wanted.
    if (got->device == host::BindingDevice::Keyboard && got->name == kBackKey) {
        action_.clear();  // the back key cancels and is never bound
        host::Audio::Play("BtnClick");
        Refresh();
        return;
    }
    if (got->device != device_) {
        rt.input.CaptureNext();  // a key while a pad button is wanted (or the other way): keep waiting
        return;
    }
    // The map is not touched until the player answers: the input stays in pending_ and no new
    // capture is started.
    const auto others = rt.bindings.Conflicts(action_, device_, got->name);
    if (!others.empty()) {
        pending_ = got->name;
        if (conflict) conflict->SetActive(true);
        Refresh();
        return;
    }
    Assign(got->name);
}

// `input` may refer to pending_ itself, as it does when MoveConflicting calls, so pending_ may be
// cleared only after the binding has been made.
void ControlsPage::Assign(const std::string& input) {
    host::Runtime& rt = host::Runtime::Current();
    rt.bindings.Assign(action_, device_, 0, input);
    ControlMap::Store(rt);
    host::Audio::Play("BtnClick");
    action_.clear();
    pending_.clear();
    if (conflict) conflict->SetActive(false);
    Refresh();
}

void ControlsPage::MoveConflicting() {
    if (pending_.empty()) return;
    Assign(pending_);
}

// Map and stored copy stay as they are; only the dialogue returns to idle.
void ControlsPage::KeepConflicting() {
    if (pending_.empty()) return;
    action_.clear();
    pending_.clear();
    if (conflict) conflict->SetActive(false);
    host::Audio::Play("BtnClick");
    Refresh();
}

void ControlsPage::ResetToDefaults() {
    host::Runtime& rt = host::Runtime::Current();
    if (!action_.empty()) rt.input.CancelCapture();
    action_.clear();
    pending_.clear();
    if (conflict) conflict->SetActive(false);
    rt.bindings.ResetToDefaults();
    // Stored after the reset, so that the preference reflects the new map and not the one just
    // dropped.
    ControlMap::Store(rt);
    host::Audio::Play("BtnClick");
    Refresh();
}

void ControlsPage::Say(const std::string& english, const std::string& indonesian) {
    if (status) status->text = LocalizationManager::Localization() != 0 ? indonesian : english;
}

void ControlsPage::Refresh() {
    host::Runtime& rt = host::Runtime::Current();
    const int language = LocalizationManager::Localization();
    for (Row& r : rows) {
        const host::ActionBinding* b = rt.bindings.Find(r.action);
        // During a conflict the row shows its present inputs again, because the question is then
        // in the status line.
        const bool waiting = r.action == action_ && pending_.empty();
        const std::string press = language != 0 ? "TEKAN..." : "PRESS...";
        if (r.keys)
            r.keys->text = waiting && device_ == host::BindingDevice::Keyboard ? press
                           : b ? ControlMap::KeysText(*b, host::BindingDevice::Keyboard) : "-";
        if (r.pads)
            r.pads->text = waiting && device_ == host::BindingDevice::Gamepad ? press
                           : b ? ControlMap::KeysText(*b, host::BindingDevice::Gamepad) : "-";
    }
    if (!pending_.empty()) {
        // Only the first holder is named. Pressing W for the brake on the default map asks "W is
        // on GAS. Move it to BRAKE?".
        const auto others = rt.bindings.Conflicts(action_, device_, pending_);
        const std::string key = ControlMap::InputLabel(device_, pending_);
        const std::string other = others.empty() ? "" : CaptionOf(others.front(), 0);
        const std::string otherId = others.empty() ? "" : CaptionOf(others.front(), 1);
        Say(key + " is on " + other + ". Move it to " + CaptionOf(action_, 0) + "?",
            key + " dipakai " + otherId + ". Pindahkan ke " + CaptionOf(action_, 1) + "?");
    } else if (!action_.empty()) {
        const bool pad = device_ == host::BindingDevice::Gamepad;
        Say(std::string(pad ? "Press a pad button for " : "Press a key for ") + CaptionOf(action_, 0) +
                (pad ? " (B cancels)" : " (Escape cancels)"),
            std::string(pad ? "Tekan tombol pad untuk " : "Tekan tombol untuk ") + CaptionOf(action_, 1) +
                (pad ? " (B membatalkan)" : " (Escape membatalkan)"));
    } else {
        Say("Choose an action's key or pad button to change it.", "Pilih tombol atau tombol pad sebuah aksi untuk mengubahnya.");
    }
}
