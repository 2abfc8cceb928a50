/*
 * Answers the game's HTTP requests. Install sets up a pre-routing handler that applies the rate
 * limits and the form check, then the routes, and a logger that feeds the metrics. A handler
 * validates form fields, resolves the token to an address or account where it needs one, calls the
 * store and writes a text or JSON reply. The sign-in helpers write the error reply themselves, so
 * a handler that gets none back just returns. Requests run on several pool threads at once and
 * share the store, the limiters and the counters.
 */
#include "Service.h"

#include "Catalogue.h"
#include "Clock.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

namespace server {
namespace {

using json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

struct Endpoint {
    const char* method;
    const char* path;
    const char* help;
};

// The position in this table is also the endpoint's index in the metrics. The table does not
// create routes: a new endpoint needs an entry here and a route in Install, or its requests are
// counted under "other".
const Endpoint kEndpoints[] = {
    {"POST", "/accounts/register", "email, password[, name] -> {token, expires, email, name}; 409 when taken"},
    {"POST", "/accounts/signin", "email, password -> {token, expires, email, name}; 401 when wrong"},
    {"POST", "/cloud/upload", "email, data, token -> \"Saved\"; keeps the last ten uploads"},
    {"POST", "/cloud/download", "email, token -> \"Data not found\" or {player_email, player_data, player_last_save}"},
    {"POST", "/leaderboards/submit", "token, board, score -> {board, best, rank}"},
    {"POST", "/leaderboards/top", "board[, count][, token] -> {board, entries:[{rank, name, score}], player}"},
    {"POST", "/achievements/unlock", "token, id -> {id, steps, unlocked}"},
    {"POST", "/achievements/increment", "token, id, steps -> {id, steps, unlocked}"},
    {"POST", "/achievements/list", "token -> {achievements:[{id, steps, total, unlocked}]}"},
    {"GET", "/health", "\"ok\", or 503 when the database does not answer"},
    {"GET", "/metrics", "request counts, errors and latency by endpoint (Prometheus text format)"},
};

std::vector<std::string> EndpointPaths() {
    std::vector<std::string> paths;
    for (const Endpoint& e : kEndpoints) paths.emplace_back(e.path);
    return paths;
}

// When the current request started, and the limiter's answer (each request is handled
// from start to log line on one worker thread).
thread_local Clock::time_point requestStart;

void Text(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain; charset=utf-8");
}

// json is the ordered variant, so keys appear in the reply in the order the handler lists them.
void Json(httplib::Response& res, const json& body) {
    res.status = 200;
    res.set_content(body.dump(), "application/json");
}

// A form field given exactly once; none when missing or repeated.
std::optional<std::string> Field(const httplib::Request& req, const char* name) {
    if (req.get_param_value_count(name) != 1) return std::nullopt;
    return req.get_param_value(name);
}

// Only the start of the header is compared, so a trailing "; charset=UTF-8" is accepted. A missing
// header reads as an empty string and fails.
bool IsForm(const httplib::Request& req) {
    return req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
}

// The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8 letters, pass; as negative
// signed values they would fall below 0x20 and be refused.
bool Printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// A lower-case e-mail address, or none when `text` is not one.
std::optional<std::string> NormalEmail(const std::string& text) {
    if (text.size() < 3 || text.size() > 254 || !Printable(text) || text.find(' ') != std::string::npos)
        return std::nullopt;
    const size_t at = text.find('@');
    // Exactly one @ is allowed, with something on both sides: "a@b" passes, while "@ab", "ab@" and
    // "a@b@c" do not.
    if (at == 0 || at == std::string::npos || at + 1 == text.size() || text.find('@', at + 1) != std::string::npos)
        return std::nullopt;
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Reads a decimal number within lo to hi, both included, or gives none. Only digits after an
// optional minus sign are accepted, so "+5", " 5" and a lone "-" fail. "42" builds up as 4, then 4
// * 10 + 2 = 42; "-5" parses but is refused when lo is 0.
std::optional<int64_t> Integer(const std::string& text, int64_t lo, int64_t hi) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    int64_t v = 0;
    size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative) i = 1;
    if (i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

json TokenReply(const Auth::Token& token, const Account& a) {
    return json{{"token", token.text}, {"expires", token.expires}, {"email", a.email}, {"name", a.name}};
}

// Reads the state back from the store after a change, so the reply shows what was saved rather
// than what was asked for. An id the store does not list is reported as zero steps and locked.
json AchievementReply(Store& store, int64_t account, const std::string& id) {
    for (const AchievementState& s : store.Achievements(account))
        if (s.id == id) return json{{"id", id}, {"steps", s.steps}, {"unlocked", s.unlocked}};
    return json{{"id", id}, {"steps", 0}, {"unlocked", false}};
}

}  // namespace

// The config, store and auth are kept as references and must outlive the service. The dummy hash
// is made by the same HashPassword as real ones, so checking against it does the same kind of
// work.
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
    for (const Endpoint& e : kEndpoints) {
        // snprintf cuts a line longer than the buffer, so a much longer help text would lose its
        // end, including the line break.
        char line[256];
        std::snprintf(line, sizeof line, "  %-4s %-24s %s\n", e.method, e.path, e.help);
        out += line;
    }
    return out;
}

// The handlers installed here capture this, so the service must stay alive as long as http serves
// requests.
void Service::Install(httplib::Server& http) {
    http.set_payload_max_length(config_.maxBodyBytes);
    http.set_keep_alive_max_count(10000);
    http.set_keep_alive_timeout(5);
    http.set_read_timeout(5, 0);
    http.set_write_timeout(5, 0);
    // Copied to a local so that the queue factory holds the number itself. The server owns the
    // pool the factory returns and deletes it.
    const int threads = config_.threads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };

    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Set before any refusal, because the logger computes the duration from it for requests
        // refused here as well.
        requestStart = Clock::now();
        const bool signIn = req.path == "/accounts/signin" || req.path == "/accounts/register";
        // The order matters: a request the general limiter refuses takes no token from the sign-in
        // limiter. A register or sign-in request that passes has used one token from each.
        if (!limiter_.Allow(req.remote_addr) || (signIn && !signInLimiter_.Allow(req.remote_addr))) {
            res.set_header("Retry-After", "1");
            Text(res, 429, "Too many requests");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Returning Handled skips the routes, so no POST handler runs with a body of another type.
        if (req.method == "POST" && !IsForm(req)) {
            Text(res, 415, "Expected a URL-encoded form");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        Log(req, res, std::chrono::duration<double>(Clock::now() - requestStart).count());
    });
    // Reached when a handler throws, for instance on a DbError from the store. The details go to
    // stderr only, and the client gets a fixed text.
    http.set_exception_handler([this](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown failure";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        {
            std::lock_guard lock(logMutex_);
            std::fprintf(stderr, "%s error: %s\n", NowText().c_str(), what.c_str());
        }
        Text(res, 500, "Internal error");
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // httplib calls this for any error status, including those set by the handlers above, so a
        // reply that already has a text is left alone.
        if (!res.body.empty()) return;
        const char* text = res.status == 404   ? "Not found"
                           : res.status == 413 ? "Request too large"
                           : res.status == 405 ? "Method not allowed"
                                               : "Bad request";
        Text(res, res.status, text);
    });

    // Wraps a member function as the callable httplib expects. The method pointer is captured by
    // value, since bind's parameter is gone by the time a request arrives.
    auto bind = [this](void (Service::*method)(const httplib::Request&, httplib::Response&)) {
        return [this, method](const httplib::Request& req, httplib::Response& res) { (this->*method)(req, res); };
    };
    http.Post("/accounts/register", bind(&Service::Register));
    http.Post("/accounts/signin", bind(&Service::SignIn));
    http.Post("/cloud/upload", bind(&Service::CloudUpload));
    http.Post("/cloud/download", bind(&Service::CloudDownload));
    http.Post("/leaderboards/submit", bind(&Service::SubmitScore));
    http.Post("/leaderboards/top", bind(&Service::TopScores));
    http.Post("/achievements/unlock", bind(&Service::UnlockAchievement));
    http.Post("/achievements/increment", bind(&Service::IncrementAchievement));
    http.Post("/achievements/list", bind(&Service::ListAchievements));
    http.Get("/health", bind(&Service::Health));
    http.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(metrics_.Text(), "text/plain; version=0.0.4");
    });
}

// One line per request: time, method, endpoint, status, milliseconds. No address, no
// form field, no path that is not one of ours (a path may carry anything).
void Service::Log(const httplib::Request& req, const httplib::Response& res, double seconds) {
    const size_t endpoint = metrics_.Index(req.path);
    // Metrics are recorded even when request logging is switched off.
    metrics_.Record(endpoint, res.status, seconds);
    if (!config_.logRequests) return;
    // Index gives an unknown path the position just past the table, which is
    // std::size(kEndpoints), so such a path is written as "-".
    const std::string path = endpoint < std::size(kEndpoints) ? req.path : "-";
    // Seven characters are enough for OPTIONS; a longer method is written as "-" too.
    const std::string method = req.method.size() <= 7 ? req.method : "-";
    std::lock_guard lock(logMutex_);
    std::fprintf(stderr, "%s %s %s %d %.2fms\n", NowText().c_str(), method.c_str(), path.c_str(), res.status,
                 seconds * 1000.0);
}

// Checks run from cheap to costly, and the password is hashed only once the fields are valid and
// the address looks free.
void Service::Register(const httplib::Request& req, httplib::Response& res) {
    const auto emailField = Field(req, "email");
    const auto password = Field(req, "password");
    const auto email = emailField ? NormalEmail(*emailField) : std::nullopt;
    if (!email) return Text(res, 400, "A valid e-mail address is needed");
    if (!password || password->size() < 8 || password->size() > 1024)
        return Text(res, 400, "The password needs 8 to 1024 characters");
    // A repeated name field counts as missing, because Field then gives none, and the player gets
    // a generated name.
    std::string name = Field(req, "name").value_or("");
    if (name.empty()) name = "Player " + RandomHex(3);
    if (name.size() > 32 || !Printable(name)) return Text(res, 400, "The name needs at most 32 printable characters");
    if (store_.FindAccount(*email)) return Text(res, 409, "An account with this e-mail address exists");
    const std::string hash = auth_.HashPassword(*password);
    const auto id = store_.CreateAccount(*email, hash, name, NowText());
    // Two requests for the same address can both pass the lookup above, so CreateAccount has the
    // last word, and its empty result is answered like an address already taken.
    if (!id) return Text(res, 409, "An account with this e-mail address exists");
    Json(res, TokenReply(auth_.Issue(*email, UnixNow()), Account{*id, *email, hash, name}));
}

void Service::SignIn(const httplib::Request& req, httplib::Response& res) {
    const auto emailField = Field(req, "email");
    const auto password = Field(req, "password");
    const auto email = emailField ? NormalEmail(*emailField) : std::nullopt;
    if (!email || !password) return Text(res, 400, "E-mail address and password are needed");
    const auto account = store_.FindAccount(*email);
    // The password check must run before the account is tested. Returning early for an unknown
    // address would make that reply faster, and the shared 401 text below would no longer hide
    // which addresses exist.
    const bool ok = auth_.CheckPassword(account ? account->passwordHash : dummyHash_, *password);
    if (!account || !ok) return Text(res, 401, "Wrong e-mail address or password");
    Json(res, TokenReply(auth_.Issue(account->email, UnixNow()), *account));
}

// When this gives none, the 401 is already in res and the caller must return without writing to
// it. The account is looked up on every call, so a token that is still valid stops working once
// its account is gone.
std::optional<Account> Service::SignedIn(const httplib::Request& req, httplib::Response& res) {
    const auto token = Field(req, "token");
    if (!token) {
        Text(res, 401, "Sign-in needed");
        return std::nullopt;
    }
    const auto email = auth_.EmailOf(*token, UnixNow());
    if (!email) {
        Text(res, 401, "Sign-in expired or not valid");
        return std::nullopt;
    }
    auto account = store_.FindAccount(*email);
    if (!account) Text(res, 401, "Sign-in expired or not valid");
    return account;
}

// Works from the form and the token without asking the store, which lets CloudDownload get by with
// a single query. An address whose account no longer exists still passes here, so callers must
// handle that case.
std::optional<std::string> Service::SignedEmail(const httplib::Request& req, httplib::Response& res) {
    const auto emailField = Field(req, "email");
    const auto email = emailField ? NormalEmail(*emailField) : std::nullopt;
    if (!email) {
        Text(res, 400, "A valid e-mail address is needed");
        return std::nullopt;
    }
    const auto token = Field(req, "token");
    const auto signedEmail = token ? auth_.EmailOf(*token, UnixNow()) : std::nullopt;
    if (!signedEmail) {
        Text(res, 401, token ? "Sign-in expired or not valid" : "Sign-in needed");
        return std::nullopt;
    }
    // Both sides are in lower case: the form's address was normalised above, and tokens are issued
    // for stored addresses, which Register normalises.
    if (*signedEmail != *email) {
        Text(res, 403, "This record belongs to another player");
        return std::nullopt;
    }
    return email;
}

// Adds the account lookup that SignedEmail leaves out, for callers that need the account's id.
std::optional<Account> Service::SignedInAs(const httplib::Request& req, httplib::Response& res) {
    const auto email = SignedEmail(req, res);
    if (!email) return std::nullopt;
    auto account = store_.FindAccount(*email);
    if (!account) Text(res, 401, "Sign-in expired or not valid");
    return account;
}

// The first character must be a brace, so arrays, bare values and leading white space are refused
// even though they can be valid JSON. accept only checks the syntax and does not throw; the text
// itself is stored as it came.
void Service::CloudUpload(const httplib::Request& req, httplib::Response& res) {
    const auto data = Field(req, "data");
    // Check the form before the sign-in, so a malformed request is told what is wrong.
    if (!data || data->empty() || data->front() != '{' || !json::accept(*data))
        return Text(res, 400, "The data field must hold the record as a JSON object");
    const auto account = SignedInAs(req, res);
    if (!account) return;
    store_.SaveUpload(account->id, *data, NowText());
    Text(res, 200, "Saved");
}

void Service::CloudDownload(const httplib::Request& req, httplib::Response& res) {
    const auto email = SignedEmail(req, res);
    if (!email) return;
    // The account and its newest upload in one query: this is the busiest endpoint.
    const auto upload = store_.LatestUploadOf(*email);
    // The result is two optionals deep: an empty outer one means there is no such account, an
    // empty inner one means the account has no upload yet.
    if (!upload) return Text(res, 401, "Sign-in expired or not valid");
    if (!*upload) return Text(res, 200, "Data not found");
    Json(res, json{{"player_email", *email}, {"player_data", (*upload)->data}, {"player_last_save", (*upload)->savedAt}});
}

void Service::SubmitScore(const httplib::Request& req, httplib::Response& res) {
    const auto board = Field(req, "board");
    const auto scoreText = Field(req, "score");
    // Up to 2^53, or 9007199254740992, every whole number is exact in a double, which is how many
    // JSON readers hold numbers.
    const auto score = scoreText ? Integer(*scoreText, 0, int64_t{1} << 53) : std::nullopt;
    if (!board || !IsLeaderboard(*board)) return Text(res, 404, "No such leaderboard");
    if (!score) return Text(res, 400, "The score must be a whole number from 0");
    const auto account = SignedIn(req, res);
    if (!account) return;
    const int64_t best = store_.SubmitScore(*board, account->id, *score, NowText());
    // The rank is read after the submit so that it takes the new score into account; 0 stands for
    // no entry found.
    const auto mine = store_.PlayerScore(*board, account->id);
    Json(res, json{{"board", *board}, {"best", best}, {"rank", mine ? mine->rank : 0}});
}

void Service::TopScores(const httplib::Request& req, httplib::Response& res) {
    const auto board = Field(req, "board");
    if (!board || !IsLeaderboard(*board)) return Text(res, 404, "No such leaderboard");
    int64_t count = 10;
    // A missing count means 10, but one that is present and wrong, such as "0" or "abc", is an
    // error rather than falling back to 10.
    if (req.has_param("count")) {
        const auto c = Integer(req.get_param_value("count"), 1, 100);
        if (!c) return Text(res, 400, "count must be from 1 to 100");
        count = *c;
    }
    json player = nullptr;
    // The token is optional, yet a bad one fails the whole request with 401 instead of being
    // ignored. player stays null without a token, or when the account has no score on this board.
    if (req.has_param("token")) {
        const auto account = SignedIn(req, res);
        if (!account) return;
        if (const auto mine = store_.PlayerScore(*board, account->id))
            player = json{{"rank", mine->rank}, {"name", mine->name}, {"score", mine->score}};
    }
    json entries = json::array();
    for (const BoardEntry& e : store_.TopScores(*board, static_cast<int>(count)))
        entries.push_back(json{{"rank", e.rank}, {"name", e.name}, {"score", e.score}});
    Json(res, json{{"board", *board}, {"entries", entries}, {"player", player}});
}

// The id is checked against the catalogue before the sign-in, so an unknown id gets 404 even
// without a token. From there on the catalogue's own id and step count are used.
void Service::UnlockAchievement(const httplib::Request& req, httplib::Response& res) {
    const auto id = Field(req, "id");
    const AchievementDef* def = id ? FindAchievement(*id) : nullptr;
    if (!def) return Text(res, 404, "No such achievement");
    const auto account = SignedIn(req, res);
    if (!account) return;
    store_.Unlock(account->id, def->id, def->steps, NowText());
    Json(res, AchievementReply(store_, account->id, def->id));
}

void Service::IncrementAchievement(const httplib::Request& req, httplib::Response& res) {
    const auto id = Field(req, "id");
    const AchievementDef* def = id ? FindAchievement(*id) : nullptr;
    if (!def) return Text(res, 404, "No such achievement");
    // A step count of 0 in the catalogue marks an achievement that is only unlocked as a whole, so
    // it cannot be incremented.
    if (def->steps == 0) return Text(res, 400, "This achievement has no steps");
    const auto stepsText = Field(req, "steps");
    const auto steps = stepsText ? Integer(*stepsText, 0, 1000000) : std::nullopt;
    if (!steps) return Text(res, 400, "steps must be a whole number from 0 to 1000000");
    const auto account = SignedIn(req, res);
    if (!account) return;
    // The catalogue's total goes along with the increment. The reply is then read back, so it
    // shows the resulting steps and whether they unlocked the achievement.
    store_.Increment(account->id, def->id, *steps, def->steps, NowText());
    Json(res, AchievementReply(store_, account->id, def->id));
}

void Service::ListAchievements(const httplib::Request& req, httplib::Response& res) {
    const auto account = SignedIn(req, res);
    if (!account) return;
    const auto states = store_.Achievements(account->id);
    json list = json::array();
    // The catalogue drives the list, so an achievement the player never touched appears with zero
    // steps and locked, and a stored state whose id is not in the catalogue is left out.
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

// Needs no sign-in, but still passes the general rate limit like the other routes.
void Service::Health(const httplib::Request&, httplib::Response& res) {
    if (store_.Healthy())
        Text(res, 200, "ok");
    else
        Text(res, 503, "database unavailable");
}

}  // namespace server
