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
#include "host/UiWidgets.h"
#include "progress/AndroidBackButtonHandler.h"
#include "progress/AnnouncementManager.h"
#include "progress/ButtonBuy.h"
#include "progress/ButtonNew.h"
#include "progress/ButtonUpgrade.h"
#include "progress/FreeGift.h"
#include "progress/GarageCamera.h"
#include "progress/NotEnoughNotice.h"
#include "progress/PrefBasedElement.h"
#include "progress/SceneNavigationManager.h"
#include "progress/UIButton.h"
#include "progress/UIButtonClose.h"
#include "progress/UIMenuManager.h"
#include "scenes/DebugOverlayBuilder.h"
#include "scenes/RunScene.h"
#include "scenes/MissionPanels.h"
#include "scenes/ReplaysScreen.h"
#include "scenes/RunScreens.h"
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
#include <glm/gtc/quaternion.hpp>

using host::GameObject;
using host::Runtime;
using host::TextAnchor;

namespace scenes {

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

constexpr const char* kMenuMusic = "MenuMusic";

// ---------------------------------------------------------------- look

const glm::vec4 kPanel{0.05f, 0.07f, 0.12f, 0.82f};
const glm::vec4 kCell{1.0f, 1.0f, 1.0f, 0.07f};
const glm::vec4 kAccent{1.0f, 0.82f, 0.3f, 1.0f};
const glm::vec4 kSoft{1.0f, 1.0f, 1.0f, 0.7f};
const glm::vec4 kGo{0.16f, 0.62f, 0.3f, 0.97f};
const glm::vec4 kBuy{0.93f, 0.55f, 0.12f, 0.97f};
const glm::vec4 kBlue{0.2f, 0.34f, 0.62f, 0.95f};
const glm::vec4 kRound{0.05f, 0.07f, 0.12f, 0.7f};
const glm::vec4 kLock{0.02f, 0.03f, 0.06f, 0.9f};
const glm::vec4 kBadge{0.9f, 0.2f, 0.15f, 1.0f};


// ---------------------------------------------------------------- scene-local behaviour

// Turns the stand with the bus on it, slowly.
class Turntable : public host::Behaviour<Turntable> {
public:
    float degreesPerSecond = 14.0f;
    void Update() override { transform().Rotate({0.0f, degreesPerSecond * host::Time::deltaTime(), 0.0f}); }
};

// "BUS 3 / 12": the place of the displayed bus in the carousel.
class BusCaption : public host::Behaviour<BusCaption> {
public:
    host::Ref<host::Text> label;
    void Update() override {
        const UIMenuManager* menu = UIMenuManager::Instance.get();
        if (!menu || !label || menu->currentBus == shown_) return;
        shown_ = menu->currentBus;
        label->text = "BUS " + std::to_string(shown_ + 1) + " / " + std::to_string(menu->BusCount());
    }

private:
    int shown_ = -1;
};

// The gift button's attention animation: a wobble while its animator runs.
class GiftWobble : public host::Behaviour<GiftWobble> {
public:
    host::Ref<host::Animator> anim;
    void Update() override {
        if (!anim || !anim->enabled()) return;
        t_ += host::Time::deltaTime();
        const float phase = std::fmod(t_, 2.0f);  // a shake, then a rest
        const float angle = phase < 0.6f ? 12.0f * std::sin(phase * 31.4159f) * (1.0f - phase / 0.6f) : 0.0f;
        transform().SetLocalEulerAngles({0.0f, 0.0f, angle});
    }

private:
    float t_ = 0.0f;
};

// Coins flying from the gift up to the balance, shown once per redemption.
class CoinBurst : public host::Behaviour<CoinBurst> {
public:
    std::vector<host::Ref<host::RectTransform>> coins;
    glm::vec2 from{0.0f}, to{0.0f};
    float duration = 0.9f;

    void OnEnable() override { t_ = 0.0f; }
    void Update() override {
        t_ += host::Time::deltaTime();
        const float n = static_cast<float>(std::max<size_t>(coins.size(), 1));
        for (size_t i = 0; i < coins.size(); ++i) {
            if (!coins[i]) continue;
            const float k = std::clamp((t_ - 0.06f * static_cast<float>(i)) / (duration - 0.06f * n), 0.0f, 1.0f);
            const float lift = std::sin(k * 3.14159f) * (40.0f + 12.0f * static_cast<float>(i % 3));
            coins[i]->anchoredPosition = glm::mix(from, to, k * k) + glm::vec2(0.0f, lift);
        }
        if (t_ >= duration) gameObject()->SetActive(false);
    }

private:
    float t_ = 0.0f;
};

// ---------------------------------------------------------------- small builders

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

host::Text* Caption(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                    glm::vec2 size, const std::string& text, int fontSize, TextAnchor align = TextAnchor::MiddleCenter,
                    bool bold = true, glm::vec4 colour = glm::vec4(1.0f)) {
    return UiText(UiRect(rt, name, parent, anchor, pos, size), text, fontSize, align, bold, colour);
}
host::Text* Caption(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                    glm::vec2 size, const Words& text, int fontSize, TextAnchor align = TextAnchor::MiddleCenter,
                    bool bold = true, glm::vec4 colour = glm::vec4(1.0f)) {
    return UiText(UiRect(rt, name, parent, anchor, pos, size), text, fontSize, align, bold, colour);
}

host::Image* Picture(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                     glm::vec2 size, const std::string& sprite, glm::vec4 colour = glm::vec4(1.0f)) {
    host::Image* i = UiImage(UiRect(rt, name, parent, anchor, pos, size), sprite, colour);
    i->raycastTarget = false;
    i->preserveAspect = true;
    return i;
}

// A panel with a heading at its top.
GameObject* Panel(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                  glm::vec2 size, glm::vec2 pivot, const Words& heading) {
    GameObject* p = UiRect(rt, name, parent, anchor, pos, size, pivot);
    UiImage(p, "panel", kPanel)->raycastTarget = false;
    Caption(rt, p, "Heading", {0.5f, 1.0f}, {0, -24}, {size.x - 40.0f, 32}, heading, 22, TextAnchor::MiddleLeft, true,
            kAccent);
    return p;
}

// A coin icon and a price label side by side, the pair centred on `pos` for a price as
// long as `price` (a longer one grows to the right, clear of the coin).
host::Text* PriceTag(Runtime& rt, GameObject* parent, glm::vec2 pos, const std::string& price, int fontSize) {
    const float s = static_cast<float>(fontSize);
    const float textWidth = 0.64f * s * static_cast<float>(std::max<size_t>(price.size(), 1));
    const float coin = s * 1.1f, gap = s * 0.3f;
    const float left = pos.x - (coin + gap + textWidth) * 0.5f;
    Picture(rt, parent, "Coin", {0.5f, 0.5f}, {left + coin * 0.5f, pos.y}, {coin, coin}, "coin");
    return UiText(UiRect(rt, "Price", parent, {0.5f, 0.5f}, {left + coin + gap, pos.y}, {s * 5.0f, s * 1.4f}, {0, 0.5f}),
                  price, fontSize, TextAnchor::MiddleLeft, true, kAccent);
}

// A red "NEW" pill, hidden until its owner shows it.
GameObject* NewMarker(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                      glm::vec2 size) {
    GameObject* g = UiRect(rt, name, parent, anchor, pos, size);
    UiImage(g, "pill", kBadge)->raycastTarget = false;
    UiText(UiFill(rt, g->name + "Label", g), T("NEW", "BARU"), static_cast<int>(size.y * 0.58f));
    g->SetActive(false);
    return g;
}

template <class W>
W* With(host::Button* b) {
    return b->gameObject()->AddComponent<W>();
}

// The coin check of a button that opens a purchase: a click, or "NotEnough" below `price`.
void CoinCheck(host::Button* b, int price) {
    auto* check = With<ButtonBuy>(b);
    check->btn = b;
    check->price = price;
    check->audioID = "BtnClick";
}

// The back key presses `target` from now on.
void BackTo(host::Button* b, host::Button* target) {
    b->onClick.AddPersistentListener(target, [](host::Button& t) { AndroidBackButtonHandler::ActionButton = &t; });
}

// Opening and closing a popup: `open` shows it and points the back key at `close`;
// `close` hides it and points the back key at the screen's back button.
void WirePopup(GameObject* popup, host::Button* open, host::Button* close, host::Button* quit) {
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
PopupParts MenuPopup(Runtime& rt, GameObject* canvas, const std::string& name, const std::string& closeName,
                     glm::vec2 size, const Words& title) {
    PopupParts p;
    p.root = Popup(rt, canvas, name, size, &p.card);
    Title(rt, p.card, title, size.y * 0.5f - 54.0f, 36);
    p.close = UiIconButton(rt, p.card, closeName, {1, 1}, {-34, -34}, {56, 56}, "circle", "close", 0.45f, kBlue).button;
    With<UIButtonClose>(p.close);
    p.root->SetActive(false);
    return p;
}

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
    stand->AddComponent<Turntable>();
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
    Caption(rt, c, "ScreenTitle", {0, 1}, {190, -50}, {180, 50}, T("GARAGE", "GARASI"), 34, TextAnchor::MiddleLeft);

    // best scores of the three modes
    GameObject* best = UiRect(rt, "BestScores", c, {0.5f, 1}, {-20, -50}, {420, 62});
    UiImage(best, "pill", kRound)->raycastTarget = false;
    Picture(rt, best, "Trophy", {0, 0.5f}, {36, 0}, {34, 34}, "trophy", kAccent);
    host::Ref<host::Text>* scores[] = {&g->highscore, &g->highscoreTimer, &g->highscoreTwo};
    const Words names[] = {{"FUEL", "FUEL"}, {"RUSH", "RUSH"}, T("TWO-WAY", "2 ARAH")};
    for (int i = 0; i < 3; ++i) {
        const float x = 120.0f + 112.0f * static_cast<float>(i);
        GameObject* cell = UiRect(rt, "Best" + std::to_string(i), best, {0, 0.5f}, {x, 0}, {108, 56});
        Caption(rt, cell, "Mode", {0.5f, 1}, {0, -14}, {108, 20}, names[i], 15, TextAnchor::MiddleCenter, false, kSoft);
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
    auto* fly = burst->AddComponent<CoinBurst>();
    const glm::vec2 canvasTopRight{640.0f, 360.0f};
    fly->from = canvasTopRight + glm::vec2(-150.0f, -50.0f);
    fly->to = canvasTopRight + glm::vec2(-383.0f, -50.0f);
    for (int i = 0; i < 8; ++i) {
        GameObject* coin = UiRect(rt, "Coin" + std::to_string(i), burst, {0.5f, 0.5f}, fly->from, {34, 34});
        UiImage(coin, "coin", glm::vec4(1.0f))->raycastTarget = false;
        fly->coins.push_back(coin->GetComponent<host::RectTransform>());
    }
    burst->SetActive(false);
    gift->bonusCoinAnimation = burst;
}

// ---------------------------------------------------------------- carousel and bodies

void BuildCarousel(Menu& m) {
    Runtime& rt = m.rt;
    GameObject* c = m.canvas;
    UIMenuManager* g = m.garage;

    GameObject* caption = UiRect(rt, "BusCaption", c, {0.5f, 1}, {0, -122}, {260, 44});
    UiImage(caption, "pill", kRound)->raycastTarget = false;
    caption->AddComponent<BusCaption>()->label = UiLabel(rt, caption, "BUS 1", 26);

    host::Button* prev = UiIconButton(rt, c, "garage-prev", {0.5f, 1}, {-180, -122}, {64, 64}, "circle",
                                      "chevron-left", 0.5f, kBlue).button;
    host::Button* next = UiIconButton(rt, c, "garage-next", {0.5f, 1}, {180, -122}, {64, 64}, "circle",
                                      "chevron-right", 0.5f, kBlue).button;
    With<UIButton>(prev);
    With<UIButton>(next);
    prev->onClick.AddPersistentListener(g, &UIMenuManager::PrevBus);
    next->onClick.AddPersistentListener(g, &UIMenuManager::NextBus);
    g->prevBtn = prev;
    g->nextBtn = next;
    g->newBus = NewMarker(rt, next->gameObject(), "NewBus", {1, 1}, {12, -2}, {64, 27});

    // a bus not bought: the lock over the stand, its price and the button to buy it
    GameObject* locked = UiRect(rt, "BusLocked", c, {0.5f, 0}, {0, 150}, {360, 76});
    UiImage(locked, "rounded-large", kLock)->raycastTarget = false;
    Picture(rt, locked, "Lock", {0, 0.5f}, {40, 0}, {38, 38}, "lock");
    PriceTag(rt, locked, {-30, 0}, UIMenuManager::N0(UIMenuManager::kBusPrice), 26);
    host::Button* buy = UiCaptionButton(rt, locked, "bus-buy", {112, 0}, {120, 56}, kBuy, "", T("BUY", "BELI"));
    CoinCheck(buy, UIMenuManager::kBusPrice);
    m.busBuy = buy;
    locked->SetActive(false);
    g->lockedGO = locked;

    // the body toggle and the lock of the special body
    GameObject* body = UiRect(rt, "BodyChoice", c, {0.5f, 0}, {0, 150}, {360, 76});
    host::Button* toggle = UiCaptionButton(rt, body, "body-toggle", {-80, 0}, {170, 60}, kBlue, "bus", "");
    With<UIButton>(toggle);
    toggle->onClick.AddPersistentListener(g, &UIMenuManager::ToggleBody);
    g->shdLabel = Caption(rt, toggle->gameObject(), "Body", {0.5f, 0.5f}, {22, 0}, {110, 50}, "SHD", 26);
    g->shdButton = toggle->gameObject();
    // the special body is marked new until the toggle is first tried
    GameObject* bodyNew = NewMarker(rt, toggle->gameObject(), "NewBody", {1, 1}, {-4, -2}, {62, 27});
    auto* marker = body->AddComponent<PrefBasedElement>();
    marker->btn = toggle;
    marker->prefsKey = "NewBody";
    marker->go = bodyNew;
    toggle->gameObject()->SetActive(false);
    GameObject* shdLock = UiRect(rt, "BodyLocked", body, {0.5f, 0.5f}, {96, 0}, {170, 60});
    UiImage(shdLock, "rounded-large", kLock)->raycastTarget = false;
    host::Button* shdBuy = UiCaptionButton(rt, shdLock, "body-buy", {0, 0}, {160, 52}, kBuy, "lock",
                                           UIMenuManager::N0(UIMenuManager::kShdPrice));
    CoinCheck(shdBuy, UIMenuManager::kShdPrice);
    m.bodyBuy = shdBuy;
    shdLock->SetActive(false);
    g->shdLockedGO = shdLock;
}

// ---------------------------------------------------------------- stats and upgrades

void BuildStatsPanel(Menu& m) {
    Runtime& rt = m.rt;
    UIMenuManager* g = m.garage;
    GameObject* panel = Panel(rt, m.canvas, "StatsPanel", {0, 0.5f}, {28, -30}, {372, 420}, {0, 0.5f},
                              T("BUS STATS", "PERFORMA BUS"));
    struct Stat {
        const char* name;
        const char* icon;
        const char* en;
        const char* id;
        host::Ref<host::Text>* value;
        host::Ref<host::Text>* price;
        host::Ref<GameObject>* max;
        host::Ref<GameObject>* badge;
        host::Ref<host::Image>* bar;
    };
    const Stat stats[] = {
        {"upgrade-str", "tank", "FUEL TANK", "TANGKI", &g->strLabel, &g->strUpdateLabel, &g->strMax, &g->strPrice,
         &g->strImage},
        {"upgrade-spd", "speed", "TOP SPEED", "KECEPATAN", &g->spdLabel, &g->spdUpdateLabel, &g->spdMax, &g->spdPrice,
         &g->spdImage},
        {"upgrade-hnd", "steering-wheel", "HANDLING", "KENDALI", &g->hndLabel, &g->hndUpdateLabel, &g->hndMax,
         &g->hndPrice, &g->hndImage},
        {"upgrade-brk", "brake", "BRAKE", "REM", &g->brkLabel, &g->brkUpdateLabel, &g->brkMax, &g->brkPrice,
         &g->brkImage},
    };
    for (int i = 0; i < 4; ++i) {
        const Stat& s = stats[i];
        GameObject* row = UiRect(rt, std::string("Stat") + std::to_string(i), panel, {0.5f, 1},
                                 {0, -100.0f - 86.0f * static_cast<float>(i)}, {340, 78});
        UiImage(row, "rounded", kCell)->raycastTarget = false;
        Picture(rt, row, "Icon", {0, 0.5f}, {32, 0}, {38, 38}, s.icon, kAccent);
        Caption(rt, row, "Name", {0, 0.5f}, {130, 14}, {140, 30}, T(s.en, s.id), 18, TextAnchor::MiddleLeft, true,
                kSoft);
        *s.value = Caption(rt, row, "Value", {0, 0.5f}, {196, 14}, {60, 30}, "0", 22, TextAnchor::MiddleRight);
        GameObject* track = UiRect(rt, "Level", row, {0, 0.5f}, {142, -16}, {172, 14});
        UiImage(track, "bar", glm::vec4(1.0f, 1.0f, 1.0f, 0.12f))->raycastTarget = false;
        host::Image* fill = UiImage(UiFill(rt, "Fill", track), "bar", kAccent);
        fill->raycastTarget = false;
        fill->fillAmount = 0.0f;
        *s.bar = fill;

        host::Button* up = UiCaptionButton(rt, row, s.name, {118, 0}, {92, 62}, kGo, "", "");
        With<ButtonUpgrade>(up);
        m.upgrades.push_back(up);
        up->onClick.AddPersistentListener(g, &UIMenuManager::CheckUpgrade, i);
        GameObject* badge = UiFill(rt, "PriceBadge", up->gameObject());
        Picture(rt, badge, "Plus", {0.5f, 1}, {0, -16}, {20, 20}, "plus");
        GameObject* tag = UiRect(rt, "Tag", badge, {0.5f, 0}, {0, 16}, {92, 24});
        Picture(rt, tag, "Coin", {0, 0.5f}, {14, 0}, {18, 18}, "coin");
        *s.price = Caption(rt, tag, "Price", {1, 0.5f}, {-40, 0}, {64, 24}, "0", 17, TextAnchor::MiddleRight);
        *s.badge = badge;
        GameObject* max = UiFill(rt, "Max", up->gameObject());
        UiImage(max, "rounded", glm::vec4(0.3f, 0.32f, 0.36f, 1.0f))->raycastTarget = false;
        UiLabel(rt, max, "MAX", 22, TextAnchor::MiddleCenter, kAccent);
        max->SetActive(false);
        *s.max = max;
    }
}

void BuildUpgradePopup(Menu& m) {
    Runtime& rt = m.rt;
    UIMenuManager* g = m.garage;
    PopupParts p = MenuPopup(rt, m.canvas, "UpgradePopup", "upgrade-close", {560, 380}, Words{"UPGRADE", "UPGRADE"});
    g->upgradeDescription = Caption(rt, p.card, "Sentence", {0.5f, 0.5f}, {0, 70}, {480, 40}, "", 24,
                                    TextAnchor::MiddleCenter, false);
    GameObject* change = UiRect(rt, "Change", p.card, {0.5f, 0.5f}, {0, 4}, {400, 70});
    UiImage(change, "rounded", kCell)->raycastTarget = false;
    g->beforeValue = Caption(rt, change, "Before", {0.5f, 0.5f}, {-110, 0}, {140, 60}, "0", 38);
    Picture(rt, change, "Arrow", {0.5f, 0.5f}, {0, 0}, {44, 44}, "arrow-right", kAccent);
    g->afterValue = Caption(rt, change, "After", {0.5f, 0.5f}, {110, 0}, {140, 60}, "0", 38, TextAnchor::MiddleCenter,
                            true, glm::vec4(0.5f, 1.0f, 0.55f, 1.0f));
    host::Button* confirm = UiCaptionButton(rt, p.card, "upgrade-confirm", {0, -110}, {300, 76}, kGo, "", "");
    With<UIButton>(confirm);
    confirm->onClick.AddPersistentListener(g, &UIMenuManager::Upgrade);
    g->upgradePrice = PriceTag(rt, confirm->gameObject(), {0, 0}, "0", 30);
    WirePopup(p.root, nullptr, p.close, g->quitBtn.get());
    UiKeyboardPopup(rt, p.root, {confirm, p.close});
    g->upgradeConfirmation = p.root;
    // the stat buttons open it (when the stat can still rise): the back key closes it then
    for (host::Button* b : m.upgrades) {
        b->onClick.AddPersistentListener(
            p.close, [popup = host::Ref<GameObject>(p.root)](host::Button& close) {
                if (popup && popup->activeSelf()) AndroidBackButtonHandler::ActionButton = &close;
            });
    }
}

// ---------------------------------------------------------------- mode, stage, horn tunes

// A row of choices, one of them framed: the stored one, then whichever is tapped.
void ChoiceFrame(Runtime& rt, const std::vector<host::Button*>& buttons, int chosen) {
    if (buttons.empty()) return;
    GameObject* frame = UiFill(rt, "Chosen", buttons[static_cast<size_t>(std::clamp(chosen, 0, 99)) % buttons.size()]
                                                 ->gameObject());
    UiImage(frame, "rounded-border", kAccent)->raycastTarget = false;
    for (host::Button* b : buttons)
        b->onClick.AddPersistentListener(frame, [owner = host::Ref<GameObject>(b->gameObject())](GameObject& f) {
            if (owner) f.SetParent(owner.get());
        });
}

void BuildModeAndStage(Menu& m, GameObject* panel) {
    Runtime& rt = m.rt;
    UIMenuManager* g = m.garage;
    host::PrefStore& prefs = rt.prefs();
    Caption(rt, panel, "ModeHeading", {0.5f, 1}, {0, -24}, {360, 32}, T("MODE", "MODE"), 22, TextAnchor::MiddleLeft,
            true, kAccent);
    struct Mode {
        const char* name;
        const char* icon;
        Words caption;
    };
    const Mode modes[] = {{"mode-fuel", "fuel", {"FUEL", "FUEL"}}, {"mode-rush", "clock", {"RUSH", "RUSH"}},
                          {"mode-two-way", "road", T("TWO-WAY", "2 ARAH")}};
    std::vector<host::Button*> modeButtons;
    for (int i = 0; i < 3; ++i) {
        host::Button* b = UiCaptionButton(rt, panel, modes[i].name, {-120.0f + 120.0f * static_cast<float>(i), 120},
                                          {112, 64}, kBlue, "", "");
        Picture(rt, b->gameObject(), "Icon", {0.5f, 1}, {0, -20}, {28, 28}, modes[i].icon);
        Caption(rt, b->gameObject(), "Mode", {0.5f, 0}, {0, 14}, {108, 22}, modes[i].caption, 16);
        With<UIButton>(b);
        b->onClick.AddPersistentListener(g, &UIMenuManager::SetMode, i);
        modeButtons.push_back(b);
    }
    // the two-way mode is marked new until first chosen
    host::Button* twoWay = modeButtons[2];
    GameObject* fresh = NewMarker(rt, twoWay->gameObject(), "NewMode", {1, 1}, {-6, -2}, {62, 27});
    auto* marker = With<ButtonNew>(twoWay);
    marker->prefsKey = "NewTwoWay";
    marker->newGO = fresh;
    ChoiceFrame(rt, modeButtons, prefs.GetInt("Mode", 0));

    Caption(rt, panel, "StageHeading", {0.5f, 1}, {0, -135}, {360, 24}, T("STAGE", "LOKASI"), 20,
            TextAnchor::MiddleLeft, true, kAccent);
    struct Stage {
        const char* name;
        const char* picture;
        Words caption;
    };
    const Stage stages[] = {{"stage-coast", "stage-coast", T("COAST", "PANTAI")},
                            {"stage-village", "stage-village", T("VILLAGE", "DESA")},
                            {"stage-toll", "stage-toll", T("TOLL ROAD", "TOL")},
                            {"stage-city", "stage-city", T("CITY", "KOTA")}};
    std::vector<host::Button*> stageButtons;
    for (int i = 0; i < 4; ++i) {
        GameObject* go = UiRect(rt, stages[i].name, panel, {0.5f, 0.5f},
                                {-135.0f + 90.0f * static_cast<float>(i), 20}, {84, 84});
        UiImage(go, "rounded", glm::vec4(1.0f, 1.0f, 1.0f, 0.12f));
        auto* b = go->AddComponent<host::Button>();
        Picture(rt, go, "Picture", {0.5f, 1}, {0, -30}, {76, 54}, stages[i].picture);
        Caption(rt, go, "Name", {0.5f, 0}, {0, 13}, {88, 22}, stages[i].caption, 13);  // "TOLL ROAD" on one line
        With<UIButton>(b);
        b->onClick.AddPersistentListener(g, &UIMenuManager::SetLocation, i);
        stageButtons.push_back(b);
    }
    ChoiceFrame(rt, stageButtons, prefs.GetInt("StageID", 0));
}

void BuildTuneList(Menu& m, GameObject* panel) {
    Runtime& rt = m.rt;
    UIMenuManager* g = m.garage;
    Caption(rt, panel, "TuneHeading", {0.5f, 0.5f}, {0, -50}, {360, 32}, T("HORN TUNE", "KLAKSON TELOLET"), 22,
            TextAnchor::MiddleLeft, true, kAccent);
    PopupParts p = MenuPopup(rt, m.canvas, "TunePopup", "tune-close", {520, 360}, T("HORN TUNE", "KLAKSON"));
    g->parapapID = Caption(rt, p.card, "Tune", {0.5f, 0.5f}, {0, 50}, {200, 70}, "#1", 54);
    host::Button* listen = UiCaptionButton(rt, p.card, "tune-listen", {-118, -60}, {216, 70}, kBlue, "sound",
                                           T("LISTEN", "DENGAR"));
    With<UIButton>(listen);
    listen->onClick.AddPersistentListener(g, &UIMenuManager::ListenToParapap);
    host::Button* buy = UiCaptionButton(rt, p.card, "tune-buy", {118, -60}, {216, 70}, kGo, "", "");
    With<UIButton>(buy);
    buy->onClick.AddPersistentListener(g, &UIMenuManager::BuyParapap);
    PriceTag(rt, buy->gameObject(), {0, 0}, UIMenuManager::N0(UIMenuManager::kParapapPrice), 28);
    WirePopup(p.root, nullptr, p.close, g->quitBtn.get());
    UiKeyboardPopup(rt, p.root, {listen, buy, p.close});
    g->parapapConfirm = p.root;

    for (int i = 0; i < m.tuning.hornTunes; ++i) {
        const std::string number = std::to_string(i + 1);
        const int col = i % 5, row = i / 5;
        GameObject* entry = UiRect(rt, "Tune" + number, panel, {0.5f, 0.5f},
                                   {-144.0f + 72.0f * static_cast<float>(col), -100.0f - 58.0f * static_cast<float>(row)},
                                   {64, 50});
        host::Button* choose = UiCaptionButton(rt, entry, "tune-" + number, {0, 0}, {64, 50}, kBlue, "", "#" + number);
        With<UIButton>(choose);
        choose->onClick.AddPersistentListener(g, &UIMenuManager::ChooseParapap, i);
        GameObject* lock = UiFill(rt, "tune-" + number + "-lock", entry);
        UiImage(lock, "rounded", glm::vec4(glm::vec3(kLock), 1.0f));  // the tune's number stays hidden under it
        auto* lockButton = lock->AddComponent<host::Button>();
        Picture(rt, lock, "Lock", {0.5f, 0.5f}, {0, 0}, {26, 26}, "lock", glm::vec4(1.0f, 1.0f, 1.0f, 0.85f));
        CoinCheck(lockButton, UIMenuManager::kParapapPrice);
        lockButton->onClick.AddPersistentListener(g, &UIMenuManager::ShowParapapConfirm, i);
        WirePopup(p.root, lockButton, p.close, g->quitBtn.get());
        lock->SetActive(false);  // the garage shows the locks of the tunes not bought when it starts
        g->parapapLock.push_back(lock);
        m.overlays.push_back(lockButton);
    }
    GameObject* mark = UiRect(rt, "TuneChosen", panel, {0.5f, 0.5f}, {0, 0}, {64, 50});
    UiImage(UiFill(rt, "Frame", mark), "rounded-border", kAccent)->raycastTarget = false;
    // a round gold badge with the check, on the frame's corner
    GameObject* badge = UiRect(rt, "Tick", mark, {1, 1}, {-3, -3}, {22, 22});
    UiImage(badge, "circle", kAccent)->raycastTarget = false;
    UiImage(UiRect(rt, "Check", badge, {0.5f, 0.5f}, {0, 0}, {14, 14}), "check", glm::vec4(0.06f, 0.07f, 0.1f, 1.0f))
        ->raycastTarget = false;
    auto* markImage = mark->AddComponent<host::Image>();
    markImage->color = glm::vec4(0.0f);
    markImage->raycastTarget = false;
    g->parapapCheckmark = markImage;
}

// ---------------------------------------------------------------- purchases, play, quit

void BuildPurchasePopups(Menu& m) {
    Runtime& rt = m.rt;
    UIMenuManager* g = m.garage;
    host::Button* quit = g->quitBtn.get();

    PopupParts bus = MenuPopup(rt, m.canvas, "BusBuyPopup", "bus-buy-close", {540, 340},
                               T("BUY THIS BUS?", "BELI BUS INI?"));
    Caption(rt, bus.card, "Text", {0.5f, 0.5f}, {0, 40}, {460, 40}, T("A new bus for your fleet", "Bus baru untukmu"),
            22, TextAnchor::MiddleCenter, false, kSoft);
    host::Button* busOk = UiCaptionButton(rt, bus.card, "bus-buy-confirm", {0, -80}, {300, 76}, kGo, "", "");
    With<UIButton>(busOk);
    PriceTag(rt, busOk->gameObject(), {0, 0}, UIMenuManager::N0(UIMenuManager::kBusPrice), 30);
    busOk->onClick.AddPersistentListener(g, &UIMenuManager::BuyBus);
    WirePopup(bus.root, m.busBuy, bus.close, quit);
    UiKeyboardPopup(rt, bus.root, {busOk, bus.close});
    g->buyConfirmation = bus.root;

    PopupParts body = MenuPopup(rt, m.canvas, "BodyBuyPopup", "body-buy-close", {540, 340},
                                T("BUY THE SHD BODY?", "BELI BODI SHD?"));
    Caption(rt, body.card, "Text", {0.5f, 0.5f}, {0, 40}, {460, 40},
            T("Double-decker body, +1 fuel tank", "Bodi tingkat, +1 tangki"), 22, TextAnchor::MiddleCenter, false,
            kSoft);
    host::Button* bodyOk = UiCaptionButton(rt, body.card, "body-buy-confirm", {0, -80}, {300, 76}, kGo, "", "");
    With<UIButton>(bodyOk);
    PriceTag(rt, bodyOk->gameObject(), {0, 0}, UIMenuManager::N0(UIMenuManager::kShdPrice), 30);
    bodyOk->onClick.AddPersistentListener(g, &UIMenuManager::BuySHD);
    WirePopup(body.root, m.bodyBuy, body.close, quit);
    UiKeyboardPopup(rt, body.root, {bodyOk, body.close});
    g->shdBuyConfirmation = body.root;
}

void BuildPlayButton(Menu& m) {
    host::Button* play = UiCaptionButton(m.rt, m.canvas, "garage-play", {0, 0}, {290, 96}, kGo, "play",
                                         T("PLAY", "MAIN"));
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
    host::Button* no = UiCaptionButton(rt, card, "quit-no", {118, -50}, {216, 72}, kGo, "", T("STAY", "TETAP"));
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
    host::Button* ok = UiCaptionButton(rt, card, "whats-new-ok", {0, -126}, {240, 72}, kGo, "check", "OK");
    With<UIButtonClose>(ok);
    ok->onClick.AddPersistentListener(popup, [](GameObject& p) { p.SetActive(false); });
    BackTo(ok, m.garage->quitBtn.get());
    ClosesWith(popup, ok);
    news->anGO = popup;
    news->okBtn = ok;
    UiKeyboardPopup(rt, popup, {ok});
    popup->SetActive(false);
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
    place("garage-mission", sq, {0.5f, 0}, {24, 60}, 1.0f, glm::vec2(-1.0f), {264, 72});  // right of the service row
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

    constexpr float kTallCard = 690.0f;  // the widest card a tall window shows whole
    for (const auto& child : m.canvas->children()) {
        if (!child->GetComponent<host::UiModal>()) continue;
        for (const auto& card : child->children()) {
            const auto* r = card->GetComponent<host::RectTransform>();
            if (!r || r->sizeDelta.x <= kTallCard) continue;
            m.layout->Place(card.get(), tall, {r->anchorMin, r->anchoredPosition, r->sizeDelta, r->pivot,
                                                kTallCard / r->sizeDelta.x});
        }
    }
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

void ResetMenuStatics() {
    UIMenuManager::ResetStatics();
    NotEnoughNotice::ResetStatics();
    AndroidBackButtonHandler::ResetStatics();
}

}  // namespace scenes
