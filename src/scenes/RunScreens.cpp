/*
 * Builds the panels that cover the run's display (mission banner, pause, countdown, game over) and
 * wires them to the UIManager. BuildRunPanels drives the work: each helper creates its widgets
 * under the HUD, stores the labels and popups the UIManager fills or shows on that object, and
 * hands its buttons back to be put in a map by name. The panels are built once and left hidden, so
 * later play only switches them on and off. The pause button must already be set on the UIManager,
 * because listeners are added to it here. Leaving a run, by retry or garage, is a scene load.
 */
#include "scenes/RunScreens.h"
#include "scenes/Look.h"
#include "scenes/WidgetKit.h"


#include "driving/ButtonSteer.h"
#include "driving/ButtonSteerPosition.h"
#include "driving/RunRules.h"
#include "driving/RunState.h"
#include "driving/UIManager.h"
#include "host/Audio.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "progress/AndroidBackButtonHandler.h"
#include "scenes/RunScene.h"
#include "scenes/SettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using host::GameObject;
using host::Runtime;
using host::TextAnchor;

namespace scenes {

using namespace look;  // the colours: scenes/Look.h

// ---------------------------------------------------------------- panels

namespace {

// The labels of one summary line, kept so the caller can pass them to the UIManager. A label that
// was not built stays null.
struct Row {
    host::Text* caption = nullptr;
    host::Text* figure = nullptr;
    host::Text* money = nullptr;
};

// One line of the game-over summary: caption, figure, and the coins it paid.
Row SummaryRow(Runtime& rt, GameObject* card, const std::string& name, float y, const Words& caption,
               bool withFigure) {
    Row r;
    // The row is a child of the card and the labels are children of the row, so a caller can hide
    // the whole line through the parent of its caption.
    GameObject* row = UiRect(rt, name, card, {0.5f, 0.5f}, {0, y}, {560, 44});
    UiImage(row, "rounded-small", glm::vec4(1.0f, 1.0f, 1.0f, 0.05f))->raycastTarget = false;
    r.caption = UiText(UiRect(rt, name + "Caption", row, {0, 0.5f}, {18, 0}, {250, 40}, {0, 0.5f}), caption, 22,
                       TextAnchor::MiddleLeft, false, kRunSoft);
    // Without a figure r.figure stays null, so such a row must not have it read; the bonus row
    // uses its money label alone. The figure ends 390 from the row's left edge and the coin cell
    // starts at 560 - 14 - 130 = 416, which keeps the two columns 26 apart.
    if (withFigure)
        r.figure = UiText(UiRect(rt, name + "Figure", row, {0, 0.5f}, {390, 0}, {130, 40}, {1, 0.5f}), "0", 24,
                          TextAnchor::MiddleRight);
    // Icon and amount share a cell of their own, so hiding the cell hides both. The amount is 96
    // wide in a cell of 130, which leaves 34 on the left for the icon.
    GameObject* cell = UiRect(rt, name + "Coins", row, {1, 0.5f}, {-14, 0}, {130, 40}, {1, 0.5f});
    UiImage(UiRect(rt, "CoinIcon", cell, {0, 0.5f}, {14, 0}, {26, 26}), "coin", glm::vec4(1.0f))->raycastTarget = false;
    r.money = UiText(UiRect(rt, name + "Money", cell, {1, 0.5f}, {0, 0}, {96, 40}, {1, 0.5f}), "0", 24,
                     TextAnchor::MiddleRight, true, kAccent);
    return r;
}

}  // namespace

void LoadGarage(Runtime& rt) {
    // The menu scene is looked up first because it may not be registered. The return matters:
    // without it the run scene would be requested as well. The fallback keeps a garage button from
    // leading nowhere.
    if (rt.HasScene(kMenuSceneName)) {
        rt.LoadScene(kMenuSceneBuildIndex);
        return;
    }
    host::Log::Warning("No garage in this build yet: the run starts again");
    rt.LoadScene(kRunSceneBuildIndex);
}

namespace {

// Fits LoadGarage to listeners that are bound to a UIManager. The argument is not needed, and the
// runtime is fetched at the time of the press.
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
    // Popup returns the panel and sets card to the surface the widgets stand on. Widgets go on the
    // card, while showing and hiding is done on the panel, which takes the card with it.
    GameObject* card = nullptr;
    GameObject* pausePanel = Popup(rt, hud, "PausePanel", {560, 440}, &card);
    Title(rt, card, T("PAUSED", "JEDA"), 160);
    PausePanel p;
    host::Button* resume = p.resume =
        GoButton(UiCaptionButton(rt, card, "ResumeButton", {0, 70}, {340, 84}, kRunGo, "play", T("RESUME", "LANJUT")));
    host::Button* pauseGarage = p.garage =
        UiCaptionButton(rt, card, "GarageButton", {0, -28}, {340, 72}, kGarage, "home", T("GARAGE", "GARASI"));
    pauseGarage->onClick.AddPersistentListener(ui, ToGarage);
    host::Button* steerBtn = p.steer = UiCaptionButton(rt, card, "SteerMethodButton", {-132, -138}, {244, 68}, kSetting,
                                             "steering-wheel", "");
    auto* steerButton = steerBtn->gameObject()->AddComponent<ButtonSteer>();
    steerButton->btn = steerBtn;
    steerButton->steerLabel = UiText(UiRect(rt, "Caption", steerBtn->gameObject(), {0.5f, 0.5f}, {20, 0}, {190, 60}),
                                     "", 24);
    // The two lists pair up by position, English and Indonesian: WHEEL and SETIR are both entry 2.
    // An entry added, removed or moved in one needs the same change in the other.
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
    // The settings panel is given the HUD, not the pause card, so hiding the pause panel does not
    // hide it; the first resume listener below does that. Resume has to exist by now, as it is
    // passed in.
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
        // A press outside normal play, such as during the game-over screen, is dropped here: the
        // run is not paused and the panel stays closed.
        if (RunState::GameState != eGameState::STATE_PLAYING) return;
        m.SetPause();
        if (pausePanel) pausePanel->SetActive(true);
    });
    // the back key resumes while the panel is open, and pauses again afterwards
    ui->pauseButton->onClick.AddPersistentListener(resume, [](host::Button& b) {
        // This relies on the listener above having run first. If it refused the pause, the resume
        // button is still inactive under its hidden panel, and the back key keeps its present
        // target instead of pointing at a button nobody can see.
        if (b.gameObject()->activeInHierarchy()) AndroidBackButtonHandler::RegisterActionButton(&b);
    });
    // Undoes the pause in order: the panel goes, the controls are switched to the chosen method,
    // and only then does the run go on, so the player has the right controls from the first
    // moment. The back key is handed to the pause button last, ready for the next pause.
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
    const bool twoWay = ChosenMode() == eGameMode::TWO_WAY;
    // Worked through for the shorter card: h = 25 gives a height of 620 - 50 = 570. The title
    // moves from 272 to 247 and stays 38 below the top edge (310 - 272 = 285 - 247); the buttons
    // move from -236 to -211 and stay 74 above the bottom. New items in the upper half need - h
    // and those in the lower half + h.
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
    // Rows are 50 apart. In TWO_WAY the bonus stands at -10, under the oncoming row at 40.
    // Otherwise it moves up to 40 - 25 = 15, right below the Parapap row at 65, and in both cases
    // the coin total follows 62 lower.
    const Row bonus =
        SummaryRow(rt, card, "BonusRow", twoWay ? -10.0f : 40 - h, T("Overtake bonus", "Bonus salip"), false);
    // The row is built in every mode, so the label pointers given to the UIManager are not null
    // even when it is hidden. Here it shares its place with the bonus row, and both would be drawn
    // over each other if it stayed active.
    if (!twoWay) opp.caption->gameObject()->parent()->SetActive(false);
    ui->distanceLabel = dist.figure;
    ui->distanceMoneyLabel = dist.money;
    ui->durationLabel = dur.figure;
    ui->durationMoneyLabel = dur.money;
    ui->parapapLabel = par.figure;
    ui->parapapMoneyLabel = par.money;
    // Unlike the other rows, this one hands over its caption too, because the caption is hidden
    // below and must be reachable to be shown again.
    ui->oppositeLabel = opp.caption;
    ui->oppositeScoreLabel = opp.figure;
    ui->oppositeMoneyLabel = opp.money;
    ui->bonusCoinLabel = bonus.money;
    // the oncoming-lane row is filled in TWO_WAY only
    opp.caption->gameObject()->SetActive(false);
    opp.figure->gameObject()->SetActive(false);
    // The parent is the coin cell, so the coin icon disappears along with the amount.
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
           TextAnchor::MiddleLeft, true, kRunSoft);
    ui->totalScoreLabel = UiText(UiRect(rt, "TotalScore", card, {0.5f, 0.5f}, {0, -140 + h}, {260, 60}), "0", 48);
    GameObject* best = UiRect(rt, "NewHighscore", card, {0.5f, 0.5f}, {200, -140 + h}, {180, 44});
    UiImage(best, "pill", glm::vec4(0.9f, 0.2f, 0.15f, 0.95f))->raycastTarget = false;
    UiImage(UiRect(rt, "Star", best, {0, 0.5f}, {24, 0}, {26, 26}), "star", kAccent)->raycastTarget = false;
    UiText(UiRect(rt, "Caption", best, {0.5f, 0.5f}, {14, 0}, {140, 40}), T("NEW BEST", "REKOR BARU"), 18);
    ui->newHighscore = best;
    // Hidden from the start, so the badge shows only once something switches it on through
    // ui->newHighscore.
    best->SetActive(false);

    GameOverPanel g;
    host::Button* retry = g.retry =
        GoButton(UiCaptionButton(rt, card, "RetryButton", {-140, -236 + h}, {250, 76}, kRunGo, "retry", T("RETRY", "ULANGI")));
    // Retry resets nothing in place: it loads the run scene again, which builds everything anew.
    // The mode is read again as well, so the card's layout suits the next run.
    retry->onClick.AddPersistentListener(ui, [](UIManager&) { Runtime::Current().LoadScene(kRunSceneBuildIndex); });
    host::Button* overGarage = g.garage =
        UiCaptionButton(rt, card, "GarageButton", {140, -236 + h}, {250, 76}, kGarage, "home", T("GARAGE", "GARASI"));
    overGarage->onClick.AddPersistentListener(ui, ToGarage);
    ui->garageButton = overGarage;
    UiKeyboardPopup(rt, over, {retry, overGarage});
    // Nothing in these builders opens this popup, so the UIManager gets the reference before it is
    // hidden.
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
                                      kRunGo);
    ok.back->signal = host::UiSignal::Go;
    const host::Ref<GameObject> missionRef(mission);
    // The listener runs long after this function has returned, so it holds its own reference and
    // tests it before use. It only hides the banner; there is no pause to lift.
    ok.button->onClick.AddPersistentListener([missionRef] {
        if (missionRef) missionRef->SetActive(false);
    });
    UiNoticeKey(rt, mission, {1, 0}, {-50, 10});
    ui->missionGO = mission;
    mission->SetActive(false);

    const PausePanel pause = BuildPausePanel(rt, hud, ui);

    // ---- countdown
    GameObject* countdown = UiRect(rt, "Countdown", hud, {0.5f, 0.5f}, {0, 60}, {210, 210});
    UiImage(countdown, "circle", glm::vec4(0.04f, 0.06f, 0.1f, 0.7f))->raycastTarget = false;
    ui->timingLabel = UiLabel(rt, countdown, "3", 110, TextAnchor::MiddleCenter, kAccent);
    countdown->SetActive(false);

    const GameOverPanel over = BuildGameOverPanel(rt, hud, ui);

    // The map is passed along so that the offers can add their own widgets to it.
    BuildEndOfRunOffers(rt, hud, ui, out);

    // the back key: pause while driving; the panels point it at their own buttons
    auto* back = rt.CreateObject("BackButtonHandler", hud)->AddComponent<AndroidBackButtonHandler>();
    back->defaultButton = ui->pauseButton;

    // These names are how scripts and RunControls find the buttons. Both panels have a garage
    // button, hence the separate "pause-garage". BuildRunScene looks up "retry" with at() and
    // takes its parent as the card for the share button, so that entry must exist and the button
    // must stay a direct child of the card.
    out["resume"] = pause.resume->gameObject();
    out["pause-garage"] = pause.garage->gameObject();
    out["steer"] = pause.steer->gameObject();
    out["steer-pos"] = pause.steerPos->gameObject();
    out["retry"] = over.retry->gameObject();
    out["garage"] = over.garage->gameObject();
    out["mission-ok"] = ok.button->gameObject();
    out["pause-settings"] = pause.settings.button->gameObject();
    // Runs last and assigns, so a settings button with a name already in the map would replace the
    // earlier entry. Names have to differ from those above.
    for (const auto& [name, button] : pause.settingsPanel.buttons) out[name] = button;
    return out;
}

}  // namespace scenes
