#pragma once
// The desktop game-services client: talks to parapap-server over the runtime's HTTP client
// (libcurl's multi interface, polled once per frame); every reply and every callback reaches
// the game through the runtime's main-thread queue. The sign-in token is kept in a file that only its owner may read; a stored
// token is checked with the service at the next sign-in, so a returning player is signed
// in without the popup.
#include "host/Http.h"
#include "host/PlayGames.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace platform {

// Where the game's service is: <config dir>/service.json, {"server": "http://host:port",
// "test_url": "...", "probe_url": "..."}; every address empty when the file is absent.
struct ServiceSettings {
    std::string server;
    std::string testUrl;   // the cloud screen's developer test request
    std::string probeUrl;  // the connectivity probe's page
    // `error` names a file that exists but cannot be used (the settings stay empty).
    static ServiceSettings Load(const std::filesystem::path& configDir, std::string* error);
};

class ServiceGamesClient : public host::PlayGamesClient {
public:
    // `serverUrl` like "http://127.0.0.1:8080"; empty: no service (sign-in fails at once).
    ServiceGamesClient(host::MainThreadQueue& queue, host::HttpClient& http, std::string serverUrl,
                       std::filesystem::path tokenFile);
    ~ServiceGamesClient() override;

    void Authenticate(std::function<void(host::SignInStatus)> callback) override;
    bool IsAuthenticated() const override { return signedIn_; }
    void IncrementAchievement(const std::string& id, int steps, BoolCallback callback) override;
    void ReportProgress(const std::string& id, double percent, BoolCallback callback) override;
    void ReportScore(int64_t score, const std::string& board, BoolCallback callback) override;
    void StartRun(const std::string& board, std::function<void(std::optional<host::ServiceRun>)> callback) override;
    void ReportProvenScore(int64_t score, const std::string& board, const std::string& run,
                           const std::string& replayBase64,
                           std::function<void(bool, const std::string&)> callback) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;

    std::string Email() const override { return signedIn_ ? email_ : ""; }
    std::string Token() const override { return signedIn_ ? token_ : ""; }
    bool Available() const override { return !server_.empty(); }

    void SignInWithPassword(const std::string& email, const std::string& password, bool createAccount,
                            std::function<void(host::PasswordSignInError, const std::string&)> callback) override;
    void CancelSignIn() override;
    void SignOut() override;
    void DeleteAccount(const std::string& password,
                       std::function<void(host::PasswordSignInError, const std::string&)> callback) override;
    void LoadScores(const std::string& board, int count,
                    std::function<void(const host::LeaderboardPage&)> callback) override;
    void LoadAchievements(std::function<void(const host::AchievementList&)> callback) override;
    void LoadReplay(const std::string& id, std::function<void(const host::ReplayDownload&)> callback) override;
    static constexpr size_t kMaxReplayBytes = size_t{1} << 20;  // what the service serves at most

    const std::filesystem::path& tokenFile() const { return tokenFile_; }

private:
    void Post(const std::string& path, host::HttpFields fields, host::HttpCallback callback);
    void FinishAuthentication(host::SignInStatus status);
    void Adopt(const std::string& email, const std::string& token);
    bool ReadTokenFile(std::string& email, std::string& token) const;
    void WriteTokenFile() const;
    void ReportBool(const std::string& path, host::HttpFields fields, BoolCallback callback);

    host::HttpClient& http_;
    std::string server_;
    std::filesystem::path tokenFile_;
    bool signedIn_ = false;
    bool checking_ = false;  // a stored token is being checked
    std::string email_, token_;
    std::vector<std::function<void(host::SignInStatus)>> waiting_;  // Authenticate calls not yet answered
    std::set<host::HttpClient::RequestId> inFlight_;
};

}  // namespace platform
