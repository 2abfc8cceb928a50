/*
 * Keeps what was asked of an animator in maps and a log, stamping each trigger, reset and played
 * state with game time; looking up a name that was never set gives None, 0 or false and adds no
 * entry.
 */
#include "host/Animator.h"

#include "host/Runtime.h"

namespace host {

// Works without a current runtime too: the request is still logged, with time 0.
void Animator::Note(Record::Kind kind, const std::string& name) {
    const Runtime* rt = Runtime::CurrentOrNull();
    history_.push_back({kind, name, rt ? rt->time() : 0.0});
}

void Animator::SetTrigger(const std::string& name) {
    pendingTriggers_[name] = 1;
    ++triggerCounts_[name];
    Note(Record::Kind::Trigger, name);
}

void Animator::ResetTrigger(const std::string& name) {
    pendingTriggers_.erase(name);
    Note(Record::Kind::ResetTrigger, name);
}

WidgetMotion Animator::currentMotion() const {
    const auto it = motions.find(currentState());
    return it == motions.end() ? WidgetMotion::None : it->second;
}

int Animator::TriggerCount(const std::string& name) const {
    auto it = triggerCounts_.find(name);
    return it == triggerCounts_.end() ? 0 : it->second;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}
float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}
int Animator::GetInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

// From here on currentState() returns state_ instead of defaultState, and nothing switches it
// back.
void Animator::Play(const std::string& stateName) {
    state_ = stateName;
    played_ = true;
    stateTime_ = 0.0f;
    ++playCount_;
    Note(Record::Kind::State, stateName);
}

// With speed 2, a frame of 0.5 s adds 1.0 to the state time.
void Animator::Update() {
    const Runtime* rt = Runtime::CurrentOrNull();
    if (rt) stateTime_ += rt->frameDeltaTime() * speed;
}

}  // namespace host
