#pragma once
// The service's endpoints on a cpp-httplib server: accounts, the cloud copy of the save,
// leaderboards, achievements, health and metrics. Every POST takes a URL-encoded form.
#include "Auth.h"
#include "Config.h"
#include "Metrics.h"
#include "RateLimiter.h"
#include "Store.h"

#include <httplib.h>

#include <mutex>
#include <optional>
#include <string>

namespace server {

class Service {
public:
    Service(const Config& config, Store& store, Auth& auth);
    // Adds the routes, limits, logging and metrics to `http`.
    void Install(httplib::Server& http);
    // The endpoint list that --help shows.
    static std::string EndpointHelp();

private:
    struct Signed {
        Account account;
    };
    void Register(const httplib::Request& req, httplib::Response& res);
    void SignIn(const httplib::Request& req, httplib::Response& res);
    void CloudUpload(const httplib::Request& req, httplib::Response& res);
    void CloudDownload(const httplib::Request& req, httplib::Response& res);
    void SubmitScore(const httplib::Request& req, httplib::Response& res);
    void TopScores(const httplib::Request& req, httplib::Response& res);
    void UnlockAchievement(const httplib::Request& req, httplib::Response& res);
    void IncrementAchievement(const httplib::Request& req, httplib::Response& res);
    void ListAchievements(const httplib::Request& req, httplib::Response& res);
    void Health(const httplib::Request& req, httplib::Response& res);

    // The account the form's "token" signs in; answers 401 itself when there is none.
    std::optional<Account> SignedIn(const httplib::Request& req, httplib::Response& res);
    // The form's "email", which must be the address its "token" signs in (401 without a
    // good token, 403 for another player's address).
    std::optional<std::string> SignedEmail(const httplib::Request& req, httplib::Response& res);
    // The same, and the account of that address.
    std::optional<Account> SignedInAs(const httplib::Request& req, httplib::Response& res);
    void Log(const httplib::Request& req, const httplib::Response& res, double seconds);

    const Config& config_;
    Store& store_;
    Auth& auth_;
    Metrics metrics_;
    RateLimiter limiter_;
    RateLimiter signInLimiter_;
    std::mutex logMutex_;
    std::string dummyHash_;  // checked for unknown e-mail addresses, so they take as long as known ones
};

}  // namespace server
