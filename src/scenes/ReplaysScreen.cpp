/*
 * Builds the opener button and a popup of replay rows, and connects both to one ReplayListPanel.
 * That component receives the popup, the rows and the labels, and the buttons call its Open, Play,
 * ToggleGhost and Close. Texts that change are left blank here, and the popup is hidden once it is
 * complete.
 */
#include "scenes/ReplaysScreen.h"

#include "replay/ReplayListPanel.h"
#include "scenes/Look.h"
#include "scenes/WidgetKit.h"

using host::GameObject;
using host::Runtime;

namespace scenes {

using namespace look;  // the colours: scenes/Look.h

void BuildReplaysScreen(Runtime& rt, GameObject* canvas) {
    // the opener: a round button at the end of the garage's bottom row of game-service
    // buttons, with its name under it
    GameObject* holder =
        UiRect(rt, "Replays", canvas, glm::vec2(0.0f), glm::vec2(370, 22), glm::vec2(76, 76), glm::vec2(0.0f));
    host::Button* opener = UiIconButton(rt, holder, "garage-replays", glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(76),
                                        "circle", "play")
                               .button;

    GameObject* card = nullptr;
    GameObject* popup = Popup(rt, canvas, "ReplaysScreen", glm::vec2(860, 660), &card);
    // Sits on the button's holder and not in the popup, so switching the popup off does not switch
    // this component off.
    auto* list = holder->AddComponent<ReplayListPanel>();
    list->panel = popup;
    Title(rt, card, T("REPLAYS", "TAYANGAN ULANG"), 280);
    list->statusLabel = UiText(UiRect(rt, "Status", card, glm::vec2(0.5f), glm::vec2(0, 228), glm::vec2(800, 36)), "",
                               22, host::TextAnchor::MiddleCenter, false, kServiceSoft);
    std::vector<host::Button*> keys;
    // Rows are 50 high and 58 apart: the first is centred at 172, the second at 114. Up to seven
    // stay above the bottom buttons, whose tops are at -253; an eighth would reach down to -259.
    for (int i = 0; i < ReplayListPanel::kRows; ++i) {
        const std::string name = "replay-" + std::to_string(i + 1);
        host::Button* row = UiCaptionButton(rt, card, name, glm::vec2(0, 172.0f - 58.0f * static_cast<float>(i)),
                                            glm::vec2(780, 50), kReplayRow, "play", "");
        // Play gets the row's index from 0, though the button's name counts from 1. Both rows and
        // rowLabels grow once per turn, so one index means the same row in each.
        row->onClick.AddPersistentListener(list, &ReplayListPanel::Play, i);
        list->rows.emplace_back(row);
        // the caption the button made is the row's text
        list->rowLabels.emplace_back(UiText(UiRect(rt, "Text", row->gameObject(), glm::vec2(0.5f), glm::vec2(30, 0),
                                                   glm::vec2(680, 50)),
                                            "", 24, host::TextAnchor::MiddleLeft, false, glm::vec4(1.0f)));
        keys.push_back(row);
    }
    host::Button* close = UiCaptionButton(rt, card, "replays-close", glm::vec2(150, -283), glm::vec2(240, 60), kClose,
                                          "close", T("CLOSE", "TUTUP"));
    // the ghost of the best run, on or off: a setting of the replays
    host::Button* ghost = UiCaptionButton(rt, card, "replays-ghost", glm::vec2(-150, -283), glm::vec2(300, 60), kReplayRow,
                                          "", "");
    list->ghostLabel = UiText(UiRect(rt, "Text", ghost->gameObject(), glm::vec2(0.5f), glm::vec2(0.0f),
                                     glm::vec2(280, 50)),
                              "", 24, host::TextAnchor::MiddleCenter, false, glm::vec4(1.0f));
    ghost->onClick.AddPersistentListener(list, &ReplayListPanel::ToggleGhost);
    close->onClick.AddPersistentListener(list, &ReplayListPanel::Close);
    opener->onClick.AddPersistentListener(list, &ReplayListPanel::Open);
    // Puts close in front, so the keyboard list runs close, the rows from top to bottom, then
    // ghost.
    keys.insert(keys.begin(), close);
    keys.push_back(ghost);
    UiKeyboardPopup(rt, popup, keys);
    ClosesWith(popup, close);
    popup->SetActive(false);
}

}  // namespace scenes
