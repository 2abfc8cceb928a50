#include "services/AdMobController.h"

#include "host/Runtime.h"

host::Ref<AdMobController> AdMobController::Instance;
AdMobController::RewardAdFinishEventHandler AdMobController::rewardAdFinish;

bool AdMobController::IsRewardAvailable() { return false; }

void AdMobController::ShowRewardedAd() {}

void AdMobController::CountIntertitial() {}

void AdMobController::Awake() {
    if (Instance && Instance.get() != this) {
        host::Destroy(gameObject());
        return;
    }
    Instance = this;
    host::DontDestroyOnLoad(gameObject());
}

void AdMobController::ResetStatics() {
    Instance.reset();
    rewardAdFinish.Clear();
}
