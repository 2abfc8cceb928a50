#pragma once
// Adverts as an advertising network's client offers them: initialise, a banner view (load,
// show, hide, destroy), interstitial and rewarded adverts loaded with a completion callback
// (the advert, or an error), then asked whether they can be shown, shown and destroyed,
// each with its full-screen events. A provider delivers every callback and event through
// the runtime's main-thread queue, never from another thread directly.
#include "host/Event.h"
#include "host/MainThreadQueue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct AdRequest {};  // the empty request: no targeting, no extras
struct AdError {
    std::string message;
};
struct AdSize {
    int width = 320;
    int height = 50;
    static AdSize Banner() { return {}; }  // the standard banner
};
enum class AdPosition { Top, Bottom };
struct Reward {
    std::string type;
    double amount = 0.0;
};

// Events of every advert; the game listens to some and gives the rest empty listeners.
struct AdEvents {
    Event<> OnAdPaid, OnAdImpressionRecorded, OnAdClicked, OnAdFullScreenContentOpened;
};

class BannerView : public AdEvents {
public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;  // shows itself once loaded unless hidden
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual bool IsVisible() const = 0;
    Event<> OnBannerAdLoaded;
    Event<AdError> OnBannerAdLoadFailed;
};

class FullScreenAd : public AdEvents {
public:
    virtual ~FullScreenAd() = default;
    virtual bool CanShowAd() const = 0;
    virtual void Destroy() = 0;
    Event<> OnAdFullScreenContentClosed;
    Event<AdError> OnAdFullScreenContentFailed;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual void Show() = 0;
};

class RewardedAd : public FullScreenAd {
public:
    // `onReward` runs when the viewer has earned the reward (before the advert closes).
    virtual void Show(std::function<void(Reward)> onReward) = 0;
};

class AdvertisingProvider {
public:
    template <class Ad>
    using LoadCallback = std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)>;

    virtual ~AdvertisingProvider() = default;
    virtual void Initialize(std::function<void()> onComplete) = 0;
    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual void LoadInterstitial(const std::string& unitId, const AdRequest& request,
                                  LoadCallback<InterstitialAd> onLoaded) = 0;
    virtual void LoadRewarded(const std::string& unitId, const AdRequest& request,
                              LoadCallback<RewardedAd> onLoaded) = 0;
    // An interstitial or rewarded advert covers the screen. It takes the keys, the back key
    // included, as it takes the touches: the game's screens under it answer none of them.
    virtual bool FullScreenShown() const { return false; }
};

// The runtime's provider until the platform installs one, and what tests script: loads
// complete at the next frame, with an advert while `fill` is set and "No fill" otherwise
// (so by default there are no adverts); shown adverts stay open until a test closes them.
class ScriptedAdverts : public AdvertisingProvider {
public:
    class Banner;
    class Interstitial;
    class Rewarded;

    explicit ScriptedAdverts(MainThreadQueue& queue) : queue_(queue) {}
    void Initialize(std::function<void()> onComplete) override;
    std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size,
                                                 AdPosition position) override;
    void LoadInterstitial(const std::string& unitId, const AdRequest& request,
                          LoadCallback<InterstitialAd> onLoaded) override;
    void LoadRewarded(const std::string& unitId, const AdRequest& request, LoadCallback<RewardedAd> onLoaded) override;

    bool fill = false;
    bool canShow = true;  // what a loaded advert answers to CanShowAd
    int initializeCalls = 0;
    int bannerLoads = 0, interstitialLoads = 0, rewardedLoads = 0;
    int interstitialsShown = 0, rewardedShown = 0;

    // The advert on screen (null when none): closed by the viewer, or it failed to open.
    std::shared_ptr<FullScreenAd> open() const { return open_.lock(); }
    bool FullScreenShown() const override { return open() != nullptr; }
    void CloseOpen();
    void FailOpen();
    // Raises the closed event of an advert that is not on screen (a late, stale callback).
    static void RaiseClosed(FullScreenAd& ad) { ad.OnAdFullScreenContentClosed.Raise(); }
    std::shared_ptr<BannerView> banner() const { return banner_.lock(); }

private:
    MainThreadQueue& queue_;
    friend class Interstitial;
    friend class Rewarded;
    std::weak_ptr<FullScreenAd> open_;
    std::weak_ptr<BannerView> banner_;
};

}  // namespace host
