/*
 * Holds the fixed tables of leaderboards and achievements and looks names up in them by a linear
 * scan. Each table is built on the first call and lives as long as the process, so returned
 * references and pointers stay valid.
 */
#include "Catalogue.h"

#include <algorithm>

namespace server {

const std::vector<std::string>& Leaderboards() {
    static const std::vector<std::string> boards = {
        "leaderboard_one_way",  "leaderboard_one_way_2",  "leaderboard_best_distance", "leaderboard_best_parapap",
        "leaderboard_rush_hour", "leaderboard_rush_hour_2", "leaderboard_two_way",      "leaderboard_two_way_2"};
    return boards;
}

const std::vector<AchievementDef>& AchievementDefs() {
    static const std::vector<AchievementDef> defs = {
        {"achievement_fast_n_fury", 0},       {"achievement_2_fast", 0},           {"achievement_furious_3", 0},
        {"achievement_parapap_lovers", 50},   {"achievement_parapap_mania", 500}, {"achievement_parapap_master", 1000},
        {"achievement_parapap_hunter", 100},  {"achievement_parapap_machine", 500}, {"achievement_parapap_robot", 0},
        {"achievement_bronze_medal", 0},      {"achievement_silver_medal", 0},     {"achievement_gold_medal", 0},
        {"achievement_platinum_medal", 0},
    };
    return defs;
}

// Compares the text exactly, case included, and returns null for an unknown name, which callers
// must test before reading the steps.
const AchievementDef* FindAchievement(const std::string& id) {
    for (const AchievementDef& d : AchievementDefs())
        if (id == d.id) return &d;
    return nullptr;
}

// An unknown or empty name gives false.
bool IsLeaderboard(const std::string& id) {
    const auto& b = Leaderboards();
    return std::find(b.begin(), b.end(), id) != b.end();
}

}  // namespace server
