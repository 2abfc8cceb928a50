/*
 * Turns a text of timed steps into a list and plays it against a ScriptTarget as game time
 * advances. Parse checks each line and fills actions_; RunDue, called repeatedly with the current
 * game time, performs what has come due and keeps its place in next_. A step not yet due or a
 * scene that has not arrived holds the steps behind it, and a failed tap stops them for good
 * through error_. A tap-shown step whose button is not ready moves to waiting_ instead, so the
 * steps after it go on.
 */
#include "app/InputScript.h"

#include "host/Files.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace app {

const std::set<std::string>& InputScript::Buttons() {
    static const std::set<std::string> buttons = {
        "gas", "brake", "left", "right", "horn", "signal-left", "signal-right", "hazard", "camera", "pause",
        // pause panel, game-over panel, mission banner, cabin notice
        "resume", "pause-garage", "steer", "steer-pos", "retry", "garage", "mission-ok", "cabin-tilt",
        // Enter during a run: whichever of those two notices is on screen
        "notice",
        // the settings panel opened from the pause panel
        "pause-settings", "settings-language", "settings-music", "settings-sound", "settings-steer",
        "settings-steer-pos", "settings-close",
        // the end-of-run offers: revive, double coins, rate request
        "revive-watch", "revive-decline", "double-watch", "double-cancel", "rate-now", "rate-later", "rate-never",
        // tutorial lessons
        "tutorial-horn", "tutorial-health", "tutorial-timer",
        // a finger on the steering wheel
        "wheel"};
    return buttons;
}

namespace {
// The whole word must be a finite number: "1.5s" leaves a tail and "inf" is refused. The empty
// check matters for a lone "+", whose time word is empty and would otherwise pass as 0.
bool ParseNumber(const std::string& word, double& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size() && std::isfinite(out);
}
}  // namespace

std::optional<InputScript> InputScript::Parse(const std::string& text, std::string* error) {
    InputScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    double last = 0.0;
    auto fail = [&](const std::string& what) {
        if (error) *error = "line " + std::to_string(number) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // A '#' starts a comment only at the first word; after a step it adds words, and the line
        // fails the three-word check.
        if (w.empty() || w[0][0] == '#') continue;
        ScriptAction a;
        a.line = number;
        for (const std::string& word : w) a.text += (a.text.empty() ? "" : " ") + word;
        a.relative = w[0][0] == '+';
        const std::string timeWord = a.relative ? w[0].substr(1) : w[0];
        if (!ParseNumber(timeWord, a.time) || a.time < 0.0) return fail("'" + w[0] + "' is not a time in seconds");
        if (!a.relative && a.time < last) return fail("time " + w[0] + " is earlier than the line before");
        if (w.size() != 3) return fail("expected 'T ACTION ARGUMENT', got " + std::to_string(w.size()) + " words");
        const std::string& verb = w[1];
        const std::string& arg = w[2];
        if (verb == "tap") {
            a.verb = ScriptVerb::Tap;  // any scene's button by its object name, checked when it runs
            a.name = arg;
        } else if (verb == "wait-scene") {
            a.verb = ScriptVerb::WaitScene;
            a.name = arg;
        } else if (verb == "hold" || verb == "release" || verb == "tap-shown") {
            // Checked while parsing, so a misspelt name fails before the run starts rather than in
            // the middle of it.
            if (!Buttons().count(arg)) return fail("unknown button '" + arg + "'");
            a.verb = verb == "hold"      ? ScriptVerb::Hold
                     : verb == "release" ? ScriptVerb::Release
                     : verb == "tap"     ? ScriptVerb::Tap
                                         : ScriptVerb::TapShown;
            a.name = arg;
        } else if (verb == "tilt" || verb == "drag-wheel") {
            double v;
            if (!ParseNumber(arg, v)) return fail("'" + arg + "' is not a number");
            if (verb == "tilt" && std::fabs(v) > 8.0) return fail("tilt " + arg + " g is beyond a phone's sensor");
            if (verb == "drag-wheel" && std::fabs(v) > kMaxDragDegrees)
                return fail("drag-wheel " + arg + " degrees is more than ten turns (at most " +
                            std::to_string(static_cast<int>(kMaxDragDegrees)) + " either way)");
            a.verb = verb == "tilt" ? ScriptVerb::Tilt : ScriptVerb::DragWheel;
            a.value = static_cast<float>(v);
        } else if (verb == "key") {
            a.verb = ScriptVerb::Key;
            a.name = arg;
        } else if (verb == "key-down" || verb == "key-up") {
            a.verb = verb == "key-down" ? ScriptVerb::KeyDown : ScriptVerb::KeyUp;
            a.name = arg;
        } else {
            return fail("unknown action '" + verb + "' (hold, release, tap, tap-shown, tilt, drag-wheel, key, key-down, key-up, wait-scene)");
        }
        // Relative steps leave `last` alone, since their real time is known only while running: "5
        // ...", "+3 ...", "6 ..." is accepted because 6 is compared with 5.
        if (!a.relative) last = a.time;
        script.actions_.push_back(std::move(a));
    }
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
    std::string why;
    const std::optional<std::vector<uint8_t>> bytes = host::ReadFileBytes(path, &why, kMaxBytes);
    if (!bytes) {
        if (error) *error = "input script: " + why;
        return std::nullopt;
    }
    return Parse(std::string(bytes->begin(), bytes->end()), error);
}

// Stays 0 for a script made up only of relative steps, as their times depend on when the step
// before them ran.
double InputScript::EndTime() const {
    double end = 0.0;
    for (const ScriptAction& a : actions_)
        if (!a.relative) end = std::max(end, a.time);
    return end;
}

std::string InputScript::Unfinished() const {
    // waiting_ is filled in script order, so its front is the earliest tap-shown still pending.
    const ScriptAction* first = waiting_.empty() ? nullptr : &waiting_.front();
    if (next_ < actions_.size() && (!first || actions_[next_].line < first->line)) first = &actions_[next_];
    return first ? "line " + std::to_string(first->line) + " (" + first->text + ")" : std::string();
}

void InputScript::RunDue(double now, ScriptTarget& target) {
    // Queued taps are tried on every call, before the due steps, and so also while a wait-scene
    // holds the script. Each one leaves the queue once tapped.
    std::erase_if(waiting_, [&target](const ScriptAction& a) {
        if (!target.Shown(a.name)) return false;
        target.Tap(a.name);
        return true;
    });
    while (next_ < actions_.size() && error_.empty()) {
        const ScriptAction& a = actions_[next_];
        const double due = a.relative ? lastRun_ + a.time : a.time;
        // The small tolerance absorbs rounding in summed frame times: a step due at 2.5 still runs
        // when `now` is 2.4999999.
        if (due > now + 1e-6) return;
        if (a.verb == ScriptVerb::WaitScene) {
            waitingScene_ = target.SceneName() != a.name;
            if (waitingScene_) return;
            lastRun_ = now;  // the scene has just taken over
            ++next_;
            continue;
        }
        // The base moves to the scheduled time, not to `now`, so frame lateness does not add up:
        // after a step due at 2.0 but run at 2.01, "+0.5" is due at 2.5. The maximum keeps the
        // base from going back: if a scene arrived at 12.0, a following "5 tap x" runs at once and
        // the base stays 12.0.
        lastRun_ = std::max(lastRun_, due);
        ++next_;
        switch (a.verb) {
            case ScriptVerb::Hold: target.Hold(a.name); break;
            case ScriptVerb::Release: target.Release(a.name); break;
            case ScriptVerb::Tap:
                // Setting error_ ends the loop here and keeps later calls from starting another
                // step.
                if (std::string why = target.TapChecked(a.name); !why.empty())
                    error_ = "line " + std::to_string(a.line) + ": tap " + a.name + ": " + why;
                break;
            case ScriptVerb::WaitScene: break;
            case ScriptVerb::Tilt: target.Tilt(a.value); break;
            case ScriptVerb::DragWheel: target.DragWheel(a.value); break;
            case ScriptVerb::Key: target.Key(a.name); break;
            case ScriptVerb::KeyDown: target.KeyDown(a.name); break;
            case ScriptVerb::KeyUp: target.KeyUp(a.name); break;
            case ScriptVerb::TapShown:
                if (target.Shown(a.name)) target.Tap(a.name);
                else waiting_.push_back(a);
                break;
        }
    }
}

}  // namespace app
