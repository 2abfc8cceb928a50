/*
 * Turns finger movement round a screen-space centre into a wheel angle in degrees, and eases that
 * angle back to zero once the finger lifts. Pointer events change the angle, Update applies the
 * return and draws the result, and the static accessors expose it as a fraction of full lock. A
 * press must come before a drag, because it sets the angle that the first drag is measured from.
 */
#include "driving/SteeringWheel.h"

#include "driving/LeftRightInputManager.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"

#include <algorithm>
#include <cmath>
#include <limits>

host::Ref<SteeringWheel> SteeringWheel::_instance;
const host::StaticReset kStatics("SteeringWheel", &SteeringWheel::ResetStatics);

float SteeringWheel::SteerValue() {
    SteeringWheel* w = _instance.get();
    return w ? w->wheelAngle / w->maximumSteeringAngle : 0.0f;
}

void SteeringWheel::SteerValue(float v) {
    if (SteeringWheel* w = _instance.get()) w->wheelAngle = w->maximumSteeringAngle * v;
}

void SteeringWheel::Awake() { _instance = this; }

void SteeringWheel::Start() {
    if (!UI_Element) return;
    host::GameObject* target = UI_Element->gameObject();
    host::EventTrigger* trigger = target->GetComponent<host::EventTrigger>();
    if (!trigger) trigger = target->AddComponent<host::EventTrigger>();
    // Each listener holds a reference and tests it, so an event that arrives after the wheel is
    // gone does nothing.
    host::Ref<SteeringWheel> self(this);
    trigger->AddListener(host::EventTriggerType::PointerDown, [self](const host::PointerEventData& d) {
        if (self) self->PressEvent(d);
    });
    trigger->AddListener(host::EventTriggerType::Drag, [self](const host::PointerEventData& d) {
        if (self) self->DragEvent(d);
    });
    trigger->AddListener(host::EventTriggerType::PointerUp, [self](const host::PointerEventData& d) {
        if (self) self->ReleaseEvent(d);
    });
}

void SteeringWheel::OnEnable() {
    if (leftRight) leftRight->onChanged.Add(this, [this] { UpdateRect(); });
    // the placement manager may have placed the set before this wheel listened
    UpdateRect();
}

void SteeringWheel::OnDisable() {
    if (leftRight) leftRight->onChanged.Remove(this);
    wheelBeingHeld = false;
}

void SteeringWheel::OnDestroy() {
    // An older wheel that is destroyed late must not clear the reference to a newer one.
    if (_instance.get() == this) _instance.reset();
}

void SteeringWheel::UpdateRect() {
    if (!rectT) return;
    const auto corners = rectT->GetWorldCorners();
    // Corners 0 and 2 lie diagonally opposite, so their midpoint is the centre even while the
    // rectangle is rotated.
    centerPoint = (corners[0] + corners[2]) * 0.5f;
}

float SteeringWheel::PointerAngle(glm::vec2 p) const {
    const glm::vec2 up(0.0f, 1.0f);
    const glm::vec2 to = p - centerPoint;
    const float denominator = std::sqrt(glm::dot(to, to));  // |up| is 1
    // A pointer exactly on the centre has no direction, and dividing by its zero length would give
    // NaN.
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1, where acos returns NaN.
    const float cosine = std::clamp(glm::dot(up, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * 57.29578f;
}

void SteeringWheel::PressEvent(const host::PointerEventData& data) {
    // the rectangle may have moved or the screen changed size since the last placement
    UpdateRect();
    wheelBeingHeld = true;
    wheelPrevAngle = PointerAngle(data.position);
}

void SteeringWheel::DragEvent(const host::PointerEventData& data) {
    const glm::vec2 p = data.position;
    const float angle = PointerAngle(p);
    // On the right half a move from 80 to 90 degrees adds 10; on the left half a move from 90 to
    // 80 adds 10 as well.
    if (glm::distance(p, centerPoint) > kDeadRadius) {
        // the pointer angle is unsigned: on the left half a clockwise move lowers it
        if (p.x > centerPoint.x)
            wheelAngle += angle - wheelPrevAngle;
        else
            wheelAngle -= angle - wheelPrevAngle;
    }
    wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
    // Updated inside the dead radius too, so the wheel does not jump when the finger leaves it.
    wheelPrevAngle = angle;
}

void SteeringWheel::ReleaseEvent(const host::PointerEventData& data) {
    DragEvent(data);
    wheelBeingHeld = false;
}

void SteeringWheel::Update() {
    constexpr float kZero = 8.0f * std::numeric_limits<float>::denorm_min();
    if (!wheelBeingHeld && std::fabs(wheelAngle) >= kZero) {
        const float d = wheelReleasedSpeed * host::Time::deltaTime();
        // A step longer than the remaining angle would overshoot and swing about zero. At 200
        // degrees per second and 0.02 s the step is 4, so 10 becomes 6 but 3 becomes 0.
        if (std::fabs(d) > std::fabs(wheelAngle))
            wheelAngle = 0.0f;
        else
            wheelAngle += wheelAngle > 0.0f ? -d : d;
    }
    if (rectT) rectT->SetLocalEulerAngles({0.0f, 0.0f, -wheelAngle});
}

void SteeringWheel::ResetStatics() { _instance.reset(); }
