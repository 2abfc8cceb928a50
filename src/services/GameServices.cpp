/*
 * Forwards game-service calls to the client in Slot(), or to GooglePlayGameServices when the slot
 * is empty. The choice is made on each call, so a changed slot takes effect at once.
 */
#include "services/GameServices.h"

#include "host/StaticResets.h"
#include "services/GooglePlayGameServices.h"

#include <algorithm>
#include <limits>

bool GameServices::LoggedIn() { return Slot() ? Slot()->LoggedIn() : GooglePlayGameServices::LoggedIn(); }

void GameServices::ReportScore(const std::string& id, long long score) {
    if (Slot()) return Slot()->ReportScore(id, score);
    // This path takes an int, so the score is clamped: -5 becomes 0, and 3000000000 becomes
    // 2147483647 with a 32-bit int.
    GooglePlayGameServices::ReportScore(
        id, static_cast<int>(std::clamp<long long>(score, 0, std::numeric_limits<int>::max())));
}

void GameServices::UnlockAchievement(const std::string& id) {
    if (Slot()) return Slot()->UnlockAchievement(id);
    GooglePlayGameServices::UnlockAchievement(id);
}

void GameServices::IncrementAchievement(const std::string& id, int steps) {
    if (Slot()) return Slot()->IncrementAchievement(id, steps);
    GooglePlayGameServices::IncrementAchievement(id, steps);
}

const host::StaticReset kStatics("GameServices", &GameServices::ResetStatics);  // the client in Slot()

void GameServices::ResetStatics() {
    Slot().reset();
    GooglePlayGameServices::ResetStatics();
}
