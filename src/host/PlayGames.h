#pragma once
// The game-services client: sign-in, score and achievement reports, and the achievements
// and leaderboard screens. Every callback reaches the game through the runtime's main-thread
// queue (at the start of a frame), never from inside the call that started it.
//
// Beyond the calls a phone's client offers, the desktop client lets the game draw what a
// phone's client would draw itself: the sign-in popup (e-mail and password) and the
// leaderboard and achievement screens, which it asks for through the hooks below.
#include "host/MainThreadQueue.h"

#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host {

enum class SignInStatus { Success, Canceled, NotAvailable, NetworkError, Failed };

struct LeaderboardEntry {
    int64_t rank = 0;
    std::string name;
    int64_t score = 0;
    std::string replay;  // the service's id of the replay of this entry's proven run; empty: none kept
};

// A replay file downloaded from the service (LoadReplay).
struct ReplayDownload {
    bool ok = false;
    bool gone = false;   // the service keeps it no longer (the entry left the top ten)
    std::string bytes;   // the file, when ok
    std::string error;   // why not, when !ok
};

struct LeaderboardPage {
    bool ok = false;
    std::string error;  // why not, when !ok
    std::vector<LeaderboardEntry> entries;
    std::optional<LeaderboardEntry> player;  // the signed-in player's own place
};

struct AchievementEntry {
    std::string id;
    int64_t steps = 0;
    int64_t total = 0;  // 0: unlocked by a single report
    bool unlocked = false;
};

struct AchievementList {
    bool ok = false;
    std::string error;
    std::vector<AchievementEntry> entries;
};

// A run the game's service handed out for one proven score: its id and the seed to play.
struct ServiceRun {
    std::string id;
    uint64_t seed = 0;
};

// Why an e-mail and password sign-in did not succeed.
enum class PasswordSignInError { None, WrongPassword, AccountExists, BadInput, NoService, Network, Refused };

class PlayGamesClient {
public:
    using BoolCallback = std::function<void(bool)>;
    // `queue`: where the callbacks go (the runtime's main-thread queue).
    explicit PlayGamesClient(MainThreadQueue& queue) : queue_(queue) {}
    virtual ~PlayGamesClient() = default;
    PlayGamesClient(const PlayGamesClient&) = delete;
    PlayGamesClient& operator=(const PlayGamesClient&) = delete;

    virtual void Activate() {}
    virtual void Authenticate(std::function<void(SignInStatus)> callback) = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual void IncrementAchievement(const std::string& id, int steps, BoolCallback callback) = 0;
    virtual void ReportProgress(const std::string& id, double percent, BoolCallback callback) = 0;
    virtual void ReportScore(int64_t score, const std::string& board, BoolCallback callback) = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;

    // The signed-in account's e-mail address and its proof of sign-in (empty when not
    // signed in); the cloud copy sends both.
    virtual std::string Email() const { return {}; }
    virtual std::string Token() const { return {}; }
    // Whether a service stands behind this client at all.
    virtual bool Available() const { return false; }

    // The desktop account popup: finishes a pending Authenticate on success.
    virtual void SignInWithPassword(const std::string& /*email*/, const std::string& /*password*/,
                                    bool /*createAccount*/,
                                    std::function<void(PasswordSignInError, const std::string&)> callback) {
        Defer([callback] { callback(PasswordSignInError::NoService, "no game service"); });
    }
    // The player closed the popup: a pending Authenticate ends as Canceled.
    virtual void CancelSignIn() {}
    virtual void SignOut() {}
    // Deletes the signed-in account and all its data on the service (the password again,
    // as a confirmation), then signs out. WrongPassword when the password is not right.
    virtual void DeleteAccount(const std::string& /*password*/,
                               std::function<void(PasswordSignInError, const std::string&)> callback) {
        Defer([callback] { callback(PasswordSignInError::NoService, "no game service"); });
    }
    virtual void LoadScores(const std::string& /*board*/, int /*count*/,
                            std::function<void(const LeaderboardPage&)> callback) {
        Defer([callback] { callback(LeaderboardPage{false, "no game service", {}, std::nullopt}); });
    }
    // The replay file of a leaderboard entry (`id`: its LeaderboardEntry::replay).
    virtual void LoadReplay(const std::string& /*id*/, std::function<void(const ReplayDownload&)> callback) {
        Defer([callback] { callback(ReplayDownload{false, false, {}, "no game service"}); });
    }
    virtual void LoadAchievements(std::function<void(const AchievementList&)> callback) {
        Defer([callback] { callback(AchievementList{false, "no game service", {}}); });
    }

    // A run for one proven submit on `board` (none: no service, not signed in, refused).
    virtual void StartRun(const std::string& /*board*/, std::function<void(std::optional<ServiceRun>)> callback) {
        Defer([callback] { callback(std::nullopt); });
    }
    // A score with the run it was played on and that run's replay file in base64; the
    // callback gets whether it was accepted and, when not, the service's reason.
    virtual void ReportProvenScore(int64_t /*score*/, const std::string& /*board*/, const std::string& /*run*/,
                                   const std::string& /*replayBase64*/,
                                   std::function<void(bool, const std::string&)> callback) {
        Defer([callback] { callback(false, "no game service"); });
    }

    // What the game draws in place of the client's own screens; empty hooks do nothing.
    std::function<void()> signInPrompt;      // Authenticate needs the player's e-mail and password
    std::function<void()> showLeaderboards;  // ShowLeaderboardUI
    std::function<void()> showAchievements;  // ShowAchievementsUI

protected:
    // Runs `fn` at the next drain of the main-thread queue, unless this client is gone by then.
    void Defer(std::function<void()> fn) {
        queue_.Post([alive = std::weak_ptr<bool>(alive_), fn = std::move(fn)] {
            if (alive.lock()) fn();
        });
    }

private:
    MainThreadQueue& queue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// No service: sign-in fails at once (as a cancelled one), reports fail, screens stay shut.
// The runtime's client until the platform installs another, so the game plays offline.
class UnavailablePlayGames : public PlayGamesClient {
public:
    using PlayGamesClient::PlayGamesClient;
    void Authenticate(std::function<void(SignInStatus)> callback) override {
        Defer([callback] { callback(SignInStatus::NotAvailable); });
    }
    bool IsAuthenticated() const override { return false; }
    void IncrementAchievement(const std::string&, int, BoolCallback cb) override { Fail(cb); }
    void ReportProgress(const std::string&, double, BoolCallback cb) override { Fail(cb); }
    void ReportScore(int64_t, const std::string&, BoolCallback cb) override { Fail(cb); }
    void ShowAchievementsUI() override {}
    void ShowLeaderboardUI() override {}

private:
    void Fail(const BoolCallback& cb) {
        if (cb) Defer([cb] { cb(false); });
    }
};

// A client that tests steer: each Authenticate takes the next scripted outcome (Canceled
// when none is left), every call is recorded, reports succeed unless told otherwise.
class ScriptedPlayGames : public PlayGamesClient {
public:
    using PlayGamesClient::PlayGamesClient;
    struct Call {
        std::string kind;  // "authenticate", "increment", "progress", "score", "showAchievements", "showLeaderboard"
        std::string id;
        double value = 0;
        bool operator==(const Call&) const = default;
    };
    std::vector<SignInStatus> outcomes;
    bool reportsSucceed = true;
    std::string email = "player@example.com";
    std::vector<Call> calls;

    void Authenticate(std::function<void(SignInStatus)> callback) override {
        calls.push_back({"authenticate", "", 0});
        SignInStatus s = SignInStatus::Canceled;
        if (!outcomes.empty()) {
            s = outcomes.front();
            outcomes.erase(outcomes.begin());
        }
        Defer([this, s, callback] {
            signedIn_ = s == SignInStatus::Success;
            callback(s);
        });
    }
    bool IsAuthenticated() const override { return signedIn_; }
    void IncrementAchievement(const std::string& id, int steps, BoolCallback cb) override {
        Report({"increment", id, double(steps)}, cb);
    }
    void ReportProgress(const std::string& id, double percent, BoolCallback cb) override {
        Report({"progress", id, percent}, cb);
    }
    void ReportScore(int64_t score, const std::string& board, BoolCallback cb) override {
        Report({"score", board, double(score)}, cb);
    }
    void ShowAchievementsUI() override { calls.push_back({"showAchievements", "", 0}); }
    void ShowLeaderboardUI() override { calls.push_back({"showLeaderboard", "", 0}); }
    std::string Email() const override { return signedIn_ ? email : ""; }
    std::string Token() const override { return signedIn_ ? "scripted-token" : ""; }
    bool Available() const override { return true; }

private:
    void Report(Call c, const BoolCallback& cb) {
        calls.push_back(std::move(c));
        if (cb) Defer([cb, ok = reportsSucceed] { cb(ok); });
    }
    bool signedIn_ = false;
};

}  // namespace host
