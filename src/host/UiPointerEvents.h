#pragma once
// Pointer events of the UI: what a callback is told, the event types an event trigger
// lists, and the handler interfaces a component implements to hear them.

#include <glm/glm.hpp>

namespace host {

// What a pointer callback is told. Positions are screen pixels, origin bottom-left.
struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};       // where the pointer is now
    glm::vec2 delta{0.0f};          // movement since the pointer's previous event
    glm::vec2 pressPosition{0.0f};  // where the pointer went down
};

enum class EventTriggerType { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };

// Components that want raw pointer callbacks implement these next to Component:
//   class Pedal : public Behaviour<Pedal>, public IPointerDownHandler, public IPointerUpHandler
// The press goes to the nearest object, from the widget under the pointer up through its
// parents, that has a handler; every handler on that object gets it.
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& data) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& data) = 0;
};

}  // namespace host
