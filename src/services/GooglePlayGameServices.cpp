#include "services/GooglePlayGameServices.h"

#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "services/GameServices.h"

#include <cstdio>
#include <ctime>

using host::Log;
using host::SignInStatus;

GooglePlayGameServices* GooglePlayGameServices::_Instance = nullptr;
bool GooglePlayGameServices::lastLoggedIn_ = false;

namespace {

host::PlayGamesClient& Client() { return host::Runtime::Current().playGames(); }
host::PrefStore& Prefs() { return host::Runtime::Current().prefs(); }

struct HighScoreBoard {
    const char* key;
    const char* board;
};
// In the order they are reported.
constexpr HighScoreBoard kHighScoreBoards[] = {
    {"Highscore", GPGSIds::leaderboard_one_way_2},
    {"HighscoreRush", GPGSIds::leaderboard_rush_hour_2},
    {"HighscoreTwo", GPGSIds::leaderboard_two_way_2},
};

// Which component a callback belongs to, so a callback that arrives after its scene was
// left does nothing.
host::Ref<GooglePlayGameServices> Self(GooglePlayGameServices* c) { return host::Ref<GooglePlayGameServices>(c); }

}  // namespace

std::string GooglePlayGameServices::DateTimeText(std::chrono::system_clock::time_point t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&secs, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
    return buf;
}

bool GooglePlayGameServices::ParseDateTime(const std::string& text, std::chrono::system_clock::time_point& out) {
    std::tm tm{};
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &tail) != 6)
        return false;
    const int day = tm.tm_mday;
    if (tm.tm_mon < 1 || tm.tm_mon > 12 || day < 1 || day > 31 || tm.tm_hour < 0 || tm.tm_hour > 23 ||
        tm.tm_min < 0 || tm.tm_min > 59 || tm.tm_sec < 0 || tm.tm_sec > 60)
        return false;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == -1 || tm.tm_mday != day) return false;
    out = std::chrono::system_clock::from_time_t(t);
    return true;
}

bool GooglePlayGameServices::LoggedIn() { return _Instance ? _Instance->authenticated : lastLoggedIn_; }

void GooglePlayGameServices::ReportScore(const std::string& id, int score) {
    Client().ReportScore(score, id, [](bool ok) { Log::Info(ok ? "Successfully report score." : "Failed to report score."); });
}

void GooglePlayGameServices::UnlockAchievement(const std::string& id) {
    Client().ReportProgress(id, 100.0, [](bool ok) { Log::Info(ok ? "Achievement Unlocked." : "Failed to unlock achievement."); });
}

void GooglePlayGameServices::IncrementAchievement(const std::string& id, int value) {
    Client().IncrementAchievement(id, value, [](bool) {});
}

void GooglePlayGameServices::Awake() {
    _Instance = this;
    lastLoggedIn_ = false;
}

void GooglePlayGameServices::OnDestroy() {
    if (_Instance == this) {
        lastLoggedIn_ = authenticated;
        _Instance = nullptr;
    }
}

void GooglePlayGameServices::Start() {
    Client().Activate();
    host::PrefStore& prefs = Prefs();
    const host::Runtime& rt = host::Runtime::Current();
    if (prefs.HasKey("TotalPlaytime")) {
        // A text that does not read as a date (say, written by another version) keeps its
        // place in the store and does not stop the sign-in.
        if (!ParseDateTime(prefs.GetString("TotalPlaytime", ""), totalPlayTime)) {
            Log::Warning("TotalPlaytime: stored text is not a date-time");
            totalPlayTime = rt.Now();
        }
    } else {
        totalPlayTime = rt.Now();
        prefs.SetString("TotalPlaytime", DateTimeText(totalPlayTime));
    }
    if (LoggedIn() || prefs.HasKey("NOGPGS")) return;
    Authenticate();
}

void GooglePlayGameServices::Authenticate() {
    Client().Authenticate([self = Self(this)](SignInStatus status) {
        if (self) self->SignIn(status);
    });
}

void GooglePlayGameServices::SetDebug(const std::string& text) {
    if (_Instance && _Instance->debugLabel) _Instance->debugLabel->text = text;
}

void GooglePlayGameServices::SignIn(SignInStatus status) {
    SetDebug("sign in");
    host::PrefStore& prefs = Prefs();
    if (status != SignInStatus::Success) {
        if (!prefs.HasKey("YESGPGS")) prefs.SetInt("NOGPGS", 1);
        Log::Info("Failed to login.");
        authenticated = false;
        SetDebug("Failed to login");
        return;
    }
    prefs.SetInt("YESGPGS", 1);
    if (prefs.HasKey("NOGPGS")) prefs.DeleteKey("NOGPGS");
    ReportHighScores();
    authenticated = true;
    if (onLoggedIn.HasListeners()) onLoggedIn.Raise();
    Log::Info("Successfully login.");
    SetDebug("Successfully login");
}

void GooglePlayGameServices::ReportHighScores() {
    for (const HighScoreBoard& b : kHighScoreBoards) ReportScore(b.board, Prefs().GetInt(b.key, 0));
}

void GooglePlayGameServices::ShowAchievements() {
    if (LoggedIn()) {
        Client().ShowAchievementsUI();
        return;
    }
    // Opens the screen once the sign-in succeeds; the subscription stays for the
    // component's life, as one listener (a second request does not open it twice).
    onLoggedIn.Add(this, [this] { ShowAchievements(); }, 1);
    Authenticate();
}

void GooglePlayGameServices::ShowLeaderboard() {
    if (LoggedIn()) {
        Client().ShowLeaderboardUI();
        return;
    }
    onLoggedIn.Add(this, [this] { ShowLeaderboard(); }, 2);
    Authenticate();
}

void GooglePlayGameServices::ResetStatics() {
    _Instance = nullptr;
    lastLoggedIn_ = false;
}
