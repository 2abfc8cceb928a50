/*
 * Builds the pieces of the game's screens as objects with rectangles, images, texts and buttons.
 * The larger builders stand on the small ones: UiRect or UiFill makes the object, then UiImage or
 * UiText puts the graphic on it. Popup makes the modal backdrop that ClosesWith and
 * UiKeyboardPopup later extend, so it comes first. The hint builders create their labels hidden
 * and hand them to a component that is told what to show.
 */
#include "scenes/WidgetKit.h"

#include "driving/DeviceHint.h"
#include "driving/NoticeKeyHint.h"
#include "host/UiModal.h"
#include "scenes/Look.h"
#include "services/LocalizedText.h"

#include <algorithm>

using host::GameObject;
using host::Runtime;
using host::TextAnchor;

namespace scenes {

using namespace look;  // the colours: scenes/Look.h

GameObject* UiRect(Runtime& rt, const std::string& name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                   glm::vec2 size, glm::vec2 pivot) {
    GameObject* g = rt.CreateObject(name, parent);
    auto* r = g->AddComponent<host::RectTransform>();
    // Both anchors sit on one point, so sizeDelta is the whole size and does not depend on the
    // parent's.
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    r->pivot = pivot;
    return g;
}

GameObject* UiFill(Runtime& rt, const std::string& name, GameObject* parent) {
    GameObject* g = rt.CreateObject(name, parent);
    auto* r = g->AddComponent<host::RectTransform>();
    // The anchors span the parent's corners and sizeDelta adds nothing, so the rectangle follows
    // the parent's size.
    r->anchorMin = glm::vec2(0.0f);
    r->anchorMax = glm::vec2(1.0f);
    r->sizeDelta = glm::vec2(0.0f);
    return g;
}

host::Image* UiImage(GameObject* g, const std::string& sprite, glm::vec4 colour) {
    auto* i = g->AddComponent<host::Image>();
    i->sprite = sprite;
    i->color = colour;
    return i;
}

host::Text* UiText(GameObject* g, const std::string& text, int size, TextAnchor align, bool bold, glm::vec4 colour) {
    return host::AddText(g, text, size, align, bold, colour);
}

host::Text* UiText(GameObject* g, const Words& text, int size, TextAnchor align, bool bold, glm::vec4 colour) {
    // The label starts empty; its words come from LocalizedText, which holds both languages.
    host::Text* t = UiText(g, std::string(), size, align, bold, colour);
    LocalizedText::Attach(t, text.en, text.id);
    return t;
}

host::Text* UiLabel(Runtime& rt, GameObject* parent, const std::string& text, int size, TextAnchor align,
                    glm::vec4 colour) {
    return UiText(UiFill(rt, parent->name + "Label", parent), text, size, align, true, colour);
}

IconButtonParts UiIconButton(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                             glm::vec2 size, const std::string& backSprite, const std::string& icon, float iconScale,
                             glm::vec4 backColour) {
    IconButtonParts parts;
    GameObject* g = UiRect(rt, name, parent, anchor, pos, size);
    parts.back = UiImage(g, backSprite, backColour);
    parts.button = g->AddComponent<host::Button>();
    GameObject* i = UiRect(rt, "Icon", g, glm::vec2(0.5f), glm::vec2(0.0f), size * iconScale);
    parts.icon = UiImage(i, icon, glm::vec4(1.0f, 1.0f, 1.0f, 0.95f));
    // The icon lies over the button's own graphic, so it must let presses through to reach it.
    parts.icon->raycastTarget = false;
    parts.icon->preserveAspect = true;
    return parts;
}

float CardTextGrowth(glm::vec2 size, float scale, glm::vec2 room) {
    if (size.x <= 0.0f || size.y <= 0.0f || scale <= 0.0f) return 0.0f;
    const glm::vec2 fits = room / (size * scale);
    return std::clamp(std::min(fits.x, fits.y) - 1.0f, 0.0f, 0.5f);
}

// Hands its argument back, null included, so a call can wrap the builder of the button. The colour
// signal goes on the Image of the button's own object; without one nothing changes.
host::Button* GoButton(host::Button* b) {
    if (auto* ground = b ? b->gameObject()->GetComponent<host::Image>() : nullptr) ground->signal = host::UiSignal::Go;
    return b;
}

host::Button* UiCaptionButton(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size,
                              glm::vec4 colour, const std::string& icon, const Words& caption) {
    host::Button* b = UiCaptionButton(rt, parent, name, pos, size, colour, icon, std::string(caption.en));
    // The other overload creates the "Caption" child only for a non-empty text, hence the test.
    // The name must match the one used there.
    if (GameObject* c = b->gameObject()->Find("Caption"))
        LocalizedText::Attach(c->GetComponent<host::Text>(), caption.en, caption.id);
    return b;
}

// Everything scales with the height. At 400 by 100 with an icon, the icon is 50 wide and centred
// 60 from the left edge, and the caption's size is 38.
host::Button* UiCaptionButton(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size,
                              glm::vec4 colour, const std::string& icon, const std::string& caption) {
    GameObject* g = UiRect(rt, name, parent, glm::vec2(0.5f), pos, size);
    UiImage(g, "rounded", colour);
    auto* b = g->AddComponent<host::Button>();
    const float h = size.y;
    if (!icon.empty()) {
        GameObject* i = UiRect(rt, "Icon", g, glm::vec2(0.0f, 0.5f), glm::vec2(h * 0.6f, 0.0f), glm::vec2(h * 0.5f));
        UiImage(i, icon, glm::vec4(1.0f))->raycastTarget = false;
    }
    if (!caption.empty()) {
        // With an icon the caption box gives up 0.6 of the height and moves right by half of that,
        // which keeps its right edge on the button's: at 400 by 100 it is 340 wide and shifted by
        // 30.
        GameObject* c = UiRect(rt, "Caption", g, glm::vec2(0.5f), glm::vec2(icon.empty() ? 0.0f : h * 0.3f, 0.0f),
                               glm::vec2(size.x - (icon.empty() ? 0.0f : h * 0.6f), h));
        UiText(c, caption, static_cast<int>(h * 0.38f));
    }
    return b;
}

// The order of `buttons` is the order the focus group gets, and the first one carries the key cap.
// An empty list still makes the group, but without a cap.
void UiKeyboardPopup(Runtime& rt, GameObject* popup, const std::vector<host::Button*>& buttons,
                     const std::string& keyboardKey) {
    auto* group = popup->AddComponent<host::FocusGroup>();
    for (host::Button* b : buttons) group->buttons.emplace_back(b);
    group->keyboardHint = keyboardKey;
    if (buttons.empty()) return;
    // a key cap at the focused button's corner (the focus group moves it there)
    GameObject* main = buttons.front()->gameObject();
    // About 11 units a letter plus 16 of margin: "ENTER" gives 71, while a single letter would
    // give 27 and is raised to 34.
    const float width = std::max(34.0f, 11.0f * static_cast<float>(keyboardKey.size()) + 16.0f);
    GameObject* cap = UiRect(rt, "KeyHint", main, {0, 1}, {-6, 0}, {width, 24}, {0, 0.5f});
    UiImage(cap, "pill", glm::vec4(0.96f, 0.97f, 1.0f, 0.96f))->raycastTarget = false;
    group->hint = UiText(UiFill(rt, "Key", cap), keyboardKey, 14, host::TextAnchor::MiddleCenter, true,
                         glm::vec4(0.07f, 0.08f, 0.12f, 1.0f));
    group->hint->raycastTarget = false;
    group->hintCap = cap;
    cap->SetActive(false);  // shown once a key or a pad button is used
}

void UiDeviceKeyCap(Runtime& rt, GameObject* control, const std::string& action, glm::vec2 anchor) {
    GameObject* cap = UiRect(rt, "KeyCap", control, anchor, glm::vec2(0.0f), {40, 24});
    UiImage(cap, "pill", glm::vec4(0.96f, 0.97f, 1.0f, 0.92f))->raycastTarget = false;
    host::Text* label = UiText(UiFill(rt, "Key", cap), "", 14, host::TextAnchor::MiddleCenter, true,
                               glm::vec4(0.07f, 0.08f, 0.12f, 1.0f));
    label->raycastTarget = false;
    // The component sits on `control`, not on the cap it shows and hides, so it stays on an active
    // object while the cap is off.
    auto* hint = control->AddComponent<DeviceHint>();
    hint->fitShown = true;
    hint->label = label;
    hint->shown = cap;
    hint->action = action;
    cap->SetActive(false);
}

void UiNoticeKey(Runtime& rt, GameObject* notice, glm::vec2 anchor, glm::vec2 pos) {
    GameObject* label = UiRect(rt, "KeyHint", notice, anchor, pos, {90, 24});
    UiText(label, "ENTER", 16, host::TextAnchor::MiddleCenter, true, glm::vec4(1.0f, 1.0f, 1.0f, 0.85f));
    label->SetActive(false);
    notice->AddComponent<NoticeKeyHint>()->label = label;
}

namespace {
// Depth first, a button before those nested in it. A left-out button is skipped itself, but its
// children are still searched.
void CollectButtons(GameObject* g, const std::vector<host::Button*>& leaveOut, std::vector<host::Button*>& out) {
    if (auto* b = g->GetComponent<host::Button>(); b && std::find(leaveOut.begin(), leaveOut.end(), b) == leaveOut.end())
        out.push_back(b);
    for (const auto& c : g->children())
        if (!c->GetComponent<host::FocusGroup>()) CollectButtons(c.get(), leaveOut, out);
}
}  // namespace

std::vector<host::Button*> UiButtonsUnder(GameObject* root, const std::vector<host::Button*>& leaveOut) {
    std::vector<host::Button*> out;
    CollectButtons(root, leaveOut, out);
    return out;
}

GameObject* Popup(Runtime& rt, GameObject* hud, const std::string& name, glm::vec2 size, GameObject** card) {
    GameObject* dim = UiFill(rt, name, hud);
    UiImage(dim, "", kDim);
    dim->AddComponent<host::UiModal>();  // over everything while open; it takes every press and key
    *card = UiRect(rt, name + "Card", dim, glm::vec2(0.5f), glm::vec2(0.0f), size);
    // Card and border let presses fall through to the backdrop behind them, which takes them.
    UiImage(*card, "panel", kPanelCard)->raycastTarget = false;
    UiImage(UiFill(rt, "Border", *card), "panel-border", glm::vec4(1.0f, 0.82f, 0.3f, 0.35f))->raycastTarget = false;
    return dim;
}

void ClosesWith(GameObject* popup, host::Button* close) {
    // The UiModal is on the object Popup returns, not on the card; given the card, this finds none
    // and does nothing.
    if (auto* modal = popup ? popup->GetComponent<host::UiModal>() : nullptr) modal->closeButton = close;
}

host::Text* Title(Runtime& rt, GameObject* card, const std::string& text, float y, int size) {
    return UiText(UiRect(rt, "Title", card, {0.5f, 0.5f}, {0, y}, {520, 60}), text, size, TextAnchor::MiddleCenter,
                  true, kAccent);
}

// Goes through the UiText overload for Words, so this title follows the language switch, unlike
// the plain text one.
host::Text* Title(Runtime& rt, GameObject* card, const Words& text, float y, int size) {
    return UiText(UiRect(rt, "Title", card, {0.5f, 0.5f}, {0, y}, {520, 60}), text, size, TextAnchor::MiddleCenter,
                  true, kAccent);
}

}  // namespace scenes
