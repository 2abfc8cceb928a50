#include "progress/UIDashBoard.h"

#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/UIManager.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "progress/ScoreManager.h"
#include "world/GameManager.h"

#include <cstdio>

namespace {
void SetText(const host::Ref<host::Text>& label, std::string text) {
    if (label) label->text = std::move(text);
}
}  // namespace

std::string UIDashBoard::F2(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

std::string UIDashBoard::F0(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
    return buf;
}

void UIDashBoard::Start() {
    // the oncoming-lane panel, once the two-way tutorial has been played
    if (GameManager::MODE == eGameMode::TWO_WAY && host::Runtime::Current().prefs().HasKey("FinishTwoTut") &&
        oppositeLabel && oppositeLabel->gameObject()->parent())
        oppositeLabel->gameObject()->parent()->SetActive(true);
}

void UIDashBoard::Update() {
    CarControl* car = PlayerController::Car();
    if (!car || UIManager::GameState == eGameState::STATE_PAUSE || UIManager::GameState == eGameState::STATE_OVER)
        return;
    SetText(oppositeLabel, F2(ScoreManager::OppositeDistance()));
    const float speed = car->Speed();  // one integrating read, as every frame of the display
    SetText(speedLabel, F0(speed));
    SetText(distanceLabel, F2(ScoreManager::Distance()));
    SetText(parapaplabel, std::to_string(ScoreManager::Parapap()));
    SetText(highspeedLabel, F2(ScoreManager::Duration()));
}
