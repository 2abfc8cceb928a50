/*
 * Runs the advert cycle for one surviving controller. Start initialises the provider, whose
 * callback loads a banner, an interstitial and a rewarded advert. Closing or failing to show one
 * of the two full-screen kinds loads its successor, while the banner view is kept and reloaded.
 * Provider callbacks can arrive late, so they hold a checked reference to the controller and test
 * it before use.
 */
#include "services/AdMobController.h"

#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "services/save/SaveLoad.h"

host::Ref<AdMobController> AdMobController::Instance;
AdMobController::RewardAdFinishEventHandler AdMobController::rewardAdFinish;
const host::StaticReset kStatics("AdMobController", &AdMobController::ResetStatics);

namespace {
host::AdvertisingProvider& Provider() { return host::Runtime::Current().adverts(); }
}  // namespace

// Missing save data counts as adverts not removed.
bool AdMobController::RemovedAds() { return SaveLoad::data && SaveLoad::data->removedAds; }

void AdMobController::Awake() {
    if (Instance && Instance.get() != this) {
        // entering a scene that holds its own controller again: a fresh banner
        if (!RemovedAds()) Instance->LoadBannerAd();
        host::Destroy(gameObject());
        return;
    }
    Instance = this;
    // Detached from its parent first, so that the object kept across scene loads does not hang
    // under one that goes with its scene.
    gameObject()->SetParent(nullptr);
    host::DontDestroyOnLoad(gameObject());
}

void AdMobController::Start() {
    if (Instance.get() != this) return;  // a second copy on its way out
    Provider().Initialize([self = host::Ref<AdMobController>(this)] {
        // Tested when initialisation finishes, not when it starts, so the record's state at that
        // moment decides.
        if (!self || RemovedAds()) return;
        self->LoadBannerAd();
        self->LoadInterstitialAd();
        self->LoadRewardedAd();
    });
}

void AdMobController::Update() {
    if (Instance.get() != this) return;
    const host::Scene* now = &host::Runtime::Current().activeScene();
    if (scene_ == now) return;
    // The first pass has no earlier scene, so it only records the current one and leaves the
    // banner alone. Later a different scene address triggers one hide.
    if (scene_) HideBannerAd();
    scene_ = now;
}

void AdMobController::OnDestroy() {
    // A duplicate destroyed by Awake also comes through here and must not clear the surviving
    // instance.
    if (Instance.get() != this) return;
    Instance.reset();
    if (_bannerView) _bannerView->Destroy();
}

void AdMobController::IgnoreOtherEvents(host::AdEvents& ad) {
    const auto nothing = [] {};
    ad.OnAdPaid.Add(this, nothing);
    ad.OnAdImpressionRecorded.Add(this, nothing);
    ad.OnAdClicked.Add(this, nothing);
    ad.OnAdFullScreenContentOpened.Add(this, nothing);
}

// ---------------------------------------------------------------- banner

void AdMobController::LoadBannerAd() {
    if (!_bannerView) {
        _bannerView = Provider().CreateBannerView(bannerAdUnitId, host::AdSize::Banner(), host::AdPosition::Top);
        IgnoreOtherEvents(*_bannerView);
        _bannerView->OnBannerAdLoaded.Add(this, [] {});
        // The flag outlives DestroyBannerAd, so a view created again later also starts hidden if
        // the last request was to hide.
        _bannerView->OnBannerAdLoadFailed.Add(this, [](host::AdError) {});
        // a banner shows once loaded, unless a screen already asked for it hidden (a run
        // that starts before the controller hides it before it exists)
        if (bannerHidden_) _bannerView->Hide();
    }
    _bannerView->LoadAd(host::AdRequest{});
}

void AdMobController::ShowBannerAd() {
    bannerHidden_ = false;
    if (_bannerView) _bannerView->Show();
}

void AdMobController::HideBannerAd() {
    bannerHidden_ = true;
    if (_bannerView) _bannerView->Hide();
}

void AdMobController::DestroyBannerAd() {
    if (!_bannerView) return;
    _bannerView->Destroy();
    _bannerView.reset();
}

// ---------------------------------------------------------------- interstitial

void AdMobController::LoadInterstitialAd() {
    if (_interstitialAd) {
        _interstitialAd->Destroy();
        _interstitialAd.reset();
    }
    Provider().LoadInterstitial(
        interstitialAdUnitId, host::AdRequest{},
        [self = host::Ref<AdMobController>(this)](std::shared_ptr<host::InterstitialAd> ad,
                                                  std::optional<host::AdError> error) {
            if (!self || error || !ad) return;  // nothing is kept until the next load
            self->_interstitialAd = ad;
            self->IgnoreOtherEvents(*ad);
            ad->OnAdFullScreenContentClosed.Add(self.get(), [self] {
                if (self) self->LoadInterstitialAd();
            });
            ad->OnAdFullScreenContentFailed.Add(self.get(), [self](host::AdError) {
                if (self) self->LoadInterstitialAd();
            });
        });
}

void AdMobController::ShowInterstitialAd() {
    if (!_interstitialAd || !_interstitialAd->CanShowAd()) return;
    ++interstitialsShown;
    _interstitialAd->Show();
}

void AdMobController::CountIntertitial() {
    if (RemovedAds()) return;
    // With the starting count of 0 and limit of 3, the first call drops to -1, requests an
    // interstitial and sets 3. The next calls give 2, 1 and 0, so requests fall on game overs 1, 4
    // and 7.
    interstitialCount = interstitialCount - 1;
    if (interstitialCount <= 0) {
        ShowInterstitialAd();
        interstitialCount = interstitialLimit;  // whether or not one was shown
    }
    host::Runtime::Current().prefs().SetInt("InterstitialCount", interstitialCount);
}

// ---------------------------------------------------------------- rewarded

void AdMobController::LoadRewardedAd() {
    if (_rewardedAd) {
        _rewardedAd->Destroy();
        _rewardedAd.reset();
    }
    Provider().LoadRewarded(
        rewardedAdUnitId, host::AdRequest{},
        [self = host::Ref<AdMobController>(this)](std::shared_ptr<host::RewardedAd> ad,
                                                  std::optional<host::AdError> error) {
            if (!self || error || !ad) return;
            self->_rewardedAd = ad;
            self->IgnoreOtherEvents(*ad);
            host::Log::Info("register reward event");
            // Only the advert that is loaded now reloads; the events of one already
            // replaced (a late or repeated callback) are ignored.
            const std::weak_ptr<host::RewardedAd> mine = ad;
            // The weak pointer keeps the advert's own listeners from holding it alive in a cycle.
            // The expiry test matters because an expired pointer locks to null, which would equal
            // an empty _rewardedAd and pass as current.
            auto current = [self, mine] { return self && !mine.expired() && self->_rewardedAd == mine.lock(); };
            ad->OnAdFullScreenContentClosed.Add(self.get(), [self, current] {
                if (!current()) return;
                // Listeners hear of the close before the next load replaces this advert. One of
                // them may destroy the controller, so self is tested again afterwards.
                if (rewardAdFinish.HasListeners()) rewardAdFinish.Raise();
                if (self) self->LoadRewardedAd();
            });
            ad->OnAdFullScreenContentFailed.Add(self.get(), [self, current](host::AdError) {
                // A failed showing only reloads; rewardAdFinish is not raised, so no reward
                // follows.
                if (current()) self->LoadRewardedAd();
            });
        });
}

// Static, so callers can ask without a controller; the answer is then false.
bool AdMobController::IsRewardAvailable() {
    return Instance && Instance->_rewardedAd && Instance->_rewardedAd->CanShowAd();
}

void AdMobController::ShowRewardedAd() {
    // the reward is given when the advert is closed; the earned-reward callback does nothing
    if (_rewardedAd && _rewardedAd->CanShowAd()) _rewardedAd->Show([](host::Reward) {});
}

void AdMobController::ResetStatics() {
    Instance.reset();
    // Drops old subscribers too, so that a later raise does not reach listeners from before the
    // reset.
    rewardAdFinish.Clear();
}
