#pragma once
// What the garage's builder files share: the look, the build's state (the canvas, the
// garage's manager, the buttons that open popups built later) and the small widget
// builders of its panels.
#include "driving/RunRules.h"
#include "host/Object.h"
#include "host/Runtime.h"
#include "host/UiShapeLayout.h"
#include "host/UiTextGrowth.h"
#include "host/UiWidgets.h"
#include "progress/AndroidBackButtonHandler.h"
#include "progress/ButtonBuy.h"
#include "progress/SceneNavigationManager.h"
#include "progress/UIButtonClose.h"
#include "progress/UIMenuManager.h"
#include "scenes/Look.h"
#include "scenes/MenuScene.h"
#include "scenes/WidgetKit.h"

#include <algorithm>
#include <string>
#include <vector>

namespace scenes::garage {

using host::GameObject;
using host::Runtime;
using host::TextAnchor;

// ---------------------------------------------------------------- look

using namespace look;  // the colours: scenes/Look.h

struct Menu {
    Runtime& rt;
    GameObject* canvas = nullptr;
    UIMenuManager* garage = nullptr;
    SceneNavigationManager* navigation = nullptr;
    host::UiShapeLayout* layout = nullptr;
    MenuTuning tuning;
    // buttons that open the popups built later
    host::Button* busBuy = nullptr;
    host::Button* bodyBuy = nullptr;
    std::vector<host::Button*> upgrades;
    // buttons lying over another button in the same place (a finger, and a key, reach
    // them by pressing that one)
    std::vector<host::Button*> overlays;
};

inline host::Text* Caption(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                    glm::vec2 size, const std::string& text, int fontSize, TextAnchor align = TextAnchor::MiddleCenter,
                    bool bold = true, glm::vec4 colour = glm::vec4(1.0f)) {
    return UiText(UiRect(rt, name, parent, anchor, pos, size), text, fontSize, align, bold, colour);
}
inline host::Text* Caption(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                    glm::vec2 size, const Words& text, int fontSize, TextAnchor align = TextAnchor::MiddleCenter,
                    bool bold = true, glm::vec4 colour = glm::vec4(1.0f)) {
    return UiText(UiRect(rt, name, parent, anchor, pos, size), text, fontSize, align, bold, colour);
}

inline host::Image* Picture(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                     glm::vec2 size, const std::string& sprite, glm::vec4 colour = glm::vec4(1.0f)) {
    host::Image* i = UiImage(UiRect(rt, name, parent, anchor, pos, size), sprite, colour);
    i->raycastTarget = false;
    i->preserveAspect = true;
    return i;
}

// A panel with a heading at its top.
inline GameObject* Panel(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                  glm::vec2 size, glm::vec2 pivot, const Words& heading) {
    GameObject* p = UiRect(rt, name, parent, anchor, pos, size, pivot);
    UiImage(p, "panel", kPanel)->raycastTarget = false;
    Caption(rt, p, "Heading", {0.5f, 1.0f}, {0, -24}, {size.x - 40.0f, 32}, heading, 22, TextAnchor::MiddleLeft, true,
            kAccent);
    return p;
}

// A coin icon and a price label side by side, the pair centred on `pos` for a price as
// long as `price` (a longer one grows to the right, clear of the coin).
inline host::Text* PriceTag(Runtime& rt, GameObject* parent, glm::vec2 pos, const std::string& price, int fontSize) {
    const float s = static_cast<float>(fontSize);
    const float textWidth = 0.64f * s * static_cast<float>(std::max<size_t>(price.size(), 1));
    const float coin = s * 1.1f, gap = s * 0.3f;
    const float left = pos.x - (coin + gap + textWidth) * 0.5f;
    Picture(rt, parent, "Coin", {0.5f, 0.5f}, {left + coin * 0.5f, pos.y}, {coin, coin}, "coin");
    return UiText(UiRect(rt, "Price", parent, {0.5f, 0.5f}, {left + coin + gap, pos.y}, {s * 5.0f, s * 1.4f}, {0, 0.5f}),
                  price, fontSize, TextAnchor::MiddleLeft, true, kAccent);
}

// A red "NEW" pill, hidden until its owner shows it; it grows with the text size.
inline GameObject* NewMarker(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                      glm::vec2 size) {
    GameObject* g = UiRect(rt, name, parent, anchor, pos, size);
    UiImage(g, "pill", kBadge)->raycastTarget = false;
    g->AddComponent<host::UiTextGrowth>()->growth = 0.15f;
    UiText(UiFill(rt, g->name + "Label", g), T("NEW", "BARU"), static_cast<int>(size.y * 0.58f));
    g->SetActive(false);
    return g;
}

// A mode's caption on the garage's buttons and best scores, in both languages.
inline Words ModeWords(int mode) {
    return {ModeCaption(static_cast<eGameMode>(mode), false), ModeCaption(static_cast<eGameMode>(mode), true)};
}

template <class W>
inline W* With(host::Button* b) {
    return b->gameObject()->AddComponent<W>();
}

// The coin check of a button that opens a purchase: a click, or "NotEnough" below `price`.
inline void CoinCheck(host::Button* b, int price) {
    auto* check = With<ButtonBuy>(b);
    check->btn = b;
    check->price = price;
    check->audioID = "BtnClick";
}

// The back key presses `target` from now on.
inline void BackTo(host::Button* b, host::Button* target) {
    b->onClick.AddPersistentListener(target, [](host::Button& t) { AndroidBackButtonHandler::ActionButton = &t; });
}

// Opening and closing a popup: `open` shows it and points the back key at `close`;
// `close` hides it and points the back key at the screen's back button.
inline void WirePopup(GameObject* popup, host::Button* open, host::Button* close, host::Button* quit) {
    ClosesWith(popup, close);
    if (open) {
        open->onClick.AddPersistentListener(popup, [](GameObject& p) { p.SetActive(true); });
        BackTo(open, close);
    }
    close->onClick.AddPersistentListener(popup, [](GameObject& p) { p.SetActive(false); });
    BackTo(close, quit);
}

// A popup card with its title and a round close button at the top right.
struct PopupParts {
    GameObject* root = nullptr;
    GameObject* card = nullptr;
    host::Button* close = nullptr;
};
inline PopupParts MenuPopup(Runtime& rt, GameObject* canvas, const std::string& name, const std::string& closeName,
                     glm::vec2 size, const Words& title) {
    PopupParts p;
    p.root = Popup(rt, canvas, name, size, &p.card);
    Title(rt, p.card, title, size.y * 0.5f - 54.0f, 36);
    p.close = UiIconButton(rt, p.card, closeName, {1, 1}, {-34, -34}, {56, 56}, "circle", "close", 0.45f, kBlue).button;
    With<UIButtonClose>(p.close);
    p.root->SetActive(false);
    return p;
}

// ---------------------------------------------------------------- the shop (GarageShopBuilder.cpp)

// The carousel of buses with the lock and price of one not bought, and the body choice.
void BuildCarousel(Menu& m);
// The stat panel with its four upgrade buttons, and the upgrade question they open.
void BuildStatsPanel(Menu& m);
void BuildUpgradePopup(Menu& m);
// The mode and stage choices, then the horn tunes with the tune popup, on `panel`.
void BuildModeAndStage(Menu& m, GameObject* panel);
void BuildTuneList(Menu& m, GameObject* panel);
// The questions before a bus or the SHD body is bought.
void BuildPurchasePopups(Menu& m);

}  // namespace scenes::garage
