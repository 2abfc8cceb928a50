/*
 * Plays an advertising network whose answers are set by the fill and canShow switches. Load
 * results and closing events are posted to the main-thread queue and so arrive after the call that
 * caused them, while a reward is paid inside Show. The provider keeps only weak references to the
 * adverts it hands out, so the caller owns them; each advert refers back to the provider, which
 * must outlive it.
 */
#include "host/Adverts.h"

namespace host {

// ---------------------------------------------------------------- scripted adverts

class ScriptedAdverts::Banner : public BannerView {
public:
    explicit Banner(ScriptedAdverts& owner) : owner_(owner) {}
    void LoadAd(const AdRequest&) override {
        ++owner_.bannerLoads;
        // Copied at the call, so flipping the switch before the drain affects later loads only.
        const bool fill = owner_.fill;
        owner_.queue_.Post([self = weak(), fill] {
            auto b = self.lock();
            if (!b) return;
            if (!fill) return b->OnBannerAdLoadFailed.Raise(AdError{"No fill"});
            // A Hide made while the load was pending still holds once it completes.
            if (!b->hidden_) b->visible_ = true;
            b->OnBannerAdLoaded.Raise();
        });
    }
    void Show() override { hidden_ = false, visible_ = true; }
    void Hide() override { hidden_ = true, visible_ = false; }
    void Destroy() override { visible_ = false; }
    bool IsVisible() const override { return visible_; }
    std::weak_ptr<Banner> self;

private:
    std::weak_ptr<Banner> weak() const { return self; }
    ScriptedAdverts& owner_;
    bool hidden_ = false, visible_ = false;
};

class ScriptedAdverts::Interstitial : public InterstitialAd {
public:
    Interstitial(ScriptedAdverts& owner, bool canShow) : owner_(owner), canShow_(canShow) {}
    bool CanShowAd() const override { return canShow_ && !used_; }
    void Destroy() override { used_ = true; }
    void Show() override {
        // Showing spends the advert, even if it then fails to open.
        used_ = true;
        ++owner_.interstitialsShown;
        owner_.open_ = self;
    }
    std::weak_ptr<Interstitial> self;

private:
    ScriptedAdverts& owner_;
    bool canShow_, used_ = false;
};

class ScriptedAdverts::Rewarded : public RewardedAd {
public:
    Rewarded(ScriptedAdverts& owner, bool canShow) : owner_(owner), canShow_(canShow) {}
    bool CanShowAd() const override { return canShow_ && !used_; }
    void Destroy() override { used_ = true; }
    void Show(std::function<void(Reward)> onReward) override {
        used_ = true;
        ++owner_.rewardedShown;
        owner_.open_ = self;
        // Runs after open_ is set, so the reward's handler already finds the advert on screen.
        if (onReward) onReward(Reward{"coins", 1.0});
    }
    std::weak_ptr<Rewarded> self;

private:
    ScriptedAdverts& owner_;
    bool canShow_, used_ = false;
};

void ScriptedAdverts::Initialize(std::function<void()> onComplete) {
    ++initializeCalls;
    queue_.Post(std::move(onComplete));
}

std::shared_ptr<BannerView> ScriptedAdverts::CreateBannerView(const std::string&, AdSize, AdPosition) {
    auto b = std::make_shared<Banner>(*this);
    // Kept weak, since a strong pointer to itself would keep the banner alive for good.
    b->self = b;
    banner_ = b;
    return b;
}

namespace {
// Completes a load at the next drain: an advert made by `make`, or "No fill".
template <class Ad, class Made>
void Complete(MainThreadQueue& queue, bool fill, AdvertisingProvider::LoadCallback<Ad> done,
              std::function<std::shared_ptr<Made>()> make) {
    // The advert is made at the load call, not at the drain, so canShow is fixed then too.
    std::shared_ptr<Made> ad = fill ? make() : nullptr;
    queue.Post([ad, done = std::move(done)] {
        if (ad) done(ad, std::nullopt);
        else done(nullptr, AdError{"No fill"});
    });
}
}  // namespace

void ScriptedAdverts::LoadInterstitial(const std::string&, const AdRequest&, LoadCallback<InterstitialAd> onLoaded) {
    ++interstitialLoads;
    Complete<InterstitialAd, Interstitial>(queue_, fill, std::move(onLoaded), [this] {
        auto ad = std::make_shared<Interstitial>(*this, canShow);
        ad->self = ad;
        return ad;
    });
}

void ScriptedAdverts::LoadRewarded(const std::string&, const AdRequest&, LoadCallback<RewardedAd> onLoaded) {
    ++rewardedLoads;
    Complete<RewardedAd, Rewarded>(queue_, fill, std::move(onLoaded), [this] {
        auto ad = std::make_shared<Rewarded>(*this, canShow);
        ad->self = ad;
        return ad;
    });
}

// The screen counts as free at once, before the listeners hear of it at the next drain. The posted
// task owns the advert until then, even if the game drops it.
void ScriptedAdverts::CloseOpen() {
    auto ad = open_.lock();
    open_.reset();
    if (ad) queue_.Post([ad] { ad->OnAdFullScreenContentClosed.Raise(); });
}

// The advert has still been counted as shown, because Show ran before the failure.
void ScriptedAdverts::FailOpen() {
    auto ad = open_.lock();
    open_.reset();
    if (ad) queue_.Post([ad] { ad->OnAdFullScreenContentFailed.Raise(AdError{"Failed to open"}); });
}

}  // namespace host
