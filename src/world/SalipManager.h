#pragma once
// Close overtakes: every traffic vehicle that leaves the zone this component sits on
// (a trigger carried by the player's bus) while the bus is fast pays bonus coins, tells
// the daily mission and shows a rising number above the bus.
#include "host/Event.h"
#include "host/Object.h"
#include "host/Physics.h"

class BonusCoinInfo;
class CarControl;

class SalipManager : public host::Behaviour<SalipManager> {
public:
    using OnOvertake = host::Event<float>;

    static host::Ref<SalipManager> Instance;  // the zone on the current scene's bus

    host::Ref<CarControl> car;              // the player's bus
    host::Ref<BonusCoinInfo> bonusInfo;     // the floating label's template
    int bonus = 0;                          // the bonus of the last overtake
    static OnOvertake onOvertake;           // raised with 1 at every close overtake

    static constexpr float kMinSpeed = 70.0f;  // the bus's stored speed must be at least this
    static constexpr int kBonus = 1;
    static constexpr int kTankerBonus = 5;     // a vehicle whose name holds "Pertamina"
    static constexpr float kOncomingX = 1.0f;  // two-way: right of this the bonus doubles
    static constexpr glm::vec3 kLabelSpawn{0.0f, 7.0f, 0.0f};

    void Awake() override;
    void OnDestroy() override;
    void OnTriggerExit(host::Collider& other) override;

    static void ResetStatics();
};
