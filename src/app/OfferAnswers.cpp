/*
 * Plays the part of a player at the end-of-run offers, one look per frame. Tick deals with an open
 * advert first, then finds the panel on screen, lets the reading time pass and taps the button
 * that fits the answer. Settled uses the same two lookups to tell when nothing is left open.
 */
#include "app/OfferAnswers.h"

#include "host/Ui.h"
#include "platform/HouseAdverts.h"
#include "driving/RunControls.h"
#include "scenes/RunScene.h"

namespace app {

std::optional<OfferAnswer> ParseOfferAnswer(const std::string& text) {
    if (text == "accept") return OfferAnswer::Accept;
    if (text == "decline") return OfferAnswer::Decline;
    if (text == "never") return OfferAnswer::Never;
    return std::nullopt;
}

namespace {

// Null when the runtime's adverts are of another kind; callers then skip the advert step.
platform::HouseAdverts* HouseAds(host::Runtime& rt) { return dynamic_cast<platform::HouseAdverts*>(&rt.adverts()); }

bool Shown(RunControls* controls, const char* name) {
    host::GameObject* w = controls ? controls->Widget(name) : nullptr;
    return w && w->activeInHierarchy();
}

// The panel on screen, by the name of its first button; "" when none.
const char* OpenPanel(RunControls* controls) {
    // The order decides which panel counts if several are shown.
    for (const char* name : {"revive-watch", "double-watch", "rate-now"})
        if (Shown(controls, name)) return name;
    return "";
}

}  // namespace

bool OfferAnswers::Settled(host::Runtime& rt) {
    platform::HouseAdverts* ads = HouseAds(rt);
    if (ads && ads->open() != platform::HouseAdverts::Open::None) return false;
    return *OpenPanel(RunControls::Find()) == '\0';
}

void OfferAnswers::Tick() {
    const double now = rt_.time();
    if (platform::HouseAdverts* ads = HouseAds(rt_); ads && ads->open() != platform::HouseAdverts::Open::None) {
        if (host::GameObject* close = ads->CloseButton()) rt_.ui().Tap(close);
        return;
    }
    RunControls* controls = RunControls::Find();
    const std::string panel = OpenPanel(controls);
    // A change of panel, even to none, restarts the reading time and clears the last press.
    if (panel != seen_) {
        seen_ = panel;
        seenAt_ = now;
        pressedAt_ = -1.0;
    }
    if (panel.empty() || now - seenAt_ < kReadingTime) return;
    // A panel seen at 10.0 is pressed from 10.8 on, and again from 2 seconds after that press if
    // it is still open.
    if (pressedAt_ >= 0.0 && now - pressedAt_ < kRetryTime) return;

    const bool accept = answer_ == OfferAnswer::Accept;
    const char* button = "";
    if (panel == "revive-watch") button = accept ? "revive-watch" : "revive-decline";
    else if (panel == "double-watch") button = accept ? "double-watch" : "double-cancel";
    else button = accept ? "rate-now" : answer_ == OfferAnswer::Never ? "rate-never" : "rate-later";
    // `controls` cannot be null here, because without it no panel would have been found.
    controls->Tap(button);
    pressedAt_ = now;
}

}  // namespace app
