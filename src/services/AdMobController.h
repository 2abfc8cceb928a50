#pragma once
// Adverts: the one component of the process that starts the advertising client, keeps one
// loaded advert of each kind ready (a banner at the top, an interstitial, a rewarded
// advert), reloads each kind after it has been used, counts game overs towards the next
// interstitial and tells the run screens when a rewarded advert has been closed. A record
// with `removedAds` loads nothing and counts nothing.
#include "host/Adverts.h"
#include "host/Event.h"
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <memory>
#include <string>

class AdMobController : public host::Behaviour<AdMobController> {
public:
    using RewardAdFinishEventHandler = host::Event<>;

private:
    // the ad network's public test units; nothing uses them
    std::string testBannerAdUnitId = "ca-app-pub-3940256099942544/6300978111";
    std::string testInterstitialAdUnitId = "ca-app-pub-3940256099942544/1033173712";
    std::string testRewardedAdUnitId = "ca-app-pub-3940256099942544/5224354917";

public:
    std::string bannerAdUnitId;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    host::Ref<host::Text> debugLabel;  // nothing writes to it

private:
    std::shared_ptr<host::BannerView> _bannerView;
    bool bannerHidden_ = false;  // hidden by the game, also before the banner exists
    const host::Scene* scene_ = nullptr;  // the scene the banner was last shown or hidden in
    std::shared_ptr<host::InterstitialAd> _interstitialAd;

public:
    int interstitialCount = 0;   // game overs left until the next interstitial
    int interstitialLimit = 3;   // the count after an interstitial was requested
    int interstitialsShown = 0;  // interstitials this process has shown

private:
    std::shared_ptr<host::RewardedAd> _rewardedAd;

public:
    static host::Ref<AdMobController> Instance;
    static RewardAdFinishEventHandler rewardAdFinish;

    // A rewarded advert is loaded and can be shown.
    static bool IsRewardAvailable();
    void ShowRewardedAd();
    // Counts one game over: the first after each start of the game requests an
    // interstitial, then every third one.
    void CountIntertitial();
    void ShowInterstitialAd();

    void LoadBannerAd();
    void LoadInterstitialAd();
    void LoadRewardedAd();
    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();
    bool HasBanner() const { return _bannerView != nullptr; }

    // One per process: a second copy reloads the banner of the first and destroys itself.
    void Awake() override;
    void Start() override;
    // The banner belongs to the run's pause and game-over screens: a scene change (to the
    // garage, whose top bar holds the gear and the balance) hides it until a screen shows
    // it again.
    void Update() override;
    void OnDestroy() override;

    static void ResetStatics();

private:
    static bool RemovedAds();
    // Every advert event the game does not use gets a listener that does nothing.
    void IgnoreOtherEvents(host::AdEvents& ad);
};
