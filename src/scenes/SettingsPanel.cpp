/*
 * Builds the settings card as a hidden modal page and wires its buttons. Most of the state sits in
 * small components on the row buttons, which are handed their picture or label here; this code
 * only lays out and connects. Opening shows the panel and gives the back key to the close button,
 * so the key and a tap run the same listener, which hides the panel and passes the key on to
 * `backAfter`. The accessibility page takes turns with this one instead of stacking on it.
 */
#include "scenes/SettingsPanel.h"

#include "driving/AndroidBackButtonHandler.h"
#include "driving/ButtonSteer.h"
#include "driving/ButtonSteerPosition.h"
#include "host/Audio.h"
#include "host/UiModal.h"
#include "scenes/AccessibilityPanel.h"
#include "scenes/Look.h"
#include "scenes/WidgetKit.h"
#include "services/ButtonLocalization.h"
#include "services/ButtonMusic.h"
#include "services/ButtonSound.h"
#include "services/LocalizationManager.h"

using host::GameObject;
using host::Runtime;
using host::TextAnchor;

namespace scenes {

using namespace look;  // the colours: scenes/Look.h

namespace {

// The 540-wide rows leave 40 units free on either side of the 620-wide card. Rows are placed 76
// apart (200, 124, 48 ... -180) and are 66 high, which leaves a gap of 10; a taller row needs a
// new pitch.
constexpr glm::vec2 kCardSize{620.0f, 640.0f};
constexpr glm::vec2 kRowSize{540.0f, 66.0f};

}  // namespace

// The caption and icon hang from the row's left edge and the button from its right edge, so
// another `buttonSize` grows or shrinks the button towards the middle. The button comes back with
// no listener; the caller adds the action and whatever is drawn on it.
host::Button* SettingsRow(Runtime& rt, GameObject* card, const std::string& name, const std::string& buttonName, float y,
                          const Words& caption, const std::string& icon, glm::vec2 buttonSize) {
    GameObject* row = UiRect(rt, name, card, {0.5f, 0.5f}, {0.0f, y}, kRowSize);
    UiImage(row, "rounded-small", glm::vec4(1.0f, 1.0f, 1.0f, 0.05f))->raycastTarget = false;
    // With an empty icon name the picture is left out, but the caption keeps its place at x 70, so
    // captions stay aligned between rows.
    if (!icon.empty())
        UiImage(UiRect(rt, "Icon", row, {0.0f, 0.5f}, {36.0f, 0.0f}, {38.0f, 38.0f}), icon, kSettingsSoft)->raycastTarget = false;
    UiText(UiRect(rt, "Caption", row, {0.0f, 0.5f}, {70.0f, 0.0f}, {250.0f, 50.0f}, {0.0f, 0.5f}), caption, 24,
           TextAnchor::MiddleLeft, true, kSettingsSoft);
    GameObject* b = UiRect(rt, buttonName, row, {1.0f, 0.5f}, {-10.0f, 0.0f}, buttonSize, {1.0f, 0.5f});
    UiImage(b, "rounded", kSetting);
    return b->AddComponent<host::Button>();
}

namespace {

// A round on/off switch picture inside a button.
host::Image* SwitchPicture(Runtime& rt, host::Button* b) {
    host::Image* i = UiImage(UiRect(rt, "Picture", b->gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, {40.0f, 40.0f}), "",
                             glm::vec4(1.0f));
    // The picture covers part of its button; as a raycast target it could take the press meant for
    // the button.
    i->raycastTarget = false;
    i->preserveAspect = true;
    return i;
}

}  // namespace

// The listeners outlive this call, so they hold `host::Ref` handles and test the panel and
// `backAfter` before using them, instead of keeping raw pointers.
SettingsPanelParts BuildSettingsPanel(Runtime& rt, GameObject* parent, host::Button* backAfter) {
    SettingsPanelParts parts;
    GameObject* panel = UiFill(rt, "SettingsPanel", parent);
    UiImage(panel, "", kPanelDim);  // swallows presses meant for what lies beneath
    auto* modal = panel->AddComponent<host::UiModal>();  // over everything while open
    // a little under the middle: clear of the advert banner at the top of a paused run
    GameObject* card = UiRect(rt, "SettingsCard", panel, {0.5f, 0.5f}, {0.0f, -30.0f}, kCardSize);
    UiImage(card, "panel", kSettingsCard)->raycastTarget = false;
    UiImage(UiFill(rt, "Border", card), "panel-border", glm::vec4(1.0f, 0.82f, 0.3f, 0.35f))->raycastTarget = false;
    UiText(UiRect(rt, "Title", card, {0.5f, 1.0f}, {0.0f, -50.0f}, {520.0f, 60.0f}), Words{"SETTINGS", "PENGATURAN"}, 40,
           TextAnchor::MiddleCenter, true, kAccent);

    // language: the flag of the language in use and its name
    host::Button* language = SettingsRow(rt, card, "LanguageRow", "settings-language", 200.0f, {"LANGUAGE", "BAHASA"}, "globe");
    host::Image* flag =
        UiImage(UiRect(rt, "Flag", language->gameObject(), {0.0f, 0.5f}, {40.0f, 0.0f}, {54.0f, 40.0f}), "flag-id",
                glm::vec4(1.0f));
    flag->raycastTarget = false;
    UiText(UiRect(rt, "Name", language->gameObject(), {0.5f, 0.5f}, {30.0f, 0.0f}, {150.0f, 50.0f}),
           Words{"ENGLISH", "INDONESIA"}, 22);
    auto* flagFollower = language->gameObject()->AddComponent<ButtonLocalization>();
    flagFollower->langImg = flag;
    // English comes first, the same order as in the `Words` pairs; swapping the two would show the
    // wrong flag beside the name.
    flagFollower->langSprite = {"flag-en", "flag-id"};
    language->onClick.AddPersistentListener([] {
        host::Audio::Play("BtnClick");
        LocalizationManager::ToggleLocalization();
    });

    host::Button* music = SettingsRow(rt, card, "MusicRow", "settings-music", 124.0f, {"MUSIC", "MUSIK"}, "music", {110.0f, 56.0f});
    auto* musicSwitch = music->gameObject()->AddComponent<ButtonMusic>();
    musicSwitch->btn = music;
    musicSwitch->musicImg = SwitchPicture(rt, music);
    // The off picture comes first and the on picture second; the sound switch below keeps the same
    // order.
    musicSwitch->musicSprite = {"music-off", "music"};

    host::Button* sound = SettingsRow(rt, card, "SoundRow", "settings-sound", 48.0f, {"SOUND", "SUARA"}, "sound", {110.0f, 56.0f});
    auto* soundSwitch = sound->gameObject()->AddComponent<ButtonSound>();
    soundSwitch->btn = sound;
    soundSwitch->soundImg = SwitchPicture(rt, sound);
    soundSwitch->soundSprite = {"sound-off", "sound"};

    host::Button* steer = SettingsRow(rt, card, "SteerRow", "settings-steer", -28.0f, {"CONTROLS", "KONTROL"}, "steering-wheel");
    auto* steerButton = steer->gameObject()->AddComponent<ButtonSteer>();
    steerButton->btn = steer;
    steerButton->steerLabel = UiLabel(rt, steer->gameObject(), "", 22);
    // The two lists run in parallel: an index must mean the same control method in both, as TOUCH
    // and TOMBOL do at 0. A new method needs an entry in each.
    steerButton->steerMethod = {"TOUCH", "TILT", "WHEEL"};
    steerButton->steerMethodInd = {"TOMBOL", "TILT", "SETIR"};

    host::Button* side = SettingsRow(rt, card, "SteerPosRow", "settings-steer-pos", -104.0f, {"STEERING SIDE", "POSISI SETIR"}, "touch");
    auto* sideButton = side->gameObject()->AddComponent<ButtonSteerPosition>();
    sideButton->btn = side;
    sideButton->prefLabel = UiLabel(rt, side->gameObject(), "", 22);

    host::Button* access = SettingsRow(rt, card, "AccessRow", "settings-access", -180.0f,
                                       {"ACCESSIBILITY", "AKSESIBILITAS"}, "settings");
    UiLabel(rt, access->gameObject(), "", 22)->text = ">";
    // Built under `parent`, beside the settings panel and not inside it: as a child it would
    // disappear when the listener below hides the settings.
    const AccessibilityParts accessParts = BuildAccessibilityPanel(rt, parent, panel);
    access->onClick.AddPersistentListener([page = host::Ref<GameObject>(accessParts.panel), settings = host::Ref<GameObject>(panel)] {
        host::Audio::Play("BtnClick");
        if (settings) settings->SetActive(false);  // one page at a time; its DONE brings this back
        OpenAccessibilityPanel(page.get());
    });

    host::Button* close = GoButton(UiCaptionButton(rt, card, "settings-close", {0.0f, -262.0f}, {260.0f, 64.0f},
                                                   glm::vec4(0.1f, 0.47f, 0.21f, 0.95f), "check", Words{"DONE", "SELESAI"}));
    // Hides the panel first, then hands the back key on. With a null `backAfter` nothing is
    // registered here.
    close->onClick.AddPersistentListener([panelRef = host::Ref<GameObject>(panel), after = host::Ref<host::Button>(backAfter)] {
        host::Audio::Play("BtnClick");
        if (panelRef) panelRef->SetActive(false);
        if (after) AndroidBackButtonHandler::RegisterActionButton(after.get());
    });
    modal->closeButton = close;
    // The close button leads the list although it is lowest on the card; the others follow from
    // top to bottom.
    UiKeyboardPopup(rt, panel, {close, language, music, sound, steer, side, access});
    panel->SetActive(false);

    parts.panel = panel;
    parts.buttons = {{"settings-language", language->gameObject()}, {"settings-music", music->gameObject()},
                     {"settings-sound", sound->gameObject()},       {"settings-steer", steer->gameObject()},
                     {"settings-steer-pos", side->gameObject()},    {"settings-close", close->gameObject()},
                     {"settings-access", access->gameObject()}};
    // `insert` keeps an entry that already exists, so if an accessibility button had the same name
    // as one above, the settings button would stay in the map.
    parts.buttons.insert(accessParts.buttons.begin(), accessParts.buttons.end());
    return parts;
}

void OpenSettingsPanel(GameObject* panel) {
    if (!panel) return;
    panel->SetActive(true);
    // The path repeats the object names given in BuildSettingsPanel. If the card or the button is
    // renamed there, the lookup finds nothing, and the panel still opens but the back key is not
    // pointed at it.
    if (GameObject* close = panel->Find("SettingsCard/settings-close"))
        AndroidBackButtonHandler::RegisterActionButton(close->GetComponent<host::Button>());
}

}  // namespace scenes
