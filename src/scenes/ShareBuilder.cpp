/*
 * Puts the share button with its reward marker on the card and a hidden toast on the HUD, then
 * hands all of them to one `ShareImage` component. That component does the work when the button is
 * pressed; this code only supplies its objects and its texts in two languages.
 */
#include "scenes/ShareBuilder.h"

#include "host/Ui.h"
#include "scenes/Look.h"
#include "scenes/WidgetKit.h"
#include "services/NotificationManager.h"
#include "services/ShareImage.h"
#include "world/DisableGameobject.h"

namespace scenes {

using namespace look;  // the colours: scenes/Look.h

// The returned object carries the button and the `ShareImage` and is also its `shareGO`. `out` may
// be null when the caller does not need the component.
host::GameObject* BuildShare(host::Runtime& rt, host::GameObject* hud, host::GameObject* card, ShareImage** out) {
    rt.CreateObject("Reminders", hud)->AddComponent<NotificationManager>();

    // the share button on the card's top right corner, "+100" under it while shares pay, both above
    // the rows of the summary
    IconButtonParts button = UiIconButton(rt, card, "ShareButton", {1.0f, 1.0f}, {-30.0f, -20.0f}, {76.0f, 76.0f},
                                          "circle", "share", 0.5f, kShareColour);
    // As a child of the button the marker moves and hides with it. Its contents just fit the width
    // of 74: the coin covers 4 to 24 and the amount 20 to 72.
    host::GameObject* marker = UiRect(rt, "ShareReward", button.button->gameObject(), {0.5f, 0.0f}, {0.0f, -6.0f},
                                      {74.0f, 30.0f});
    UiImage(marker, "pill", kMarkerColour)->raycastTarget = false;
    UiImage(UiRect(rt, "Coin", marker, {0.0f, 0.5f}, {14.0f, 0.0f}, {20.0f, 20.0f}), "coin", glm::vec4(1.0f))
        ->raycastTarget = false;
    UiLabel(rt, UiRect(rt, "Amount", marker, {0.5f, 0.5f}, {9.0f, 0.0f}, {52.0f, 28.0f}), "+100", 18);

    // the toast over the top of the screen
    host::GameObject* toast = UiRect(rt, "ShareToast", hud, {0.5f, 1.0f}, {0.0f, -150.0f}, {980.0f, 56.0f});
    // The toast is 980 wide and lies over the HUD, so it must let presses through.
    UiImage(toast, "rounded-small", kToastColour)->raycastTarget = false;
    host::Text* toastText = UiLabel(rt, toast, "", 20);
    toast->AddComponent<DisableGameobject>();
    toast->SetActive(false);

    auto* share = button.button->gameObject()->AddComponent<ShareImage>();
    share->shareGO = button.button->gameObject();
    share->incentive = marker;
    share->toast = toastText;
    // English first, then Indonesian. The texts end in a colon and a space, which leaves room for
    // a detail after them.
    share->savedText = {"Screenshot saved, text and link copied: ", "Tangkapan layar disimpan, teks dan tautan disalin: "};
    share->noShotText = {"Cannot take the screenshot: ", "Tidak bisa mengambil tangkapan layar: "};
    share->noSaveText = {"Cannot save the screenshot: ", "Tidak bisa menyimpan tangkapan layar: "};
    share->noShareText = {"Saved, but it could not be shared: ", "Tersimpan, tetapi tidak bisa dibagikan: "};
    button.button->onClick.AddPersistentListener(share, [](ShareImage& s) { s.shareImage(); });
    if (out) *out = share;
    return button.button->gameObject();
}

}  // namespace scenes
