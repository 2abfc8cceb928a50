/*
 * Touching the bus refills it and starts Retrieve, which lets the barrel ride along, then asks
 * GameManager for the next one and recycles this one. Touching the "Limit" zone does the last two
 * at once. Meanwhile LateUpdate steers the indicator by the distance to the bus, and recycles the
 * barrel when the run is over.
 */
#include "world/FuelObject.h"

#include "driving/PlayerController.h"
#include "driving/RunState.h"
#include "driving/UIManager.h"
#include "host/Animator.h"
#include "host/Audio.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/UiWidgets.h"
#include "world/FloatingItem.h"
#include "world/GameManager.h"
#include "world/ObjectPool.h"

void FuelObject::DescribeIndicator(host::Animator& indicator) {
    indicator.defaultState = kIndicatorHideState;
    indicator.motions = {{kIndicatorShowState, host::WidgetMotion::Blink},
                         {kIndicatorHideState, host::WidgetMotion::FadeOut}};
}

// A recycled barrel keeps its old flags, and Retrieve has switched its bobbing off, so both are
// restored here.
void FuelObject::OnEnable() {
    collected_ = false;
    gone_ = false;
    if (floatItem) floatItem->SetEnabled(true);
}

void FuelObject::OnTriggerEnter(host::Collider& other) {
    // Testing collected_ for both tags also keeps a riding barrel from counting as missed, which
    // would order a second replacement.
    if (collected_ || gone_) return;
    if (other.CompareTag("Player")) {
        collected_ = true;
        host::Audio::Play("Fuel");
        if (PlayerController::_Instance) PlayerController::_Instance->RefillHealth(kRefill);
        StartCoroutine(Retrieve());
    } else if (other.CompareTag("Limit")) {  // missed
        gone_ = true;
        if (GameManager::Instance) GameManager::Instance->SpawnFuel();
        ObjectPool::Recycle(this);
    }
}

host::Routine FuelObject::Retrieve() {
    // The bobbing sets the world position itself and would pull the barrel away from its place on
    // the bus.
    if (floatItem) floatItem->SetEnabled(false);
    if (PlayerController::_Instance) {
        gameObject()->SetParent(PlayerController::_Instance->gameObject(), false);
        transform().localPosition = kRidePosition;
    }
    const bool cabin = host::Runtime::Current().prefs().GetInt("Cam", 0) == 2;
    co_await host::Wait{cabin ? kRideSecondsCabin : kRideSeconds};
    // Detached first, so that the recycled barrel does not stay a child of the bus.
    gameObject()->SetParent(nullptr);
    gone_ = true;
    if (GameManager::Instance) GameManager::Instance->SpawnFuel();
    ObjectPool::Recycle(this);
}

void FuelObject::LateUpdate() {
    if (RunState::GameState == eGameState::STATE_OVER) {
        gone_ = true;
        ObjectPool::Recycle(this);  // the rest still runs in this frame
    }
    PlayerController* bus = PlayerController::_Instance.get();
    if (!bus) return;
    const float dz = transform().position().z - bus->transform().position().z;

    UIManager* ui = UIManager::Instance.get();
    if (host::Image* image = ui ? ui->barrelImage.get() : nullptr)
        if (auto* rect = image->GetComponent<host::RectTransform>()) {
            pos = rect->anchoredPosition;
            pos.x = kIndicatorScale * transform().position().x;  // the barrel's lane on the screen
            rect->anchoredPosition = pos;
        }
    host::Animator* anim = ui ? ui->barrelIndicatorAnim.get() : nullptr;
    // isShow makes each state play once per crossing: at dz = 250 the blink starts, at dz = 60 it
    // is hidden, and in between nothing is replayed.
    if (dz > kHideAt && dz < kBlinkFrom && !isShow) {
        isShow = true;
        if (anim) anim->Play(kIndicatorShowState);
    } else if (dz < kHideAt && isShow) {
        if (anim) anim->Play(kIndicatorHideState);
        isShow = false;
    }
}
