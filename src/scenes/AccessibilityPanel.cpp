/*
 * Builds two pages, accessibility and Controls, and wires the way between them. Each row of the
 * accessibility page is a button that cycles one stored preference; the Controls page lists the
 * actions of ControlMap with a keyboard and a pad button for each, and leaves the logic to its
 * ControlsPage component. One page shows at a time: opening one hides the page under it, and
 * closing it shows that page again. Each of these steps must also hand the back key to the close
 * button of the page now showing. Listeners hold host::Ref handles and test them, so a press after
 * a page is gone does nothing to it.
 */
#include "scenes/AccessibilityPanel.h"

#include "driving/AndroidBackButtonHandler.h"
#include "driving/ControlMap.h"
#include "driving/ControlsPage.h"
#include "driving/UIManager.h"
#include "host/Audio.h"
#include "host/Ui.h"
#include "host/UiCanvas.h"
#include "host/UiModal.h"
#include "scenes/Look.h"
#include "scenes/SettingsPanel.h"
#include "scenes/WidgetKit.h"
#include "services/AccessibilityOptions.h"
#include "services/PrefCycleButton.h"

using host::GameObject;
using host::Runtime;
using host::TextAnchor;

namespace scenes {

using namespace look;  // the colours: scenes/Look.h

namespace {


// A page over everything: a press-swallowing backdrop, a card with a border and a title.
GameObject* Page(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 size, const Words& title,
                 GameObject** card) {
    GameObject* page = UiFill(rt, name, parent);
    UiImage(page, "", kPanelDim);
    page->AddComponent<host::UiModal>();  // over everything while open; the back key presses its DONE
    *card = UiRect(rt, name + "Card", page, {0.5f, 0.5f}, {0.0f, 0.0f}, size);
    // The card and its border take no presses, so a press beside a button lands on the backdrop
    // and is swallowed there.
    UiImage(*card, "panel", kAccessCard)->raycastTarget = false;
    UiImage(UiFill(rt, "Border", *card), "panel-border", glm::vec4(1.0f, 0.82f, 0.3f, 0.35f))->raycastTarget = false;
    UiText(UiRect(rt, "Title", *card, {0.5f, 1.0f}, {0.0f, -46.0f}, {size.x - 80.0f, 56.0f}), title, 36,
           TextAnchor::MiddleCenter, true, kAccent);
    return page;
}

// The close button of a page: hides it and gives the back key to the page under it.
host::Button* CloseButton(Runtime& rt, GameObject* card, const std::string& name, glm::vec2 pos, GameObject* page,
                          GameObject* under, const std::string& underClose) {
    host::Button* close = GoButton(UiCaptionButton(rt, card, name, pos, {240.0f, 60.0f}, kRunGo, "check", T("DONE", "SELESAI")));
    // Page adds the modal before any button exists, so the close button can be filled in only
    // here.
    if (auto* modal = page->GetComponent<host::UiModal>()) modal->closeButton = close;
    close->onClick.AddPersistentListener([pageRef = host::Ref<GameObject>(page), underRef = host::Ref<GameObject>(under),
                                          underClose] {
        host::Audio::Play("BtnClick");
        if (pageRef) pageRef->SetActive(false);
        if (!underRef) return;
        underRef->SetActive(true);  // the page under it shows again, one page at a time
        // underClose is a path below the page under this one, such as
        // "SettingsCard/settings-close". If nothing is found there, the back key is not handed
        // over, so a renamed card or button must be renamed in this path too.
        if (GameObject* c = underRef->Find(underClose)) AndroidBackButtonHandler::RegisterActionButton(c->GetComponent<host::Button>());
    });
    return close;
}

// One settings row whose button steps through the values of a preference. values, en and id run in
// parallel: entry 1 of each belongs to the same choice, so the three lists need equal lengths and
// order. def is a value, not an index: the text size passes 100, not 0. The component is returned
// so that the caller can set onChanged.
PrefCycleButton* Cycle(Runtime& rt, GameObject* card, const std::string& name, const std::string& button, float y,
                       const Words& caption, const std::string& icon, const char* key, int def, std::vector<int> values,
                       std::vector<std::string> en, std::vector<std::string> id,
                       glm::vec2 buttonSize = {220.0f, 56.0f}) {
    host::Button* b = SettingsRow(rt, card, name, button, y, caption, icon, buttonSize);
    auto* cycle = b->gameObject()->AddComponent<PrefCycleButton>();
    cycle->btn = b;
    cycle->label = UiLabel(rt, b->gameObject(), "", 20);
    cycle->prefKey = key;
    cycle->defaultValue = def;
    cycle->values = std::move(values);
    cycle->labels = std::move(en);
    cycle->labelsInd = std::move(id);
    return cycle;
}

// ---- the Controls page

constexpr float kRowHeight = 38.0f;

// Lays out one row per default binding, then the status line, the conflict answers and the two
// bottom buttons. The ControlsPage component gets the labels and rows it works on, while
// parts.buttons gets the buttons by name. opener is the accessibility page, which the close button
// shows again.
GameObject* BuildControlsPage(Runtime& rt, GameObject* parent, GameObject* opener, AccessibilityParts& parts) {
    GameObject* card = nullptr;
    GameObject* page = Page(rt, parent, "ControlsPage", {940.0f, 690.0f}, T("CONTROLS", "KONTROL"), &card);
    auto* logic = page->AddComponent<ControlsPage>();
    std::vector<host::Button*> buttons;

    UiText(UiRect(rt, "KeysHead", card, {0.5f, 1.0f}, {40.0f, -92.0f}, {250.0f, 30.0f}), T("KEYBOARD", "PAPAN KETIK"), 18,
           TextAnchor::MiddleCenter, true, kAccessSoft);
    UiText(UiRect(rt, "PadsHead", card, {0.5f, 1.0f}, {310.0f, -92.0f}, {250.0f, 30.0f}), T("CONTROLLER", "STIK"), 18,
           TextAnchor::MiddleCenter, true, kAccessSoft);

    const auto defaults = ControlMap::Defaults();
    // Offsets run down from the top of the card: the rows sit at -128, -166, -204 and so on. A row
    // is drawn 34 high in a step of 38, which leaves a gap of 4. Each further action brings the
    // last row 38 nearer to the status line, as the card's height is fixed.
    float y = -128.0f;
    for (const host::ActionBinding& a : defaults) {
        GameObject* row = UiRect(rt, "Row-" + a.action, card, {0.5f, 1.0f}, {0.0f, y}, {860.0f, kRowHeight - 4.0f});
        UiImage(row, "rounded-small", glm::vec4(1.0f, 1.0f, 1.0f, 0.05f))->raycastTarget = false;
        const auto caption = ControlMap::Caption(a.action);
        UiText(UiRect(rt, "Caption", row, {0.0f, 0.5f}, {20.0f, 0.0f}, {320.0f, 34.0f}, {0.0f, 0.5f}),
               Words{caption[0], caption[1]}, 19, TextAnchor::MiddleLeft, true, kAccessSoft);
        ControlsPage::Row r;
        r.action = a.action;
        // Pass 0 makes the keyboard button in the left column, at 40, and pass 1 the pad button,
        // at 310. These match the x of the two column heads above.
        for (int d = 0; d < 2; ++d) {
            const host::BindingDevice device = d == 0 ? host::BindingDevice::Keyboard : host::BindingDevice::Gamepad;
            const std::string name = "controls-" + a.action + (d == 0 ? "-key" : "-pad");
            GameObject* b = UiRect(rt, name, row, {0.5f, 0.5f}, {d == 0 ? 40.0f : 310.0f, 0.0f}, {250.0f, kRowHeight - 6.0f});
            UiImage(b, "rounded", kSetting);
            auto* button = b->AddComponent<host::Button>();
            host::Text* keyName = UiLabel(rt, b, "-", 18);
            keyName->gameObject()->name = "KeyName";  // the keys' own names, the same in both languages
            (d == 0 ? r.keys : r.pads) = keyName;
            // The action name is copied into the listener because defaults is a local that is gone
            // by the time the button is pressed.
            button->onClick.AddPersistentListener(
                [logicRef = host::Ref<ControlsPage>(logic), action = a.action, device] {
                    host::Audio::Play("BtnClick");
                    if (logicRef) logicRef->Listen(action, device);
                });
            buttons.push_back(button);
            parts.buttons[name] = b;
        }
        // The row is copied into the list, so both label pointers must be set before this.
        logic->rows.push_back(r);
        y -= kRowHeight;
    }

    // the status line and, with a conflict, its two answers
    logic->status = UiText(UiRect(rt, "Status", card, {0.5f, 0.0f}, {-120.0f, 128.0f}, {660.0f, 40.0f}), "", 19,
                           TextAnchor::MiddleCenter, false, kAccent);
    GameObject* conflict = UiRect(rt, "Conflict", card, {0.5f, 0.0f}, {330.0f, 128.0f}, {250.0f, 44.0f});
    host::Button* move = UiCaptionButton(rt, conflict, "controls-move", {-64.0f, 0.0f}, {122.0f, 44.0f}, kWarn, "check",
                                         T("MOVE", "PINDAH"));
    host::Button* keep = UiCaptionButton(rt, conflict, "controls-keep", {64.0f, 0.0f}, {122.0f, 44.0f}, kSetting, "close",
                                         T("KEEP", "BIARKAN"));
    move->onClick.AddPersistentListener([logicRef = host::Ref<ControlsPage>(logic)] {
        if (logicRef) logicRef->MoveConflicting();
    });
    keep->onClick.AddPersistentListener([logicRef = host::Ref<ControlsPage>(logic)] {
        if (logicRef) logicRef->KeepConflicting();
    });
    // The two answers start hidden, and the logic gets their parent, so one switch shows or hides
    // both.
    conflict->SetActive(false);
    logic->conflict = conflict;

    host::Button* reset = UiCaptionButton(rt, card, "controls-reset", {-140.0f, -300.0f}, {240.0f, 60.0f}, kSetting,
                                          "retry", T("DEFAULTS", "BAWAAN"));
    reset->onClick.AddPersistentListener([logicRef = host::Ref<ControlsPage>(logic)] {
        if (logicRef) logicRef->ResetToDefaults();
    });
    // The path starts below opener: Page names the card after its page with "Card" added, which
    // gives "AccessPageCard".
    host::Button* close =
        CloseButton(rt, card, "controls-close", {140.0f, -300.0f}, page, opener, "AccessPageCard/access-close");

    // Close stands first, ahead of the reset, so the popup's first entry is one that changes no
    // binding.
    std::vector<host::Button*> order{close, reset, move, keep};
    order.insert(order.end(), buttons.begin(), buttons.end());
    UiKeyboardPopup(rt, page, order);
    parts.buttons["controls-move"] = move->gameObject();
    parts.buttons["controls-keep"] = keep->gameObject();
    parts.buttons["controls-reset"] = reset->gameObject();
    parts.buttons["controls-close"] = close->gameObject();
    page->SetActive(false);
    return page;
}

}  // namespace

void ApplyInterfaceSize(Runtime& rt) { AccessibilityOptions::ApplyToInterface(rt); }

// Fills the card row by row, then builds the Controls page with this page as its opener. Closing
// therefore goes back step by step: Controls to accessibility, accessibility to the settings
// panel.
AccessibilityParts BuildAccessibilityPanel(Runtime& rt, GameObject* parent, GameObject* opener) {
    AccessibilityParts parts;
    GameObject* card = nullptr;
    GameObject* page = Page(rt, parent, "AccessPage", {620.0f, 640.0f}, T("ACCESSIBILITY", "AKSESIBILITAS"), &card);
    parts.panel = page;

    // six rows, 70 apart, from the top of the card down
    float y = 210.0f;
    // Hands out the current y and then moves it down: six calls give 210, 140, 70, 0, -70 and
    // -140, and leave y at -210. The order of the calls is the order of the rows, and a new row
    // also pushes the close button down, since it is placed from y.
    auto next = [&y] { return (y -= 70.0f) + 70.0f; };
    host::Button* controls =
        SettingsRow(rt, card, "ControlsRow", "access-controls", next(), T("KEYS & BUTTONS", "TOMBOL & STIK"), "steering-wheel");
    UiLabel(rt, controls->gameObject(), "", 20)->text = ">";

    PrefCycleButton* gas = Cycle(rt, card, "GasRow", "access-gas", next(), T("GAS PEDAL", "PEDAL GAS"), "pedal-gas",
                                 AccessibilityOptions::kGasMode, 0, {0, 1, 2}, {"HOLD", "PRESS ON/OFF", "AUTOMATIC"},
                                 {"TAHAN", "TEKAN NYALA/MATI", "OTOMATIS"});
    // The chosen value is not used here. Instance is tested because the panel can also be open
    // with no UIManager around.
    gas->onChanged = [](int) {
        if (UIManager::Instance) UIManager::Instance->ToggleControl();  // a run in progress follows at once
    };
    Cycle(rt, card, "CaptionsRow", "access-captions", next(), T("CAPTIONS", "TEKS SUARA"), "info",
          AccessibilityOptions::kCaptions, 0, {0, 1}, {"OFF", "ON"}, {"MATI", "NYALA"});
    // Shared by the three rows below. The value is ignored since ApplyInterfaceSize works from the
    // stored preferences, so a choice has to be stored before this runs. The runtime is asked for
    // at the press, which spares the listener a reference to rt.
    const auto apply = [](int) { ApplyInterfaceSize(Runtime::Current()); };
    Cycle(rt, card, "MotionRow", "access-motion", next(), T("LESS MOTION", "KURANGI GERAKAN"), "camera",
          AccessibilityOptions::kReduceMotion, 0, {0, 1}, {"OFF", "ON"}, {"MATI", "NYALA"})
        ->onChanged = apply;
    Cycle(rt, card, "TextRow", "access-text", next(), T("TEXT SIZE", "UKURAN TEKS"), "plus", AccessibilityOptions::kTextSize,
          100, {100, 125, 150}, {"100 %", "125 %", "150 %"}, {"100 %", "125 %", "150 %"})
        ->onChanged = apply;
    // This button is 264 wide in place of the usual 220, to make room for its longer labels.
    Cycle(rt, card, "PaletteRow", "access-palette", next(), T("COLOURS", "WARNA"), "palette", AccessibilityOptions::kPalette,
          0, {0, 1}, {"STANDARD", "COLOUR-BLIND SAFE"}, {"STANDAR", "AMAN BUTA WARNA"}, {264.0f, 56.0f})
        ->onChanged = apply;

    // With six rows y is -210 here, so the button sits at -230.
    host::Button* close = CloseButton(rt, card, "access-close", {0.0f, y - 20.0f}, page, opener, "SettingsCard/settings-close");

    // The Controls page goes under parent, beside this page and not inside it; as a child it would
    // vanish when this page is hidden. The call also adds its own buttons to parts.
    parts.controls = BuildControlsPage(rt, parent, page, parts);
    controls->onClick.AddPersistentListener([controlsPage = host::Ref<GameObject>(parts.controls),
                                             accessPage = host::Ref<GameObject>(page)] {
        host::Audio::Play("BtnClick");
        // Tested before anything is hidden: without a Controls page this page stays up.
        if (!controlsPage) return;
        if (accessPage) accessPage->SetActive(false);
        controlsPage->SetActive(true);
        if (GameObject* c = controlsPage->Find("ControlsPageCard/controls-close"))
            AndroidBackButtonHandler::RegisterActionButton(c->GetComponent<host::Button>());
    });

    std::vector<host::Button*> order{close, controls};
    // These paths repeat the row and button names given to Cycle above. A name that no longer
    // matches is skipped without a message, and the button is then missing from the keyboard order
    // and from parts.buttons, which is filled from the same list.
    for (const char* n : {"GasRow/access-gas", "CaptionsRow/access-captions", "MotionRow/access-motion",
                          "TextRow/access-text", "PaletteRow/access-palette"})
        if (GameObject* g = card->Find(n)) order.push_back(g->GetComponent<host::Button>());
    UiKeyboardPopup(rt, page, order);
    for (host::Button* b : order) parts.buttons[b->gameObject()->name] = b->gameObject();
    page->SetActive(false);
    return parts;
}

// Only shows the page: hiding the panel under it is left to the caller. A null panel is ignored.
void OpenAccessibilityPanel(GameObject* panel) {
    if (!panel) return;
    panel->SetActive(true);
    if (GameObject* close = panel->Find("AccessPageCard/access-close"))
        AndroidBackButtonHandler::RegisterActionButton(close->GetComponent<host::Button>());
}

}  // namespace scenes
