#pragma once
// The on-screen steering wheel: dragging the finger round its centre turns it up to full
// lock either way; let go, it returns to centre at a fixed rate.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <glm/glm.hpp>

class LeftRightInputManager;

class SteeringWheel : public host::Behaviour<SteeringWheel> {
public:
    static host::Ref<SteeringWheel> _instance;  // the most recently created wheel

    host::Ref<host::Graphic> UI_Element;      // the wheel image that receives the pointer events
    host::Ref<host::RectTransform> rectT;     // rotated to show the wheel angle

private:
    glm::vec2 centerPoint{0.0f};              // the wheel's centre in screen pixels

public:
    float maximumSteeringAngle = 200.0f;      // degrees that mean full lock
    float wheelReleasedSpeed = 200.0f;        // degrees per second back to centre once released

private:
    float wheelAngle = 0.0f;
    float wheelPrevAngle = 0.0f;
    bool wheelBeingHeld = false;

public:
    host::Ref<LeftRightInputManager> leftRight;  // placement manager of the wheel's control set

    // Drags closer than this to the centre do not turn the wheel.
    static constexpr float kDeadRadius = 20.0f;

    // The newest wheel's angle as a fraction of full lock (0 while no wheel exists);
    // setting it turns that wheel.
    static float SteerValue();
    static void SteerValue(float v);

    float GetClampedValue() const { return wheelAngle / maximumSteeringAngle; }
    float GetAngle() const { return wheelAngle; }
    bool IsHeld() const { return wheelBeingHeld; }
    glm::vec2 CenterPoint() const { return centerPoint; }

    void PressEvent(const host::PointerEventData& data);
    void DragEvent(const host::PointerEventData& data);
    void ReleaseEvent(const host::PointerEventData& data);
    void UpdateRect();

    // Unsigned angle in degrees between straight up and the point seen from the centre.
    float PointerAngle(glm::vec2 p) const;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

    static void ResetStatics();
};
