#include "scenes/MenuScene.h"

#include "services/AudioManager.h"
#include "services/LocalizationManager.h"

#include "host/Animator.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Render.h"
#include "host/TuningFiles.h"
#include "host/UiModal.h"
#include "host/UiShapeLayout.h"
#include "host/UiSheet.h"
#include "host/UiWidgets.h"
#include "progress/AndroidBackButtonHandler.h"
#include "progress/AnnouncementManager.h"
#include "progress/ButtonBuy.h"
#include "progress/CoinBurst.h"
#include "progress/FreeGift.h"
#include "progress/GarageCamera.h"
#include "progress/GarageTurntable.h"
#include "progress/GiftWobble.h"
#include "progress/NotEnoughNotice.h"
#include "progress/SceneNavigationManager.h"
#include "progress/UIButton.h"
#include "progress/UIButtonClose.h"
#include "progress/UIMenuManager.h"
#include "scenes/DebugOverlayBuilder.h"
#include "scenes/GarageParts.h"
#include "scenes/RunScene.h"
#include "scenes/MissionPanels.h"
#include "scenes/ReplaysScreen.h"
#include "scenes/WidgetKit.h"
#include "scenes/SceneIds.h"
#include "scenes/ServiceScreens.h"
#include "scenes/SettingsPanel.h"
#include "scenes/PlayerBusBuilder.h"
#include "scenes/SkyLooks.h"
#include "scenes/WorldBuilder.h"
#include "services/save/GarageCounts.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>
#include <glm/gtc/quaternion.hpp>

using host::GameObject;
using host::Runtime;
using host::TextAnchor;

namespace scenes {

// Accepts whole numbers from 1 to 100000 and leaves `out` untouched on failure. The range is
// tested as long long before the value is narrowed to int, so a huge number is refused instead of
// being cut down to a plausible one. A value written as 5.0 is refused too, since it parses as a
// float.
bool GiftTuning::FromJson(const nlohmann::json& j, GiftTuning& out, std::string* error) {
    const auto coins = j.find("coinAmount");
    if (coins == j.end() || !coins->is_number_integer() || coins->get<long long>() < 1 ||
        coins->get<long long>() > 100000) {
        if (error) *error = "'coinAmount' must be a whole number from 1 to 100000";
        return false;
    }
    out.coinAmount = coins->get<int>();
    return true;
}

// Gathers the menu's settings from two files. GarageCounts supplies the counts, and the garage
// file is then read once more for "socialPage", which is optional: if it is absent or not a
// string, the default in MenuTuning stays.
MenuTuning MenuTuning::Load() {
    MenuTuning t;
    const GarageCounts counts = GarageCounts::Load();
    t.buses = counts.buses;
    t.hornTunes = counts.hornTunes;
    if (const auto garage = host::TuningFiles::Read(GarageCounts::kFileName)) {
        const auto page = garage->find("socialPage");
        if (page != garage->end() && page->is_string()) t.socialPage = page->get<std::string>();
    }
    t.giftCoins = host::LoadTuning<GiftTuning>(host::TuningFiles::PathOf(GiftTuning::kFileName)).coinAmount;
    return t;
}

namespace {

using namespace garage;

constexpr const char* kMenuMusic = "MenuMusic";

// ---------------------------------------------------------------- the 3D garage

void BuildGarageStage(Menu& m) {
    Runtime& rt = m.rt;
    host::RenderSettings::Reset();
    host::RenderSettings& rs = host::RenderSettings::Current();
    rs.fog = false;
    rs.ambientLight = {0.5f, 0.52f, 0.6f, 1.0f};
    rs.skybox = MakeSkyMaterial(0);

    GameObject* sun = rt.CreateObject("KeyLight");
    sun->transform().SetLocalEulerAngles({42.0f, -35.0f, 0.0f});
    auto* key = sun->AddComponent<host::Light>();
    key->intensity = 1.25f;

    GameObject* camera = rt.CreateObject("GarageCamera");
    const glm::vec3 eye{0.0f, 13.0f, -50.0f};
    const glm::vec3 look{0.0f, 2.2f, 0.0f};
    camera->transform().localPosition = eye;
    camera->transform().localRotation = glm::quatLookAtLH(glm::normalize(look - eye), glm::vec3(0.0f, 1.0f, 0.0f));
    auto* lens = camera->AddComponent<host::Camera>();
    lens->fieldOfView = 36.0f;
    auto* framing = camera->AddComponent<GarageCamera>();
    framing->layout = m.layout;
    framing->cam = lens;
    framing->eye = eye;
    framing->look = look;

    GameObject* floor = rt.CreateObject("Floor");
    floor->transform().localScale = {400.0f, 1.0f, 400.0f};
    floor->AddComponent<host::MeshRenderer>("Plane", host::MakeMaterial("Floor", glm::vec4(0.16f, 0.17f, 0.2f, 1.0f)));

    GameObject* stand = rt.CreateObject("Stand");
    stand->transform().SetLocalEulerAngles({0.0f, 150.0f, 0.0f});  // the bus's front three-quarters first
    stand->AddComponent<GarageTurntable>();
    GameObject* disc = rt.CreateObject("Disc", stand);
    disc->transform().localScale = {27.0f, 0.6f, 27.0f};
    disc->AddComponent<host::MeshRenderer>("Cylinder", host::MakeMaterial("Stand", glm::vec4(0.32f, 0.34f, 0.4f, 1.0f)));
    GameObject* rim = rt.CreateObject("Rim", stand);
    rim->transform().localScale = {28.0f, 0.3f, 28.0f};
    auto rimMat = host::MakeMaterial("StandRim", kAccent);
    rimMat->emissive = true;
    rim->AddComponent<host::MeshRenderer>("Cylinder", rimMat);

    GameObject* bus = rt.CreateObject("DisplayedBus", stand);
    bus->transform().localPosition = {0.0f, 0.6f, 0.0f};
    const RoadTuning road = RoadTuning::Load();
    const BusModel model = AddBusModel(rt, bus, 0, road.busPaints.empty() ? kBuy : road.busPaints[0]);
    m.garage->bushMesh = model.body;
    m.garage->busRenderer = model.body;
    m.garage->meshVariation = road.meshVariation;
    for (int i = 0; i < m.tuning.buses; ++i) {
        auto paint = host::MakeMaterial("BusPaint");
        if (!road.busPaints.empty()) paint->paint = road.busPaints[static_cast<size_t>(i) % road.busPaints.size()];
        m.garage->busMaterial.push_back(paint);
    }
}

// ---------------------------------------------------------------- top bar

void BuildTopBar(Menu& m) {
    Runtime& rt = m.rt;
    GameObject* c = m.canvas;
    UIMenuManager* g = m.garage;

    // the screen's back button: asks before the game ends
    host::Button* quit = UiIconButton(rt, c, "garage-quit", {0, 1}, {52, -50}, {68, 68}, "circle", "power", 0.45f,
                                      kRound).button;
    With<UIButton>(quit);
    g->quitBtn = quit;
    // dark letters: the title stands on the bright evening sky
    Caption(rt, c, "ScreenTitle", {0, 1}, {190, -50}, {180, 50}, T("GARAGE", "GARASI"), 34, TextAnchor::MiddleLeft, true,
            glm::vec4(0.08f, 0.06f, 0.1f, 1.0f));

    // best scores of the three modes
    GameObject* best = UiRect(rt, "BestScores", c, {0.5f, 1}, {-20, -50}, {420, 62});
    UiImage(best, "pill", kRound)->raycastTarget = false;
    Picture(rt, best, "Trophy", {0, 0.5f}, {36, 0}, {34, 34}, "trophy", kAccent);
    host::Ref<host::Text>* scores[] = {&g->highscore, &g->highscoreTimer, &g->highscoreTwo};
    for (int i = 0; i < 3; ++i) {
        const float x = 120.0f + 112.0f * static_cast<float>(i);
        GameObject* cell = UiRect(rt, "Best" + std::to_string(i), best, {0, 0.5f}, {x, 0}, {108, 56});
        Caption(rt, cell, "Mode", {0.5f, 1}, {0, -14}, {108, 20}, ModeWords(i), 15, TextAnchor::MiddleCenter,
                false, kSoft);
        *scores[i] = Caption(rt, cell, "Score", {0.5f, 0}, {0, 18}, {108, 30}, "0", 24);
    }

    // coin balance
    GameObject* coins = UiRect(rt, "CoinBalance", c, {1, 1}, {-320, -50}, {190, 58});
    UiImage(coins, "pill", kRound)->raycastTarget = false;
    g->coinIcon = Picture(rt, coins, "Coin", {0, 0.5f}, {32, 0}, {38, 38}, "coin")->gameObject();
    g->coinLabel = Caption(rt, coins, "Coins", {1, 0.5f}, {-82, 0}, {130, 44}, "0", 30, TextAnchor::MiddleRight);

    // the maker's social page
    host::Button* social = UiIconButton(rt, c, "social", {1, 1}, {-52, -50}, {68, 68}, "circle", "globe", 0.5f,
                                        kBlue).button;
    With<UIButton>(social);
    social->onClick.AddPersistentListener(g, &UIMenuManager::GoToFacebook);
    // the settings and account buttons of the other screens join here, left of the social page
}

// ---------------------------------------------------------------- the free gift

void BuildFreeGift(Menu& m) {
    Runtime& rt = m.rt;
    IconButtonParts b = UiIconButton(rt, m.canvas, "gift", {1, 1}, {-150, -50}, {72, 72}, "circle", "gift", 0.6f,
                                     kBuy);
    With<UIButton>(b.button);
    b.button->interactable = false;  // FreeGift switches it on while the gift is due
    auto* gift = b.button->gameObject()->AddComponent<FreeGift>();
    gift->coinAmount = m.tuning.giftCoins;
    gift->giftBtn = b.button;
    gift->giftButton = b.button->gameObject();
    GameObject* notif = UiRect(rt, "Badge", b.button->gameObject(), {1, 1}, {-8, -8}, {24, 24});
    UiImage(notif, "circle", kBadge)->raycastTarget = false;
    notif->AddComponent<host::UiTextGrowth>()->growth = 0.3f;  // the badges grow with the text size
    Caption(rt, notif, "Mark", {0.5f, 0.5f}, {0, 0}, {24, 24}, "!", 17);
    notif->SetActive(false);
    gift->notif = notif;
    GameObject* count = UiRect(rt, "Countdown", b.button->gameObject(), {0.5f, 0}, {0, -16}, {120, 26});
    UiImage(count, "pill", kRound)->raycastTarget = false;
    gift->countDown = UiLabel(rt, count, "", 17);
    auto* anim = b.button->gameObject()->AddComponent<host::Animator>();
    anim->defaultState = "Wobble";
    anim->SetEnabled(false);
    gift->anim = anim;
    b.button->gameObject()->AddComponent<GiftWobble>()->anim = anim;
    b.button->onClick.AddPersistentListener(gift, &FreeGift::RedeemGift);

    // the coins fly from the gift to the balance
    GameObject* burst = UiFill(rt, "GiftCoins", m.canvas);
    burst->AddComponent<CoinBurst>();
    burst->SetActive(false);
    gift->bonusCoinAnimation = burst;
}

// ---------------------------------------------------------------- purchases, play, quit

void BuildPlayButton(Menu& m) {
    host::Button* play = GoButton(UiCaptionButton(m.rt, m.canvas, "garage-play", {0, 0}, {290, 96}, kGo, "play",
                                         T("PLAY", "MAIN")));
    auto* r = play->gameObject()->GetComponent<host::RectTransform>();
    r->anchorMin = r->anchorMax = {1.0f, 0.0f};
    r->anchoredPosition = {-178.0f, 70.0f};
    With<UIButton>(play);
    play->onClick.AddPersistentListener(m.navigation, &SceneNavigationManager::LoadScene, kRunSceneBuildIndex);
}

void BuildQuitQuestion(Menu& m) {
    Runtime& rt = m.rt;
    host::Button* quit = m.garage->quitBtn.get();
    GameObject* card = nullptr;
    GameObject* popup = Popup(rt, m.canvas, "QuitPopup", {500, 300}, &card);
    Title(rt, card, T("QUIT THE GAME?", "KELUAR DARI GAME?"), 80, 34);
    host::Button* yes = UiCaptionButton(rt, card, "quit-yes", {-118, -50}, {216, 72}, kBlue, "power",
                                        T("QUIT", "KELUAR"));
    host::Button* no = GoButton(UiCaptionButton(rt, card, "quit-no", {118, -50}, {216, 72}, kGo, "", T("STAY", "TETAP")));
    With<UIButton>(yes);
    With<UIButtonClose>(no);
    yes->onClick.AddPersistentListener(m.navigation, &SceneNavigationManager::Quit);
    WirePopup(popup, quit, no, quit);
    UiKeyboardPopup(rt, popup, {no, yes});  // staying is the main answer
    popup->SetActive(false);
}

// ---------------------------------------------------------------- settings, mission, services

// The gear beside the screen's title opens the settings panel.
void BuildSettings(Menu& m) {
    Runtime& rt = m.rt;
    host::Button* quit = m.garage->quitBtn.get();
    host::Button* open = UiIconButton(rt, m.canvas, "garage-settings", {0, 1}, {330, -50}, {68, 68}, "circle",
                                      "settings", 0.5f, kRound).button;
    With<UIButton>(open);
    const SettingsPanelParts parts = BuildSettingsPanel(rt, m.canvas, quit);
    // Goes through OpenSettingsPanel instead of just showing the object, so WirePopup is not used
    // here. The panel was given `quit` when it was built.
    open->onClick.AddPersistentListener([panel = host::Ref<GameObject>(parts.panel)] { OpenSettingsPanel(panel.get()); });
}

// The day's mission: a button at the foot of the screen opens its panel (time left today,
// the mission, progress and prize).
void BuildMission(Menu& m) {
    Runtime& rt = m.rt;
    host::Button* open = UiCaptionButton(rt, m.canvas, "garage-mission", {0, 0}, {340, 72}, kBlue, "trophy",
                                         T("DAILY MISSION", "MISI HARIAN"));
    auto* r = open->gameObject()->GetComponent<host::RectTransform>();
    r->anchorMin = r->anchorMax = {0.5f, 0.0f};
    // 340 by 72 at (40, 56) from the bottom centre: the top edge is at 92, below the lock plate
    // that starts at 112, and the right edge at 210 stays clear of the play button.
    r->anchoredPosition = {40.0f, 56.0f};
    With<UIButton>(open);
    PopupParts p = MenuPopup(rt, m.canvas, "MissionPopup", "mission-close", {560, 380}, T("DAILY MISSION", "MISI HARIAN"));
    BuildMissionMenuPanel(rt, p.card, {0.5f, 0.5f}, {0, -30}, {500, 220});
    WirePopup(p.root, open, p.close, m.garage->quitBtn.get());
    UiKeyboardPopup(rt, p.root, {p.close});
}

// "Not enough coins" with the amount missing, on a canvas of its own over every popup.
void BuildNotEnoughNotice(Menu& m) {
    Runtime& rt = m.rt;
    GameObject* canvas = rt.CreateObject("NoticeCanvas");
    auto* c = canvas->AddComponent<host::Canvas>();
    c->matchWidthOrHeight = 0.5f;
    c->sortingOrder = 40;
    auto* notice = canvas->AddComponent<NotEnoughNotice>();
    // under the popup it answers (the popups stand in the middle), clear of their buttons
    GameObject* panel = UiRect(rt, "NotEnoughPanel", canvas, {0.5f, 0}, {0, 138}, {600, 56});
    UiImage(panel, "pill", glm::vec4(0.55f, 0.08f, 0.08f, 0.95f))->raycastTarget = false;
    Picture(rt, panel, "Coin", {0, 0.5f}, {36, 0}, {34, 34}, "coin");
    notice->label = Caption(rt, panel, "NotEnoughText", {0.5f, 0.5f}, {20, 0}, {520, 50}, "", 23);
    notice->label->raycastTarget = false;
    notice->panel = panel;
    panel->SetActive(false);
}

void BuildAnnouncement(Menu& m) {
    Runtime& rt = m.rt;
    GameObject* card = nullptr;
    GameObject* popup = Popup(rt, m.canvas, "WhatsNewPopup", {560, 380}, &card);
    auto* news = m.canvas->AddComponent<AnnouncementManager>();
    news->titleLabel = Title(rt, card, "", 130, 38);
    news->anLabel = Caption(rt, card, "Text", {0.5f, 0.5f}, {0, 20}, {440, 150}, "", 26, TextAnchor::MiddleLeft, false);
    host::Button* ok = GoButton(UiCaptionButton(rt, card, "whats-new-ok", {0, -126}, {240, 72}, kGo, "check", "OK"));
    With<UIButtonClose>(ok);
    ok->onClick.AddPersistentListener(popup, [](GameObject& p) { p.SetActive(false); });
    BackTo(ok, m.garage->quitBtn.get());
    ClosesWith(popup, ok);
    news->anGO = popup;
    news->okBtn = ok;
    UiKeyboardPopup(rt, popup, {ok});
    popup->SetActive(false);
}

// ---------------------------------------------------------------- panels as sheets

// With a larger text the two side panels leave the garage for sheets of their own, where
// they have the room to grow with the text: a button in their place opens each (the bus and
// the carousel take the room back), a close button on the panel or the back key closes it.
void BuildPanelSheet(Menu& m, GameObject* panel, const std::string& id, const Words& words, const std::string& icon,
                     glm::vec2 pos) {
    Runtime& rt = m.rt;
    GameObject* sheet = UiFill(rt, panel->name + "Sheet", m.canvas);
    UiImage(sheet, "", kSheetDim);
    sheet->AddComponent<host::UiModal>();
    host::Button* close =
        UiIconButton(rt, panel, id + "-close", {1, 1}, {-6, -6}, {48, 48}, "circle", "close", 0.45f, kBlue).button;
    With<UIButtonClose>(close);
    ClosesWith(sheet, close);
    host::Button* open = UiCaptionButton(rt, m.canvas, "garage-" + id, pos, {260, 64}, kBlue, icon, words);
    With<UIButton>(open);
    auto* sw = rt.CreateObject(panel->name + "Switch", m.canvas)->AddComponent<host::UiSheet>();
    sw->panel = panel;
    sw->home = m.canvas;
    sw->sheet = sheet;
    sw->opener = open->gameObject();
    sw->closer = close->gameObject();
    open->onClick.AddPersistentListener(sw, &host::UiSheet::Open);
    close->onClick.AddPersistentListener(sw, &host::UiSheet::Close);
    // the keyboard and the pad walk the panel's buttons, then its close button
    std::vector<host::Button*> leaveOut = m.overlays;
    leaveOut.push_back(close);
    std::vector<host::Button*> keys = UiButtonsUnder(panel, leaveOut);
    keys.push_back(close);
    UiKeyboardPopup(rt, sheet, keys);
    m.overlays.push_back(close);  // not among the garage's own keys: it is shown only on the sheet
    sheet->SetActive(false);
    open->gameObject()->SetActive(false);
    close->gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- window shapes

// The garage in a square window (960 × 960 units): the best scores and the carousel under
// the top bar, the two panels a little smaller on either side of the bus, the buttons along
// the foot. In a tall one (720 × 1100): the top bar tighter, the bus under the carousel,
// the panels side by side under it, the daily mission and PLAY at the foot. Popup cards
// wider than a tall window are made smaller there.
void LayOutForShapes(Menu& m) {
    using host::UiShape;
    auto place = [&](const char* name, UiShape shape, glm::vec2 anchor, glm::vec2 pos, float scale = 1.0f,
                     glm::vec2 pivot = glm::vec2(-1.0f), glm::vec2 size = glm::vec2(0.0f)) {
        if (GameObject* g = m.canvas->Find(name)) m.layout->Place(g, shape, {anchor, pos, size, pivot, scale});
    };
    const UiShape sq = UiShape::Square, tall = UiShape::Tall;
    place("BestScores", sq, {0.5f, 1}, {0, -135});
    place("BusCaption", sq, {0.5f, 1}, {0, -205});
    place("garage-prev", sq, {0.5f, 1}, {-180, -205});
    place("garage-next", sq, {0.5f, 1}, {180, -205});
    place("BusLocked", sq, {0.5f, 0}, {0, 150}, 0.9f);
    place("BodyChoice", sq, {0.5f, 0}, {0, 150}, 0.9f);
    place("StatsPanel", sq, {0, 0.5f}, {16, -10}, 0.83f);
    place("ChoicePanel", sq, {1, 0.5f}, {-16, -10}, 0.83f);
    place("garage-play", sq, {1, 0}, {-160, 60});
    place("garage-mission", sq, {0.5f, 0}, {24, 60}, 0.78f);  // right of the service row, its caption clear of its icon
    place("Replays", sq, {0, 0}, {40, 118});  // over the game-service row, clear of the mission

    place("garage-settings", tall, {0, 1}, {130, -50});
    place("ScreenTitle", tall, {0, 1}, {245, -50}, 1.0f, glm::vec2(-1.0f), {150, 50});
    place("CoinBalance", tall, {1, 1}, {-296, -50});
    place("BestScores", tall, {0.5f, 1}, {0, -150});
    place("BusCaption", tall, {0.5f, 1}, {0, -220});
    place("garage-prev", tall, {0.5f, 1}, {-180, -220});
    place("garage-next", tall, {0.5f, 1}, {180, -220});
    place("BusLocked", tall, {0.5f, 1}, {0, -545}, 0.9f);
    place("BodyChoice", tall, {0.5f, 1}, {0, -545}, 0.9f);
    place("StatsPanel", tall, {0, 0}, {16, 182}, 0.78f, {0, 0});
    place("ChoicePanel", tall, {1, 0}, {-16, 182}, 0.78f, {1, 0});
    place("garage-mission", tall, {0.5f, 0}, {0, 140}, 1.0f, glm::vec2(-1.0f), {320, 72});
    place("garage-play", tall, {1, 0}, {-160, 54});

    // With a larger text everything grows with it (to 150 %) and the layout reflows for the
    // room that takes; the side panels are on their sheets then, each in the middle of the
    // window at its shape's size times the text size. `at` is where it stands at 150 %
    // (nearer its anchor at 125 %).
    constexpr float kMost = 1.5f;
    auto large = [&](const char* name, UiShape shape, glm::vec2 anchor, glm::vec2 at, float scale = 1.0f,
                     glm::vec2 pivot = glm::vec2(-1.0f), glm::vec2 size = glm::vec2(0.0f)) {
        if (GameObject* g = m.canvas->Find(name))
            m.layout->PlaceLarge(g, shape, {anchor, at / kMost, size, pivot, scale, kMost - 1.0f});
    };
    // as built, only larger
    auto grown = [&](const char* name, UiShape shape) {
        GameObject* g = m.canvas->Find(name);
        const auto* r = g ? g->GetComponent<host::RectTransform>() : nullptr;
        if (r) m.layout->PlaceLarge(g, shape, {r->anchorMin, r->anchoredPosition, r->sizeDelta, r->pivot, 1.0f, kMost - 1.0f});
    };
    const UiShape wide = UiShape::Wide;
    constexpr float kPanelScale[] = {1.0f, 0.83f, 0.78f};  // the panels' size in each shape at 100 %
    for (const UiShape shape : {wide, sq, tall})
        for (const char* panel : {"StatsPanel", "ChoicePanel"})
            large(panel, shape, {0.5f, 0.5f}, {0, 0}, kPanelScale[static_cast<int>(shape)], {0.5f, 0.5f});
    // wide: the top bar as it is, the best scores under its left half and the carousel under
    // its right half, the panels' buttons on the left, the bus's lock and price right of
    // them, the daily mission over PLAY, the game services at the foot
    for (const char* name : {"garage-quit", "ScreenTitle", "garage-settings", "CoinBalance", "gift", "social",
                             "garage-play", "GameServices", "Replays"})
        grown(name, wide);
    large("BestScores", wide, {0, 1}, {30, -183}, 1.0f, {0, 0.5f});
    large("BusCaption", wide, {0.5f, 1}, {330, -228});
    large("garage-prev", wide, {0.5f, 1}, {77, -228});
    large("garage-next", wide, {0.5f, 1}, {583, -228});
    large("garage-stats", wide, {0, 0.5f}, {30, -12}, 1.0f, {0, 0.5f});
    large("garage-choices", wide, {0, 0.5f}, {30, -120}, 1.0f, {0, 0.5f});
    large("BusLocked", wide, {0.5f, 0}, {110, 367});
    large("BodyChoice", wide, {0.5f, 0}, {110, 367});
    large("garage-mission", wide, {1, 0}, {-267, 244});
    // square: the balance and the best scores on a row under the top bar, the carousel under
    // them, the panels' buttons side by side, the lock over the daily mission and PLAY
    for (const char* name : {"garage-quit", "ScreenTitle", "garage-settings", "gift", "social", "GameServices", "Replays"})
        grown(name, sq);
    large("CoinBalance", sq, {0, 1}, {20, -225}, 1.0f, {0, 0.5f});
    large("BestScores", sq, {1, 1}, {-12, -225}, 1.0f, {1, 0.5f});
    large("BusCaption", sq, {0.5f, 1}, {0, -330});
    large("garage-prev", sq, {0.5f, 1}, {-253, -330});
    large("garage-next", sq, {0.5f, 1}, {253, -330});
    large("garage-stats", sq, {0.5f, 1}, {-200, -430});
    large("garage-choices", sq, {0.5f, 1}, {200, -430});
    large("BusLocked", sq, {0.5f, 0}, {0, 400}, 0.9f);
    large("BodyChoice", sq, {0.5f, 0}, {0, 400}, 0.9f);
    large("garage-mission", sq, {0, 0}, {20, 240}, 0.78f, {0, 0.5f});
    large("garage-play", sq, {1, 0}, {-240, 240});
    // tall: the balance on a second row, the best scores and the carousel under it; from the foot up the game services, PLAY, the daily mission, the panels'
    // buttons and the lock
    for (const char* name : {"garage-quit", "GameServices", "Replays"}) grown(name, tall);
    large("garage-settings", tall, {0, 1}, {190, -75});
    large("gift", tall, {1, 1}, {-186, -75});
    large("social", tall, {1, 1}, {-78, -75});
    large("ScreenTitle", tall, {0, 1}, {250, -75}, 1.0f, {0, 0.5f}, {150, 50});  // on the sky: dark letters
    large("CoinBalance", tall, {1, 1}, {-20, -222}, 1.0f, {1, 0.5f});
    large("BestScores", tall, {0.5f, 1}, {0, -318});
    large("BusCaption", tall, {0.5f, 1}, {0, -420});
    large("garage-prev", tall, {0.5f, 1}, {-253, -420});
    large("garage-next", tall, {0.5f, 1}, {253, -420});
    large("garage-play", tall, {1, 0}, {-240, 232});
    large("garage-mission", tall, {0.5f, 0}, {0, 364}, 1.0f, glm::vec2(-1.0f), {320, 72});
    large("garage-stats", tall, {0.5f, 0}, {-172, 467}, 0.85f);
    large("garage-choices", tall, {0.5f, 0}, {172, 467}, 0.85f);
    large("BusLocked", tall, {0.5f, 0}, {0, 567}, 0.9f);
    large("BodyChoice", tall, {0.5f, 0}, {0, 567}, 0.9f);
    // the new bus's pill stays inside the window at the carousel's right end, under the
    // arrow it tells of (over it stand the gift's countdown, or the best scores)
    if (GameObject* g = m.canvas->Find("garage-next/NewBus"))
        for (const UiShape shape : {wide, tall}) m.layout->PlaceLarge(g, shape, {{0.5f, 0}, {0, -15}});

    // the popups' cards grow with the text size as far as they stay whole in the window
    constexpr float kTallCard = 690.0f;  // the widest card a tall window shows whole
    for (const auto& child : m.canvas->children()) {
        if (!child->GetComponent<host::UiModal>()) continue;
        for (const auto& card : child->children()) {
            const auto* r = card->GetComponent<host::RectTransform>();
            if (!r || r->anchorMin != glm::vec2(0.5f)) continue;
            const float k = std::min(1.0f, kTallCard / std::max(r->sizeDelta.x, 1.0f));
            for (const UiShape shape : {UiShape::Wide, sq, tall}) {
                const float scale = shape == tall ? k : 1.0f;
                const glm::vec2 room = m.layout->reference[static_cast<size_t>(shape)] - glm::vec2(40.0f);
                m.layout->Place(card.get(), shape, {r->anchorMin, r->anchoredPosition, r->sizeDelta, r->pivot, scale,
                                                     CardTextGrowth(r->sizeDelta, scale, room)});
            }
        }
    }
    // a tall window has no room for two buttons side by side grown by half: with a larger
    // text the tune question and the cloud screen stack theirs, on a narrower card
    using Spot = std::pair<const char*, glm::vec2>;
    auto stacked = [&](const char* cardPath, glm::vec2 size, std::initializer_list<Spot> spots) {
        GameObject* card = m.canvas->Find(cardPath);
        if (!card) return;
        const glm::vec2 room = m.layout->reference[static_cast<size_t>(tall)] - glm::vec2(40.0f);
        m.layout->PlaceLarge(card, tall, {{0.5f, 0.5f}, {0, 0}, size, glm::vec2(-1.0f), 1.0f, CardTextGrowth(size, 1.0f, room)});
        for (const auto& [name, at] : spots)
            if (GameObject* g = card->Find(name)) m.layout->PlaceLarge(g, tall, {{0.5f, 0.5f}, at});
    };
    stacked("TunePopup/TunePopupCard", {440, 430},
            {{"Title", {0, 160}}, {"Tune", {0, 80}}, {"tune-listen", {0, -40}}, {"tune-buy", {0, -135}}});
    stacked("CloudScreen/Card", {460, 560},
            {{"Title", {0, 230}}, {"Captions", {-110, 70}}, {"Local", {110, 70}}, {"Debug", {0, -45}},
             {"cloud-check", {0, -130}}, {"cloud-close", {0, -220}}});
    // the sign-in card the same, its fields as wide as the narrower card; only one pair of
    // its buttons shows at a time (sign in / new account, sign out / delete, the delete's
    // yes / no), each pair stacked in one place
    const auto narrow = [&](const char* path, glm::vec2 at, glm::vec2 size) {
        if (GameObject* g = m.canvas->Find(path)) m.layout->PlaceLarge(g, tall, {{0.5f, 0.5f}, at, size});
    };
    stacked("SignInPopup/Card", {480, 560},
            {{"Title", {0, 232}}, {"sign-in-ok", {0, -40}}, {"sign-in-create", {0, -128}}, {"sign-in-sign-out", {0, -40}},
             {"sign-in-delete", {0, -128}}, {"sign-in-delete-confirm", {0, -40}}, {"sign-in-delete-cancel", {0, -128}},
             {"sign-in-close", {0, -214}}});
    narrow("SignInPopup/Card/Title", {0, 232}, {440, 50});
    narrow("SignInPopup/Card/sign-in-email", {0, 160}, {440, 60});
    narrow("SignInPopup/Card/sign-in-email/Text", {0, 0}, {410, 56});
    narrow("SignInPopup/Card/sign-in-password", {0, 88}, {440, 60});
    narrow("SignInPopup/Card/sign-in-password/Text", {0, 0}, {410, 56});
    narrow("SignInPopup/Card/Account", {0, 160}, {440, 50});
    narrow("SignInPopup/Card/Message", {0, 28}, {440, 60});
    // the daily mission's countdown takes more of its row, the clock further left
    if (GameObject* g = m.canvas->Find("MissionPopup/MissionPopupCard/MissionPanel/CountDown"))
        m.layout->PlaceLarge(g, tall, {{1, 1}, {-16, -10}, {150, 30}});
    if (GameObject* g = m.canvas->Find("MissionPopup/MissionPopupCard/MissionPanel/ClockIcon"))
        m.layout->PlaceLarge(g, tall, {{1, 1}, {-170, -14}});
}

}  // namespace

// ---------------------------------------------------------------- the scene

void BuildMenuScene(Runtime& rt) {
    host::BuildScope scope;
    EnsureServices(rt);
    // the garage's music, taking over from the run's with a short crossfade
    rt.CreateObject("AudioManager")->AddComponent<AudioManager>()->musicID = kMenuMusic;
    Menu m{rt, nullptr, nullptr, nullptr, nullptr, MenuTuning::Load(), nullptr, nullptr, {}, {}};

    m.canvas = rt.CreateObject("MenuCanvas");
    m.canvas->AddComponent<host::Canvas>()->matchWidthOrHeight = 0.5f;
    m.layout = m.canvas->AddComponent<host::UiShapeLayout>();
    m.garage = m.canvas->AddComponent<UIMenuManager>();
    m.garage->socialPage = m.tuning.socialPage;
    m.navigation = m.canvas->AddComponent<SceneNavigationManager>();

    BuildGarageStage(m);
    BuildTopBar(m);
    BuildFreeGift(m);
    BuildCarousel(m);
    BuildStatsPanel(m);
    GameObject* choices = Panel(rt, m.canvas, "ChoicePanel", {1, 0.5f}, {-28, -30}, {400, 420}, {1, 0.5f}, Words{});
    BuildModeAndStage(m, choices);
    BuildTuneList(m, choices);
    BuildPanelSheet(m, m.canvas->Find("StatsPanel"), "stats", T("BUS STATS", "PERFORMA BUS"), "", {-420, -20});
    BuildPanelSheet(m, choices, "choices", T("MODE & TUNE", "MODE & KLAKSON"), "", {-420, -116});
    BuildPlayButton(m);
    BuildMission(m);
    BuildServiceScreens(rt, m.canvas, m.garage->quitBtn.get());
    BuildReplaysScreen(rt, m.canvas);
    BuildUpgradePopup(m);
    BuildPurchasePopups(m);
    BuildQuitQuestion(m);
    BuildSettings(m);
    BuildAnnouncement(m);
    BuildNotEnoughNotice(m);

    // the keyboard and the pad reach every button of the garage; the play button first
    host::Button* play = m.canvas->Find("garage-play")->GetComponent<host::Button>();
    std::vector<host::Button*> keys{play};
    std::vector<host::Button*> leaveOut = m.overlays;
    leaveOut.push_back(play);
    for (host::Button* b : UiButtonsUnder(m.canvas, leaveOut)) keys.push_back(b);
    UiKeyboardPopup(rt, m.canvas, keys);

    auto* back = rt.CreateObject("BackButtonHandler", m.canvas)->AddComponent<AndroidBackButtonHandler>();
    back->defaultButton = m.garage->quitBtn;
    LayOutForShapes(m);
    BuildDebugOverlay(rt);
}

void RegisterMenuScene(Runtime& rt) { rt.RegisterScene(kMenuSceneName, kMenuSceneBuildIndex, BuildMenuScene); }

}  // namespace scenes
