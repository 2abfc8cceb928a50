/*
 * Records a run as its starting state plus the input that changed. BeginRun snapshots choices,
 * settings, player record and clock, then seeds the runtime; the observer callbacks append events,
 * and EndRun hands the finished replay over. Each callback first calls NoteState, which compares
 * screen, tilt, device and control set with the last values noted and records the differences.
 * Next stamps every such event with its frame and with whether it came before or inside the step,
 * the same split ReplayPlayer feeds by. Outside a run current_ is empty and input is ignored.
 */
#include "replay/ReplayRecorder.h"
#include "replay/ReplayIdentity.h"

#include "driving/RunRules.h"
#include "driving/UIInput.h"
#include "driving/UIManager.h"
#include "host/Files.h"
#include "host/PrefStore.h"
#include "services/MemoryManager.h"
#include "services/save/GameDataText.h"
#include "services/save/SaveLoad.h"

#include <chrono>

namespace replay {

const std::vector<std::string>& ReplayRecorder::SettingKeys() {
    // Mode, stage, bus, body, tune and steering are not here because they have fields of their own
    // in Replay. The list has to stay within Replay::kMaxSettings; it holds 23 keys now.
    static const std::vector<std::string> keys = {
        "Cam",           "Sound",          "Music",           "Localization",  "Highscore",   "HighscoreRush",
        "HighscoreTwo",  "FinishTut",      "FinishTimerTut",  "FinishTwoTut",  "Rate",        "GiveRateRelease",
        "DoubleOffer",   "InterstitialCount", "LastMission",  "MissionProgress", "YESGPGS",   "NOGPGS",
        "TotalPlaytime", "test01",         "BusV1.2.3",       "ShareCount",    "LastShare"};
    return keys;
}

ReplayRecorder::ReplayRecorder(host::Runtime& rt) : rt_(rt) { rt_.input.observer = this; }

ReplayRecorder::~ReplayRecorder() {
    // Clears the slot only if it still points here, so an observer set later keeps working.
    if (rt_.input.observer == this) rt_.input.observer = nullptr;
}

namespace {
// A preference of unknown type: its text form tells (the store keeps ints, floats and texts).
std::optional<Setting> ReadSetting(host::PrefStore& prefs, const std::string& key) {
    // An absent key is left out of the replay rather than stored with a made-up default.
    if (!prefs.HasKey(key)) return std::nullopt;
    Setting s;
    s.key = key;
    constexpr int kAbsent = INT32_MIN;
    constexpr float kAbsentF = -3.0e38f;
    // The type is found by asking with a default no ordinary value equals: getting anything else
    // back means the key reads as an int. Float is tried next, and text is what remains.
    if (const int i = prefs.GetInt(key, kAbsent); i != kAbsent) {
        s.kind = Setting::Int, s.i = i;
    } else if (const float f = prefs.GetFloat(key, kAbsentF); f != kAbsentF) {
        s.kind = Setting::Float, s.f = f;
    } else {
        s.kind = Setting::Text, s.text = prefs.GetString(key, "").substr(0, Replay::kMaxText);
    }
    return s;
}
}  // namespace

void ReplayRecorder::BeginRun(uint64_t seed, bool selfClosingAdverts) {
    Replay r;
    r.version = GameVersion();
    r.dataDigest = DataDigest();
    host::PrefStore& prefs = rt_.prefs();
    r.mode = static_cast<int>(ChosenMode());  // the mode the run plays
    r.stage = prefs.GetInt("StageID", 0);
    r.bus = MemoryManager::ChosenBus();  // the bus the run drives
    r.body = MemoryManager::ChosenBody();
    r.tune = prefs.GetInt("ParapapID", 0);
    r.steer = prefs.GetInt("Steer", 0);
    r.steerPos = prefs.GetInt("SteerPos", 0);
    r.seed = seed;
    // Taken before the first frame; the player restores exactly this state, so both runs step from
    // the same time and remainder.
    const host::Runtime::ClockState c = rt_.SaveClock();
    r.time = c.time, r.fixedTime = c.fixedTime, r.accumulator = c.accumulator;
    r.frameDelta = c.frameDelta, r.frameCount = c.frameCount;
    r.clockMs = std::chrono::duration_cast<std::chrono::milliseconds>(rt_.Now().time_since_epoch()).count();
    r.selfClosingAdverts = selfClosingAdverts;
    for (const std::string& key : SettingKeys())
        if (auto s = ReadSetting(prefs, key)) r.settings.push_back(std::move(*s));
    // the record the run will play with: the live one, else the file a first scene loads
    if (SaveLoad::data) r.record = GameDataText::ToJson(*SaveLoad::data);
    else if (auto d = SaveLoad::ReadFile(rt_.data().path() / SaveLoad::filename)) r.record = GameDataText::ToJson(*d);
    current_ = std::move(r);
    // Frame numbers are relative to this count, so the run's first frame is 1 in any session.
    startFrame_ = c.frameCount;
    // These are the values NoteState compares with. They match the three opening events below, so
    // nothing is recorded again until it changes.
    tilt_ = rt_.input.acceleration.x;
    screen_ = rt_.input.screenSize;
    device_ = static_cast<int>(rt_.input.lastDevice);
    controlsReady_ = false;
    // the state the run starts in, as its first events
    current_->events.push_back({1, true, EventKind::Screen, 0, screen_.x, screen_.y, {}});
    current_->events.push_back({1, true, EventKind::Tilt, 0, tilt_, 0.0f, {}});
    current_->events.push_back({1, true, EventKind::Device, device_, 0.0f, 0.0f, {}});
    // The player seeds at the same point, after the clock and before the run's first frame, so
    // both draw the same random numbers.
    rt_.Seed(seed);
}

int64_t ReplayRecorder::Frames() const {
    if (!current_) return 0;
    return rt_.frameCount() - startFrame_;
}

// Needs a run started by BeginRun, because current_ is used unchecked; call it once per run.
// Afterwards the recorder is idle and Frames() returns 0.
Replay ReplayRecorder::EndRun(int64_t totalScore, int64_t coins, float seconds, bool gameOver) {
    Replay r = std::move(*current_);
    current_.reset();
    r.frames = rt_.frameCount() - startFrame_;
    // Input that came after the last step belongs to a frame that was never played. After 120
    // frames, a press before the next step is stamped 121 and is dropped here.
    std::erase_if(r.events, [&](const Event& e) { return e.frame > r.frames; });
    r.totalScore = totalScore;
    r.coins = coins;
    r.seconds = seconds;
    r.gameOver = gameOver;
    return r;
}

Event ReplayRecorder::Next(EventKind kind) {
    Event e;
    e.beforeStep = !rt_.inFrame();
    // Before a step the counter still shows the previous frame. With startFrame_ 500, input ahead
    // of the first step gives 500 + 1 - 500 = 1, and input inside that step gives 501 - 500 = 1.
    e.frame = rt_.frameCount() + (e.beforeStep ? 1 : 0) - startFrame_;
    e.kind = kind;
    return e;
}

void ReplayRecorder::NoteState() {
    if (!current_ || current_->events.size() >= Replay::kMaxEvents) return;
    // a press by name before the run's first frame readies the stored control set itself
    const UIManager* ui = UIManager::Instance.get();
    const bool ready = ui && ui->gas;
    // Recorded only when the controls appear between steps. If they appear inside a step,
    // controlsReady_ is updated but no event is made.
    if (ready && !controlsReady_ && !rt_.inFrame()) current_->events.push_back(Next(EventKind::Controls));
    controlsReady_ = ready;
    // Exact comparison is enough: an event is wanted for any change, and an unchanged value
    // compares equal.
    if (rt_.input.screenSize != screen_) {
        screen_ = rt_.input.screenSize;
        Event e = Next(EventKind::Screen);
        e.x = screen_.x, e.y = screen_.y;
        current_->events.push_back(e);
    }
    if (rt_.input.acceleration.x != tilt_) {
        tilt_ = rt_.input.acceleration.x;
        Event e = Next(EventKind::Tilt);
        e.x = tilt_;
        current_->events.push_back(e);
    }
    if (static_cast<int>(rt_.input.lastDevice) != device_) {
        device_ = static_cast<int>(rt_.input.lastDevice);
        Event e = Next(EventKind::Device);
        e.id = device_;
        current_->events.push_back(e);
    }
}

void ReplayRecorder::Pointer(const host::PointerEvent& p) {
    // State changes go in ahead of the press, so that on replay the press meets the screen size
    // and device it was made with. The other callbacks keep the same order.
    NoteState();
    if (!current_ || current_->events.size() >= Replay::kMaxEvents) return;
    Event e = Next(p.phase == host::PointerPhase::Down ? EventKind::PointerDown
                   : p.phase == host::PointerPhase::Move ? EventKind::PointerMove
                                                          : EventKind::PointerUp);
    e.id = p.id, e.x = p.position.x, e.y = p.position.y;
    current_->events.push_back(e);
}

void ReplayRecorder::Key(const std::string& key, bool down) {
    NoteState();
    if (!current_ || current_->events.size() >= Replay::kMaxEvents) return;
    Event e = Next(down ? EventKind::KeyDown : EventKind::KeyUp);
    // Cut to kMaxText, the limit the format sets for a name.
    e.name = key.substr(0, Replay::kMaxText);
    current_->events.push_back(e);
}

void ReplayRecorder::Axis(std::string_view name, float value) {
    NoteState();
    if (!current_ || current_->events.size() >= Replay::kMaxEvents) return;
    Event e = Next(EventKind::Axis);
    e.name = std::string(name.substr(0, Replay::kMaxText));
    e.x = value;
    current_->events.push_back(e);
}

// Runs within the frame and catches changes that came with no event of their own, such as a new
// tilt.
void ReplayRecorder::InputPhase() { NoteState(); }

void ReplayRecorder::Focus(bool hasFocus) {
    NoteState();
    if (!current_ || current_->events.size() >= Replay::kMaxEvents) return;
    Event e = Next(EventKind::Focus);
    e.id = hasFocus ? 1 : 0;
    current_->events.push_back(e);
}

}  // namespace replay
