#pragma once
// The advertising client of a desktop, where there is no advertising network: the game's
// own promotional cards (a bus, a body, a horn tune, a mode), drawn by the game's UI on a
// canvas above every scene. A banner strip at the top; an interstitial card over the whole
// screen with a close button; a rewarded card with a countdown, closable once it ends.
// Loads take a configurable time in game time and fill by a chosen rule, so every failure
// path can be played. Nothing goes over a network.
#include "host/Adverts.h"
#include "host/Object.h"
#include "host/Runtime.h"

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {
class Text;
}

namespace platform {

// always: every load fills; never: none does; flaky: every other load of each kind fails
// (the first fills); slow: every load fills after `slowLoadSeconds`.
enum class AdFill { Always, Never, Flaky, Slow };
std::optional<AdFill> ParseAdFill(const std::string& text);
const char* ToString(AdFill fill);

struct HouseAdCard {
    std::string icon;                   // a UI sprite ("bus", "horn", "road"...)
    std::array<std::string, 2> title;   // English, Indonesian
    std::array<std::string, 2> text;
    glm::vec4 colour{0.2f, 0.4f, 0.8f, 1.0f};
};

struct HouseAdvertOptions {
    AdFill fill = AdFill::Always;
    float loadSeconds = 0.5f;
    float slowLoadSeconds = 3.0f;
    float rewardSeconds = 5.0f;  // the rewarded card's countdown
    // Cards close themselves (headless runs: nobody is there to close them): a rewarded
    // card when its countdown ends, an interstitial after `interstitialSeconds`.
    bool selfClosing = false;
    float interstitialSeconds = 2.0f;
    std::vector<HouseAdCard> cards;

    // The "houseAdverts" object of data/adverts.json; false with `error` when a value is
    // missing or out of range (`out` is then untouched).
    static bool FromJson(const nlohmann::json& j, HouseAdvertOptions& out, std::string* error);
    static constexpr const char* kFileName = "adverts.json";
    // The game's data file; the built-in values and one error line when it cannot be used.
    static HouseAdvertOptions Load();
};

class HouseAdverts : public host::AdvertisingProvider {
public:
    enum class Open { None, Interstitial, Rewarded };

    HouseAdverts(host::Runtime& rt, HouseAdvertOptions options);
    ~HouseAdverts() override;
    HouseAdverts(const HouseAdverts&) = delete;
    HouseAdverts& operator=(const HouseAdverts&) = delete;

    void Initialize(std::function<void()> onComplete) override;
    std::shared_ptr<host::BannerView> CreateBannerView(const std::string& unitId, host::AdSize size,
                                                       host::AdPosition position) override;
    void LoadInterstitial(const std::string& unitId, const host::AdRequest& request,
                          LoadCallback<host::InterstitialAd> onLoaded) override;
    void LoadRewarded(const std::string& unitId, const host::AdRequest& request,
                      LoadCallback<host::RewardedAd> onLoaded) override;

    // What is on screen (tests, the headless summary, the autopilot).
    Open open() const { return open_ ? openKind_ : Open::None; }
    bool BannerShown() const;
    // The close button of the open card while it can be pressed, else null.
    host::GameObject* CloseButton() const;
    bool FullScreenShown() const override { return open_ != nullptr; }
    float RewardSecondsLeft() const { return countdown_; }
    int interstitialsShown = 0, rewardedShown = 0;
    const HouseAdvertOptions& options() const { return options_; }

    // Called every frame by the cards' canvas: loads and countdowns run on game time.
    void Tick(float dt);
    void CloseOpen();

    class Banner;
    class Interstitial;
    class Rewarded;

private:
    struct PendingLoad {
        float left;
        std::function<void()> complete;  // posts the callback, ad or error
    };
    struct Widgets;

    void EnsureScreen();
    // Schedules a load of kind `k` (0 banner, 1 interstitial, 2 rewarded): `done(filled)`.
    void Schedule(int k, std::function<void(bool filled)> done);
    bool Fills(int k);
    int NextCard();
    void ShowCard(Open kind, std::shared_ptr<host::FullScreenAd> ad, std::function<void(host::Reward)> onReward,
                  bool usable);
    void RefreshBanner();
    void FillCard(host::Text* title, host::Text* text, host::GameObject* icon, const HouseAdCard& card) const;
    int Language() const;
    // The cards on screen in the language now chosen.
    void FollowLanguage();
    void FillOpenCard();

    host::Runtime& rt_;
    // Adverts and queued callbacks reach the provider through this; it empties when the
    // provider goes, so nothing outliving it calls into it.
    std::shared_ptr<HouseAdverts*> life_;
    HouseAdvertOptions options_;
    std::vector<PendingLoad> pending_;
    std::array<int, 3> loads_{};
    int nextCard_ = 0;
    std::unique_ptr<Widgets> w_;
    host::Ref<host::GameObject> screen_;
    std::weak_ptr<Banner> banner_;
    int bannerCard_ = -1;
    int shownLanguage_ = -1;  // the language of the texts on screen
    int openCard_ = 0;

    std::shared_ptr<host::FullScreenAd> open_;
    Open openKind_ = Open::None;
    float openFor_ = 0.0f;   // seconds the card has been open
    float countdown_ = 0.0f;
    std::function<void(host::Reward)> onReward_;
};

}  // namespace platform
