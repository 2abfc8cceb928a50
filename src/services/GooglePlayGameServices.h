#pragma once
// The game-services account: signs in when a scene starts unless the player declined
// before, remembers the outcome ("YESGPGS", "NOGPGS"), reports the three best scores after
// each sign-in, and offers the reports and the achievement and leaderboard screens.
// Talks to the runtime's game-services client, whose callbacks run on the main thread.
#include "host/Event.h"
#include "host/Object.h"
#include "host/PlayGames.h"
#include "host/UiWidgets.h"

#include <chrono>
#include <string>

class GooglePlayGameServices : public host::Behaviour<GooglePlayGameServices> {
public:
    using OnLoggedIn = host::Event<>;

    static GooglePlayGameServices* _Instance;
    host::Ref<host::Text> debugLabel;
    std::chrono::system_clock::time_point totalPlayTime;
    bool authenticated = false;

    // authenticated of the newest component; once it is gone, what it last was.
    static bool LoggedIn();
    static void ReportScore(const std::string& id, int score);
    static void UnlockAchievement(const std::string& id);
    static void IncrementAchievement(const std::string& id, int value);
    // Open the service's screens, signing in first when needed.
    void ShowAchievements();
    void ShowLeaderboard();

    // The sign-in callback.
    void SignIn(host::SignInStatus status);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void ResetStatics();

private:
    void Authenticate();
    void SetDebug(const std::string& text);
    // The leaderboards that get the per-mode best scores, with their preference keys.
    static void ReportHighScores();

    OnLoggedIn onLoggedIn;
    static bool lastLoggedIn_;
};
