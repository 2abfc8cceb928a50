/*
 * Signs the player in to the platform's game service when a scene starts, and passes scores and
 * achievements on to the runtime's client. Start begins the sign-in, whose answer comes back in
 * SignIn; that stores the outcome, sends the best scores and raises onLoggedIn. The screen
 * requests use that event to open their screen after a late sign-in. The static calls work without
 * a component, and LoggedIn then falls back on the state the last one left behind.
 */
#include "services/GooglePlayGameServices.h"

#include "host/DateTime.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "services/GameServices.h"

#include <cstdio>
#include <ctime>

using host::Log;
using host::SignInStatus;

GooglePlayGameServices* GooglePlayGameServices::_Instance = nullptr;
bool GooglePlayGameServices::lastLoggedIn_ = false;
const host::StaticReset kStatics("GooglePlayGameServices", &GooglePlayGameServices::ResetStatics);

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

// Without a live component the answer is the one OnDestroy saved.
bool GooglePlayGameServices::LoggedIn() { return _Instance ? _Instance->authenticated : lastLoggedIn_; }

void GooglePlayGameServices::ReportScore(const std::string& id, int score) {
    Client().ReportScore(score, id, [](bool ok) { Log::Info(ok ? "Successfully report score." : "Failed to report score."); });
}

void GooglePlayGameServices::UnlockAchievement(const std::string& id) {
    // Progress is a percentage, so 100.0 unlocks the achievement in one step.
    Client().ReportProgress(id, 100.0, [](bool ok) { Log::Info(ok ? "Achievement Unlocked." : "Failed to unlock achievement."); });
}

void GooglePlayGameServices::IncrementAchievement(const std::string& id, int value) {
    Client().IncrementAchievement(id, value, [](bool) {});
}

void GooglePlayGameServices::Awake() {
    _Instance = this;
    // A new component counts as signed out until its own sign-in succeeds, whatever the previous
    // scene's state was.
    lastLoggedIn_ = false;
}

void GooglePlayGameServices::OnDestroy() {
    // When a newer component has already taken over in Awake, the older one must not overwrite its
    // state.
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
        if (const auto stored = host::ParseDateTime(prefs.GetString("TotalPlaytime", ""))) {
            totalPlayTime = *stored;
        } else {
            Log::Warning("TotalPlaytime: stored text is not a date-time");
            totalPlayTime = rt.Now();
        }
    } else {
        // The first start's time is stored once and read back later, so this is a point in time
        // and not a duration.
        totalPlayTime = rt.Now();
        prefs.SetString("TotalPlaytime", host::FormatDateTime(totalPlayTime, host::DateTimeForm::T));
    }
    // The mere presence of "NOGPGS" stops the automatic sign-in; its value is not read. The Show
    // methods still call Authenticate.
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
        // A failure counts as a refusal only if no sign-in ever succeeded. With "YESGPGS" stored,
        // the next start tries again.
        if (!prefs.HasKey("YESGPGS")) prefs.SetInt("NOGPGS", 1);
        Log::Info("Failed to login.");
        authenticated = false;
        SetDebug("Failed to login");
        return;
    }
    prefs.SetInt("YESGPGS", 1);
    if (prefs.HasKey("NOGPGS")) prefs.DeleteKey("NOGPGS");
    ReportHighScores();
    // Must be set before the event is raised: the listeners call ShowAchievements or
    // ShowLeaderboard, which would start another sign-in if LoggedIn were still false.
    authenticated = true;
    if (onLoggedIn.HasListeners()) onLoggedIn.Raise();
    Log::Info("Successfully login.");
    SetDebug("Successfully login");
}

void GooglePlayGameServices::ReportHighScores() {
    // A mode without a stored best score is reported as 0.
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
    // Uses 2 where ShowAchievements uses 1, so the two requests stay separate listeners.
    onLoggedIn.Add(this, [this] { ShowLeaderboard(); }, 2);
    Authenticate();
}

void GooglePlayGameServices::ResetStatics() {
    _Instance = nullptr;
    lastLoggedIn_ = false;
}
