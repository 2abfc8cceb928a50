/*
 * Shows advert cards from the game's own data on a canvas of its own, as a banner strip or as a
 * full-screen card with or without a reward. A load request is queued with its outcome already
 * decided, the per-frame tick counts its wait down, and the answer then reaches the caller through
 * the main thread's queue. A loaded full-screen advert opens the one shared card, and closing that
 * card reports back through the same queue. Banners, adverts and listeners reach the provider
 * through a weak handle that goes empty when it is destroyed. The canvas must exist before
 * anything loads or shows, because its component drives the tick.
 */
#include "platform/HouseAdverts.h"

#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/UiWidgets.h"
#include "host/TuningFiles.h"

#include <nlohmann/json.hpp>

#include <cmath>

using host::GameObject;
using host::TextAnchor;

namespace platform {

// The match is exact and case-sensitive. Any other text gives nullopt, which FromJson reports as
// an error instead of picking a default.
std::optional<AdFill> ParseAdFill(const std::string& text) {
    if (text == "always") return AdFill::Always;
    if (text == "never") return AdFill::Never;
    if (text == "flaky") return AdFill::Flaky;
    if (text == "slow") return AdFill::Slow;
    return std::nullopt;
}

const char* ToString(AdFill fill) {
    switch (fill) {
        case AdFill::Always: return "always";
        case AdFill::Never: return "never";
        case AdFill::Flaky: return "flaky";
        case AdFill::Slow: return "slow";
    }
    // Reached only by a value that is none of the enumerators, so that every path returns a
    // string.
    return "always";
}

// ---------------------------------------------------------------- configuration

namespace {

// An absent key counts as success and leaves `out` alone; a present one must be a finite number
// from 0 to 60, both ends included. `why` is written only on failure, since FromJson reads an
// empty `why` as success.
bool Seconds(const nlohmann::json& j, const char* key, float& out, std::string& why) {
    const auto it = j.find(key);
    if (it == j.end()) return true;  // the built-in value stays
    // is_number() has to come first: get<double>() throws on a text or an object, and the || stops
    // before it is reached.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0.0 || it->get<double>() > 60.0) {
        why = std::string("'") + key + "' is not a number of seconds from 0 to 60";
        return false;
    }
    out = it->get<float>();
    return true;
}

// Unlike the seconds, this key is required. The order of the two texts matters: Language() returns
// 0 or 1 and FillCard uses that directly as the index.
bool Pair(const nlohmann::json& card, const char* key, std::array<std::string, 2>& out, std::string& why) {
    const auto it = card.find(key);
    if (it == card.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_string() || !(*it)[1].is_string()) {
        why = std::string("a card's '") + key + "' is not a pair of texts [English, Indonesian]";
        return false;
    }
    out = {(*it)[0].get<std::string>(), (*it)[1].get<std::string>()};
    return true;
}

// Icon, title and text are required, the colour is optional. The card is filled as the checks go
// on, so after a failure it may be half written; FromJson drops it then.
bool Card(const nlohmann::json& c, HouseAdCard& card, std::string& why) {
    if (!c.is_object() || !c.contains("icon") || !c["icon"].is_string()) {
        why = "a card has no 'icon' text";
        return false;
    }
    card.icon = c["icon"].get<std::string>();
    if (!Pair(c, "title", card.title, why) || !Pair(c, "text", card.text, why)) return false;
    if (const auto col = c.find("colour"); col != c.end()) {
        if (!col->is_array() || col->size() != 3) {
            why = "a card's 'colour' is not [r, g, b]";
            return false;
        }
        // Only red, green and blue are read; the alpha keeps the value the card was created with.
        for (int i = 0; i < 3; ++i) {
            if (!(*col)[i].is_number() || (*col)[i].get<double>() < 0.0 || (*col)[i].get<double>() > 1.0) {
                why = "a card's 'colour' holds a value outside 0..1";
                return false;
            }
            card.colour[i] = (*col)[i].get<float>();
        }
    }
    return true;
}

// The fallback that keeps the card list from being empty, which the index arithmetic in NextCard
// relies on.
HouseAdCard BuiltInCard() {
    return {"bus", {"PARAPAP", "PARAPAP"}, {"Drive on, make the kids cheer!", "Terus melaju, buat anak-anak senang!"},
            glm::vec4(0.2f, 0.4f, 0.8f, 1.0f)};
}

}  // namespace

// Everything is read into a local `o` and moved to `out` only at the end, so a failure leaves
// `out` as it was. Keys missing from the JSON therefore get the built-in defaults, not the values
// `out` held before.
bool HouseAdvertOptions::FromJson(const nlohmann::json& j, HouseAdvertOptions& out, std::string* error) {
    std::string why;
    HouseAdvertOptions o;
    if (!j.is_object()) {
        why = "'houseAdverts' is not an object";
    } else if (Seconds(j, "loadSeconds", o.loadSeconds, why) && Seconds(j, "slowLoadSeconds", o.slowLoadSeconds, why) &&
               Seconds(j, "rewardSeconds", o.rewardSeconds, why) &&
               Seconds(j, "interstitialSeconds", o.interstitialSeconds, why)) {
        if (const auto f = j.find("fill"); f != j.end()) {
            // A 'fill' that is not text becomes nullopt without calling get<std::string>(), which
            // would throw, and so ends in the same error as an unknown word.
            const auto fill = f->is_string() ? ParseAdFill(f->get<std::string>()) : std::nullopt;
            if (fill) o.fill = *fill;
            else why = "'fill' is not one of always, never, flaky, slow";
        }
        const auto cards = j.find("cards");
        if (why.empty() && (cards == j.end() || !cards->is_array() || cards->empty())) why = "'cards' is not a list of cards";
        // An empty `why` here also proves that `cards` was found and is a non-empty array, so it
        // may be dereferenced. The first bad card ends the loop and rejects the whole
        // configuration.
        if (why.empty())
            for (const auto& c : *cards) {
                HouseAdCard card;
                if (!Card(c, card, why)) break;
                o.cards.push_back(std::move(card));
            }
    }
    if (!why.empty()) {
        if (error) *error = why;
        return false;
    }
    out = std::move(o);
    return true;
}

// Does not fail: a file that cannot be read, a missing key and a rejected value all end in a
// logged error and the default options with one built-in card. FromJson leaves `o` untouched on
// failure, so no half-read values get into that fallback.
HouseAdvertOptions HouseAdvertOptions::Load() {
    HouseAdvertOptions o;
    std::string error;
    if (const auto j = host::TuningFiles::Read(kFileName, &error)) {
        std::string why = "no 'houseAdverts'";
        if (j->contains("houseAdverts") && FromJson((*j)["houseAdverts"], o, &why)) return o;
        error = std::string("data file '") + kFileName + "': " + why;
    }
    host::Log::Error(error + "; built-in house adverts are used");
    o.cards = {BuiltInCard()};
    return o;
}

// ---------------------------------------------------------------- adverts

namespace {
// The provider while it exists.
class OwnerHandle {
public:
    explicit OwnerHandle(std::weak_ptr<HouseAdverts*> life) : life_(std::move(life)) {}
    // The lock is released before the pointer is returned, so the pointer does not keep the
    // provider alive. Fetch it again for each use instead of storing it across frames.
    HouseAdverts* get() const {
        auto p = life_.lock();
        return p ? *p : nullptr;
    }
    void reset() { life_.reset(); }

private:
    std::weak_ptr<HouseAdverts*> life_;
};
}  // namespace

// `visible_` is true only while an advert is loaded and the banner is not hidden; RefreshBanner
// turns it into what is on screen. `self` is set by CreateBannerView, as a constructor has no
// shared pointer to itself yet.
class HouseAdverts::Banner : public host::BannerView {
public:
    explicit Banner(std::weak_ptr<HouseAdverts*> owner) : owner_(std::move(owner)) {}
    void LoadAd(const host::AdRequest&) override {
        if (HouseAdverts* o = owner_.get())
            o->Schedule(0, [self = self](bool filled) {
                // The answer comes frames later, so both the banner and its owner are looked up
                // again. If the game dropped or destroyed the banner meanwhile, the load ends
                // without an event.
                auto b = self.lock();
                HouseAdverts* o = b ? b->owner_.get() : nullptr;
                if (!o) return;
                // A failed reload leaves `loaded_` and `card_` alone, so a banner that was already
                // showing stays up with its old card.
                if (!filled) return b->OnBannerAdLoadFailed.Raise(host::AdError{"No fill"});
                b->loaded_ = true;
                b->card_ = o->NextCard();
                if (!b->hidden_) b->visible_ = true;  // a loaded banner shows itself unless hidden
                o->RefreshBanner();
                b->OnBannerAdLoaded.Raise();
            });
    }
    void Show() override {
        hidden_ = false;
        // Showing before the load is done displays nothing yet, but clearing `hidden_` lets the
        // load callback show the banner when it arrives.
        visible_ = loaded_;
        if (HouseAdverts* o = owner_.get()) o->RefreshBanner();
    }
    void Hide() override {
        hidden_ = true;
        visible_ = false;
        if (HouseAdverts* o = owner_.get()) o->RefreshBanner();
    }
    void Destroy() override {
        loaded_ = visible_ = false;
        // The owner is fetched before the handle is cleared; the other way round there would be no
        // provider left to call, and the strip would stay on screen.
        HouseAdverts* o = owner_.get();
        owner_.reset();
        if (o) o->RefreshBanner();
    }
    bool IsVisible() const override { return visible_; }
    int card() const { return card_; }
    std::weak_ptr<Banner> self;

private:
    friend class HouseAdverts;
    OwnerHandle owner_;
    bool loaded_ = false, hidden_ = false, visible_ = false;
    int card_ = 0;
};

// Good for one showing: after Show or Destroy, CanShowAd is false. A Show that is refused because
// another card is open uses the advert up too.
class HouseAdverts::Interstitial : public host::InterstitialAd {
public:
    explicit Interstitial(std::weak_ptr<HouseAdverts*> owner) : owner_(std::move(owner)) {}
    bool CanShowAd() const override { return owner_.get() && !used_; }
    void Destroy() override { used_ = true; }
    void Show() override {
        HouseAdverts* o = owner_.get();
        if (!o) return;
        // Passing the shared pointer lets the provider keep the advert alive while its card is
        // open, even if the game drops its own. A second Show still goes through, with `usable`
        // false, so that the caller gets the failure event.
        o->ShowCard(Open::Interstitial, self.lock(), nullptr, !used_);
        used_ = true;
    }
    std::weak_ptr<Interstitial> self;
    OwnerHandle owner_;

private:
    bool used_ = false;
};

// Follows the same single-use rule as Interstitial, and also hands the reward callback to
// ShowCard, which keeps it until the countdown ends.
class HouseAdverts::Rewarded : public host::RewardedAd {
public:
    explicit Rewarded(std::weak_ptr<HouseAdverts*> owner) : owner_(std::move(owner)) {}
    bool CanShowAd() const override { return owner_.get() && !used_; }
    void Destroy() override { used_ = true; }
    void Show(std::function<void(host::Reward)> onReward) override {
        HouseAdverts* o = owner_.get();
        if (!o) return;
        o->ShowCard(Open::Rewarded, self.lock(), std::move(onReward), !used_);
        used_ = true;
    }
    std::weak_ptr<Rewarded> self;
    OwnerHandle owner_;

private:
    bool used_ = false;
};

// ---------------------------------------------------------------- the cards' canvas

namespace {

const glm::vec4 kDim{0.0f, 0.0f, 0.0f, 0.82f};
const glm::vec4 kCardBack{0.06f, 0.08f, 0.13f, 0.98f};
const glm::vec4 kAccent{1.0f, 0.82f, 0.3f, 1.0f};
const glm::vec4 kSoft{1.0f, 1.0f, 1.0f, 0.8f};

// Runs the adverts' loads and countdowns every frame.
class HouseAdvertScreen : public host::Behaviour<HouseAdvertScreen> {
public:
    HouseAdverts* owner = nullptr;
    void Update() override {
        if (owner) owner->Tick(host::Time::deltaTime());
    }
};

// A rectangle at `anchor` of its parent (pivot = anchor unless given); a full-size one
// when `size` is zero.
GameObject* Rect(host::Runtime& rt, const std::string& name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                 glm::vec2 size, std::optional<glm::vec2> pivot = std::nullopt) {
    GameObject* g = rt.CreateObject(name, parent);
    auto* r = g->AddComponent<host::RectTransform>();
    // A zero size stretches the anchors from corner to corner, and with sizeDelta also zero the
    // rectangle covers its whole parent.
    const bool fill = size == glm::vec2(0.0f);
    r->anchorMin = fill ? glm::vec2(0.0f) : anchor;
    r->anchorMax = fill ? glm::vec2(1.0f) : anchor;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    // With the pivot on the anchor, an offset is measured from edge to edge: the banner's badge at
    // {1, 0.5} with x = -14 ends 14 units inside the right edge. The close button sets a centre
    // pivot instead, so 60 wide at x = -40 it spans 10 to 70 units from the card's right edge.
    r->pivot = pivot.value_or(fill ? glm::vec2(0.5f) : anchor);
    return g;
}

host::Image* Picture(GameObject* g, const std::string& sprite, glm::vec4 colour, bool takesPresses = false) {
    auto* i = g->AddComponent<host::Image>();
    i->sprite = sprite;
    i->color = colour;
    i->raycastTarget = takesPresses;
    // Icons keep their proportions; the plain fill and the three background shapes stretch to
    // their rectangle.
    i->preserveAspect = !sprite.empty() && sprite != "panel" && sprite != "pill" && sprite != "rounded-small";
    return i;
}

host::Text* Words(GameObject* g, int size, TextAnchor align, bool bold, glm::vec4 colour = glm::vec4(1.0f),
                  const std::string& text = "") {
    return host::AddText(g, text, size, align, bold, colour);
}

GameObject* AdBadge(host::Runtime& rt, GameObject* parent, glm::vec2 anchor, glm::vec2 pos) {
    GameObject* badge = Rect(rt, "AdBadge", parent, anchor, pos, {46, 26});
    Picture(badge, "pill", kAccent);
    Words(Rect(rt, "Label", badge, {}, {}, {}), 16, TextAnchor::MiddleCenter, true, glm::vec4(0.1f, 0.1f, 0.1f, 1.0f),
          "AD");
    return badge;
}

}  // namespace

// The parts of the canvas that change after it is built. A null `w_` means EnsureScreen has not
// run yet, which RefreshBanner and ShowCard test for.
struct HouseAdverts::Widgets {
    host::Ref<GameObject> banner, bannerIcon, full, card, cardIcon, close;
    host::Ref<host::Image> bannerBack, cardBand;
    host::Ref<host::Text> bannerTitle, bannerText, cardTitle, cardText, countdown;
};

HouseAdverts::HouseAdverts(host::Runtime& rt, HouseAdvertOptions options)
    : rt_(rt), life_(std::make_shared<HouseAdverts*>(this)), options_(std::move(options)) {
    // NextCard takes a remainder by the number of cards, so an empty list would divide by zero.
    if (options_.cards.empty()) options_.cards = {BuiltInCard()};
}

HouseAdverts::~HouseAdverts() {
    // Cleared first, so that adverts and button listeners that outlive the provider find no owner
    // from here on.
    life_.reset();
    if (screen_) {
        // The component holds a plain pointer, which must be cleared in case it updates once more
        // before its object is gone.
        screen_->GetComponent<HouseAdvertScreen>()->owner = nullptr;
        rt_.Destroy(screen_.get());
    }
}

// Can be called repeatedly; only the first call builds. Every entry point that creates or loads an
// advert calls it, because without the HouseAdvertScreen component nothing calls Tick and queued
// loads would never finish.
void HouseAdverts::EnsureScreen() {
    if (screen_) return;
    host::BuildScope scope;
    GameObject* root = rt_.CreateObject("HouseAdverts");
    // The canvas has to survive scene changes, or an open card and the loads' countdown would go
    // with the old scene.
    rt_.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<host::Canvas>();
    canvas->referenceResolution = glm::vec2(1280.0f, 720.0f);
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortingOrder = 100;  // above every scene's screens
    root->AddComponent<HouseAdvertScreen>()->owner = this;
    screen_ = root;
    w_ = std::make_unique<Widgets>();

    // the banner: a strip at the top centre
    GameObject* banner = Rect(rt_, "AdBanner", root, {0.5f, 1}, {0, 0}, {640, 64});
    w_->bannerBack = Picture(banner, "rounded-small", glm::vec4(0.2f, 0.4f, 0.8f, 0.97f), true);
    w_->bannerIcon = Rect(rt_, "Icon", banner, {0, 0.5f}, {40, 0}, {44, 44}, glm::vec2(0.5f));
    Picture(w_->bannerIcon.get(), "bus", glm::vec4(1.0f));
    w_->bannerTitle = Words(Rect(rt_, "Title", banner, {0, 1}, {78, -6}, {470, 28}), 22, TextAnchor::MiddleLeft, true);
    w_->bannerText = Words(Rect(rt_, "Text", banner, {0, 0}, {78, 6}, {470, 24}), 17, TextAnchor::MiddleLeft, false, kSoft);
    AdBadge(rt_, banner, {1, 0.5f}, {-14, 0});
    banner->SetActive(false);
    w_->banner = banner;

    // the full-screen card: interstitial and rewarded
    GameObject* full = Rect(rt_, "AdFullScreen", root, {}, {}, {});
    Picture(full, "", kDim, true);  // takes every press meant for the game below
    GameObject* card = Rect(rt_, "AdCard", full, {0.5f, 0.5f}, {0, 0}, {820, 520});
    Picture(card, "panel", kCardBack);
    GameObject* band = Rect(rt_, "Band", card, {0.5f, 1}, {0, 0}, {820, 250});
    w_->cardBand = Picture(band, "panel", glm::vec4(0.2f, 0.4f, 0.8f, 1.0f));
    w_->cardIcon = Rect(rt_, "Icon", band, {0.5f, 0.5f}, {0, 0}, {170, 170});
    Picture(w_->cardIcon.get(), "bus", glm::vec4(1.0f));
    w_->cardTitle = Words(Rect(rt_, "Title", card, {0.5f, 0.5f}, {0, -40}, {760, 64}), 46, TextAnchor::MiddleCenter,
                          true, kAccent);
    w_->cardText = Words(Rect(rt_, "Text", card, {0.5f, 0.5f}, {0, -104}, {760, 44}), 26, TextAnchor::MiddleCenter,
                         false);
    w_->countdown = Words(Rect(rt_, "Countdown", card, {0.5f, 0}, {0, 44}, {700, 40}), 24, TextAnchor::MiddleCenter,
                          true, kSoft);
    AdBadge(rt_, card, {0, 1}, {16, -16});
    GameObject* close = Rect(rt_, "AdCloseButton", card, {1, 1}, {-40, -40}, {60, 60}, glm::vec2(0.5f));
    Picture(close, "circle", glm::vec4(0.0f, 0.0f, 0.0f, 0.6f), true);
    Picture(Rect(rt_, "Icon", close, {0.5f, 0.5f}, {0, 0}, {27, 27}), "close", glm::vec4(1.0f));
    // The listener captures the weak handle and not `this`, as a click could come after the
    // provider is gone.
    close->AddComponent<host::Button>()->onClick.AddListener([life = OwnerHandle(life_)] {
        if (HouseAdverts* o = life.get()) o->CloseOpen();
    });
    w_->close = close;
    w_->card = card;
    full->SetActive(false);
    w_->full = full;
}

void HouseAdverts::Initialize(std::function<void()> onComplete) {
    EnsureScreen();
    rt_.mainThread().Post(std::move(onComplete));
}

std::shared_ptr<host::BannerView> HouseAdverts::CreateBannerView(const std::string&, host::AdSize, host::AdPosition) {
    EnsureScreen();
    // The replaced banner object lives on with its holder, but its Show and Hide no longer reach
    // the strip and a load under way ends without an event.
    if (auto old = banner_.lock()) old->owner_.reset();  // one banner on screen at a time
    auto b = std::make_shared<Banner>(life_);
    b->self = b;
    banner_ = b;
    RefreshBanner();
    return b;
}

void HouseAdverts::LoadInterstitial(const std::string&, const host::AdRequest&,
                                    LoadCallback<host::InterstitialAd> onLoaded) {
    EnsureScreen();
    Schedule(1, [life = std::weak_ptr<HouseAdverts*>(life_), done = std::move(onLoaded)](bool filled) {
        if (!filled) return done(nullptr, host::AdError{"No fill"});
        // Until it is shown, the provider keeps no strong reference to the advert: the receiver of
        // the callback must hold it, or it is gone.
        auto ad = std::make_shared<Interstitial>(life);
        ad->self = ad;
        done(ad, std::nullopt);
    });
}

void HouseAdverts::LoadRewarded(const std::string&, const host::AdRequest&, LoadCallback<host::RewardedAd> onLoaded) {
    EnsureScreen();
    // Index 2 gives rewarded loads their own counter in Fills, next to 0 for banners and 1 for
    // interstitials, so the kinds do not shift each other's flaky pattern.
    Schedule(2, [life = std::weak_ptr<HouseAdverts*>(life_), done = std::move(onLoaded)](bool filled) {
        if (!filled) return done(nullptr, host::AdError{"No fill"});
        auto ad = std::make_shared<Rewarded>(life);
        ad->self = ad;
        done(ad, std::nullopt);
    });
}

// Flaky fills every second request of a kind, starting with the first: n = 0 fills, 1 fails, 2
// fills. The counter advances in the other modes as well.
bool HouseAdverts::Fills(int k) {
    const int n = loads_[k]++;
    switch (options_.fill) {
        case AdFill::Never: return false;
        case AdFill::Flaky: return n % 2 == 0;
        default: return true;
    }
}

// The outcome is fixed at the time of the request, so it depends on the order of requests and not
// on when they fall due. The queued closure may use `this` because `pending_` belongs to the
// provider; the one posted from it carries only `done` and `filled`.
void HouseAdverts::Schedule(int k, std::function<void(bool filled)> done) {
    const bool filled = Fills(k);
    const float wait = options_.fill == AdFill::Slow ? options_.slowLoadSeconds : options_.loadSeconds;
    pending_.push_back({wait, [this, filled, done = std::move(done)] {
                            rt_.mainThread().Post([done, filled] { done(filled); });
                        }});
}

// Banners and full-screen cards share this rotation. With three cards the calls give 0, 1, 2, 0,
// whoever asks.
int HouseAdverts::NextCard() {
    const int i = nextCard_;
    nextCard_ = (nextCard_ + 1) % static_cast<int>(options_.cards.size());
    return i;
}

void HouseAdverts::Tick(float dt) {
    // loads that are due post their callbacks; a callback may start the next load
    std::vector<PendingLoad> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Even a wait of 0 is answered from a later tick, never from inside the request, so
        // callers can finish their own setup first.
        it->left -= dt;
        if (it->left <= 0.0f) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) p.complete();
    FollowLanguage();

    if (!open_) return;
    // the back key and Enter close a card that can be closed, as its close button does; at
    // the start of the next frame, so that nothing else this frame takes the key as well
    const host::Input& keys = rt_.input;
    if (keys.GetKeyDown("Escape") || keys.GetKeyDown("Return") || keys.GetKeyDown("Keypad Enter") ||
        keys.GetKeyDown("Space"))
        rt_.mainThread().Post([life = OwnerHandle(life_)] {
            if (HouseAdverts* o = life.get()) o->CloseOpen();
        });
    openFor_ += dt;
    // The test on `onReward_` keeps this block running until the reward is paid: with a
    // rewardSeconds of 0 the countdown is over from the start, and the callback is still called on
    // the first tick.
    if (openKind_ == Open::Rewarded && (countdown_ > 0.0f || onReward_)) {
        countdown_ = std::max(0.0f, countdown_ - dt);
        const int lang = Language();
        if (countdown_ > 0.0f) {
            // Rounded up so that the line never shows 0 while time is left: 4.2 seconds reads 5,
            // and 0.3 reads 1.
            const std::string s = std::to_string(static_cast<int>(std::ceil(countdown_)));
            w_->countdown->text = lang ? "Hadiah dalam " + s + " detik" : "Reward in " + s + " s";
        } else {
            w_->countdown->text = lang ? "Hadiah didapat! Tutup untuk mengambilnya." : "Reward earned! Close to collect it.";
            if (w_->close) w_->close->SetActive(true);
            // The exchange empties `onReward_` before the call, so the reward is given once even
            // if the callback leads back here. It is given when the countdown ends, ahead of the
            // closed event.
            if (onReward_) std::exchange(onReward_, nullptr)(host::Reward{"coins", 1.0});
        }
    }
    // A rewarded card goes as soon as its close button appears; an interstitial has that button
    // from the start and so waits for interstitialSeconds instead.
    if (options_.selfClosing && CloseButton() &&
        (openKind_ == Open::Rewarded || openFor_ >= options_.interstitialSeconds))
        CloseOpen();
}

// Any non-zero setting becomes 1, which keeps the result a valid index into the pairs of texts.
// With no setting stored it is 1, Indonesian.
int HouseAdverts::Language() const { return rt_.prefs().GetInt("Localization", 1) != 0 ? 1 : 0; }

// Tick polls the setting each frame, so a language change reaches a visible banner or open card
// without an event. The -1 matches no card index and so makes RefreshBanner write the texts again.
void HouseAdverts::FollowLanguage() {
    const int lang = Language();
    if (lang == shownLanguage_) return;
    shownLanguage_ = lang;
    bannerCard_ = -1;  // filled again
    RefreshBanner();
    if (open_) FillOpenCard();
}

void HouseAdverts::FillOpenCard() {
    const HouseAdCard& card = options_.cards[static_cast<size_t>(openCard_) % options_.cards.size()];
    FillCard(w_->cardTitle.get(), w_->cardText.get(), w_->cardIcon.get(), card);
    if (w_->cardBand) w_->cardBand->color = card.colour;
    const int lang = Language();
    const bool rewarded = openKind_ == Open::Rewarded;
    // The opening line is written only before the countdown has moved. If the language changes
    // with 3.2 of 5 seconds left, this is skipped and Tick writes the countdown in the new
    // language later in the same call.
    if (!rewarded || countdown_ >= options_.rewardSeconds)
        w_->countdown->text = rewarded ? (lang ? "Tonton sampai selesai untuk hadiahmu" : "Watch to the end for your reward")
                                       : (lang ? "Lihat di garasi" : "See it in the garage");
}

void HouseAdverts::FillCard(host::Text* title, host::Text* text, GameObject* icon, const HouseAdCard& card) const {
    const int lang = Language();
    if (title) title->text = card.title[lang];
    if (text) text->text = card.text[lang];
    if (icon)
        if (auto* img = icon->GetComponent<host::Image>()) img->sprite = card.icon;
}

// The one place that decides whether the strip is shown, worked out afresh from the current
// banner. Call it after any change to that banner's state; before the canvas is built it does
// nothing.
void HouseAdverts::RefreshBanner() {
    if (!w_ || !w_->banner) return;
    auto b = banner_.lock();
    const bool shown = b && b->owner_.get() && b->visible_;
    if (shown && b->card_ != bannerCard_) {
        const HouseAdCard& card = options_.cards[static_cast<size_t>(b->card_) % options_.cards.size()];
        FillCard(w_->bannerTitle.get(), w_->bannerText.get(), w_->bannerIcon.get(), card);
        if (w_->bannerBack) w_->bannerBack->color = glm::vec4(glm::vec3(card.colour), 0.97f);
        bannerCard_ = b->card_;
    }
    w_->banner->SetActive(shown);
}

bool HouseAdverts::BannerShown() const { return w_ && w_->banner && w_->banner->activeSelf(); }

void HouseAdverts::ShowCard(Open kind, std::shared_ptr<host::FullScreenAd> ad,
                            std::function<void(host::Reward)> onReward, bool usable) {
    if (!ad) return;
    // A refusal leaves the open card and its countdown untouched and drops the new reward
    // callback. The posted closure holds the advert so that it lives until its failure event is
    // raised.
    if (!usable || open_ || !w_) {
        // shown twice, or over another card: it fails to open
        rt_.mainThread().Post([ad] { ad->OnAdFullScreenContentFailed.Raise(host::AdError{"Cannot open"}); });
        return;
    }
    open_ = std::move(ad);
    openKind_ = kind;
    openFor_ = 0.0f;
    openCard_ = NextCard();
    const bool rewarded = kind == Open::Rewarded;
    countdown_ = rewarded ? std::max(options_.rewardSeconds, 0.0f) : 0.0f;
    onReward_ = std::move(onReward);
    // Must follow the assignments above: it reads the kind, the card and the countdown, and a
    // countdown still at its full length is what selects the opening line.
    FillOpenCard();
    w_->close->SetActive(!rewarded);  // a rewarded card closes once its countdown is over
    w_->full->SetActive(true);
    if (rewarded) ++rewardedShown;
    else ++interstitialsShown;
    // A copy, because the card may be closed and `open_` emptied before the posted event runs.
    auto opened = open_;
    rt_.mainThread().Post([opened] { opened->OnAdFullScreenContentOpened.Raise(); });
}

// Doubles as the test for whether the card may be closed now: null while no card is open or while
// a rewarded countdown still hides the button.
GameObject* HouseAdverts::CloseButton() const {
    return open_ && w_ && w_->close && w_->close->activeInHierarchy() ? w_->close.get() : nullptr;
}

// The common way out for the button, the keys and self-closing. Without a visible close button it
// does nothing, so a key press during a countdown is ignored and two requests in one frame close
// the card once.
void HouseAdverts::CloseOpen() {
    if (!open_ || !CloseButton()) return;
    // Emptied before the closed event is posted, so that a listener can show the next advert at
    // once without being refused.
    auto closed = std::exchange(open_, nullptr);
    openKind_ = Open::None;
    w_->full->SetActive(false);
    rt_.mainThread().Post([closed] { closed->OnAdFullScreenContentClosed.Raise(); });
}

}  // namespace platform
