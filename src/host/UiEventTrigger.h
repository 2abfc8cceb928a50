#pragma once
#include "host/Object.h"
#include "host/UiEvent.h"
#include "host/UiPointerEvents.h"

#include <functional>
#include <vector>

namespace host {

// A list of entries, each one event type and the callbacks it runs. Only the event types
// that have an entry make this object a handler of those events.
class EventTrigger : public Behaviour<EventTrigger> {
public:
    using TriggerEvent = UiEvent<const PointerEventData&>;
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerDown;
        TriggerEvent callback;
    };
    std::vector<Entry> triggers;

    // Appends an entry of `type` with one run-time callback.
    void AddListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn);
    bool Handles(EventTriggerType type) const;
    void Dispatch(EventTriggerType type, const PointerEventData& data) const;

    void OnDisable() override;
};

}  // namespace host
