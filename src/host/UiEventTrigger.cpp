/*
 * Keeps a list of typed entries and runs those that match an event; disabling the component has
 * the UI system release presses left without a handler.
 */
#include "host/UiEventTrigger.h"

#include "host/UiWidgetsCommon.h"

namespace host {

void EventTrigger::AddListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn) {
    Entry e;
    e.eventID = type;
    e.callback.AddListener(std::move(fn));
    triggers.push_back(std::move(e));
}

bool EventTrigger::Handles(EventTriggerType type) const {
    // Only the type is compared, so an entry whose callback has no listeners still counts.
    return std::any_of(triggers.begin(), triggers.end(), [&](const Entry& e) { return e.eventID == type; });
}

void EventTrigger::Dispatch(EventTriggerType type, const PointerEventData& data) const {
    // callbacks may add entries or destroy this trigger: run copies
    std::vector<TriggerEvent> calls;
    for (const Entry& e : triggers)
        if (e.eventID == type) calls.push_back(e.callback);
    // Matching entries run in list order; one added by a callback waits for a later dispatch.
    for (const TriggerEvent& c : calls) c.Invoke(data);
}

void EventTrigger::OnDisable() { detail::ReleaseInactivePresses(); }

}  // namespace host
