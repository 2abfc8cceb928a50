#pragma once
// The service's endpoints: accounts, the cloud copy of the save, leaderboards,
// achievements, health and metrics. Every POST takes a URL-encoded form. Each endpoint is
// one handler method, listed once in the table in Service.cpp (path, help, handler).
#include "Auth.h"
#include "Config.h"
#include "Form.h"
#include "HttpServer.h"
#include "Metrics.h"
#include "RateLimiter.h"
#include "RunChecks.h"
#include "Store.h"

#include <mutex>
#include <string_view>
#include <vector>
#include <optional>
#include <string>

namespace server {

class Service {
public:
    Service(const Config& config, Store& store, Auth& auth);
    // Adds the routes, limits, logging and metrics to `http`.
    void Install(HttpServer& http);
    // The limits of the HTTP server that `config` asks for.
    static HttpLimits Limits(const Config& config);
    // The endpoint list that --help shows.
    static std::string EndpointHelp();

    // A request as the handlers see it: the HTTP request and its form.
    struct Request {
        const HttpRequest& http;
        Form form;
        std::optional<std::string> Field(std::string_view name) const { return form.Field(name); }
    };
    using Handler = void (Service::*)(const Request&, HttpResponse&);
    struct Endpoint {
        const char* method;
        const char* path;
        const char* help;
        Handler handler;
        bool onNetworkThread = false;  // quick, no database work
    };
    static const std::vector<Endpoint>& Endpoints();
    // Proven scores: /runs/start and the run and replay of a submit (none: refused with 503).
    void SetRunChecks(RunChecks* checks) { runChecks_ = checks; }

private:
    void Register(const Request& req, HttpResponse& res);
    void SignIn(const Request& req, HttpResponse& res);
    void Me(const Request& req, HttpResponse& res);
    void ChangePassword(const Request& req, HttpResponse& res);
    void SignOutEverywhere(const Request& req, HttpResponse& res);
    void DeleteAccount(const Request& req, HttpResponse& res);
    void CloudUpload(const Request& req, HttpResponse& res);
    void CloudDownload(const Request& req, HttpResponse& res);
    void SubmitScore(const Request& req, HttpResponse& res);
    void StartRun(const Request& req, HttpResponse& res);
    void TopScores(const Request& req, HttpResponse& res);
    void EntryReplay(const Request& req, HttpResponse& res);
    void AroundPlayer(const Request& req, HttpResponse& res);
    void UnlockAchievement(const Request& req, HttpResponse& res);
    void IncrementAchievement(const Request& req, HttpResponse& res);
    void ListAchievements(const Request& req, HttpResponse& res);
    void Health(const Request& req, HttpResponse& res);

    // The account the form's "token" signs in; answers 401 itself when there is none.
    std::optional<Account> SignedIn(const Request& req, HttpResponse& res);
    // What the form's "token" says; answers 401 itself when it is missing or not valid.
    std::optional<Auth::Claims> Claims(const Request& req, HttpResponse& res);
    // The form's "email" in its normal form; 400 itself when there is none.
    std::optional<std::string> FormEmail(const Request& req, HttpResponse& res);
    // The signed-in account, which must be the one of the form's "email" (401 without a
    // good token, 403 for another player's address).
    std::optional<Account> SignedInAs(const Request& req, HttpResponse& res);
    // The signed-in account when the form's "password" is its password.
    std::optional<Account> SignedInWithPassword(const Request& req, HttpResponse& res);
    void Log(const HttpRequest& req, const HttpResponse& res, double seconds);
    void MetricsText(const Request& req, HttpResponse& res);

    const Config& config_;
    Store& store_;
    Auth& auth_;
    Metrics metrics_;
    RateLimiter limiter_;
    RateLimiter signInLimiter_;
    std::mutex logMutex_;
    RunChecks* runChecks_ = nullptr;
    std::string dummyHash_;  // checked for unknown e-mail addresses, so they take as long as known ones
};

}  // namespace server
