#include "scenes/RunScreens.h"

#include "driving/CameraFollow.h"
#include "driving/PlayerController.h"
#include "driving/RunHudFigures.h"
#include "driving/RunRules.h"
#include "driving/UIManager.h"
#include "host/Animator.h"
#include "host/PrefStore.h"
#include "host/UiModal.h"
#include "host/UiShapeLayout.h"
#include "progress/UIDashBoard.h"
#include "scenes/Look.h"
#include "scenes/WidgetKit.h"
#include "world/FuelObject.h"

#include <initializer_list>
#include <string>

using host::GameObject;
using host::Runtime;
using host::TextAnchor;

namespace scenes {

using namespace look;  // the colours: scenes/Look.h

// ---------------------------------------------------------------- look

namespace {

const glm::vec4 kHealth{0.36f, 0.84f, 0.36f, 1.0f};
const glm::vec4 kClock{1.0f, 0.7f, 0.18f, 1.0f};
const glm::vec4 kBar{0.05f, 0.06f, 0.09f, 0.65f};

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
           false, kRunSoft);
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
    const bool fuelMode = ChosenMode() == eGameMode::FUEL;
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
        UiImage(disc, "circle", glm::vec4(0.05f, 0.07f, 0.12f, 0.94f))->raycastTarget = false;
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
    UiNoticeKey(rt, notice, {1, 0}, {-50, 14});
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

// The in-run screen fits its whole 1280 x 720 layout into any window (the controls keep
// their places); in a square window the figures at the top corners are drawn a little
// larger, in a tall one much larger (the canvas is tall there, the figures would be small)
// with the bars that sit between them in a wide window under them.
// With a larger text size the figure panels grow with it: in a wide window the bars move
// right of the middle, clear of the grown score card, and the mission banner lower, under
// the mission's dashboard; in a square one the bars, the barrel and the banner go under the
// figures, where the square window has its room; in a tall one the speed goes under the
// mission's dashboard on the right, the bars, the barrel and the banner under it.
void LayOutHudForShapes(GameObject& hud, host::UiShapeLayout& shapes) {
    shapes.fit = {glm::vec2(1280.0f, 720.0f), glm::vec2(1280.0f, 720.0f), glm::vec2(1280.0f, 720.0f)};
    constexpr float kScale[] = {1.0f, 1.2f, 1.8f};
    constexpr float kTextGrowth = 0.5f;  // the largest text size's
    for (const char* name : {"ScorePanel", "ParapapPanel", "HighSpeedPanel", "OppositePanel", "MissionDashboard",
                             "PauseButton", "CameraButton", "SpeedPanel"}) {
        GameObject* g = hud.Find(name);
        const auto* r = g ? g->GetComponent<host::RectTransform>() : nullptr;
        if (!r) continue;
        for (const host::UiShape shape : {host::UiShape::Wide, host::UiShape::Square, host::UiShape::Tall}) {
            const float k = kScale[static_cast<int>(shape)];
            const host::UiShapeLayout::Placement at{r->anchorMin, r->anchoredPosition * k, r->sizeDelta, r->pivot, k};
            shapes.Place(g, shape, at);
            const bool tall = shape == host::UiShape::Tall;
            // a tall window keeps its camera and pause buttons at their size (grown they
            // would meet the score card)
            if (tall && (std::string(name) == "PauseButton" || std::string(name) == "CameraButton")) continue;
            host::UiShapeLayout::Placement large = at;
            large.textGrowth = kTextGrowth;
            // and the speed goes under the mission's dashboard on the right
            if (tall && std::string(name) == "SpeedPanel") large.position = glm::vec2(-54.0f, -680.0f) / (1.0f + kTextGrowth);
            shapes.PlaceLarge(g, shape, large);
        }
    }
    using P = host::UiShapeLayout::Placement;
    for (const char* name : {"HealthBarFrame", "TimerFrame"})
        if (GameObject* g = hud.Find(name)) {
            shapes.Place(g, host::UiShape::Tall, P{{0.5f, 1.0f}, {-30.0f, -490.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.5f});
            shapes.PlaceLarge(g, host::UiShape::Wide, P{{0.5f, 1.0f}, {80.0f, -36.0f}});
            shapes.PlaceLarge(g, host::UiShape::Square,
                              P{{0.5f, 1.0f}, {-30.0f, -470.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.5f});
            // under the grown figures of a tall window, growing with them
            shapes.PlaceLarge(g, host::UiShape::Tall,
                              P{{0.5f, 1.0f}, {-30.0f, -650.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.5f, kTextGrowth});
        }
    if (GameObject* g = hud.Find("BarrelIndicator")) {
        shapes.PlaceLarge(g, host::UiShape::Square, P{{0.5f, 1.0f}, {0.0f, -540.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.5f});
        shapes.PlaceLarge(g, host::UiShape::Tall,
                          P{{0.5f, 1.0f}, {0.0f, -695.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.5f, kTextGrowth});
    }
    // the popups' cards grow with the figures (the settings card too)
    constexpr float kCardScale[] = {1.0f, 1.3f, 1.6f};  // wide, square, tall
    // and with the text size, as far as they stay whole between the advert banner at the
    // top and the foot of the window: the canvas is 720 high in a wide window, at least 960
    // in a square one and 1600 in a tall one (1280 wide in all); in a wide window a grown
    // card stands lower, to use the room under it
    constexpr float kBanner = 70.0f, kFoot = 10.0f;
    constexpr float kCanvasHeight[] = {720.0f, 960.0f, 1600.0f};
    for (const auto& popup : hud.children()) {
        if (!popup->GetComponent<host::UiModal>()) continue;
        // the game-over card stands a little low already, its share button clear of the banner
        const bool low = popup->name == "GameOverPanel";
        for (const auto& card : popup->children()) {
            const auto* r = card->GetComponent<host::RectTransform>();
            if (!r || r->anchorMin != glm::vec2(0.5f)) continue;
            for (const host::UiShape shape : {host::UiShape::Wide, host::UiShape::Square, host::UiShape::Tall}) {
                const int i = static_cast<int>(shape);
                const float k = kCardScale[i];
                shapes.Place(card.get(), shape, {r->anchorMin, r->anchoredPosition * k, r->sizeDelta, r->pivot, k});
                const bool wide = shape == host::UiShape::Wide && !low;
                const glm::vec2 room(1240.0f, kCanvasHeight[i] - (wide ? kBanner + kFoot : 2.0f * kBanner) -
                                                  2.0f * std::abs(r->anchoredPosition.y * k));
                const float growth = CardTextGrowth(r->sizeDelta, k, room);
                // the card's middle, lowered by half the room it has below the banner's share
                const glm::vec2 at = wide ? glm::vec2(0.0f, -(kBanner - kFoot) * 0.5f) / (1.0f + growth)
                                          : r->anchoredPosition * k;
                shapes.PlaceLarge(card.get(), shape, {r->anchorMin, at, r->sizeDelta, r->pivot, k, growth});
            }
        }
    }
    // a tall window has no room for the end-of-run offers grown by half side by side: with a
    // larger text they stand on narrower cards, their buttons stacked (the rate popup's two
    // small ones stay side by side), their sentences wrapped narrower
    struct Spot {
        const char* name;
        glm::vec2 at;
        glm::vec2 size{0.0f};  // zero: as built
    };
    auto narrower = [&](const char* cardPath, glm::vec2 size, std::initializer_list<Spot> spots) {
        GameObject* card = hud.Find(cardPath);
        if (!card) return;
        constexpr float k = kCardScale[static_cast<int>(host::UiShape::Tall)];
        const float growth = CardTextGrowth(size, k, {1240.0f, kCanvasHeight[2] - 2.0f * kBanner});
        shapes.PlaceLarge(card, host::UiShape::Tall, P{{0.5f, 0.5f}, {0.0f, 0.0f}, size, glm::vec2(-1.0f), k, growth});
        for (const Spot& spot : spots)
            if (GameObject* g = card->Find(spot.name)) shapes.PlaceLarge(g, host::UiShape::Tall, P{{0.5f, 0.5f}, spot.at, spot.size});
    };
    narrower("ReviveOffer/ReviveOfferCard", {480, 500},
             {{"Title", {0, 195}}, {"Heart", {0, 112}}, {"Text", {0, 30}, {440, 80}}, {"ReviveWatchButton", {0, -75}},
              {"ReviveDeclineButton", {0, -175}}});
    narrower("DoubleOffer/DoubleOfferCard", {540, 520},
             {{"Title", {0, 200}}, {"CoinBefore", {-218, 90}}, {"Before", {-118, 90}}, {"Arrow", {2, 90}},
              {"CoinAfter", {72, 90}}, {"After", {172, 90}}, {"Text", {0, 10}, {500, 40}}, {"DoubleButton", {0, -85}},
              {"CancelOfferButton", {0, -185}}});
    narrower("RatePopup/RatePopupCard", {540, 500},
             {{"Title", {0, 190}}, {"Text", {0, 5}, {500, 60}}, {"RateNowButton", {0, -80}}, {"LaterButton", {-110, -175}},
              {"NeverButton", {110, -175}}});
    // the mission banner would lie over the grown figures of a tall window: under the bars there
    if (GameObject* g = hud.Find("MissionComplete")) {
        shapes.Place(g, host::UiShape::Tall, P{{0.5f, 1.0f}, {0.0f, -680.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.3f});
        shapes.PlaceLarge(g, host::UiShape::Wide, P{{0.5f, 1.0f}, {0.0f, -290.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.0f, kTextGrowth});
        shapes.PlaceLarge(g, host::UiShape::Tall, P{{0.5f, 1.0f}, {0.0f, -700.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.3f, kTextGrowth});
        shapes.PlaceLarge(g, host::UiShape::Square, P{{0.5f, 1.0f}, {0.0f, -400.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.2f, kTextGrowth});
    }
    // the captions of the sounds stand under every figure, the bars and the barrel, clear of
    // the controls at the foot; with a larger text they grow down from their top
    if (GameObject* g = hud.Find("Captions")) {
        auto under = [](float top, float scale, float growth) {
            P p{{0.5f, 1.0f}, {0.0f, top}, glm::vec2(0.0f), {0.5f, 1.0f}, scale, growth};
            p.spread = false;
            return p;
        };
        shapes.Place(g, host::UiShape::Tall, under(-900.0f, 1.3f, 0.0f));
        // (a wide window has 179 between the figures and the steering pads: three lines
        // grown by 45 % are 174 high)
        shapes.PlaceLarge(g, host::UiShape::Wide, under(-367.0f, 1.0f, 0.45f));
        shapes.PlaceLarge(g, host::UiShape::Square, under(-590.0f, 1.0f, kTextGrowth));
        shapes.PlaceLarge(g, host::UiShape::Tall, under(-1110.0f, 1.3f, kTextGrowth));
    }
    if (GameObject* g = hud.Find("BarrelIndicator"))
        shapes.Place(g, host::UiShape::Tall, P{{0.5f, 1.0f}, {0.0f, -560.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.5f});
}

}  // namespace scenes
