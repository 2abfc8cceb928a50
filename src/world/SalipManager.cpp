/*
 * Turns one trigger exit into a coin figure: the base comes from the vehicle's name, listeners are
 * told, and the zone's side of the road may then double it. The finished figure goes to both the
 * label and the ScoreManager total, so the two agree.
 */
#include "world/SalipManager.h"

#include "driving/CarControl.h"
#include "driving/ScoreManager.h"
#include "host/StaticResets.h"
#include "world/BonusCoinInfo.h"
#include "world/GameManager.h"
#include "world/ObjectPoolExtensions.h"

#include <string>

SalipManager::OnOvertake SalipManager::onOvertake;
host::Ref<SalipManager> SalipManager::Instance;
const host::StaticReset kStatics("SalipManager", &SalipManager::ResetStatics);

void SalipManager::ResetStatics() {
    onOvertake.Clear();
    Instance.reset();
}

void SalipManager::Awake() { Instance = this; }

void SalipManager::OnDestroy() {
    // A newer zone may have taken Instance in its Awake before this one is destroyed; that one
    // must be kept.
    if (Instance.get() == this) Instance.reset();
}

void SalipManager::OnTriggerExit(host::Collider& other) {
    CarControl* bus = car.get();
    if (!other.CompareTag("Vehicle") || !bus || bus->speed < kMinSpeed) return;

    // the vehicle's name: its collider may sit on the vehicle itself or on a part of it
    const host::GameObject* vehicle = other.gameObject()->parent() ? other.gameObject()->parent() : other.gameObject();
    bonus = vehicle->name.find("Pertamina") != std::string::npos ? kTankerBonus : kBonus;
    if (onOvertake.HasListeners()) onOvertake.Raise(1.0f);
    // The x tested is the zone's own, not the vehicle's: in TWO_WAY a "Pertamina" vehicle passed
    // at x 1.5 pays 5 * 2 = 10, at x 1.0 still 5.
    if (GameManager::MODE == eGameMode::TWO_WAY && transform().position().x > kOncomingX) bonus *= 2;

    if (BonusCoinInfo* label = bonusInfo.get()) {
        if (label->value) label->value->text = "+" + std::to_string(bonus);
        if (BonusCoinInfo* copy = ObjectPoolExtensions::Spawn(label, kLabelSpawn))
            copy->gameObject()->SetParent(bus->gameObject());
    }
    ScoreManager::SetBonusCoin(ScoreManager::BonusCoin() + bonus);
}
