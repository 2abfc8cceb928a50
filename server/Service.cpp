/*
 * Answers the HTTP requests for accounts, cloud saves, leaderboards, proven runs and achievements.
 * Endpoints is the one table from which routes, help text and metrics are built, and Install hangs
 * it on the server together with a filter, a logger and an answer for exceptions. A request passes
 * the filter, has its form parsed and reaches its handler, which checks fields and sign-in and
 * then works with store_. The sign-in helpers write the error answer themselves, so a handler that
 * gets an empty optional from them just returns. runChecks_ may be null, and handlers test it
 * before use.
 */
#include "Service.h"

#include "Catalogue.h"
#include "Clock.h"
#include "Input.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

namespace server {
namespace {

using json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Returns void, so that a handler can answer and leave in one statement with "return Text(...)".
void Text(HttpResponse& res, int status, const std::string& text) {
    res.status = status;
    res.contentType = "text/plain; charset=utf-8";
    res.body = text;
}

// json is the ordered kind, so fields go out in the order they are written in the handlers. dump
// throws on a string that is not UTF-8, which is one reason why names and uploads are checked
// before they are stored.
void Json(HttpResponse& res, const json& body) {
    res.status = 200;
    res.contentType = "application/json";
    res.body = body.dump();
}

// Only the start is compared, so a type followed by a parameter such as "; charset=UTF-8" passes
// too.
bool IsForm(const HttpRequest& req) {
    return req.contentType.rfind("application/x-www-form-urlencoded", 0) == 0;
}

// The form's "count" from 1 to `most`, `otherwise` when there is none; none when it is bad.
std::optional<int64_t> Count(const Service::Request& req, int64_t otherwise, int64_t most) {
    // A missing field and a bad one are different: without "count" the default holds, while an
    // unreadable one gives nullopt, which the callers answer with 400.
    if (!req.form.Has("count")) return otherwise;
    const auto text = req.Field("count");
    return text ? Integer(*text, 1, most) : std::nullopt;
}

json TokenReply(const Auth::Token& token, const Account& a) {
    return json{{"token", token.text}, {"expires", token.expires}, {"email", a.email}, {"name", a.name}};
}

// Keeps the order of the entries. TopScores relies on that when it uses positions in this list as
// positions in its reply.
std::vector<RunChecks::Standing> Standings(const std::vector<BoardEntry>& entries) {
    std::vector<RunChecks::Standing> out;
    for (const BoardEntry& e : entries) out.push_back({e.account, e.score});
    return out;
}

// The top ten of `board`: the entries whose proven runs' replays may be kept.
std::vector<RunChecks::Standing> TopStandings(Store& store, const std::string& board) {
    return Standings(store.TopScores(board, RunChecks::kKeptPlaces));
}

// Reads the state back from the store after a change, so the reply shows what is stored and not
// what was asked for. An achievement without a stored state is reported as 0 steps and locked.
json AchievementReply(Store& store, int64_t account, const std::string& id) {
    for (const AchievementState& s : store.Achievements(account))
        if (s.id == id) return json{{"id", id}, {"steps", s.steps}, {"unlocked", s.unlocked}};
    return json{{"id", id}, {"steps", 0}, {"unlocked", false}};
}

}  // namespace

// The table is built once, at the first call, and its order then stays the same; Log compares
// metric indexes with its size. A last value of true makes a handler run on the network thread, so
// such a handler must not wait for the database or other slow work.
const std::vector<Service::Endpoint>& Service::Endpoints() {
    // Every endpoint, once: a new one is a line here and a handler method.
    static const std::vector<Endpoint> endpoints = {
        {"POST", "/accounts/register", "email, password[, name] -> {token, expires, email, name}; 409 when taken",
         &Service::Register},
        {"POST", "/accounts/signin", "email, password -> {token, expires, email, name}; 401 when wrong", &Service::SignIn},
        {"POST", "/accounts/me", "token -> {email, name}; 401 when the sign-in expired", &Service::Me},
        {"POST", "/accounts/password", "token, password, new_password -> {token, expires, email, name}; signs out every other"
         " sign-in", &Service::ChangePassword},
        {"POST", "/accounts/signout", "token -> \"Signed out everywhere\": every token of the account stops working",
         &Service::SignOutEverywhere},
        {"POST", "/accounts/delete", "token, password -> \"Account deleted\", with its uploads, scores and achievements",
         &Service::DeleteAccount},
        {"POST", "/cloud/upload", "email, data, token -> \"Saved\"; keeps the last ten uploads", &Service::CloudUpload},
        {"POST", "/cloud/download",
         "email, token -> \"Data not found\" or {player_email, player_data, player_last_save}", &Service::CloudDownload},
        {"POST", "/leaderboards/submit",
         "token, board, score[, run, replay] -> {board, best, rank}; with a run, 422 and why unless its replay "
         "(base64) plays to the score",
         &Service::SubmitScore},
        {"POST", "/runs/start", "token, board -> {run, seed}: a run for one proven submit", &Service::StartRun},
        {"POST", "/leaderboards/top",
         "board[, count][, token] -> {board, entries:[{rank, name, score[, replay]}], player}; replay: the id of"
         " the entry's proven run",
         &Service::TopScores},
        {"POST", "/leaderboards/replay",
         "id -> the replay file of a top-ten entry's proven run; 404 when it is not kept (any more)",
         &Service::EntryReplay},
        {"POST", "/leaderboards/around",
         "token, board[, count] -> {board, entries:[{rank, name, score}]}: the player and up to count (1-25, default 5)"
         " players above and below",
         &Service::AroundPlayer},
        {"POST", "/achievements/unlock", "token, id -> {id, steps, unlocked}", &Service::UnlockAchievement},
        {"POST", "/achievements/increment", "token, id, steps -> {id, steps, unlocked}", &Service::IncrementAchievement},
        {"POST", "/achievements/list", "token -> {achievements:[{id, steps, total, unlocked}]}",
         &Service::ListAchievements},
        {"GET", "/health", "\"ok\", or 503 and what is wrong when the database does not answer", &Service::Health, true},
        {"GET", "/metrics", "request counts, errors and latency by endpoint (Prometheus text format)",
         &Service::MetricsText, true},
    };
    return endpoints;
}

namespace {

// Same order and number as Endpoints(), so that an index from metrics_ can be compared with the
// size of the table.
std::vector<std::string> EndpointPaths() {
    std::vector<std::string> paths;
    for (const Service::Endpoint& e : Service::Endpoints()) paths.emplace_back(e.path);
    return paths;
}

}  // namespace

// dummyHash_ is made once from a random password. SignIn checks against it when an address has no
// account, so the work of a hash check is done in both cases.
Service::Service(const Config& config, Store& store, Auth& auth)
    : config_(config),
      store_(store),
      auth_(auth),
      metrics_(EndpointPaths()),
      limiter_(config.ratePerSecond, config.rateBurst),
      signInLimiter_(config.signInPerSecond, config.signInBurst),
      dummyHash_(auth.HashPassword(RandomHex(16))) {}

std::string Service::EndpointHelp() {
    std::string out = "Endpoints (every POST takes a URL-encoded form):\n";
    for (const Endpoint& e : Endpoints()) {
        // Room for 255 characters: a longer entry would be cut by snprintf and lose its newline,
        // so the help texts in the table have to stay short.
        char line[256];
        std::snprintf(line, sizeof line, "  %-4s %-24s %s\n", e.method, e.path, e.help);
        out += line;
    }
    return out;
}

// Carries the settings over to the server one by one. The three times are whole milliseconds, so
// 1500 stands for a second and a half.
HttpLimits Service::Limits(const Config& config) {
    HttpLimits l;
    l.maxBodyBytes = config.maxBodyBytes;
    l.workerThreads = config.threads;
    l.networkThreads = config.networkThreads;
    l.maxConnections = config.maxConnections;
    l.maxConnectionsPerAddress = config.maxConnectionsPerAddress;
    l.requestTime = std::chrono::milliseconds(config.requestMilliseconds);
    l.idleTime = std::chrono::milliseconds(config.idleMilliseconds);
    l.drainTime = std::chrono::milliseconds(config.drainMilliseconds);
    l.trustedProxies = config.trustedProxies;
    return l;
}

// The callbacks and routes keep a pointer to this Service, so it must live as long as the server
// may call them. A filter that returns true has written the answer itself.
void Service::Install(HttpServer& http) {
    http.SetFilter([this](const HttpRequest& req, HttpResponse& res) {
        // everything that checks a password shares the tighter limit
        const bool signIn = req.path == "/accounts/signin" || req.path == "/accounts/register" ||
                            req.path == "/accounts/password" || req.path == "/accounts/delete";
        // The order matters: the sign-in limit is asked only for the four password paths, and only
        // when the general limit has let the request through. Other requests therefore use up none
        // of the tighter allowance.
        if (!limiter_.Allow(req.client) || (signIn && !signInLimiter_.Allow(req.client))) {
            // The value is in seconds, as the header defines it.
            res.headers.emplace_back("Retry-After", "1");
            Text(res, 429, "Too many requests");
            return true;
        }
        // Only POST requests carry a form here, so a GET for health or metrics needs no content
        // type.
        if (req.method == "POST" && !IsForm(req)) {
            Text(res, 415, "Expected a URL-encoded form");
            return true;
        }
        return false;
    });
    http.SetLogger([this](const HttpRequest& req, const HttpResponse& res, double seconds) { Log(req, res, seconds); });
    http.SetFailure([this](const HttpRequest&, HttpResponse& res, std::exception_ptr ep) {
        std::string what = "unknown failure";
        try {
            // Throwing the stored exception again is the way to find its type. DbError has to be
            // caught before std::exception, or the more general branch could take it and the 503
            // and 507 answers would be lost.
            std::rethrow_exception(ep);
        } catch (const DbError& e) {
            // The text of the exception goes to the log below; the client gets only the fixed
            // sentences.
            what = e.what();
            switch (e.fault) {
                case DbFault::Unavailable:
                    res.headers.emplace_back("Retry-After", "2");
                    Text(res, 503, "The database is unavailable for a moment; try again shortly");
                    break;
                case DbFault::Full: Text(res, 507, "The service has no room left to store this; nothing was saved"); break;
                case DbFault::ReadOnly:
                    Text(res, 507, "The service's database cannot be written now; nothing was saved");
                    break;
                case DbFault::Other: Text(res, 500, "Internal error"); break;
            }
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        {
            std::lock_guard lock(logMutex_);
            std::fprintf(stderr, "%s error: %s\n", NowText().c_str(), what.c_str());
        }
        // Covers the exceptions that are no DbError. A status of 503 or 507 set above stays, while
        // anything below 500, such as a 200 the handler had already written, is replaced.
        if (res.status < 500) Text(res, 500, "Internal error");
    });
    for (const Endpoint& e : Endpoints()) {
        // A copy of the member pointer, captured by value, so the route does not depend on the
        // loop variable.
        const Handler handler = e.handler;
        http.Route(
            e.method, e.path,
            [this, handler](const HttpRequest& http, HttpResponse& res) {
                // A GET is given an empty form, whatever body it has, so handlers can read fields
                // without asking for the method.
                auto form = Form::Parse(http.method == "POST" ? std::string_view(http.body) : std::string_view());
                if (!form) return Text(res, 400, "The form is not well-formed");
                (this->*handler)(Request{http, std::move(*form)}, res);
            },
            e.onNetworkThread);
    }
}

// Runs on the network thread, as the table says, so it should only put together numbers that are
// already in memory.
void Service::MetricsText(const Request&, HttpResponse& res) {
    res.status = 200;
    res.contentType = "text/plain; version=0.0.4";
    res.body = metrics_.Text();
    // The figures on runs are added only when this service proves runs.
    if (runChecks_) res.body += runChecks_->MetricsText();
}

// One line per request: time, method, endpoint, status, milliseconds. No address, no
// form field, no path that is not one of ours (a path may carry anything).
void Service::Log(const HttpRequest& req, const HttpResponse& res, double seconds) {
    const size_t endpoint = metrics_.Index(req.path);
    // Recorded before the test of logRequests, so the metrics are complete even when no lines are
    // written.
    metrics_.Record(endpoint, res.status, seconds);
    if (!config_.logRequests) return;
    // An index beyond the table means an unknown path, which is logged as "-".
    const std::string path = endpoint < Endpoints().size() ? req.path : "-";
    // Seven characters are enough for the longest common methods, OPTIONS and CONNECT. Longer ones
    // are client text and become "-".
    const std::string method = !req.method.empty() && req.method.size() <= 7 ? req.method : "-";
    // The same mutex as in the failure handler, so the two kinds of lines are written one at a
    // time.
    std::lock_guard lock(logMutex_);
    std::fprintf(stderr, "%s %s %s %d %.2fms\n", NowText().c_str(), method.c_str(), path.c_str(), res.status,
                 seconds * 1000.0);
}

// The cheap checks of the form come first, then the lookup, and the costly password hash only when
// the address looks free.
void Service::Register(const Request& req, HttpResponse& res) {
    const auto emailField = req.Field("email");
    const auto password = req.Field("password");
    if (!emailField) return Text(res, 400, "A valid e-mail address is needed");
    const EmailCheck email = NormalEmail(*emailField);
    if (!email.email) return Text(res, 400, email.error);
    if (!password || !ValidUtf8(*password)) return Text(res, 400, "The password needs 8 to 1024 characters");
    // The limits are on characters and not on bytes, which is why the text is checked as UTF-8
    // first. Seven characters are refused, 8 and 1024 are accepted.
    if (const size_t n = CharacterCount(*password); n < 8 || n > 1024)
        return Text(res, 400, "The password needs 8 to 1024 characters");
    std::string name = req.Field("name").value_or("");
    // An empty name is treated like a missing one and gets a random one, so no account is stored
    // without a name.
    if (name.empty()) name = "Player " + RandomHex(3);
    if (!ValidUtf8(name)) return Text(res, 400, "The name is not valid UTF-8 text");
    if (CharacterCount(name) > 32 || !PlainText(name))
        return Text(res, 400, "The name needs at most 32 printable characters");
    // Spares the hash for a taken address, but does not settle the matter: another request may
    // register the same address before the insert below.
    if (store_.FindAccount(*email.email)) return Text(res, 409, "An account with this e-mail address exists");
    const std::string hash = auth_.HashPassword(*password);
    const auto id = store_.CreateAccount(*email.email, hash, name, NowText());
    // Here the loser of two registrations at the same time is told, with the same answer as above.
    if (!id) return Text(res, 409, "An account with this e-mail address exists");
    // The token is issued for generation 0, the first one, and SignedIn will accept it as long as
    // the stored generation is still 0.
    Json(res, TokenReply(auth_.Issue(*id, 0, UnixNow()), Account{*id, *email.email, hash, name, 0}));
}

void Service::SignIn(const Request& req, HttpResponse& res) {
    const auto emailField = req.Field("email");
    const auto password = req.Field("password");
    if (!emailField || !password) return Text(res, 400, "E-mail address and password are needed");
    const EmailCheck check = NormalEmail(*emailField);
    if (!check.email) return Text(res, 400, check.error);
    const auto& email = check.email;
    const auto account = store_.FindAccount(*email);
    // Runs even when there is no account, with dummyHash_, so the result alone is not enough: the
    // next test asks for the account as well. Both cases get the same text.
    const bool ok = auth_.CheckPassword(account ? account->passwordHash : dummyHash_, *password);
    if (!account || !ok) return Text(res, 401, "Wrong e-mail address or password");
    // The token carries the generation the account has now; SignedIn compares the two on later
    // requests.
    Json(res, TokenReply(auth_.Issue(account->id, account->tokenGeneration, UnixNow()), *account));
}

void Service::Me(const Request& req, HttpResponse& res) {
    const auto account = SignedIn(req, res);
    if (account) Json(res, json{{"email", account->email}, {"name", account->name}});
}

// Looks at the token alone and asks no database. The claims may still name a deleted account or an
// old generation, so a caller has to compare them with the store, as SignedIn and CloudDownload
// do. When the result is empty, the 401 is already in res.
std::optional<Auth::Claims> Service::Claims(const Request& req, HttpResponse& res) {
    const auto token = req.Field("token");
    if (!token) {
        Text(res, 401, "Sign-in needed");
        return std::nullopt;
    }
    const auto claims = auth_.Check(*token, UnixNow());
    if (!claims) Text(res, 401, "Sign-in expired or not valid");
    return claims;
}

std::optional<Account> Service::SignedIn(const Request& req, HttpResponse& res) {
    const auto claims = Claims(req, res);
    if (!claims) return std::nullopt;
    auto account = store_.FindAccount(claims->account);
    // This is how tokens end early. A token of generation 3 stops working once the account is at
    // 4, though its own expiry time has not come; a deleted account ends it too.
    if (!account || account->tokenGeneration != claims->generation) {
        Text(res, 401, "Sign-in expired or not valid");
        return std::nullopt;
    }
    return account;
}

std::optional<std::string> Service::FormEmail(const Request& req, HttpResponse& res) {
    const auto emailField = req.Field("email");
    const EmailCheck check = emailField ? NormalEmail(*emailField) : EmailCheck{};
    // A missing field and a malformed address get different texts, but both are 400 and give an
    // empty result.
    if (!check.email) Text(res, 400, emailField ? check.error : "A valid e-mail address is needed");
    return check.email;
}

// For requests that name the player by address as well as by token. The address is brought to its
// normal form before it is compared with the stored one, so another spelling that NormalEmail maps
// to the same form is no mismatch.
std::optional<Account> Service::SignedInAs(const Request& req, HttpResponse& res) {
    const auto email = FormEmail(req, res);
    if (!email) return std::nullopt;
    auto account = SignedIn(req, res);
    if (account && account->email != *email) {
        Text(res, 403, "This record belongs to another player");
        return std::nullopt;
    }
    return account;
}

// The password of the signed-in account again, for what cannot be undone.
std::optional<Account> Service::SignedInWithPassword(const Request& req, HttpResponse& res) {
    // A missing password is told before the sign-in is looked at, since it needs no database.
    const auto password = req.Field("password");
    if (!password) {
        Text(res, 400, "The account's password is needed");
        return std::nullopt;
    }
    auto account = SignedIn(req, res);
    // When SignedIn failed, its answer is already in res, and the first half of the test keeps it
    // from being replaced.
    if (account && !auth_.CheckPassword(account->passwordHash, *password)) {
        Text(res, 401, "Wrong password");
        return std::nullopt;
    }
    return account;
}

void Service::ChangePassword(const Request& req, HttpResponse& res) {
    const auto fresh = req.Field("new_password");
    // The new password is checked before the old one, so a request that cannot succeed costs no
    // hash.
    if (!fresh || !ValidUtf8(*fresh) || CharacterCount(*fresh) < 8 || CharacterCount(*fresh) > 1024)
        return Text(res, 400, "The new password needs 8 to 1024 characters");
    auto account = SignedInWithPassword(req, res);
    if (!account) return;
    account->passwordHash = auth_.HashPassword(*fresh);
    // NewPassword hands back the generation that now holds. The copy in account must take it over,
    // or the token issued below would already be out of date.
    account->tokenGeneration = store_.NewPassword(account->id, account->passwordHash);
    // every other sign-in ends; this one goes on with a new token
    Json(res, TokenReply(auth_.Issue(account->id, account->tokenGeneration, UnixNow()), *account));
}

void Service::SignOutEverywhere(const Request& req, HttpResponse& res) {
    const auto account = SignedIn(req, res);
    if (!account) return;
    // No new token is issued here, unlike in ChangePassword, so the sign-in that made this request
    // ends as well.
    store_.NewTokenGeneration(account->id);
    Text(res, 200, "Signed out everywhere");
}

void Service::DeleteAccount(const Request& req, HttpResponse& res) {
    const auto account = SignedInWithPassword(req, res);
    if (!account) return;
    // The store comes first: if it throws, the account's run records have not been touched and the
    // request can be made again.
    store_.DeleteAccount(account->id);
    if (runChecks_) runChecks_->ForgetAccount(account->id);
    Text(res, 200, "Account deleted");
}

// Takes only a JSON object whose first character is the brace: "[1]" is refused, and so is an
// object with a space in front. accept tests the syntax without building the value, and the text
// is stored as it came.
void Service::CloudUpload(const Request& req, HttpResponse& res) {
    const auto data = req.Field("data");
    // Check the form before the sign-in, so a malformed request is told what is wrong.
    if (!data || data->empty() || data->front() != '{' || !json::accept(*data))
        return Text(res, 400, "The data field must hold the record as a JSON object");
    // JSON lets no control character stand in a string; between values only white space
    if (!PlainText(*data, true))
        return Text(res, 400, "The data field holds a control character or text that is not UTF-8");
    const auto account = SignedInAs(req, res);
    if (!account) return;
    store_.SaveUpload(account->id, *data, NowText());
    Text(res, 200, "Saved");
}

// Does the work of SignedInAs with its own steps: first the address and the token, without the
// database, then generation and address against the row that also brings the upload.
void Service::CloudDownload(const Request& req, HttpResponse& res) {
    const auto email = FormEmail(req, res);
    if (!email) return;
    const auto claims = Claims(req, res);
    if (!claims) return;
    // The account and its newest upload in one query: this is the busiest endpoint.
    const auto found = store_.LatestUploadFor(claims->account);
    // The same test as in SignedIn. It must come before the comparison of addresses, because only
    // a token that still holds may learn anything about the account.
    if (!found || found->tokenGeneration != claims->generation) return Text(res, 401, "Sign-in expired or not valid");
    if (found->email != *email) return Text(res, 403, "This record belongs to another player");
    // An account without uploads is no error: the answer is 200 with plain text, so a client has
    // to tell it from the JSON reply by its content.
    if (!found->upload) return Text(res, 200, "Data not found");
    Json(res, json{{"player_email", *email}, {"player_data", found->upload->data}, {"player_last_save", found->upload->savedAt}});
}

// Checks the form, then the sign-in, then the proof if one is sent, and only then stores the
// score. A proof that fails returns before the store is changed.
void Service::SubmitScore(const Request& req, HttpResponse& res) {
    const auto board = req.Field("board");
    const auto scoreText = req.Field("score");
    // The upper bound is 2^53 = 9007199254740992. Up to there a double holds every whole number,
    // so clients that read JSON numbers as doubles get the exact score.
    const auto score = scoreText ? Integer(*scoreText, 0, int64_t{1} << 53) : std::nullopt;
    if (!board || !IsLeaderboard(*board)) return Text(res, 404, "No such leaderboard");
    if (!score) return Text(res, 400, "The score must be a whole number from 0");
    const int64_t points = *score;
    const auto account = SignedIn(req, res);
    if (!account) return;
    // Either field alone asks for a proof. The one that is missing is passed as an empty string,
    // so a half-filled request goes to Prove and not through as an unproven score.
    if (req.form.Has("run") || req.form.Has("replay")) {
        if (!runChecks_) return Text(res, 503, "This service proves no runs");
        const ProofResult proof = runChecks_->Prove(account->id, *board, points, req.Field("run").value_or(""),
                                                    req.Field("replay").value_or(""), UnixNow());
        if (proof.status != 200) return Text(res, proof.status, proof.reason);
    }
    // True means proven by now, since a failed proof has returned above.
    const bool proven = req.form.Has("run") || req.form.Has("replay");
    const int64_t best = store_.SubmitScore(*board, account->id, points, NowText());
    // After SubmitScore, so that the standings include the new score. Scores without a proof are
    // settled too, with -1 for the account, because they can also change who is in the top places.
    if (runChecks_ && BoardMode(*board))
        runChecks_->Settle(*board, TopStandings(store_, *board), proven ? account->id : -1, points,
                           req.Field("replay").value_or(""), UnixNow());
    // The rank is read after the score is stored. It is 0 when the store has no entry for the
    // player.
    const auto mine = store_.PlayerScore(*board, account->id);
    Json(res, json{{"board", *board}, {"best", best}, {"rank", mine ? mine->rank : 0}});
}

void Service::StartRun(const Request& req, HttpResponse& res) {
    const auto board = req.Field("board");
    if (!board || !IsLeaderboard(*board)) return Text(res, 404, "No such leaderboard");
    const auto account = SignedIn(req, res);
    if (!account) return;
    // The board is known but has no mode to play, or no runs are checked here at all. It comes
    // after the sign-in, so a client without a valid token gets 401 first.
    if (!runChecks_ || !BoardMode(*board)) return Text(res, 422, "This leaderboard takes no runs");
    // The run is started for this account and this board, and SubmitScore passes both to Prove
    // again together with the run's id.
    const IssuedRun run = runChecks_->Start(account->id, *board, UnixNow());
    Json(res, json{{"run", run.id}, {"seed", run.seed}});
}

void Service::TopScores(const Request& req, HttpResponse& res) {
    const auto board = req.Field("board");
    if (!board || !IsLeaderboard(*board)) return Text(res, 404, "No such leaderboard");
    const auto count = Count(req, 10, 100);
    if (!count) return Text(res, 400, "count must be from 1 to 100");
    // Stays JSON null when no token is sent or the player has no score on this board, so the field
    // is present in every successful reply.
    json player = nullptr;
    // The token is optional, but one that is sent has to hold: an expired one gives 401 and not
    // the list without the player.
    if (req.form.Has("token")) {
        const auto account = SignedIn(req, res);
        if (!account) return;
        if (const auto mine = store_.PlayerScore(*board, account->id))
            player = json{{"rank", mine->rank}, {"name", mine->name}, {"score", mine->score}};
    }
    json entries = json::array();
    // Kept in a variable because it is used twice: the positions that Kept returns refer to this
    // very list. A second query could return other entries in between.
    const std::vector<BoardEntry> top = store_.TopScores(*board, static_cast<int>(*count));
    for (const BoardEntry& e : top) entries.push_back(json{{"rank", e.rank}, {"name", e.name}, {"score", e.score}});
    // Kept gives pairs of position and id, counted from 0: position 2 puts its id on the third
    // entry. Entries without a kept replay have no "replay" field.
    if (runChecks_ && BoardMode(*board))
        for (const auto& [i, id] : runChecks_->Kept(*board, Standings(top))) entries[i]["replay"] = id;
    Json(res, json{{"board", *board}, {"entries", entries}, {"player", player}});
}

// Needs no sign-in: whoever has the id from the top list can fetch the replay.
void Service::EntryReplay(const Request& req, HttpResponse& res) {
    const auto id = req.Field("id");
    // The length is limited before the lookup, so only short ids are searched for.
    if (!id || id->empty() || id->size() > 64) return Text(res, 400, "The id of a kept replay is needed");
    std::optional<RunChecks::Watchable> found;
    // The form names no board, so the standings are passed as a function that can be asked for the
    // board in question. They are read from the store at that moment, and a run that has since
    // dropped out can be judged by the current places.
    if (runChecks_) found = runChecks_->Replay(*id, [&](const std::string& board) { return TopStandings(store_, board); });
    if (!found) return Text(res, 404, "No replay is kept for this entry");
    res.status = 200;
    res.contentType = "application/octet-stream";
    // The replay goes out as raw bytes, while SubmitScore takes it as base64 text in a form.
    res.body = found->bytes;
}

void Service::AroundPlayer(const Request& req, HttpResponse& res) {
    const auto board = req.Field("board");
    if (!board || !IsLeaderboard(*board)) return Text(res, 404, "No such leaderboard");
    // Without "count" it is 5. Values above 25 are refused with 400 and not cut down, so a client
    // notices its mistake.
    const auto count = Count(req, 5, 25);
    if (!count) return Text(res, 400, "count must be from 1 to 25");
    const auto account = SignedIn(req, res);
    if (!account) return;
    json entries = json::array();
    for (const BoardEntry& e : store_.AroundPlayer(*board, account->id, static_cast<int>(*count)))
        entries.push_back(json{{"rank", e.rank}, {"name", e.name}, {"score", e.score}});
    Json(res, json{{"board", *board}, {"entries", entries}});
}

void Service::UnlockAchievement(const Request& req, HttpResponse& res) {
    const auto id = req.Field("id");
    // A missing id and an unknown one both end as a null pointer and get the same 404.
    const AchievementDef* def = id ? FindAchievement(*id) : nullptr;
    if (!def) return Text(res, 404, "No such achievement");
    const auto account = SignedIn(req, res);
    if (!account) return;
    // Id and total come from the catalogue entry and not from the form, so the store receives only
    // ids the catalogue knows.
    store_.Unlock(account->id, def->id, def->steps, NowText());
    Json(res, AchievementReply(store_, account->id, def->id));
}

void Service::IncrementAchievement(const Request& req, HttpResponse& res) {
    const auto id = req.Field("id");
    const AchievementDef* def = id ? FindAchievement(*id) : nullptr;
    if (!def) return Text(res, 404, "No such achievement");
    // A total of 0 marks an achievement that is unlocked at once and has nothing to count; for it
    // /achievements/unlock is the way.
    if (def->steps == 0) return Text(res, 400, "This achievement has no steps");
    const auto stepsText = req.Field("steps");
    // 0 is allowed, so a client may send an increment that adds nothing and still read the current
    // state from the reply.
    const auto steps = stepsText ? Integer(*stepsText, 0, 1000000) : std::nullopt;
    if (!steps) return Text(res, 400, "steps must be a whole number from 0 to 1000000");
    const auto account = SignedIn(req, res);
    if (!account) return;
    // The catalogue's total goes along with the increment, as the client knows only its own steps.
    store_.Increment(account->id, def->id, *steps, def->steps, NowText());
    Json(res, AchievementReply(store_, account->id, def->id));
}

void Service::ListAchievements(const Request& req, HttpResponse& res) {
    const auto account = SignedIn(req, res);
    if (!account) return;
    const auto states = store_.Achievements(account->id);
    json list = json::array();
    // The catalogue leads, not the stored states: achievements the player has never touched appear
    // with 0 steps, and stored ids that are no longer in the catalogue are left out. The reply
    // keeps the catalogue's order.
    for (const AchievementDef& d : AchievementDefs()) {
        json entry{{"id", d.id}, {"steps", 0}, {"total", d.steps}, {"unlocked", false}};
        for (const AchievementState& s : states)
            if (s.id == d.id) {
                entry["steps"] = s.steps;
                entry["unlocked"] = s.unlocked;
            }
        list.push_back(entry);
    }
    Json(res, json{{"achievements", list}});
}

// Shares the network thread with other connections, so a slow call here would hold them up as
// well.
void Service::Health(const Request&, HttpResponse& res) {
    // from the store's last check: the network thread does no database work
    const std::string problem = store_.Problem();
    // An empty text means that the last check found nothing wrong; otherwise the text itself is
    // the body of the 503.
    if (problem.empty())
        Text(res, 200, "ok");
    else
        Text(res, 503, problem);
}

}  // namespace server
