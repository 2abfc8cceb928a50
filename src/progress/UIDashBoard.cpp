#include "progress/UIDashBoard.h"

#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/RunState.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "progress/ScoreManager.h"
#include "world/GameManager.h"
#include "world/TutorialManager.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {
// Writes only a changed text, so an unchanged figure costs no string copy.
void SetText(const host::Ref<host::Text>& label, const std::string& text) {
    if (label && label->text != text) label->text = text;
}

// Fixed-point text of v with `decimals` (0 or 2) digits after the point, as "%.*f" prints
// it. A float times 100 is exact in double, so rounding that product half to even is the
// rounding printf applies to the exact value. Out-of-range values go to printf itself.
std::string Fixed(float v, int decimals) {
    const double scale = decimals == 2 ? 100.0 : 1.0;
    const double scaled = std::fabs(static_cast<double>(v)) * scale;
    if (!std::isfinite(scaled) || scaled >= 1e15) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
        return buf;
    }
    uint64_t n = static_cast<uint64_t>(std::nearbyint(scaled));
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    for (int i = 0; i < decimals; ++i) {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    if (decimals > 0) *--p = '.';
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    if (std::signbit(v)) *--p = '-';
    return std::string(p, end);
}
}  // namespace

std::string UIDashBoard::F2(float v) { return Fixed(v, 2); }

std::string UIDashBoard::F0(float v) { return Fixed(v, 0); }

void UIDashBoard::Start() {
    // the oncoming-lane panel, once the two-way tutorial has been played
    if (GameManager::MODE == eGameMode::TWO_WAY && host::Runtime::Current().prefs().HasKey(TutorialManager::TutorialKey(eGameMode::TWO_WAY)) &&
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
