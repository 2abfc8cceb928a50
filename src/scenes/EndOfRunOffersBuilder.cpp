/*
 * Builds three popups on the run's hud, all hidden, and connects them to the UIManager. The revive
 * offer calls the manager's accept and reject methods directly. The double-coin and rate popups
 * lie over the game-over panel, so the buttons wired here to close them also hand the back key to
 * the garage button. The popups and some of their buttons and labels are stored in the manager's
 * fields, and the buttons are also put in out by name.
 */
#include "scenes/RunScreens.h"

#include "driving/RunRules.h"
#include "driving/UIManager.h"
#include "host/PrefStore.h"
#include "progress/AndroidBackButtonHandler.h"
#include "scenes/Look.h"
#include "scenes/WidgetKit.h"

using host::GameObject;
using host::Runtime;
using host::TextAnchor;

namespace scenes {

using namespace look;  // the colours: scenes/Look.h

// The end-of-run offers: the revive panel, the double-coin panel over the game-over panel,
// and the rate request.
void BuildEndOfRunOffers(Runtime& rt, GameObject* hud, UIManager* ui, std::map<std::string, GameObject*>& out) {
    const glm::vec4 kWatch{0.75f, 0.33f, 0.05f, 0.95f};  // white text on it reads at 4.5:1
    const glm::vec4 kNo{0.3f, 0.32f, 0.38f, 0.95f};
    // The garage button is looked up in the manager at the press, not now, so it need not exist
    // yet while these popups are built.
    auto backToGarage = [](UIManager& m) { AndroidBackButtonHandler::RegisterActionButton(m.garageButton.get()); };

    // ---- revive: watch a video and drive on with half the health
    GameObject* card = nullptr;
    // card is used again for each popup: Popup points it at the new card, so whatever is built
    // after a call lands on the latest popup. Moving a block above its Popup call would put its
    // widgets on the one before.
    GameObject* revive = Popup(rt, hud, "ReviveOffer", {600, 420}, &card);
    Title(rt, card, T("DRIVE ON?", "LANJUT JALAN?"), 150);
    // in the fuel mode the bar is the fuel: the offer speaks of fuel
    const bool fuelMode = ChosenMode() == eGameMode::FUEL;
    UiImage(UiRect(rt, "Heart", card, {0.5f, 0.5f}, {0, 60}, {96, 96}), fuelMode ? "fuel" : "heart",
            fuelMode ? glm::vec4(0.95f, 0.55f, 0.2f, 1.0f) : glm::vec4(0.95f, 0.3f, 0.3f, 1.0f))
        ->raycastTarget = false;
    UiText(UiRect(rt, "Text", card, {0.5f, 0.5f}, {0, -20}, {540, 60}),
           fuelMode ? T("Watch a short video and drive on with half a tank of fuel.",
                        "Tonton video singkat dan lanjutkan dengan setengah tangki bahan bakar.")
                    : T("Watch a short video and drive on with half your health.",
                        "Tonton video singkat dan lanjutkan dengan setengah nyawa."),
           22, TextAnchor::MiddleCenter, false, kRunSoft);
    host::Button* watch =
        UiCaptionButton(rt, card, "ReviveWatchButton", {-135, -130}, {250, 76}, kWatch, "video", T("WATCH", "TONTON"));
    watch->onClick.AddPersistentListener(ui, &UIManager::AcceptReviveOffer);
    host::Button* decline =
        UiCaptionButton(rt, card, "ReviveDeclineButton", {135, -130}, {250, 76}, kNo, "close", T("NO THANKS", "TIDAK"));
    decline->onClick.AddPersistentListener(ui, &UIManager::RejectReviveOffer);
    ui->reviveOffer = revive;
    ui->reviveDeclineButton = decline;
    UiKeyboardPopup(rt, revive, {watch, decline});
    revive->SetActive(false);

    // ---- double coins: over the game-over panel
    GameObject* dbl = Popup(rt, hud, "DoubleOffer", {600, 400}, &card);
    Title(rt, card, T("DOUBLE YOUR COINS", "LIPATKAN KOINMU"), 140, 40);
    UiImage(UiRect(rt, "CoinBefore", card, {0.5f, 0.5f}, {-200, 40}, {48, 48}), "coin", glm::vec4(1.0f))->raycastTarget = false;
    // Both figures start as "0" and are handed to the manager as labels, before on the left in the
    // plain colour and after on the right in the accent colour.
    ui->doubleCoinBeforeLabel =
        UiText(UiRect(rt, "Before", card, {0.5f, 0.5f}, {-100, 40}, {140, 60}), "0", 44, TextAnchor::MiddleLeft);
    UiImage(UiRect(rt, "Arrow", card, {0.5f, 0.5f}, {20, 40}, {44, 44}), "chevron-right", kAccent)->raycastTarget = false;
    UiImage(UiRect(rt, "CoinAfter", card, {0.5f, 0.5f}, {90, 40}, {48, 48}), "coin", glm::vec4(1.0f))->raycastTarget = false;
    ui->doubleCoinAfterLabel = UiText(UiRect(rt, "After", card, {0.5f, 0.5f}, {190, 40}, {140, 60}), "0", 44,
                                      TextAnchor::MiddleLeft, true, kAccent);
    UiText(UiRect(rt, "Text", card, {0.5f, 0.5f}, {0, -40}, {540, 40}),
           T("Watch a short video to double this run's coins.", "Tonton video singkat untuk melipatkan koin perjalanan ini."),
           20, TextAnchor::MiddleCenter, false, kRunSoft);
    host::Button* doubleWatch =
        UiCaptionButton(rt, card, "DoubleButton", {-135, -125}, {250, 76}, kWatch, "video", T("WATCH", "TONTON"));
    host::Button* cancel =
        UiCaptionButton(rt, card, "CancelOfferButton", {135, -125}, {250, 76}, kNo, "close", T("NO THANKS", "TIDAK"));
    const host::Ref<GameObject> dblRef(dbl);
    // The popup is hidden first, then the back key goes to the garage button of the panel beneath;
    // otherwise the key would be left as the offer had it. The popup is held as a Ref and tested,
    // since the listener may outlive it.
    cancel->onClick.AddPersistentListener(ui, [dblRef, backToGarage](UIManager& m) {
        if (dblRef) dblRef->SetActive(false);
        backToGarage(m);
    });
    ui->doubleOffer = dbl;
    // The watch button gets no listener in this function, unlike cancel; the manager receives it
    // through this field.
    ui->doubleButton = doubleWatch;
    ui->cancelOfferButton = cancel;
    UiKeyboardPopup(rt, dbl, {doubleWatch, cancel});
    dbl->SetActive(false);

    // ---- rate request
    GameObject* rate = Popup(rt, hud, "RatePopup", {620, 440}, &card);
    Title(rt, card, T("ENJOYING PARAPAP?", "SUKA PARAPAP?"), 160);
    // Five stars 70 apart, at -140, -70, 0, 70 and 140, which centres the row on the card.
    for (int i = 0; i < 5; ++i)
        UiImage(UiRect(rt, "Star", card, {0.5f, 0.5f}, {-140.0f + 70.0f * i, 80}, {56, 56}), "star", kAccent)
            ->raycastTarget = false;
    UiText(UiRect(rt, "Text", card, {0.5f, 0.5f}, {0, 10}, {560, 50}),
           T("Rate us in the store, it helps a lot!", "Beri kami nilai di toko, sangat membantu!"), 22,
           TextAnchor::MiddleCenter, false, kRunSoft);
    host::Button* rateNow =
        GoButton(UiCaptionButton(rt, card, "RateNowButton", {0, -70}, {360, 76}, kRunGo, "star", T("RATE NOW", "NILAI SEKARANG")));
    host::Button* later =
        UiCaptionButton(rt, card, "LaterButton", {-110, -160}, {200, 64}, kNo, "clock", T("LATER", "NANTI"));
    host::Button* never =
        UiCaptionButton(rt, card, "NeverButton", {110, -160}, {200, 64}, kNo, "close", T("NEVER", "JANGAN"));
    const host::Ref<GameObject> rateRef(rate);
    // Shared by all three buttons. The manager argument is not used, but a listener bound to ui is
    // passed one.
    auto closeRate = [rateRef](UIManager&) {
        if (rateRef) rateRef->SetActive(false);
    };
    // Each of the three buttons gets its listeners in the same order: hide the popup, do the
    // button's own work, hand the back key to the garage button. The hand-over is added last so
    // that it has the final say if the step before it also changes the back key.
    rateNow->onClick.AddPersistentListener(ui, closeRate);
    rateNow->onClick.AddPersistentListener(ui, &UIManager::GiveRate);
    rateNow->onClick.AddPersistentListener(ui, backToGarage);
    later->onClick.AddPersistentListener(ui, closeRate);
    later->onClick.AddPersistentListener(ui, &UIManager::ActivateGameOverPopup);  // asked again at a later game over
    later->onClick.AddPersistentListener(ui, backToGarage);
    never->onClick.AddPersistentListener(ui, closeRate);
    never->onClick.AddPersistentListener(ui, &UIManager::NeverRate);
    never->onClick.AddPersistentListener(ui, backToGarage);
    ui->ratePopup = rate;
    // The later button is the only one of this popup that the manager gets a field for; the other
    // two are reachable through out.
    ui->laterButton = later;
    UiKeyboardPopup(rt, rate, {later, rateNow, never});  // later first: a stray Enter opens no store page
    rate->SetActive(false);

    // Entries are added to what the caller's map already holds; a key already in it is pointed at
    // the new button.
    out["revive-watch"] = watch->gameObject();
    out["revive-decline"] = decline->gameObject();
    out["double-watch"] = doubleWatch->gameObject();
    out["double-cancel"] = cancel->gameObject();
    out["rate-now"] = rateNow->gameObject();
    out["rate-later"] = later->gameObject();
    out["rate-never"] = never->gameObject();
}

}  // namespace scenes
