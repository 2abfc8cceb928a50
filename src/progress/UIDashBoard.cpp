#include "progress/UIDashBoard.h"

#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/RunRules.h"
#include "driving/RunState.h"
#include "driving/ScoreManager.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {
// Writes only a changed text, so an unchanged figure costs no string copy.
void SetText(const host::Ref<host::Text>& label, const std::string& text) {
    if (label && label->text != text) label->text = text;
}

}  // namespace

void UIDashBoard::Start() {
    // the oncoming-lane panel, once the two-way tutorial has been played
    if (RunMode::MODE == eGameMode::TWO_WAY && TutorialDone(eGameMode::TWO_WAY) &&
        oppositeLabel && oppositeLabel->gameObject()->parent())
        oppositeLabel->gameObject()->parent()->SetActive(true);
}

void UIDashBoard::Update() {
    CarControl* car = PlayerController::Car();
    if (!car || RunState::GameState == eGameState::STATE_PAUSE || RunState::GameState == eGameState::STATE_OVER)
        return;
    if (oppositeLabel) SetText(oppositeLabel, F2(ScoreManager::OppositeDistance()));
    const float speed = car->Speed();  // one integrating read every frame, shown or not
    if (speedLabel) SetText(speedLabel, F0(speed));
    if (distanceLabel) SetText(distanceLabel, F2(ScoreManager::Distance()));
    if (parapaplabel) SetText(parapaplabel, std::to_string(ScoreManager::Parapap()));
    if (highspeedLabel) SetText(highspeedLabel, F2(ScoreManager::Duration()));
}
