#include "driving/RunControls.h"

#include "driving/SteeringWheel.h"
#include "driving/UIInput.h"
#include "driving/UIManager.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "host/Ui.h"

#include <algorithm>
#include <cmath>

using host::GameObject;
using host::Runtime;

host::Ref<RunControls> RunControls::current_;
const host::StaticReset kStatics("RunControls", &RunControls::ResetStatics);

RunControls* RunControls::Find() {
    // the devices press the first listed presser; in a run that is this one
    RunControls* c = current_.get();
    return c && c->isActiveAndEnabled() && host::FindControlPresser() == c ? c : nullptr;
}

void RunControls::OnEnable() {
    current_ = this;
    Runtime::Current().AddControlPresser(this, this);
}

void RunControls::OnDisable() {
    Runtime::Current().RemoveControlPresser(this);
    if (current_.get() == this) current_.reset();
}

GameObject* RunControls::Widget(std::string_view name) const {
    if (UIManager* ui = UIManager::Instance.get()) {
        // a press before the screen's first frame finds the pair of the stored method
        if ((name == kGas || name == kBrake) && !ui->gas) ui->ToggleControl();
        if (name == kGas) return ui->gas ? ui->gas->gameObject() : nullptr;
        if (name == kBrake) return ui->brake ? ui->brake->gameObject() : nullptr;
    }
    if (name == kNotice) {
        // the banners that do not stop the run: the mission's first, then the cabin's
        for (const char* notice : {"mission-ok", "cabin-tilt"})
            if (GameObject* w = Widget(notice); w && w->activeInHierarchy()) return w;
        return nullptr;
    }
    const auto it = widgets.find(name);
    return it == widgets.end() ? nullptr : it->second.get();
}

void RunControls::Hold(std::string_view name) {
    if (name == kWheel) {
        DragWheel(0.0f);
        return;
    }
    if (held_.count(name)) return;  // already down
    GameObject* w = Widget(name);
    if (!w) return;
    Runtime::Current().ui().Press(w);
    held_.emplace(std::string(name), w);
}

bool RunControls::HoldIfOnTop(std::string_view name) {
    if (name == kWheel) return false;
    if (held_.count(name)) return true;  // already down
    GameObject* w = Widget(name);
    if (!w || !Runtime::Current().ui().PressIfOnTop(w)) return false;
    held_.emplace(std::string(name), w);
    return true;
}

void RunControls::Release(std::string_view name) {
    if (name == kWheel) {
        if (!wheelHeld_) return;
        wheelHeld_ = false;
        const SteeringWheel* wheel = SteeringWheel::_instance.get();
        const glm::vec2 c = wheel ? wheel->CenterPoint() : glm::vec2(0.0f);
        Runtime::Current().ui().ReleaseAt(c, kWheelPointer);
        return;
    }
    const auto it = held_.find(name);
    if (it == held_.end()) return;
    if (GameObject* w = it->second.get()) Runtime::Current().ui().Release(w);
    held_.erase(it);
}

void RunControls::Tap(std::string_view name) {
    if (GameObject* w = Widget(name)) Runtime::Current().ui().Tap(w);
}

void RunControls::Axis(std::string_view name, float value) {
    if (host::InputObserver* o = Runtime::Current().input.observer) o->Axis(name, value);
    if (name == kWheel) SteeringWheel::SteerValue(std::clamp(value, -1.0f, 1.0f));
}

void RunControls::DragWheel(float degrees) {
    SteeringWheel* wheel = SteeringWheel::_instance.get();
    if (!wheel || !wheel->rectT || !wheel->isActiveAndEnabled()) return;
    host::UiSystem& ui = Runtime::Current().ui();
    const host::UiFrame frame = wheel->rectT->frame();
    const host::UiRect bounds = frame.ScreenBounds();
    const glm::vec2 centre = frame.Center();
    const float radius = std::max(0.4f * std::min(bounds.width(), bounds.height()), 2.0f * SteeringWheel::kDeadRadius);
    auto at = [&](float deg) {
        const float r = glm::radians(deg);
        return centre + radius * glm::vec2(std::sin(r), std::cos(r));
    };
    if (!wheelHeld_ || !ui.IsHeld(kWheelPointer)) {
        fingerAngle_ = 0.0f;  // a new finger goes down at the top of the rim
        ui.PressAt(at(fingerAngle_), kWheelPointer);
        wheelHeld_ = true;
    }
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(degrees) / kWheelStepDegrees)));
    if (degrees == 0.0f) return;
    // The wheel reads an unsigned angle from straight up and which half the finger is on, so a move
    // that crosses the top or the bottom of the rim would be misread; a real finger passes the seam
    // in tiny moves, and so does this one: just before it, just after it, then on.
    constexpr float kSeam = 0.01f;
    const float dir = degrees > 0.0f ? 1.0f : -1.0f;
    for (int i = 0; i < steps; ++i) {
        float next = fingerAngle_ + degrees / static_cast<float>(steps);
        const float seamBefore = std::floor(fingerAngle_ / 180.0f);
        const float seamAfter = std::floor(next / 180.0f);
        if (seamBefore != seamAfter || std::fmod(next, 180.0f) == 0.0f) {
            const float seam = 180.0f * (dir > 0.0f ? seamAfter : seamBefore);
            if (std::fabs(fingerAngle_ - seam) > kSeam) ui.MoveTo(at(seam - dir * kSeam), kWheelPointer);
            ui.MoveTo(at(seam + dir * kSeam), kWheelPointer);
            if (std::fabs(next - seam) < kSeam) next = seam + dir * kSeam;
        }
        fingerAngle_ = next;
        ui.MoveTo(at(fingerAngle_), kWheelPointer);
    }
}
