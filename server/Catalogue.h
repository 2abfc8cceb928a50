#pragma once
// The leaderboards and achievements the service knows, by the names the game reports.
// An incremental achievement unlocks after its number of steps; the others unlock at once.
#include <cstdint>
#include <string>
#include <vector>

namespace server {

struct AchievementDef {
    const char* id;
    int64_t steps;  // 0: unlocked by a single report
};

const std::vector<std::string>& Leaderboards();
const std::vector<AchievementDef>& AchievementDefs();
const AchievementDef* FindAchievement(const std::string& id);
bool IsLeaderboard(const std::string& id);

}  // namespace server
