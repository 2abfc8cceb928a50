#pragma once
// Adverts. Until the advert client exists no rewarded advert is ever available.
#include "host/Event.h"
#include "host/Object.h"

class AdMobController : public host::Behaviour<AdMobController> {
public:
    using RewardAdFinishEventHandler = host::Event<>;

    static host::Ref<AdMobController> Instance;
    static RewardAdFinishEventHandler rewardAdFinish;

    static bool IsRewardAvailable();
    void ShowRewardedAd();
    void CountIntertitial();

    // One per process: a second copy destroys its own object.
    void Awake() override;

    static void ResetStatics();
};
