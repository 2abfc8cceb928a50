#pragma once
// A traffic bus: a random paint and body when it appears, and an answer to the player's
// horn tune with its own, once in its life, when the player's bus is near.
#include "host/Object.h"
#include "host/Render.h"

class CarControl;

class AIBusController : public host::Behaviour<AIBusController> {
public:
    host::Ref<host::MeshRenderer> rend;    // takes a random bus paint
    host::Ref<host::MeshRenderer> filter;  // takes a random bus body
    host::Ref<CarControl> car;
    host::Ref<host::GameObject> brake;     // brake-lamp group, taller for the second body
    bool isParapap = false;                // already answered a horn

    static constexpr int kMinMaxSpeed = 30;  // top speed drawn from [30, 40)
    static constexpr int kMaxMaxSpeed = 40;
    static constexpr int kPaints = 17;       // paints drawn from the first 17
    static constexpr int kBodies = 2;
    static constexpr float kAnswerRangeSq = 4000.0f;  // about 63.2 units
    static constexpr float kAnswerDelay = 0.5f;

    // Listener of the player's horn.
    void PlayerParapap();
    // Timer callback "Parapap": the answer.
    void Parapap();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
