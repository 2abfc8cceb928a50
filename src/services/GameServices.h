#pragma once
// The play-games reports as the run's score sees them: achievements and leaderboards by
// identifier. They go to GooglePlayGameServices (and through it to the runtime's
// game-services client) unless a test sets a recording client of its own.
#include <memory>
#include <string>
#include <vector>

// Names of the leaderboards and achievements; the identifiers are deployment configuration.
namespace GPGSIds {
inline constexpr const char* leaderboard_one_way = "leaderboard_one_way";
inline constexpr const char* leaderboard_one_way_2 = "leaderboard_one_way_2";
inline constexpr const char* leaderboard_best_distance = "leaderboard_best_distance";
inline constexpr const char* leaderboard_best_parapap = "leaderboard_best_parapap";
inline constexpr const char* leaderboard_rush_hour = "leaderboard_rush_hour";
inline constexpr const char* leaderboard_rush_hour_2 = "leaderboard_rush_hour_2";
inline constexpr const char* leaderboard_two_way = "leaderboard_two_way";
inline constexpr const char* leaderboard_two_way_2 = "leaderboard_two_way_2";
inline constexpr const char* achievement_fast_n_fury = "achievement_fast_n_fury";
inline constexpr const char* achievement_2_fast = "achievement_2_fast";
inline constexpr const char* achievement_furious_3 = "achievement_furious_3";
inline constexpr const char* achievement_parapap_lovers = "achievement_parapap_lovers";
inline constexpr const char* achievement_parapap_mania = "achievement_parapap_mania";
inline constexpr const char* achievement_parapap_master = "achievement_parapap_master";
inline constexpr const char* achievement_parapap_hunter = "achievement_parapap_hunter";
inline constexpr const char* achievement_parapap_machine = "achievement_parapap_machine";
inline constexpr const char* achievement_parapap_robot = "achievement_parapap_robot";
inline constexpr const char* achievement_bronze_medal = "achievement_bronze_medal";
inline constexpr const char* achievement_silver_medal = "achievement_silver_medal";
inline constexpr const char* achievement_gold_medal = "achievement_gold_medal";
inline constexpr const char* achievement_platinum_medal = "achievement_platinum_medal";
}  // namespace GPGSIds

class GameServicesClient {
public:
    virtual ~GameServicesClient() = default;
    virtual bool LoggedIn() const = 0;
    virtual void ReportScore(const std::string& id, long long score) = 0;
    virtual void UnlockAchievement(const std::string& id) = 0;
    virtual void IncrementAchievement(const std::string& id, int steps) = 0;
};

// Keeps every call in order, as "kind id value" records.
class RecordingGameServices : public GameServicesClient {
public:
    struct Call {
        enum Kind { Score, Unlock, Increment } kind;
        std::string id;
        long long value = 0;
        bool operator==(const Call&) const = default;
    };
    bool loggedIn = false;
    std::vector<Call> calls;

    bool LoggedIn() const override { return loggedIn; }
    void ReportScore(const std::string& id, long long score) override { calls.push_back({Call::Score, id, score}); }
    void UnlockAchievement(const std::string& id) override { calls.push_back({Call::Unlock, id, 0}); }
    void IncrementAchievement(const std::string& id, int steps) override {
        calls.push_back({Call::Increment, id, steps});
    }
};

// The reports go to GooglePlayGameServices unless a client is set.
class GameServices {
public:
    static void SetClient(std::shared_ptr<GameServicesClient> client) { Slot() = std::move(client); }
    static bool LoggedIn();
    static void ReportScore(const std::string& id, long long score);
    static void UnlockAchievement(const std::string& id);
    static void IncrementAchievement(const std::string& id, int steps);
    // Forgets the set client and the sign-in state (each test starts clean).
    static void ResetStatics();

private:
    static std::shared_ptr<GameServicesClient>& Slot() {
        static std::shared_ptr<GameServicesClient> client;
        return client;
    }
};
