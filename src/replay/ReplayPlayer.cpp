/*
 * Feeds a recorded run back into a runtime in three stages. Prepare writes the preferences and the
 * player record before the scene loads, BeginRun restores the clock and seed, and then every frame
 * takes its events in two portions: BeforeStep, which the caller makes before each step, and
 * InputPhase, which arrives through the observer slot. Both go through Feed, which moves next_
 * forward over the event list and never back, so events must be in recorded order.
 */
#include "replay/ReplayPlayer.h"

#include "driving/UIInput.h"
#include "driving/UIManager.h"
#include "host/ControlPresser.h"
#include "host/Files.h"
#include "host/PrefStore.h"
#include "host/Ui.h"
#include "services/save/GameDataText.h"
#include "services/save/SaveLoad.h"

#include <chrono>

namespace replay {

ReplayPlayer::ReplayPlayer(host::Runtime& rt, Replay replay) : rt_(rt), replay_(std::move(replay)) {
    rt_.input.observer = this;
}

ReplayPlayer::~ReplayPlayer() {
    // Another observer may have taken the slot since; it is left in place.
    if (rt_.input.observer == this) rt_.input.observer = nullptr;
}

bool ReplayPlayer::Prepare(std::string* error) {
    host::PrefStore& prefs = rt_.prefs();
    for (const Setting& s : replay_.settings) {
        if (s.kind == Setting::Int) prefs.SetInt(s.key, static_cast<int>(s.i));
        else if (s.kind == Setting::Float) prefs.SetFloat(s.key, s.f);
        else prefs.SetString(s.key, s.text);
    }
    // Written after the settings, so the replay's own fields win if a setting uses one of these
    // keys.
    prefs.SetInt("Mode", replay_.mode);
    prefs.SetInt("StageID", replay_.stage);
    prefs.SetInt("Bus", replay_.bus);
    prefs.SetInt("BusBody", replay_.body);
    prefs.SetInt("ParapapID", replay_.tune);
    prefs.SetInt("Steer", replay_.steer);
    prefs.SetInt("SteerPos", replay_.steerPos);
    // No record means a first start: nothing is written, and that is not an error.
    if (replay_.record.empty()) return true;
    GameDataResult record = GameDataText::FromJson(replay_.record);
    if (!record) {
        if (error) *error = "the replay's player record: " + record.error;
        return false;
    }
    // SaveLoad's static data serves only to write the file. It is reset afterwards, so that the
    // run starts from the saved file and not from this copy.
    SaveLoad::Reset();
    SaveLoad::data = std::move(*record.record);
    const bool saved = SaveLoad::SaveTo(rt_.data().path());
    SaveLoad::Reset();
    if (!saved && error) *error = "cannot write the replay's player record into " + rt_.data().path().string();
    return saved;
}

void ReplayPlayer::BeginRun() {
    host::Runtime::ClockState c;
    c.time = replay_.time, c.fixedTime = replay_.fixedTime, c.accumulator = replay_.accumulator;
    c.frameDelta = replay_.frameDelta, c.frameCount = replay_.frameCount;
    rt_.RestoreClock(c);
    rt_.SetClock(std::chrono::system_clock::time_point(std::chrono::milliseconds(replay_.clockMs)));
    rt_.Seed(replay_.seed);
    // Frame() counts from here, so it is 0 until the first step whatever count the recording began
    // at.
    startFrame_ = c.frameCount;
    next_ = 0;
    begun_ = true;
}

void ReplayPlayer::BeforeStep() {
    if (!begun_) return;
    // The step has not advanced the frame counter yet, hence the + 1: with 0 frames played this
    // feeds frame 1. InputPhase runs inside the step and uses the count as it is.
    Feed(Frame() + 1, true);
}

void ReplayPlayer::InputPhase() {
    if (!begun_) return;
    Feed(Frame(), false);
}

void ReplayPlayer::Feed(int64_t frame, bool beforeStep) {
    // a window that watches keeps the recorded screen, whatever size it has
    if (screen_.x > 0.0f) rt_.input.screenSize = screen_;
    const auto& events = replay_.events;
    while (next_ < events.size() && events[next_].frame < frame) ++next_;  // skipped frames
    // Stops at the first event of the other portion. With events (1, before), (1, in step), (2,
    // before), the first BeforeStep applies one event, InputPhase the second, and the next
    // BeforeStep the third.
    while (next_ < events.size() && events[next_].frame == frame && events[next_].beforeStep == beforeStep)
        Apply(events[next_++]);
}

void ReplayPlayer::Apply(const Event& e) {
    host::Input& in = rt_.input;
    switch (e.kind) {
        case EventKind::PointerDown:
        case EventKind::PointerMove:
        case EventKind::PointerUp: {
            const host::PointerPhase phase = e.kind == EventKind::PointerDown ? host::PointerPhase::Down
                                             : e.kind == EventKind::PointerMove ? host::PointerPhase::Move
                                                                                 : host::PointerPhase::Up;
            rt_.ui().HandlePointer({e.id, phase, glm::vec2(e.x, e.y)});
            break;
        }
        case EventKind::KeyDown: in.PressKey(e.name); break;
        case EventKind::KeyUp: in.ReleaseKey(e.name); break;
        case EventKind::Axis:
            // Without a presser in the scene the axis event is dropped.
            if (host::ControlPresser* p = host::FindControlPresser()) p->Axis(e.name, e.x);
            break;
        case EventKind::Tilt: in.acceleration.x = e.x; break;
        case EventKind::Screen:
            screen_ = glm::vec2(e.x, e.y);
            in.screenSize = screen_;
            break;
        case EventKind::Device: in.lastDevice = static_cast<host::InputDevice>(e.id); break;
        case EventKind::Focus: rt_.Focus(e.id != 0); break;
        case EventKind::Controls:
            // Toggles only while no gas control is set; a second toggle could change a control set
            // that is already there.
            if (UIManager* ui = UIManager::Instance.get(); ui && !ui->gas) ui->ToggleControl();
            break;
    }
}

}  // namespace replay
