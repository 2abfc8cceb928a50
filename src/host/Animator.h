#pragma once
// Animation controller of a character or widget: it records what the game asks for (named
// triggers, parameters, the named state played) and how long the current state has been
// playing. The renderer animates from it; tests read it. There is no state graph: a state
// changes only when the game plays one, and a trigger stays set until it is reset or
// consumed by whoever animates it. A widget's states are named by the game, which also
// tells the animator how each one looks (`motions`); the drawing side reads the look of
// the current state and never a state's name.
#include "host/Object.h"

#include <map>
#include <string>
#include <vector>

namespace host {

// How a widget's state looks while it plays, from the time the state began.
enum class WidgetMotion {
    None,
    RedPulse,    // fades and flashes red, twice a second, while it lasts
    GreenSwell,  // swells and flashes green once
    RedShake,    // shakes and flashes red once
    Blink,       // pops up, then blinks
    FadeOut,     // fades away
};

class Animator : public Behaviour<Animator> {
public:
    struct Record {
        enum class Kind { Trigger, ResetTrigger, State };
        Kind kind;
        std::string name;
        double time;  // game time of the request
    };

    std::string defaultState;  // shown until a state is played
    float speed = 1.0f;        // animation seconds per game second
    std::map<std::string, WidgetMotion> motions;  // state name → its look on a widget

    Animator() = default;
    // A copy starts fresh: settings are copied, recorded requests and parameters are not.
    Animator(const Animator& other)
        : Behaviour(other), defaultState(other.defaultState), speed(other.speed), motions(other.motions) {}

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const { return pendingTriggers_.count(name) > 0; }
    // Takes a pending trigger (the animating side calls this when it reacts); false if unset.
    bool ConsumeTrigger(const std::string& name) { return pendingTriggers_.erase(name) > 0; }
    int TriggerCount(const std::string& name) const;  // times set since creation

    void SetBool(const std::string& name, bool value) { bools_[name] = value; }
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value) { ints_[name] = value; }
    int GetInteger(const std::string& name) const;

    // Starts the named state from its beginning (also when it is the state playing).
    void Play(const std::string& stateName);
    const std::string& currentState() const { return played_ ? state_ : defaultState; }
    // The look of the current state; None for a state `motions` does not name.
    WidgetMotion currentMotion() const;
    // Animation seconds since the current state began; advances while the animator is
    // active and enabled, times `speed`.
    float stateTime() const { return stateTime_; }
    int playCount() const { return playCount_; }  // every Play counts, so a restart shows

    const std::vector<Record>& history() const { return history_; }
    void ClearHistory() { history_.clear(); }

    void Update() override;

private:
    void Note(Record::Kind kind, const std::string& name);

    std::string state_;
    bool played_ = false;
    float stateTime_ = 0.0f;
    int playCount_ = 0;
    std::map<std::string, int> pendingTriggers_;  // name → 1 (a set)
    std::map<std::string, int> triggerCounts_;
    std::map<std::string, bool> bools_;
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::vector<Record> history_;
};

}  // namespace host
