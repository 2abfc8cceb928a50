/*
 * Lays out two mission panels and hands their changing texts to the components that show them.
 * Each builder creates a background, adds the component to that same object, then stores in it
 * pointers to the labels it will need; fixed captions, icons and slashes are not kept. The
 * mission's own figures are not written here, so those labels start empty.
 */
#include "scenes/MissionPanels.h"

#include "progress/MissionDashboard.h"
#include "progress/MissionUIManager.h"
#include "scenes/Look.h"
#include "scenes/WidgetKit.h"

using host::GameObject;
using host::Runtime;
using host::TextAnchor;

namespace scenes {

using namespace look;  // the colours: scenes/Look.h

namespace {

// Makes a label with no text yet. Colour comes before weight here, the reverse of UiText, so
// arguments can't be copied across unchanged.
host::Text* Figure(GameObject* g, int size, TextAnchor align, glm::vec4 colour = glm::vec4(1.0f), bool bold = true) {
    return UiText(g, "", size, align, bold, colour);
}
}  // namespace

MissionDashboard* BuildMissionDashboard(Runtime& rt, GameObject* hud) {
    // The top edge lies 182 down: the chips above start at 132 and are 40 high, which leaves 10
    // free. LayOutHudForShapes finds this panel by its name.
    GameObject* g = UiRect(rt, "MissionDashboard", hud, {0, 1}, {24, -182}, {300, 62}, {0, 1});
    UiImage(g, "rounded", kMissionCard)->raycastTarget = false;
    UiImage(UiRect(rt, "Icon", g, {0, 0.5f}, {28, 0}, {30, 30}), "trophy", kAccent)->raycastTarget = false;
    auto* d = g->AddComponent<MissionDashboard>();
    d->desc = Figure(UiRect(rt, "Desc", g, {0, 1}, {54, -4}, {236, 26}, {0, 1}), 17, TextAnchor::MiddleLeft, kRunSoft,
                     false);
    // Right-aligned and ending at 164, with the slash from 166 to 186 and the target left-aligned
    // from 188, so both numbers stay close to the slash at any length.
    d->progress = Figure(UiRect(rt, "Progress", g, {0, 0}, {54, 4}, {110, 30}, {0, 0}), 22, TextAnchor::MiddleRight);
    UiText(UiRect(rt, "Slash", g, {0, 0}, {166, 4}, {20, 30}, {0, 0}), "/", 22, TextAnchor::MiddleCenter, true, kRunSoft);
    d->target = Figure(UiRect(rt, "Target", g, {0, 0}, {188, 4}, {100, 30}, {0, 0}), 22, TextAnchor::MiddleLeft, kAccent);
    return d;
}

MissionUIManager* BuildMissionMenuPanel(Runtime& rt, GameObject* parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
    GameObject* g = UiRect(rt, "MissionPanel", parent, anchor, pos, size);
    UiImage(g, "panel", kMissionMenuCard)->raycastTarget = false;
    UiImage(UiFill(rt, "Border", g), "panel-border", glm::vec4(1.0f, 0.82f, 0.3f, 0.35f))->raycastTarget = false;
    auto* m = g->AddComponent<MissionUIManager>();
    const float w = size.x, h = size.y;
    UiText(UiRect(rt, "Caption", g, {0, 1}, {20, -12}, {w * 0.5f, 30}, {0, 1}), Words{"DAILY MISSION", "MISI HARIAN"}, 22,
           TextAnchor::MiddleLeft, true, kAccent);
    UiImage(UiRect(rt, "ClockIcon", g, {1, 1}, {-126, -14}, {24, 24}, {1, 1}), "clock", kRunSoft)->raycastTarget = false;
    m->countDown = Figure(UiRect(rt, "CountDown", g, {1, 1}, {-16, -10}, {106, 30}, {1, 1}), 20, TextAnchor::MiddleRight,
                          kRunSoft);
    // At a height of 200 this box is 52 high and ends 88 above the foot, 10 clear of the progress
    // row. Under a height of about 187 the two would overlap.
    m->type = Figure(UiRect(rt, "Type", g, {0.5f, 1}, {0, -60}, {w - 40, h * 0.26f}, {0.5f, 1}), 22,
                     TextAnchor::MiddleLeft);
    UiText(UiRect(rt, "ProgressCaption", g, {0, 0}, {20, 50}, {w * 0.35f, 28}, {0, 0}), Words{"PROGRESS", "PROGRES"}, 18,
           TextAnchor::MiddleLeft, false, kRunSoft);
    m->progress = Figure(UiRect(rt, "Progress", g, {0, 0}, {20 + w * 0.35f, 50}, {80, 28}, {0, 0}), 20,
                         TextAnchor::MiddleRight);
    UiText(UiRect(rt, "Slash", g, {0, 0}, {104 + w * 0.35f, 50}, {16, 28}, {0, 0}), "/", 20, TextAnchor::MiddleCenter,
           true, kRunSoft);
    m->target = Figure(UiRect(rt, "Target", g, {0, 0}, {122 + w * 0.35f, 50}, {80, 28}, {0, 0}), 20,
                       TextAnchor::MiddleLeft, kAccent);
    UiText(UiRect(rt, "PrizeCaption", g, {0, 0}, {20, 14}, {w * 0.35f, 28}, {0, 0}), Words{"PRIZE", "HADIAH"}, 18,
           TextAnchor::MiddleLeft, false, kRunSoft);
    UiImage(UiRect(rt, "CoinIcon", g, {0, 0}, {20 + w * 0.35f, 16}, {24, 24}, {0, 0}), "coin", glm::vec4(1.0f))
        ->raycastTarget = false;
    m->prize = Figure(UiRect(rt, "Prize", g, {0, 0}, {50 + w * 0.35f, 14}, {100, 28}, {0, 0}), 20, TextAnchor::MiddleLeft,
                      kAccent);
    GameObject* done = UiRect(rt, "Complete", g, {1, 0}, {-16, 14}, {150, 36}, {1, 0});
    host::Image* pill = UiImage(done, "pill", kMissionDone);
    pill->raycastTarget = false;
    pill->signal = host::UiSignal::Done;
    // a tick before the word: done is told by shape and text, not by the green alone
    UiImage(UiRect(rt, "Tick", done, {0, 0.5f}, {22, 0}, {22, 22}), "check", glm::vec4(1.0f))->raycastTarget = false;
    UiText(UiRect(rt, "Caption", done, {0.5f, 0.5f}, {14, 0}, {118, 36}), Words{"COMPLETE!", "SELESAI!"}, 18);
    // Hides the tick and caption too, so m->complete is the one switch for the whole marker.
    done->SetActive(false);
    m->complete = done;
    return m;
}

}  // namespace scenes
