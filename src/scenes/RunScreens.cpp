#include "scenes/RunScreens.h"

#include "host/UiModal.h"

#include "driving/ButtonSteer.h"
#include "driving/ButtonSteerPosition.h"
#include "driving/CameraFollow.h"
#include "driving/DeviceHint.h"
#include "driving/PlayerController.h"
#include "driving/RunState.h"
#include "driving/UIManager.h"
#include "host/Animator.h"
#include "host/Audio.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "progress/AndroidBackButtonHandler.h"
#include "progress/UIDashBoard.h"
#include "services/LocalizedText.h"
#include "scenes/RunScene.h"
#include "scenes/SettingsPanel.h"
#include "world/FuelObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using host::GameObject;
using host::Runtime;
using host::TextAnchor;

namespace scenes {

// ---------------------------------------------------------------- widget helpers

GameObject* UiRect(Runtime& rt, const std::string& name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                   glm::vec2 size, glm::vec2 pivot) {
    GameObject* g = rt.CreateObject(name, parent);
    auto* r = g->AddComponent<host::RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    r->pivot = pivot;
    return g;
}

GameObject* UiFill(Runtime& rt, const std::string& name, GameObject* parent) {
    GameObject* g = rt.CreateObject(name, parent);
    auto* r = g->AddComponent<host::RectTransform>();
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
    parts.icon->raycastTarget = false;
    parts.icon->preserveAspect = true;
    return parts;
}

host::Button* UiCaptionButton(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size,
                              glm::vec4 colour, const std::string& icon, const Words& caption) {
    host::Button* b = UiCaptionButton(rt, parent, name, pos, size, colour, icon, std::string(caption.en));
    if (GameObject* c = b->gameObject()->Find("Caption"))
        LocalizedText::Attach(c->GetComponent<host::Text>(), caption.en, caption.id);
    return b;
}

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
        GameObject* c = UiRect(rt, "Caption", g, glm::vec2(0.5f), glm::vec2(icon.empty() ? 0.0f : h * 0.3f, 0.0f),
                               glm::vec2(size.x - (icon.empty() ? 0.0f : h * 0.6f), h));
        UiText(c, caption, static_cast<int>(h * 0.38f));
    }
    return b;
}

void UiKeyboardPopup(Runtime& rt, GameObject* popup, const std::vector<host::Button*>& buttons,
                     const std::string& keyboardKey) {
    auto* group = popup->AddComponent<host::FocusGroup>();
    for (host::Button* b : buttons) group->buttons.emplace_back(b);
    group->keyboardHint = keyboardKey;
    if (buttons.empty()) return;
    // a key cap at the focused button's corner (the focus group moves it there)
    GameObject* main = buttons.front()->gameObject();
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
    auto* hint = control->AddComponent<DeviceHint>();
    hint->fitShown = true;
    hint->label = label;
    hint->shown = cap;
    hint->action = action;
    cap->SetActive(false);
}

namespace {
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

// ---------------------------------------------------------------- look

namespace {
// The name of the key that presses a notice's button, shown while the keyboard is in use.
class NoticeKeyHint : public host::Behaviour<NoticeKeyHint> {
public:
    host::Ref<GameObject> label;
    void Update() override {
        if (label) label->SetActive(Runtime::Current().input.lastDevice == host::InputDevice::Keyboard);
    }
};

void NoticeKey(Runtime& rt, GameObject* notice, glm::vec2 anchor, glm::vec2 pos) {
    GameObject* label = UiRect(rt, "KeyHint", notice, anchor, pos, {90, 24});
    UiText(label, "ENTER", 16, host::TextAnchor::MiddleCenter, true, glm::vec4(1.0f, 1.0f, 1.0f, 0.85f));
    label->SetActive(false);
    notice->AddComponent<NoticeKeyHint>()->label = label;
}
}  // namespace

namespace {

const glm::vec4 kCard{0.04f, 0.06f, 0.1f, 0.6f};
const glm::vec4 kPanelCard{0.05f, 0.07f, 0.12f, 0.94f};
const glm::vec4 kDim{0.0f, 0.0f, 0.0f, 0.55f};
const glm::vec4 kAccent{1.0f, 0.82f, 0.3f, 1.0f};
const glm::vec4 kSoft{1.0f, 1.0f, 1.0f, 0.75f};
const glm::vec4 kHealth{0.36f, 0.84f, 0.36f, 1.0f};
const glm::vec4 kClock{1.0f, 0.7f, 0.18f, 1.0f};
const glm::vec4 kGo{0.16f, 0.6f, 0.3f, 0.95f};
const glm::vec4 kGarage{0.2f, 0.32f, 0.6f, 0.95f};
const glm::vec4 kSetting{0.16f, 0.2f, 0.3f, 0.95f};
const glm::vec4 kBar{0.05f, 0.06f, 0.09f, 0.65f};


// Keeps the figures of the head-up display that no game component writes: the run's coins
// so far and the rush clock's seconds.
class RunHudFigures : public host::Behaviour<RunHudFigures> {
public:
    host::Ref<host::Text> coins;
    host::Ref<host::Text> clock;
    host::Ref<UIManager> ui;

    void Update() override {
        if (RunState::GameState != eGameState::STATE_PLAYING) return;  // held still while paused
        if (coins) coins->text = std::to_string(UIManager::TotalMoney());
        if (clock && ui) {
            const int s = static_cast<int>(std::ceil(std::max(ui->TimeLeft(), 0.0f)));
            char buf[16];
            std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
            clock->text = buf;
        }
    }
};

constexpr float kChipWidth = 132.0f;
constexpr float kChipGap = 10.0f;

// A chip of the head-up display: an icon and a figure on a dark pill.
host::Text* Chip(Runtime& rt, GameObject* hud, const std::string& name, glm::vec2 pos, const std::string& icon,
                 GameObject** chip = nullptr) {
    GameObject* g = UiRect(rt, name, hud, glm::vec2(0.0f, 1.0f), pos, glm::vec2(kChipWidth, 40.0f), glm::vec2(0.0f, 1.0f));
    UiImage(g, "pill", kCard)->raycastTarget = false;
    GameObject* i = UiRect(rt, "Icon", g, glm::vec2(0.0f, 0.5f), glm::vec2(22.0f, 0.0f), glm::vec2(24.0f));
    UiImage(i, icon, kAccent)->raycastTarget = false;
    // the figure keeps clear of the icon up to "999.99"
    GameObject* v = UiRect(rt, "Value", g, glm::vec2(1.0f, 0.5f), glm::vec2(-12.0f, 0.0f),
                           glm::vec2(kChipWidth - 52.0f, 32.0f), glm::vec2(1.0f, 0.5f));
    if (chip) *chip = g;
    return UiText(v, "0", 20, TextAnchor::MiddleRight);
}

// A top-centre bar with its icon on the left; returns the fill.
host::Image* TopBar(Runtime& rt, GameObject* hud, const std::string& name, const std::string& icon, glm::vec4 fill,
                    GameObject** frame) {
    GameObject* bar = UiRect(rt, name, hud, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -36.0f), glm::vec2(360.0f, 30.0f));
    UiImage(bar, "bar", kBar)->raycastTarget = false;
    GameObject* f = UiRect(rt, name + "Fill", bar, glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(350.0f, 20.0f));
    host::Image* img = UiImage(f, "bar", fill);
    img->raycastTarget = false;
    img->fillMethod = host::FillMethod::Horizontal;
    GameObject* i = UiRect(rt, "Icon", bar, glm::vec2(0.0f, 0.5f), glm::vec2(-30.0f, 0.0f), glm::vec2(34.0f));
    UiImage(i, icon, glm::vec4(1.0f))->raycastTarget = false;
    *frame = bar;
    return img;
}

}  // namespace

// ---------------------------------------------------------------- head-up display

namespace {

// The head-up display's widgets that are wired once all of them stand.
struct HudParts {
    host::Text* distance = nullptr;
    host::Text* parapap = nullptr;
    host::Text* highspeed = nullptr;
    host::Text* opposite = nullptr;
    host::Text* speed = nullptr;
    IconButtonParts pause, cam, senLeft, senRight, hazard;
    GameObject* horn = nullptr;
};

// Top left: distance and the run's coins; under it, horn successes, high-speed seconds and
// oncoming-lane kilometres (TWO_WAY).
void BuildScoreCard(Runtime& rt, GameObject* hud, RunHudFigures& figures, HudParts& parts) {
    GameObject* card = UiRect(rt, "ScorePanel", hud, {0, 1}, {24, -20}, {300, 104}, {0, 1});
    UiImage(card, "panel", kCard)->raycastTarget = false;
    UiText(UiRect(rt, "DistanceCaption", card, {0, 1}, {20, -10}, {160, 24}, {0, 1}), T("DISTANCE", "JARAK"), 18,
           TextAnchor::UpperLeft, true, kAccent);
    parts.distance =
        UiText(UiRect(rt, "Distance", card, {0, 1}, {20, -36}, {150, 44}, {0, 1}), "0.00", 34, TextAnchor::MiddleRight);
    UiText(UiRect(rt, "DistanceUnit", card, {0, 1}, {176, -50}, {50, 26}, {0, 1}), "km", 20, TextAnchor::MiddleLeft,
           false, kSoft);
    UiImage(UiRect(rt, "CoinIcon", card, {1, 1}, {-100, -12}, {26, 26}, {0, 1}), "coin", glm::vec4(1.0f))
        ->raycastTarget = false;
    figures.coins = UiText(UiRect(rt, "Coins", card, {1, 1}, {-14, -12}, {80, 26}, {1, 1}), "0", 20,
                           TextAnchor::MiddleRight);

    // under it: horn successes, high-speed seconds, oncoming-lane kilometres (TWO_WAY)
    parts.parapap = Chip(rt, hud, "ParapapPanel", {24, -132}, "horn");
    parts.highspeed = Chip(rt, hud, "HighSpeedPanel", {24 + kChipWidth + kChipGap, -132}, "speed");
    GameObject* oppositePanel = nullptr;
    parts.opposite =
        Chip(rt, hud, "OppositePanel", {24 + 2 * (kChipWidth + kChipGap), -132}, "road", &oppositePanel);
    oppositePanel->SetActive(false);  // shown in TWO_WAY once its tutorial is done
}

// Top centre: the health bar, or the rush clock in its place; the fuel-barrel indicator
// under them.
void BuildTopBars(Runtime& rt, GameObject* hud, const RunScreenRefs& refs, RunHudFigures& figures) {
    GameObject* healthFrame = nullptr;
    // the bar is the fuel in FUEL, the bus's health in TWO_WAY
    const bool fuelMode = Runtime::Current().prefs().GetInt("Mode", 0) == 0;
    refs.player->healthBar = TopBar(rt, hud, "HealthBarFrame", fuelMode ? "fuel" : "heart", kHealth, &healthFrame);
    refs.player->healthBar->signal = host::UiSignal::Meter;  // notches, and a warning mark when low
    refs.player->healthBar->lowShare = PlayerController::kBlinkShare;
    auto* healthAnim = healthFrame->AddComponent<host::Animator>();
    healthAnim->defaultState = "Idle";
    PlayerController::DescribeHealthBar(*healthAnim);
    refs.player->healthAnim = healthAnim;
    GameObject* timerFrame = nullptr;
    refs.ui->timerImage = TopBar(rt, hud, "TimerFrame", "clock", kClock, &timerFrame);
    figures.clock = UiText(UiRect(rt, "TimeLeft", timerFrame, {1, 0.5f}, {12, 0}, {80, 30}, {0, 0.5f}), "1:30", 22,
                           TextAnchor::MiddleLeft);
    timerFrame->SetActive(false);  // SetUI or the rush lesson shows it

    // the fuel-barrel indicator under the bar: it slides to the barrel's lane and blinks
    GameObject* barrel = UiRect(rt, "BarrelIndicator", hud, {0.5f, 1}, {0, -88}, {40, 40});
    refs.ui->barrelImage = UiImage(barrel, "barrel", glm::vec4(1.0f));
    refs.ui->barrelImage->raycastTarget = false;
    refs.ui->barrelImage->preserveAspect = true;
    auto* barrelAnim = barrel->AddComponent<host::Animator>();
    FuelObject::DescribeIndicator(*barrelAnim);
    refs.ui->barrelIndicatorAnim = barrelAnim;
}

// Top right: pause and camera, the speed under them.
void BuildTopRightButtons(Runtime& rt, GameObject* hud, const RunScreenRefs& refs, HudParts& parts) {
    parts.pause = UiIconButton(rt, hud, "PauseButton", {1, 1}, {-58, -56}, {76, 76}, "circle", "pause", 0.5f);
    refs.ui->pauseButton = parts.pause.button;
    parts.cam = UiIconButton(rt, hud, "CameraButton", {1, 1}, {-146, -56}, {76, 76}, "circle", "camera", 0.5f);
    if (refs.rig) {
        // the view's number on a dark disc of its own: it reaches past the button's circle
        GameObject* disc = UiRect(rt, "ViewDisc", parts.cam.button->gameObject(), {1, 0}, {-2, 2}, {26, 26}, {1, 0});
        UiImage(disc, "circle", kPanelCard)->raycastTarget = false;
        refs.rig->camID = UiText(UiFill(rt, "View", disc), "1", 16, TextAnchor::MiddleCenter, true, kAccent);
    }
    // the speed on a dark card of its own, so it reads against a bright sky
    GameObject* speedCard = UiRect(rt, "SpeedPanel", hud, {1, 1}, {-20, -104}, {164, 92}, {1, 1});
    UiImage(speedCard, "panel", kCard)->raycastTarget = false;
    parts.speed =
        UiText(UiRect(rt, "Speed", speedCard, {1, 1}, {-18, -4}, {140, 56}, {1, 1}), "0", 44, TextAnchor::UpperRight);
    UiText(UiRect(rt, "SpeedUnit", speedCard, {1, 1}, {-18, -60}, {140, 24}, {1, 1}), "km/h", 18,
           TextAnchor::UpperRight, true, glm::vec4(1.0f, 1.0f, 1.0f, 0.92f));
}

// Bottom centre: the horn between the lamp buttons; held down it plays the tune.
void BuildHornAndLamps(Runtime& rt, GameObject* hud, const RunScreenRefs& refs, HudParts& parts) {
    GameObject* hornGo = parts.horn = UiRect(rt, "HornButton", hud, {0.5f, 0}, {0, 92}, {124, 124});
    UiImage(hornGo, "circle", glm::vec4(0.95f, 0.68f, 0.1f, 0.9f));
    UiImage(UiRect(rt, "Icon", hornGo, glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(68.0f)), "horn", glm::vec4(1.0f))
        ->raycastTarget = false;
    // its click (the end of a press on it) is what the horn lesson waits for
    hornGo->AddComponent<host::Button>();
    auto* hornTrigger = hornGo->AddComponent<host::EventTrigger>();
    {
        host::EventTrigger::Entry down;
        down.eventID = host::EventTriggerType::PointerDown;
        down.callback.AddPersistentListener(refs.ui,
                                            [](UIManager& m, const host::PointerEventData&) { m.ToggleHonk(true); });
        host::EventTrigger::Entry up;
        up.eventID = host::EventTriggerType::PointerUp;
        up.callback.AddPersistentListener(refs.ui,
                                          [](UIManager& m, const host::PointerEventData&) { m.ToggleHonk(false); });
        hornTrigger->triggers.push_back(std::move(down));
        hornTrigger->triggers.push_back(std::move(up));
    }
    auto lamp = [&](const std::string& name, float x, const std::string& icon) {
        IconButtonParts p = UiIconButton(rt, hud, name, {0.5f, 0}, {x, 70}, {64, 64}, "circle", icon, 0.55f);
        p.button->transition = host::Button::Transition::None;
        if (!refs.player->colors.empty()) p.icon->color = refs.player->colors[0];
        return p;
    };
    parts.senLeft = lamp("SignalLeftButton", -122.0f, "signal-left");
    parts.senRight = lamp("SignalRightButton", 122.0f, "signal-right");
    parts.hazard = lamp("HazardButton", 196.0f, "hazard");
    parts.senLeft.button->onClick.AddPersistentListener(refs.player, &PlayerController::ToggleSen, 0);
    parts.senRight.button->onClick.AddPersistentListener(refs.player, &PlayerController::ToggleSen, 1);
    parts.hazard.button->onClick.AddPersistentListener(refs.player, &PlayerController::ToggleHazard);
    refs.player->senImage = {parts.senLeft.icon, parts.senRight.icon};
    refs.player->hazardImage = parts.hazard.icon;
}

}  // namespace

std::map<std::string, GameObject*> BuildRunHud(Runtime& rt, GameObject* hud, const RunScreenRefs& refs) {
    std::map<std::string, GameObject*> out;
    auto* figures = hud->AddComponent<RunHudFigures>();
    figures->ui = refs.ui;
    HudParts parts;
    BuildScoreCard(rt, hud, *figures, parts);
    BuildTopBars(rt, hud, refs, *figures);
    BuildTopRightButtons(rt, hud, refs, parts);
    BuildHornAndLamps(rt, hud, refs, parts);

    // ---- cabin notice: offers tilt steering while the cabin view is shown
    GameObject* notice = UiRect(rt, "CabinNotice", hud, {0.5f, 1}, {0, -150}, {380, 70});
    UiImage(notice, "rounded", kSetting);
    auto* tiltButton = notice->AddComponent<host::Button>();
    UiImage(UiRect(rt, "Icon", notice, {0, 0.5f}, {40, 0}, {40, 40}), "tilt", glm::vec4(1.0f))->raycastTarget = false;
    UiText(UiRect(rt, "Caption", notice, {0.5f, 0.5f}, {24, 0}, {300, 60}), T("USE TILT STEERING", "PAKAI SETIR TILT"),
           24);
    NoticeKey(rt, notice, {1, 0}, {-50, 14});
    notice->SetActive(false);
    if (CameraFollow* rig = refs.rig) {
        rig->cabinNotif = notice;
        const host::Ref<GameObject> noticeRef(notice);
        tiltButton->onClick.AddPersistentListener(rig, [notice = noticeRef](CameraFollow& r) {
            r.CabinCam();
            if (notice) notice->SetActive(false);
        });
        parts.cam.button->onClick.AddPersistentListener(rig, [notice = noticeRef](CameraFollow& r) {
            r.ToggleCam();
            const bool cabin = r.ActiveIndex() == static_cast<int>(r.cam.size()) - 1;
            // tilt steering needs a motion sensor: without one the cabin offers nothing
            Runtime& rt = Runtime::Current();
            if (notice && cabin && rt.input.motionSensor && rt.prefs().GetInt("Steer", 0) != 1) notice->SetActive(true);
        });
    }

    if (UIDashBoard* dash = refs.dashBoard) {
        dash->distanceLabel = parts.distance;
        dash->speedLabel = parts.speed;
        dash->parapaplabel = parts.parapap;
        dash->highspeedLabel = parts.highspeed;
        dash->oppositeLabel = parts.opposite;
    }

    out["horn"] = parts.horn;
    out["signal-left"] = parts.senLeft.button->gameObject();
    out["signal-right"] = parts.senRight.button->gameObject();
    out["hazard"] = parts.hazard.button->gameObject();
    out["camera"] = parts.cam.button->gameObject();
    out["pause"] = parts.pause.button->gameObject();
    out["cabin-tilt"] = notice;
    return out;
}

// ---------------------------------------------------------------- panels

GameObject* Popup(Runtime& rt, GameObject* hud, const std::string& name, glm::vec2 size, GameObject** card) {
    GameObject* dim = UiFill(rt, name, hud);
    UiImage(dim, "", kDim);
    dim->AddComponent<host::UiModal>();  // over everything while open; it takes every press and key
    *card = UiRect(rt, name + "Card", dim, glm::vec2(0.5f), glm::vec2(0.0f), size);
    UiImage(*card, "panel", kPanelCard)->raycastTarget = false;
    UiImage(UiFill(rt, "Border", *card), "panel-border", glm::vec4(1.0f, 0.82f, 0.3f, 0.35f))->raycastTarget = false;
    return dim;
}

void ClosesWith(GameObject* popup, host::Button* close) {
    if (auto* modal = popup ? popup->GetComponent<host::UiModal>() : nullptr) modal->closeButton = close;
}

host::Text* Title(Runtime& rt, GameObject* card, const std::string& text, float y, int size) {
    return UiText(UiRect(rt, "Title", card, {0.5f, 0.5f}, {0, y}, {520, 60}), text, size, TextAnchor::MiddleCenter,
                  true, kAccent);
}

host::Text* Title(Runtime& rt, GameObject* card, const Words& text, float y, int size) {
    return UiText(UiRect(rt, "Title", card, {0.5f, 0.5f}, {0, y}, {520, 60}), text, size, TextAnchor::MiddleCenter,
                  true, kAccent);
}

namespace {

struct Row {
    host::Text* caption = nullptr;
    host::Text* figure = nullptr;
    host::Text* money = nullptr;
};

// One line of the game-over summary: caption, figure, and the coins it paid.
Row SummaryRow(Runtime& rt, GameObject* card, const std::string& name, float y, const Words& caption,
               bool withFigure) {
    Row r;
    GameObject* row = UiRect(rt, name, card, {0.5f, 0.5f}, {0, y}, {560, 44});
    UiImage(row, "rounded-small", glm::vec4(1.0f, 1.0f, 1.0f, 0.05f))->raycastTarget = false;
    r.caption = UiText(UiRect(rt, name + "Caption", row, {0, 0.5f}, {18, 0}, {250, 40}, {0, 0.5f}), caption, 22,
                       TextAnchor::MiddleLeft, false, kSoft);
    if (withFigure)
        r.figure = UiText(UiRect(rt, name + "Figure", row, {0, 0.5f}, {390, 0}, {130, 40}, {1, 0.5f}), "0", 24,
                          TextAnchor::MiddleRight);
    GameObject* cell = UiRect(rt, name + "Coins", row, {1, 0.5f}, {-14, 0}, {130, 40}, {1, 0.5f});
    UiImage(UiRect(rt, "CoinIcon", cell, {0, 0.5f}, {14, 0}, {26, 26}), "coin", glm::vec4(1.0f))->raycastTarget = false;
    r.money = UiText(UiRect(rt, name + "Money", cell, {1, 0.5f}, {0, 0}, {96, 40}, {1, 0.5f}), "0", 24,
                     TextAnchor::MiddleRight, true, kAccent);
    return r;
}

}  // namespace

// The end-of-run offers: the revive panel, the double-coin panel over the game-over panel,
// and the rate request.
static void BuildOfferPanels(Runtime& rt, GameObject* hud, UIManager* ui, std::map<std::string, GameObject*>& out) {
    const glm::vec4 kWatch{0.9f, 0.45f, 0.1f, 0.95f};
    const glm::vec4 kNo{0.3f, 0.32f, 0.38f, 0.95f};
    auto backToGarage = [](UIManager& m) { AndroidBackButtonHandler::RegisterActionButton(m.garageButton.get()); };

    // ---- revive: watch a video and drive on with half the health
    GameObject* card = nullptr;
    GameObject* revive = Popup(rt, hud, "ReviveOffer", {600, 420}, &card);
    Title(rt, card, T("DRIVE ON?", "LANJUT JALAN?"), 150);
    // in the fuel mode the bar is the fuel: the offer speaks of fuel
    const bool fuelMode = Runtime::Current().prefs().GetInt("Mode", 0) == 0;
    UiImage(UiRect(rt, "Heart", card, {0.5f, 0.5f}, {0, 60}, {96, 96}), fuelMode ? "fuel" : "heart",
            fuelMode ? glm::vec4(0.95f, 0.55f, 0.2f, 1.0f) : glm::vec4(0.95f, 0.3f, 0.3f, 1.0f))
        ->raycastTarget = false;
    UiText(UiRect(rt, "Text", card, {0.5f, 0.5f}, {0, -20}, {540, 60}),
           fuelMode ? T("Watch a short video and drive on with half a tank of fuel.",
                        "Tonton video singkat dan lanjutkan dengan setengah tangki bahan bakar.")
                    : T("Watch a short video and drive on with half your health.",
                        "Tonton video singkat dan lanjutkan dengan setengah nyawa."),
           22, TextAnchor::MiddleCenter, false, kSoft);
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
    ui->doubleCoinBeforeLabel =
        UiText(UiRect(rt, "Before", card, {0.5f, 0.5f}, {-100, 40}, {140, 60}), "0", 44, TextAnchor::MiddleLeft);
    UiImage(UiRect(rt, "Arrow", card, {0.5f, 0.5f}, {20, 40}, {44, 44}), "chevron-right", kAccent)->raycastTarget = false;
    UiImage(UiRect(rt, "CoinAfter", card, {0.5f, 0.5f}, {90, 40}, {48, 48}), "coin", glm::vec4(1.0f))->raycastTarget = false;
    ui->doubleCoinAfterLabel = UiText(UiRect(rt, "After", card, {0.5f, 0.5f}, {190, 40}, {140, 60}), "0", 44,
                                      TextAnchor::MiddleLeft, true, kAccent);
    UiText(UiRect(rt, "Text", card, {0.5f, 0.5f}, {0, -40}, {540, 40}),
           T("Watch a short video to double this run's coins.", "Tonton video singkat untuk melipatkan koin perjalanan ini."),
           20, TextAnchor::MiddleCenter, false, kSoft);
    host::Button* doubleWatch =
        UiCaptionButton(rt, card, "DoubleButton", {-135, -125}, {250, 76}, kWatch, "video", T("WATCH", "TONTON"));
    host::Button* cancel =
        UiCaptionButton(rt, card, "CancelOfferButton", {135, -125}, {250, 76}, kNo, "close", T("NO THANKS", "TIDAK"));
    const host::Ref<GameObject> dblRef(dbl);
    cancel->onClick.AddPersistentListener(ui, [dblRef, backToGarage](UIManager& m) {
        if (dblRef) dblRef->SetActive(false);
        backToGarage(m);
    });
    ui->doubleOffer = dbl;
    ui->doubleButton = doubleWatch;
    ui->cancelOfferButton = cancel;
    UiKeyboardPopup(rt, dbl, {doubleWatch, cancel});
    dbl->SetActive(false);

    // ---- rate request
    GameObject* rate = Popup(rt, hud, "RatePopup", {620, 440}, &card);
    Title(rt, card, T("ENJOYING PARAPAP?", "SUKA PARAPAP?"), 160);
    for (int i = 0; i < 5; ++i)
        UiImage(UiRect(rt, "Star", card, {0.5f, 0.5f}, {-140.0f + 70.0f * i, 80}, {56, 56}), "star", kAccent)
            ->raycastTarget = false;
    UiText(UiRect(rt, "Text", card, {0.5f, 0.5f}, {0, 10}, {560, 50}),
           T("Rate us in the store, it helps a lot!", "Beri kami nilai di toko, sangat membantu!"), 22,
           TextAnchor::MiddleCenter, false, kSoft);
    host::Button* rateNow =
        UiCaptionButton(rt, card, "RateNowButton", {0, -70}, {360, 76}, kGo, "star", T("RATE NOW", "NILAI SEKARANG"));
    host::Button* later = UiCaptionButton(rt, card, "LaterButton", {-110, -160}, {200, 64}, kNo, "", T("LATER", "NANTI"));
    host::Button* never = UiCaptionButton(rt, card, "NeverButton", {110, -160}, {200, 64}, kNo, "", T("NEVER", "JANGAN"));
    const host::Ref<GameObject> rateRef(rate);
    auto closeRate = [rateRef](UIManager&) {
        if (rateRef) rateRef->SetActive(false);
    };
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
    ui->laterButton = later;
    UiKeyboardPopup(rt, rate, {later, rateNow, never});  // later first: a stray Enter opens no store page
    rate->SetActive(false);

    out["revive-watch"] = watch->gameObject();
    out["revive-decline"] = decline->gameObject();
    out["double-watch"] = doubleWatch->gameObject();
    out["double-cancel"] = cancel->gameObject();
    out["rate-now"] = rateNow->gameObject();
    out["rate-later"] = later->gameObject();
    out["rate-never"] = never->gameObject();
}

void LoadGarage(Runtime& rt) {
    if (rt.HasScene(kMenuSceneName)) {
        rt.LoadScene(kMenuSceneBuildIndex);
        return;
    }
    host::Log::Warning("No garage in this build yet: the run starts again");
    rt.LoadScene(kRunSceneBuildIndex);
}

namespace {

void ToGarage(UIManager&) { LoadGarage(Runtime::Current()); }

struct PausePanel {
    host::Button* resume = nullptr;
    host::Button* garage = nullptr;
    host::Button* steer = nullptr;
    host::Button* steerPos = nullptr;
    IconButtonParts settings;
    SettingsPanelParts settingsPanel;
};

// Pause: resume, the garage, the two steering settings and the settings panel; the pause
// button opens it and the back key resumes from it.
PausePanel BuildPausePanel(Runtime& rt, GameObject* hud, UIManager* ui) {
    GameObject* card = nullptr;
    GameObject* pausePanel = Popup(rt, hud, "PausePanel", {560, 440}, &card);
    Title(rt, card, T("PAUSED", "JEDA"), 160);
    PausePanel p;
    host::Button* resume = p.resume =
        UiCaptionButton(rt, card, "ResumeButton", {0, 70}, {340, 84}, kGo, "play", T("RESUME", "LANJUT"));
    host::Button* pauseGarage = p.garage =
        UiCaptionButton(rt, card, "GarageButton", {0, -28}, {340, 72}, kGarage, "home", T("GARAGE", "GARASI"));
    pauseGarage->onClick.AddPersistentListener(ui, ToGarage);
    host::Button* steerBtn = p.steer = UiCaptionButton(rt, card, "SteerMethodButton", {-132, -138}, {244, 68}, kSetting,
                                             "steering-wheel", "");
    auto* steerButton = steerBtn->gameObject()->AddComponent<ButtonSteer>();
    steerButton->btn = steerBtn;
    steerButton->steerLabel = UiText(UiRect(rt, "Caption", steerBtn->gameObject(), {0.5f, 0.5f}, {20, 0}, {190, 60}),
                                     "", 24);
    steerButton->steerMethod = {"TOUCH", "TILT", "WHEEL"};
    steerButton->steerMethodInd = {"TOMBOL", "TILT", "SETIR"};
    host::Button* sideBtn = p.steerPos = UiCaptionButton(rt, card, "SteerPosButton", {132, -138}, {244, 68}, kSetting, "", "");
    auto* sideButton = sideBtn->gameObject()->AddComponent<ButtonSteerPosition>();
    sideButton->btn = sideBtn;
    sideButton->prefLabel = UiLabel(rt, sideBtn->gameObject(), "", 24);
    IconButtonParts settings = p.settings =
        UiIconButton(rt, card, "SettingsButton", {1, 1}, {-50, -50}, {64, 64}, "circle", "settings", 0.55f, kSetting);
    UiKeyboardPopup(rt, pausePanel, {resume, pauseGarage, steerBtn, sideBtn, settings.button});
    pausePanel->SetActive(false);
    const SettingsPanelParts settingsPanel = p.settingsPanel = BuildSettingsPanel(rt, hud, resume);
    settings.button->onClick.AddPersistentListener([panel = host::Ref<GameObject>(settingsPanel.panel)] {
        host::Audio::Play("BtnClick");
        OpenSettingsPanel(panel.get());
    });
    // a resume from the back key or a script closes the settings with the pause panel
    resume->onClick.AddPersistentListener([panel = host::Ref<GameObject>(settingsPanel.panel)] {
        if (panel) panel->SetActive(false);
    });

    const host::Ref<GameObject> pausePanelRef(pausePanel);
    ui->pauseButton->onClick.AddPersistentListener(ui, [pausePanel = pausePanelRef](UIManager& m) {
        if (RunState::GameState != eGameState::STATE_PLAYING) return;
        m.SetPause();
        if (pausePanel) pausePanel->SetActive(true);
    });
    // the back key resumes while the panel is open, and pauses again afterwards
    ui->pauseButton->onClick.AddPersistentListener(resume, [](host::Button& b) {
        if (b.gameObject()->activeInHierarchy()) AndroidBackButtonHandler::RegisterActionButton(&b);
    });
    resume->onClick.AddPersistentListener(ui, [pausePanel = pausePanelRef](UIManager& m) {
        if (pausePanel) pausePanel->SetActive(false);
        m.ToggleControl();  // a method changed in the settings shows its controls now
        m.Resume();
        AndroidBackButtonHandler::RegisterActionButton(m.pauseButton.get());
    });
    return p;
}

struct GameOverPanel {
    host::Button* retry = nullptr;
    host::Button* garage = nullptr;
};

// Game over: the run's figures, its coins and score, retry and the garage.
GameOverPanel BuildGameOverPanel(Runtime& rt, GameObject* hud, UIManager* ui) {
    // the oncoming-lane row is there in TWO_WAY only: elsewhere the card is one row shorter
    // and the bonus takes its place
    const bool twoWay = Runtime::Current().prefs().GetInt("Mode", 0) == 2;
    const float h = twoWay ? 0.0f : 25.0f;  // half the row pitch: top items down, bottom items up
    GameObject* card = nullptr;
    GameObject* over = Popup(rt, hud, "GameOverPanel", {640, 620 - 2 * h}, &card);
    // a little under the middle: the advert banner at the top stays clear of the share button
    card->GetComponent<host::RectTransform>()->anchoredPosition.y = -26.0f;
    Title(rt, card, T("GAME OVER", "TAMAT"), 272 - h, 46);
    // why the run ended, filled by the summary
    ui->endReasonLabel = UiText(UiRect(rt, "EndReason", card, {0.5f, 0.5f}, {0, 229 - h}, {560, 28}), T("", ""), 21,
                                TextAnchor::MiddleCenter, true, glm::vec4(1.0f, 0.55f, 0.45f, 1.0f));
    const Row dist = SummaryRow(rt, card, "DistanceRow", 190 - h, T("Distance (km)", "Jarak (km)"), true);
    const Row dur = SummaryRow(rt, card, "DurationRow", 140 - h, T("High speed (s)", "Kecepatan tinggi (dtk)"), true);
    const Row par = SummaryRow(rt, card, "ParapapRow", 90 - h, T("Parapap", "Parapap"), true);
    const Row opp = SummaryRow(rt, card, "OppositeRow", 40 - h, T("Oncoming lane (km)", "Lawan arah (km)"), true);
    const Row bonus =
        SummaryRow(rt, card, "BonusRow", twoWay ? -10.0f : 40 - h, T("Overtake bonus", "Bonus salip"), false);
    if (!twoWay) opp.caption->gameObject()->parent()->SetActive(false);
    ui->distanceLabel = dist.figure;
    ui->distanceMoneyLabel = dist.money;
    ui->durationLabel = dur.figure;
    ui->durationMoneyLabel = dur.money;
    ui->parapapLabel = par.figure;
    ui->parapapMoneyLabel = par.money;
    ui->oppositeLabel = opp.caption;
    ui->oppositeScoreLabel = opp.figure;
    ui->oppositeMoneyLabel = opp.money;
    ui->bonusCoinLabel = bonus.money;
    // the oncoming-lane row is filled in TWO_WAY only
    opp.caption->gameObject()->SetActive(false);
    opp.figure->gameObject()->SetActive(false);
    opp.money->gameObject()->parent()->SetActive(false);

    GameObject* totalRow = UiRect(rt, "TotalRow", card, {0.5f, 0.5f}, {0, -72 + h}, {560, 52});
    UiImage(totalRow, "rounded-small", glm::vec4(1.0f, 0.82f, 0.3f, 0.14f))->raycastTarget = false;
    UiText(UiRect(rt, "Caption", totalRow, {0, 0.5f}, {18, 0}, {250, 44}, {0, 0.5f}), T("COINS", "KOIN"), 26,
           TextAnchor::MiddleLeft, true);
    UiImage(UiRect(rt, "CoinIcon", totalRow, {1, 0.5f}, {-150, 0}, {32, 32}), "coin", glm::vec4(1.0f))
        ->raycastTarget = false;
    ui->totalMoneyLabel = UiText(UiRect(rt, "TotalMoney", totalRow, {1, 0.5f}, {-14, 0}, {120, 44}, {1, 0.5f}), "0", 30,
                                 TextAnchor::MiddleRight, true, kAccent);

    UiText(UiRect(rt, "ScoreCaption", card, {0.5f, 0.5f}, {-262, -140 + h}, {200, 50}, {0, 0.5f}), T("SCORE", "SKOR"), 26,
           TextAnchor::MiddleLeft, true, kSoft);
    ui->totalScoreLabel = UiText(UiRect(rt, "TotalScore", card, {0.5f, 0.5f}, {0, -140 + h}, {260, 60}), "0", 48);
    GameObject* best = UiRect(rt, "NewHighscore", card, {0.5f, 0.5f}, {200, -140 + h}, {180, 44});
    UiImage(best, "pill", glm::vec4(0.9f, 0.2f, 0.15f, 0.95f))->raycastTarget = false;
    UiImage(UiRect(rt, "Star", best, {0, 0.5f}, {24, 0}, {26, 26}), "star", kAccent)->raycastTarget = false;
    UiText(UiRect(rt, "Caption", best, {0.5f, 0.5f}, {14, 0}, {140, 40}), T("NEW BEST", "REKOR BARU"), 18);
    ui->newHighscore = best;
    best->SetActive(false);

    GameOverPanel g;
    host::Button* retry = g.retry =
        UiCaptionButton(rt, card, "RetryButton", {-140, -236 + h}, {250, 76}, kGo, "retry", T("RETRY", "ULANGI"));
    retry->onClick.AddPersistentListener(ui, [](UIManager&) { Runtime::Current().LoadScene(kRunSceneBuildIndex); });
    host::Button* overGarage = g.garage =
        UiCaptionButton(rt, card, "GarageButton", {140, -236 + h}, {250, 76}, kGarage, "home", T("GARAGE", "GARASI"));
    overGarage->onClick.AddPersistentListener(ui, ToGarage);
    ui->garageButton = overGarage;
    UiKeyboardPopup(rt, over, {retry, overGarage});
    ui->gameoverPopup = over;
    over->SetActive(false);
    return g;
}

}  // namespace

std::map<std::string, GameObject*> BuildRunPanels(Runtime& rt, GameObject* hud, const RunScreenRefs& refs) {
    UIManager* ui = refs.ui;
    std::map<std::string, GameObject*> out;

    // ---- mission complete: a banner under the top bar that does not stop the run
    GameObject* mission = UiRect(rt, "MissionComplete", hud, {0.5f, 1}, {0, -150}, {540, 112});
    UiImage(mission, "panel", glm::vec4(0.08f, 0.1f, 0.16f, 0.92f))->raycastTarget = false;
    UiImage(UiFill(rt, "Border", mission), "panel-border", kAccent)->raycastTarget = false;
    UiImage(UiRect(rt, "Trophy", mission, {0, 0.5f}, {46, 0}, {56, 56}), "trophy", kAccent)->raycastTarget = false;
    UiText(UiRect(rt, "Caption", mission, {0, 1}, {90, -12}, {340, 30}, {0, 1}),
           T("MISSION COMPLETE!", "MISI SELESAI!"), 24, TextAnchor::MiddleLeft, true, kAccent);
    // filled with today's mission sentence in both languages when the mission is completed
    ui->missionDescription = UiText(UiRect(rt, "Description", mission, {0, 1}, {90, -46}, {340, 28}, {0, 1}),
                                    T("", ""), 20, TextAnchor::MiddleLeft, false);
    UiImage(UiRect(rt, "CoinIcon", mission, {0, 0}, {90, 14}, {24, 24}, {0, 0}), "coin", glm::vec4(1.0f))
        ->raycastTarget = false;
    ui->missionPrize = UiText(UiRect(rt, "Prize", mission, {0, 0}, {122, 10}, {200, 30}, {0, 0}), "0", 22,
                              TextAnchor::MiddleLeft, true, kAccent);
    IconButtonParts ok = UiIconButton(rt, mission, "MissionOk", {1, 0.5f}, {-50, 0}, {64, 64}, "circle", "check", 0.5f,
                                      kGo);
    const host::Ref<GameObject> missionRef(mission);
    ok.button->onClick.AddPersistentListener([missionRef] {
        if (missionRef) missionRef->SetActive(false);
    });
    NoticeKey(rt, mission, {1, 0}, {-50, 10});
    ui->missionGO = mission;
    mission->SetActive(false);

    const PausePanel pause = BuildPausePanel(rt, hud, ui);

    // ---- countdown
    GameObject* countdown = UiRect(rt, "Countdown", hud, {0.5f, 0.5f}, {0, 60}, {210, 210});
    UiImage(countdown, "circle", glm::vec4(0.04f, 0.06f, 0.1f, 0.7f))->raycastTarget = false;
    ui->timingLabel = UiLabel(rt, countdown, "3", 110, TextAnchor::MiddleCenter, kAccent);
    countdown->SetActive(false);

    const GameOverPanel over = BuildGameOverPanel(rt, hud, ui);

    BuildOfferPanels(rt, hud, ui, out);

    // the back key: pause while driving; the panels point it at their own buttons
    auto* back = rt.CreateObject("BackButtonHandler", hud)->AddComponent<AndroidBackButtonHandler>();
    back->defaultButton = ui->pauseButton;

    out["resume"] = pause.resume->gameObject();
    out["pause-garage"] = pause.garage->gameObject();
    out["steer"] = pause.steer->gameObject();
    out["steer-pos"] = pause.steerPos->gameObject();
    out["retry"] = over.retry->gameObject();
    out["garage"] = over.garage->gameObject();
    out["mission-ok"] = ok.button->gameObject();
    out["pause-settings"] = pause.settings.button->gameObject();
    for (const auto& [name, button] : pause.settingsPanel.buttons) out[name] = button;
    return out;
}

}  // namespace scenes
