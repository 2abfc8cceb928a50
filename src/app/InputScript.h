#pragma once
// A script of timed actions on the on-screen controls, one per line:
//   T hold BUTTON | T release BUTTON | T tap BUTTON | T tilt X | T drag-wheel DEG | T key KEY
//   T wait-scene NAME
// T is seconds of game time, or +S: S seconds after the step before it ran. `tap` takes the
// run's controls by their names and any button of any scene by its object name; a tap on
// a button that is not there, not active or not interactable stops the script with its
// line number. `wait-scene` waits until the scene NAME has taken over. Blank lines and
// lines starting with '#' are skipped.
//   T tap-shown BUTTON   from T on, taps BUTTON once, in the first frame it can be tapped:
//                        on screen, interactable and not covered (a lesson popup's
//                        button, the horn when its lesson shows it, the game-over panel's
//                        garage button once the advert over it has closed ...)
// "hold wheel" puts a finger on the steering wheel, "drag-wheel DEG" turns it (at most
// kMaxDragDegrees either way in one action) and "release wheel" lets go so it returns to
// centre. A script file is at most kMaxBytes long.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace app {

enum class ScriptVerb { Hold, Release, Tap, Tilt, DragWheel, Key, WaitScene, TapShown, KeyDown, KeyUp };

struct ScriptAction {
    double time = 0.0;  // absolute; or, when `relative`, seconds after the step before
    bool relative = false;
    ScriptVerb verb = ScriptVerb::Tap;
    std::string name;   // button or key
    float value = 0.0f; // tilt in g, wheel in degrees
    int line = 0;
    std::string text;   // the step as written, e.g. "+0.5 tap gift"
};

// What a script drives: the run scene's controls and the device input.
class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    virtual void Hold(const std::string& button) = 0;
    virtual void Release(const std::string& button) = 0;
    virtual void Tap(const std::string& button) = 0;
    virtual void Tilt(float x) = 0;
    virtual void DragWheel(float degrees) = 0;
    virtual void Key(const std::string& key) = 0;
    // A keyboard key held down and let go, as the window's keyboard presses it: through the
    // player's key map to the control it is bound to.
    virtual void KeyDown(const std::string& key) { Key(key); }
    virtual void KeyUp(const std::string& key) { (void)key; }
    // A tap by name that reports why it could not happen (empty: it did). The default
    // taps through Tap and never fails.
    virtual std::string TapChecked(const std::string& button) {
        Tap(button);
        return {};
    }
    // The name of the scene that has taken over.
    virtual std::string SceneName() const { return {}; }
    // The button can be tapped now: on screen, interactable and not covered (for tap-shown).
    virtual bool Shown(const std::string& button) const = 0;
};

class InputScript {
public:
    // Buttons a script may name; later screens add theirs.
    static const std::set<std::string>& Buttons();
    // Ten turns of the wheel: far past full lock, and a bounded number of finger moves.
    static constexpr double kMaxDragDegrees = 3600.0;
    static constexpr uintmax_t kMaxBytes = uintmax_t{8} << 20;

    // Parses the whole text; on the first bad line returns nothing and sets `error` to
    // "line N: what is wrong".
    static std::optional<InputScript> Parse(const std::string& text, std::string* error);
    // Reads and parses a script file; a file larger than kMaxBytes, a directory or anything
    // else that is not a regular file is refused with a message naming it.
    static std::optional<InputScript> Load(const std::string& path, std::string* error);

    // Performs every action due by game time `now`, in order.
    void RunDue(double now, ScriptTarget& target);
    bool Finished() const { return next_ >= actions_.size() && waiting_.empty(); }
    // A step that could not be done stops the script: "line N: why".
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    // Waiting for a scene (or for a step timed after such a wait)?
    bool Waiting() const { return next_ < actions_.size() && waitingScene_; }
    const std::vector<ScriptAction>& actions() const { return actions_; }
    // The first step not done yet, "line N (TEXT)", for a script that could not finish: a
    // tap-shown still waiting for its button, else the next step; empty when finished.
    std::string Unfinished() const;
    // The time of the last absolute step (steps after a wait-scene come later still).
    double EndTime() const;

private:
    std::vector<ScriptAction> actions_;
    size_t next_ = 0;
    double lastRun_ = 0.0;  // when the step before ran (the base of relative times)
    bool waitingScene_ = false;
    std::string error_;
    std::vector<ScriptAction> waiting_;  // tap-shown steps whose button could not be tapped yet
};

}  // namespace app
