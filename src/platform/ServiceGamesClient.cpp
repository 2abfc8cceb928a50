/*
 * Turns the game's sign-in, score, run, achievement and replay calls into form posts to one server
 * and maps the replies onto the host's result types. Requests go out through one posting helper,
 * which records their ids so the destructor can cancel them. Sign-in is shared state: callers of
 * Authenticate wait in a list until a stored token check, a password sign-in or a cancel answers
 * them together. Success stores the email and token in memory, and the calls that need an account
 * test that state first, answering with a failure without asking the server when it is unset.
 */
#include "platform/ServiceGamesClient.h"

#include "host/Log.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace platform {

using host::HttpReply;
using host::PasswordSignInError;
using host::SignInStatus;
using json = nlohmann::json;

namespace {

// Parsing runs with exceptions off, so malformed text gives a discarded value and ends as nullopt
// like a refused request. Only objects pass, which lets callers use value() on the result without
// a type error for the top level.
std::optional<json> JsonReply(const HttpReply& r) {
    if (!r.Ok()) return std::nullopt;
    json j = json::parse(r.text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// The part of a refusal the player may read: the service's own short text.
std::string Reason(const HttpReply& r) {
    if (r.isNetworkError) return r.error;
    // A text of 200 bytes is still shown; at 201 the client's own error replaces it, so a long
    // error page never lands in front of the player.
    return r.text.size() <= 200 ? r.text : r.error;
}

}  // namespace

ServiceSettings ServiceSettings::Load(const std::filesystem::path& configDir, std::string* error) {
    ServiceSettings s;
    const std::filesystem::path file = configDir / "service.json";
    std::error_code ec;
    // An absent file is a normal setup: the settings stay empty and `error` is left alone.
    if (!std::filesystem::is_regular_file(file, ec)) return s;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const json j = json::parse(text.str(), nullptr, false);
    try {
        // Thrown by hand so that malformed text and a non-object end in the same handler as a
        // value of the wrong type, for which value() throws by itself.
        if (!j.is_object()) throw json::type_error::create(302, "not an object", nullptr);
        s.server = j.value("server", std::string());
        s.testUrl = j.value("test_url", std::string());
        s.probeUrl = j.value("probe_url", std::string());
    } catch (const json::exception&) {
        if (error) *error = file.string() + " is not a JSON object of address texts; playing without the service";
        // Returns fresh settings rather than `s`: with a good "server" and a number as "test_url",
        // `s` already holds the server when the exception comes.
        return {};
    }
    return s;
}

ServiceGamesClient::ServiceGamesClient(host::MainThreadQueue& queue, host::HttpClient& http, std::string serverUrl,
                                       std::filesystem::path tokenFile)
    : PlayGamesClient(queue), http_(http), server_(std::move(serverUrl)), tokenFile_(std::move(tokenFile)) {
    while (!server_.empty() && server_.back() == '/') server_.pop_back();
}

ServiceGamesClient::~ServiceGamesClient() {
    // Their callbacks would reach a client that is gone.
    for (auto id : inFlight_) http_.Cancel(id);
}

void ServiceGamesClient::Post(const std::string& path, host::HttpFields fields, host::HttpCallback callback) {
    // The id is known only once PostForm returns, after the lambda has been built, so both share
    // this cell and the lambda reads the id from it when the reply comes.
    auto id = std::make_shared<host::HttpClient::RequestId>(0);
    *id = http_.PostForm(server_ + path, fields, {{"accept", "application/json"}},
                         [this, id, callback = std::move(callback)](const HttpReply& r) {
                             inFlight_.erase(*id);
                             // the reply reaches the game through the main-thread queue, as
                             // every other callback of the client does
                             Defer([callback, r] { callback(r); });
                         });
    inFlight_.insert(*id);
}

void ServiceGamesClient::Authenticate(std::function<void(SignInStatus)> callback) {
    if (signedIn_) {
        Defer([callback] { callback(SignInStatus::Success); });
        return;
    }
    if (server_.empty()) {
        Defer([callback] { callback(SignInStatus::NotAvailable); });
        return;
    }
    waiting_.push_back(std::move(callback));
    // Three calls during one sign-in thus cause a single token check or prompt, and all three
    // callbacks get its result.
    if (waiting_.size() > 1) return;  // a sign-in is already under way; this one shares it
    std::string email, token;
    if (ReadTokenFile(email, token)) {
        // While this is set CancelSignIn does nothing, so the reply below decides the outcome.
        checking_ = true;
        Post("/accounts/me", {{"token", token}}, [this, email, token](const HttpReply& r) {
            checking_ = false;
            if (r.Ok()) {
                Adopt(email, token);
                return FinishAuthentication(SignInStatus::Success);
            }
            // Being offline says nothing about the token, so the file stays for the next attempt.
            if (r.isNetworkError) return FinishAuthentication(SignInStatus::NetworkError);
            // Expired or refused: forget it and ask the player.
            std::error_code ec;
            std::filesystem::remove(tokenFile_, ec);
            // With a prompt the waiting callers stay unanswered here; SignInWithPassword or
            // CancelSignIn answers them later.
            if (signInPrompt)
                signInPrompt();
            else
                FinishAuthentication(SignInStatus::Canceled);
        });
        return;
    }
    if (signInPrompt)
        signInPrompt();
    else
        Defer([this] { FinishAuthentication(SignInStatus::Canceled); });
}

void ServiceGamesClient::FinishAuthentication(SignInStatus status) {
    // The list is emptied before the callbacks run, so one that calls Authenticate again starts a
    // new sign-in instead of growing the vector being walked. With nobody waiting this does
    // nothing.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& cb : waiting) cb(status);
}

// Changes memory only. A token that came from the file needs no rewriting, so saving is left to
// the password path.
void ServiceGamesClient::Adopt(const std::string& email, const std::string& token) {
    email_ = email;
    token_ = token;
    signedIn_ = true;
}

void ServiceGamesClient::SignInWithPassword(const std::string& email, const std::string& password, bool createAccount,
                                            std::function<void(PasswordSignInError, const std::string&)> callback) {
    if (server_.empty()) {
        Defer([callback] { callback(PasswordSignInError::NoService, "no game service"); });
        return;
    }
    Post(createAccount ? "/accounts/register" : "/accounts/signin", {{"email", email}, {"password", password}},
         [this, callback](const HttpReply& r) {
             // A successful status is not enough: a reply lacking the token or the email falls
             // through and is reported as Refused.
             if (const auto j = JsonReply(r); j && j->contains("token") && j->contains("email")) {
                 Adopt(j->at("email").get<std::string>(), j->at("token").get<std::string>());
                 // Must follow Adopt, since the file is written from the members it sets.
                 WriteTokenFile();
                 callback(PasswordSignInError::None, "");
                 FinishAuthentication(SignInStatus::Success);
                 return;
             }
             // On failure only this callback is told. Callers waiting in Authenticate stay queued,
             // so the player can try again from the same prompt.
             PasswordSignInError e = PasswordSignInError::Refused;
             if (r.isNetworkError)
                 e = PasswordSignInError::Network;
             else if (r.status == 401)
                 e = PasswordSignInError::WrongPassword;
             else if (r.status == 409)
                 e = PasswordSignInError::AccountExists;
             else if (r.status == 400)
                 e = PasswordSignInError::BadInput;
             callback(e, Reason(r));
         });
}

void ServiceGamesClient::CancelSignIn() {
    if (!checking_) FinishAuthentication(SignInStatus::Canceled);
}

// Purely local: no request is sent. The error code keeps a missing file from throwing.
void ServiceGamesClient::SignOut() {
    signedIn_ = false;
    email_.clear();
    token_.clear();
    std::error_code ec;
    std::filesystem::remove(tokenFile_, ec);
}

void ServiceGamesClient::DeleteAccount(const std::string& password,
                                       std::function<void(PasswordSignInError, const std::string&)> callback) {
    if (server_.empty() || !signedIn_) {
        Defer([callback] { callback(PasswordSignInError::NoService, "not signed in"); });
        return;
    }
    Post("/accounts/delete", {{"token", token_}, {"password", password}}, [this, callback](const HttpReply& r) {
        // Local sign-in state is dropped only after the service confirms; a wrong password leaves
        // the player signed in.
        if (r.Ok()) {
            SignOut();
            callback(PasswordSignInError::None, "");
            return;
        }
        const PasswordSignInError e = r.isNetworkError ? PasswordSignInError::Network
                                      : r.status == 401 ? PasswordSignInError::WrongPassword
                                                        : PasswordSignInError::Refused;
        callback(e, Reason(r));
    });
}

// Shared path of the yes/no reports. It adds the token, so callers pass only their own fields, and
// it accepts an empty callback.
void ServiceGamesClient::ReportBool(const std::string& path, host::HttpFields fields, BoolCallback callback) {
    if (!signedIn_) {
        if (callback) Defer([callback] { callback(false); });
        return;
    }
    fields.emplace_back("token", token_);
    Post(path, std::move(fields), [callback](const HttpReply& r) {
        if (callback) callback(r.Ok());
    });
}

void ServiceGamesClient::IncrementAchievement(const std::string& id, int steps, BoolCallback callback) {
    if (steps < 0) {
        if (callback) Defer([callback] { callback(false); });
        return;
    }
    ReportBool("/achievements/increment", {{"id", id}, {"steps", std::to_string(steps)}}, std::move(callback));
}

void ServiceGamesClient::ReportProgress(const std::string& id, double percent, BoolCallback callback) {
    // The service keeps whole achievements: anything short of 100 % is only steps.
    if (percent < 100.0) {
        if (callback) Defer([callback] { callback(true); });
        return;
    }
    ReportBool("/achievements/unlock", {{"id", id}}, std::move(callback));
}

void ServiceGamesClient::StartRun(const std::string& board,
                                  std::function<void(std::optional<host::ServiceRun>)> callback) {
    if (!signedIn_) {
        Defer([callback] { callback(std::nullopt); });
        return;
    }
    Post("/runs/start", {{"token", token_}, {"board", board}}, [callback](const HttpReply& r) {
        const auto j = nlohmann::json::parse(r.text, nullptr, false);
        // The order matters: `j` is const, and indexing a const object with a missing key is
        // undefined, so contains() comes before each lookup and the type test before each get(). A
        // seed of -1 or 1.5 is refused, as is a run id of 65 characters.
        if (!r.Ok() || !j.is_object() || !j.contains("run") || !j["run"].is_string() || !j.contains("seed") ||
            !j["seed"].is_number_unsigned() || j["run"].get<std::string>().size() > 64)
            return callback(std::nullopt);
        callback(host::ServiceRun{j["run"].get<std::string>(), j["seed"].get<uint64_t>()});
    });
}

void ServiceGamesClient::ReportProvenScore(int64_t score, const std::string& board, const std::string& run,
                                           const std::string& replayBase64,
                                           std::function<void(bool, const std::string&)> callback) {
    if (!signedIn_) {
        Defer([callback] { callback(false, "not signed in"); });
        return;
    }
    // Same path as ReportScore; the run and replay fields are what sets a proven score apart.
    Post("/leaderboards/submit",
         {{"board", board}, {"score", std::to_string(score)}, {"run", run}, {"replay", replayBase64}, {"token", token_}},
         [callback](const HttpReply& r) { callback(r.Ok(), r.Ok() ? "" : r.text.substr(0, 300)); });
}

void ServiceGamesClient::ReportScore(int64_t score, const std::string& board, BoolCallback callback) {
    ReportBool("/leaderboards/submit", {{"board", board}, {"score", std::to_string(score)}}, std::move(callback));
}

void ServiceGamesClient::ShowAchievementsUI() {
    if (showAchievements) showAchievements();
}

void ServiceGamesClient::ShowLeaderboardUI() {
    if (showLeaderboards) showLeaderboards();
}

void ServiceGamesClient::LoadScores(const std::string& board, int count,
                                    std::function<void(const host::LeaderboardPage&)> callback) {
    if (server_.empty()) return PlayGamesClient::LoadScores(board, count, std::move(callback));
    host::HttpFields fields = {{"board", board}, {"count", std::to_string(count)}};
    // Signing in is optional here: the board is requested either way, and the token is added when
    // there is one.
    if (signedIn_) fields.emplace_back("token", token_);
    Post("/leaderboards/top", fields, [callback](const HttpReply& r) {
        host::LeaderboardPage page;
        const auto j = JsonReply(r);
        if (!j || !j->contains("entries") || !(*j)["entries"].is_array()) {
            page.error = r.Ok() ? "unreadable reply" : Reason(r);
            return callback(page);
        }
        // Missing keys take the defaults, but a wrong type throws and is caught below.
        auto entry = [](const json& e) {
            host::LeaderboardEntry out{e.value("rank", int64_t{0}), e.value("name", std::string()),
                                       e.value("score", int64_t{0}), e.value("replay", std::string())};
            // An overlong replay id costs the row only its replay; rank, name and score stay.
            if (out.replay.size() > 64) out.replay.clear();
            return out;
        };
        try {
            for (const json& e : (*j)["entries"]) page.entries.push_back(entry(e));
            if (j->contains("player") && (*j)["player"].is_object()) page.player = entry((*j)["player"]);
            page.ok = true;
        } catch (const json::exception&) {
            // One bad row voids the page: if the third of five throws, the two already added are
            // dropped.
            page = {};
            page.error = "unreadable reply";
        }
        callback(page);
    });
}

void ServiceGamesClient::LoadReplay(const std::string& id, std::function<void(const host::ReplayDownload&)> callback) {
    if (server_.empty()) return PlayGamesClient::LoadReplay(id, std::move(callback));
    Post("/leaderboards/replay", {{"id", id}}, [callback](const HttpReply& r) {
        host::ReplayDownload d;
        // The body is the raw replay, not JSON. Exactly 1,048,576 bytes still pass.
        if (r.Ok() && r.text.size() <= kMaxReplayBytes) {
            d.ok = true;
            d.bytes = r.text;
        } else {
            // Set for 404 alone, so a replay that no longer exists can be told from a failure
            // worth retrying.
            d.gone = r.status == 404;
            d.error = r.Ok() ? "the replay is larger than " + std::to_string(kMaxReplayBytes) + " bytes" : Reason(r);
        }
        callback(d);
    });
}

void ServiceGamesClient::LoadAchievements(std::function<void(const host::AchievementList&)> callback) {
    if (!signedIn_) {
        Defer([callback] { callback(host::AchievementList{false, "not signed in", {}}); });
        return;
    }
    Post("/achievements/list", {{"token", token_}}, [callback](const HttpReply& r) {
        host::AchievementList list;
        const auto j = JsonReply(r);
        try {
            if (j && j->contains("achievements")) {
                for (const json& a : (*j)["achievements"])
                    list.entries.push_back({a.value("id", std::string()), a.value("steps", int64_t{0}),
                                            a.value("total", int64_t{0}), a.value("unlocked", false)});
                // Reached only when each entry was read, so an exception leaves `ok` false and the
                // shared error line below covers it. An empty array is a valid, empty list.
                list.ok = true;
            }
        } catch (const json::exception&) {
            list.entries.clear();
        }
        if (!list.ok) list.error = r.Ok() ? "unreadable reply" : Reason(r);
        callback(list);
    });
}

// {"server": ..., "email": ..., "token": ...}; a token of another server is not used.
bool ServiceGamesClient::ReadTokenFile(std::string& email, std::string& token) const {
    std::ifstream in(tokenFile_);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    const json j = json::parse(text.str(), nullptr, false);
    // The object test comes first because value() throws on anything else.
    if (!j.is_object() || j.value("server", std::string()) != server_) return false;
    email = j.value("email", std::string());
    token = j.value("token", std::string());
    // A file with only one of the two counts as no stored sign-in; the outputs may be filled even
    // when this returns false.
    return !email.empty() && !token.empty();
}

// Written to a temporary file made with owner-only permissions, then moved into place,
// so the token is never readable by others, not even for a moment.
void ServiceGamesClient::WriteTokenFile() const {
    std::error_code ec;
    // A failure here needs no handling of its own, as open() below then fails and warns.
    std::filesystem::create_directories(tokenFile_.parent_path(), ec);
    // Kept in the same directory so that rename() stays within one file system and replaces the
    // old file in one step.
    const std::filesystem::path temp = tokenFile_.string() + ".tmp";
    // The mode applies only when the file is created; a leftover temporary file keeps its old one,
    // hence the fchmod after it.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        host::Log::Warning("sign-in: cannot keep the sign-in in " + tokenFile_.string());
        return;
    }
    ::fchmod(fd, 0600);
    const std::string text = json{{"server", server_}, {"email", email_}, {"token", token_}}.dump();
    // A short write counts as failure, and the data is flushed before the rename so a crash cannot
    // leave the final name on unwritten content.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // On failure the previous token file is untouched and the sign-in still holds in memory for
    // this session.
    if (!written || ::rename(temp.c_str(), tokenFile_.c_str()) != 0) {
        std::filesystem::remove(temp, ec);
        host::Log::Warning("sign-in: cannot keep the sign-in in " + tokenFile_.string());
    }
}

}  // namespace platform
