/*
 * Copies the run's coins and remaining time into their text widgets during play, skipping a widget
 * that is not set.
 */
#include "driving/RunHudFigures.h"

#include "driving/RunState.h"
#include "driving/UIManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

void RunHudFigures::Update() {
    if (RunState::GameState != eGameState::STATE_PLAYING) return;  // held still while paused
    if (coins) coins->text = std::to_string(UIManager::TotalMoney());
    if (clock && ui) {
        // Rounded up, so 0.2 s left still shows 0:01 and 0:00 appears only at zero.
        const int s = static_cast<int>(std::ceil(std::max(ui->TimeLeft(), 0.0f)));
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
        clock->text = buf;
    }
}
