/*
 * Adds up a run's distance, high-speed time and, in TWO_WAY, distance past kOncomingX frame by
 * frame, and derives coins and scores from those totals on request. Update does the adding, while
 * horn successes arrive through UpdateParapap or SetParapap. The static functions reach the totals
 * through _Instance, set in Awake, and the plain reads give 0 without one. Distance and duration
 * coins depend on the mode's divisors, and the save data can double coins but not scores. At game
 * over UpdateGPGS sends the results to the game services, provided a player was signed in when the
 * component was enabled.
 */
#include "driving/ScoreManager.h"

#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/RunRules.h"
#include "driving/RunState.h"
#include "host/Log.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "services/GameServices.h"
#include "services/save/SaveLoad.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

host::Ref<ScoreManager> ScoreManager::_Instance;
// A second name for the same reference, so resetting _Instance clears both at once.
host::Ref<ScoreManager>& ScoreManager::Instance = ScoreManager::_Instance;
ScoreManager::OnCalculateDistance ScoreManager::onDistance;
ScoreManager::OnCalculateOppositeDistance ScoreManager::onOpposite;
const host::StaticReset kStatics("ScoreManager", &ScoreManager::ResetStatics);

namespace {
// Truncation toward zero; values beyond the int range stop at its ends, NaN counts 0.
int Trunc(float v) {
    if (std::isnan(v)) return 0;
    // As a float, 2147483647.0f rounds up to 2^31, so >= catches the values too large for the cast
    // below.
    if (v >= 2147483647.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
int Clamp(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
// Shortest text that reads back as the same float ("85.5", "0").
std::string Num(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Divisors of the coin formulas per mode; any other mode pays like RUSH.
float DistanceDivisor() {
    // A smaller divisor pays more: a distance of 3 gives 12 in FUEL, 6 in TWO_WAY and 25 in RUSH,
    // before the factor of 3 in DistanceMoney.
    switch (RunMode::MODE) {
        case eGameMode::FUEL: return 0.25f;
        case eGameMode::TWO_WAY: return 0.5f;
        default: return 0.12f;
    }
}
float DurationDivisor() {
    switch (RunMode::MODE) {
        case eGameMode::FUEL: return 3.0f;
        case eGameMode::TWO_WAY: return 5.0f;
        default: return 1.2f;
    }
}
}  // namespace

float ScoreManager::Distance() { return _Instance ? _Instance->distance : 0.0f; }
float ScoreManager::OppositeDistance() { return _Instance ? _Instance->oppositeDistance : 0.0f; }
float ScoreManager::Duration() { return _Instance ? _Instance->highSpeedDuration : 0.0f; }
int ScoreManager::Parapap() { return _Instance ? _Instance->successParapap : 0; }
void ScoreManager::SetParapap(int value) {
    if (_Instance) _Instance->successParapap = value;
}
int ScoreManager::BonusCoin() { return _Instance ? _Instance->bonusCoin : 0; }
void ScoreManager::SetBonusCoin(int value) {
    if (_Instance) _Instance->bonusCoin = value;
}

// Save data that is not there counts as no doubling.
int ScoreManager::Multiplier() { return SaveLoad::data && SaveLoad::data->multiPlier2X ? 2 : 1; }

int ScoreManager::DistanceMoney() {
    // In FUEL a distance of 1.3 gives 5.2, then 15.6, cut to 15. The multiplier comes after the
    // cut, so doubled coins are 30, not 31.
    const float perK = Distance() / DistanceDivisor();  // divide first
    return Clamp(int64_t{Multiplier()} * Trunc(perK * 3.0f));
}
// Ten seconds in RUSH give 8.33, cut to 8, or 16 when doubled.
int ScoreManager::DurationMoney() { return Clamp(int64_t{Multiplier()} * Trunc(Duration() / DurationDivisor())); }
int ScoreManager::ParapapMoney() { return Clamp(int64_t{Parapap()} * Multiplier() * kParapapCoins); }
int ScoreManager::OppositeMoney() {
    // the doubling comes before the truncation
    return Trunc(OppositeDistance() * kOppositeCoins * static_cast<float>(Multiplier()));
}

int ScoreManager::DistanceScore() { return Trunc(Distance() * kDistanceScore); }
int ScoreManager::DurationScore() { return Trunc(Duration() * kDurationScore); }
int ScoreManager::OppoSiteScore() { return Trunc(OppositeDistance() * kOppositeScore); }
int ScoreManager::ParapapScore() { return Clamp(int64_t{Parapap()} * kParapapScore); }
int ScoreManager::TotalScore() {
    // Summed in 64 bits, since parts that each stop at the int limit could overflow together;
    // Clamp brings the sum back into range.
    int64_t total = int64_t{DistanceScore()} + int64_t{ParapapScore()} + DurationScore();
    if (RunMode::MODE == eGameMode::TWO_WAY) total += OppoSiteScore();
    return Clamp(total);
}

bool ScoreManager::UpdateParapap(int value) {
    CarControl* car = PlayerController::Car();
    if (!_Instance || !car) return false;
    // The comparison is strict: a horn success at exactly the threshold speed is refused and the
    // count stays as it was.
    if (car->Speed() > static_cast<float>(_Instance->parapapSpeedThreshold)) {
        _Instance->successParapap = Clamp(int64_t{_Instance->successParapap} + value);
        return true;
    }
    return false;
}

void ScoreManager::UpdateGPGS() {
    if (!_Instance) return;
    ScoreManager& s = *_Instance;
    host::Log::Info("Update GPGS");
    host::Log::Info("Highest Speed " + Num(s.highestSpeed));
    // The tiers are tested separately, so a top speed of 95 unlocks the first two in one report.
    if (s.highestSpeed >= 80.0f) GameServices::UnlockAchievement(GPGSIds::achievement_fast_n_fury);
    if (s.highestSpeed >= 90.0f) GameServices::UnlockAchievement(GPGSIds::achievement_2_fast);
    if (s.highestSpeed >= 100.0f) GameServices::UnlockAchievement(GPGSIds::achievement_furious_3);

    const int parapap = Parapap();
    host::Log::Info("Parapap " + std::to_string(parapap));
    GameServices::IncrementAchievement(GPGSIds::achievement_parapap_lovers, parapap);
    GameServices::IncrementAchievement(GPGSIds::achievement_parapap_mania, parapap);
    GameServices::IncrementAchievement(GPGSIds::achievement_parapap_master, parapap);

    host::Log::Info("Success Parapap " + std::to_string(s.successParapap));
    // The nested tests add tiers on top of the increments above: a count of 60 passes 60 to both
    // hunter and machine and stops short of the last test.
    if (s.successParapap > 24) {
        GameServices::IncrementAchievement(GPGSIds::achievement_parapap_hunter, parapap);
        if (s.successParapap >= 50) {
            GameServices::IncrementAchievement(GPGSIds::achievement_parapap_machine, parapap);
            if (s.successParapap >= 100) GameServices::IncrementAchievement(GPGSIds::achievement_parapap_mania, parapap);
        }
    }

    const int total = TotalScore();
    host::Log::Info("Total Score " + std::to_string(total));
    // These add up as well: a total of 12000 unlocks bronze, silver and gold.
    if (total >= 1000) GameServices::UnlockAchievement(GPGSIds::achievement_bronze_medal);
    if (total >= 5000) GameServices::UnlockAchievement(GPGSIds::achievement_silver_medal);
    if (total >= 10000) GameServices::UnlockAchievement(GPGSIds::achievement_gold_medal);
    if (total >= 15000) GameServices::UnlockAchievement(GPGSIds::achievement_platinum_medal);

    host::Log::Info("Distance " + Num(Distance()));
    GameServices::ReportScore(GPGSIds::leaderboard_best_parapap, parapap);
    GameServices::ReportScore(GPGSIds::leaderboard_best_distance, Trunc(Distance()));
    const char* board = RunMode::MODE == eGameMode::FUEL   ? GPGSIds::leaderboard_one_way_2
                        : RunMode::MODE == eGameMode::RUSH ? GPGSIds::leaderboard_rush_hour_2
                                                               : GPGSIds::leaderboard_two_way_2;
    GameServices::ReportScore(board, total);
}

void ScoreManager::Awake() { _Instance = this; }

void ScoreManager::OnEnable() {
    // only a player signed in when the run starts gets the game-over report
    if (GameServices::LoggedIn()) {
        // The handler captures nothing and finds the component through _Instance when the event is
        // raised; passing this ties it to the Remove calls below.
        RunOver::OnGameOver.Add(this, [] { UpdateGPGS(); });
        gpgsRegistered_ = true;
    }
}

void ScoreManager::OnDisable() {
    // Removed whenever it was added, signed in or not: a handler left behind would report
    // a later run twice.
    if (gpgsRegistered_) {
        RunOver::OnGameOver.Remove(this);
        gpgsRegistered_ = false;
    }
}

void ScoreManager::OnDestroy() {
    // The flag is already down if OnDisable removed the handler, so nothing is removed twice.
    if (gpgsRegistered_) RunOver::OnGameOver.Remove(this);
    gpgsRegistered_ = false;
}

void ScoreManager::Update() {
    // Game time runs on through a pause, so without this return the distance and high-speed time
    // would keep growing.
    if (RunState::GameState == eGameState::STATE_OVER || RunState::GameState == eGameState::STATE_PAUSE) return;
    CarControl* car = PlayerController::Car();
    // Driving during the tutorial's lessons adds nothing to the totals.
    if (!car || !TutorialState::finishTut) return;

    const float dt = host::Time::deltaTime();
    const float speed = car->Speed();
    distanceIncrement = (dt / kDistanceUnit) * speed;
    distance += distanceIncrement;
    // Listeners here find distance already including this step, whereas onOpposite below is raised
    // before oppositeDistance grows.
    if (onDistance.HasListeners()) onDistance.Raise(distanceIncrement);

    if (RunMode::MODE == eGameMode::TWO_WAY && car->transform().position().x > kOncomingX) {
        if (onOpposite.HasListeners()) onOpposite.Raise(distanceIncrement);
        oppositeDistance += distanceIncrement;
    }

    // Time counts from the threshold itself. The top speed is recorded only inside this branch, so
    // a run that stays below the threshold leaves highestSpeed untouched.
    if (car->Speed() >= highspeedThreshold) {
        highSpeedDuration += dt;
        if (car->speed > highestSpeed) highestSpeed = car->speed;
    }
}

void ScoreManager::ResetStatics() {
    _Instance.reset();
    onDistance.Clear();
    onOpposite.Clear();
}
