// The service end to end: a real parapap-server on 127.0.0.1, on a SQLite file in a
// scratch directory and, when ./scripts/test has started one (PARAPAP_TEST_PG), on a
// real PostgreSQL database made afresh for each test.
#include "common/ServerProcess.h"
#include "services/save/GameDataText.h"
#include "services/save/SaveLoad.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include <random>

using testing_common::PostForm;
using testing_common::ServerProcess;
using testing_common::TestConfig;
using json = nlohmann::json;

namespace {

// A new empty PostgreSQL database on the test cluster; its connection string.
std::string FreshPostgresDatabase() {
    // PARAPAP_TEST_PG holds the server part of a connection URL without a database, because both
    // "/postgres" and the new name are appended to it. An empty result stands for "no database",
    // whether the variable is unset or the connection failed.
    const char* base = std::getenv("PARAPAP_TEST_PG");
    if (!base) return "";
    std::random_device rd;
    // The name holds lower-case letters, digits and underscores alone, so it can go into CREATE
    // DATABASE unquoted. Two 32-bit random numbers add at most 20 digits to the 13-character
    // prefix, well within PostgreSQL's 63-byte limit for identifiers.
    const std::string name = "parapap_test_" + std::to_string(rd()) + std::to_string(rd());
    // CREATE DATABASE has to be sent over a connection to some existing database, hence the detour
    // through "postgres".
    PGconn* admin = PQconnectdb((std::string(base) + "/postgres").c_str());
    if (PQstatus(admin) != CONNECTION_OK) {
        // PQerrorMessage points into the connection object, so it is read before PQfinish. libpq
        // wants PQfinish even for a connection that failed.
        ADD_FAILURE() << "PostgreSQL at PARAPAP_TEST_PG does not answer: " << PQerrorMessage(admin);
        PQfinish(admin);
        return "";
    }
    // PQexec hands its result to the caller, so PQclear frees it at once. The new database is
    // reached later through the returned string, not through this connection.
    PQclear(PQexec(admin, ("CREATE DATABASE " + name).c_str()));
    PQfinish(admin);
    return std::string(base) + "/" + name;
}

// Turns the parameter into the last part of the test name, as in
// Db/ServiceTest.SqlLookingInputIsStoredAsData/sqlite. GoogleTest accepts only letters, digits and
// underscores there, which a new value in the suite must respect.
std::string Backends(const testing::TestParamInfo<std::string>& info) { return info.param; }

// GoogleTest builds a new fixture object for each test and each parameter, so no account, score or
// token passes from one test to another. Tests can therefore count exact rows and reuse simple
// addresses.
class ServiceTest : public testing::TestWithParam<std::string> {
protected:
    // GTEST_SKIP and ASSERT_FALSE both return from SetUp before `server` is made. GoogleTest then
    // leaves out the test body, so the helpers never meet a null `server`.
    void SetUp() override {
        if (GetParam() == "postgres") {
            if (!std::getenv("PARAPAP_TEST_PG")) GTEST_SKIP() << "no PostgreSQL for tests (./scripts/test starts one)";
            db = FreshPostgresDatabase();
            ASSERT_FALSE(db.empty());
        }
        // For "sqlite", `db` is still the empty string it was built with; for "postgres" it names
        // the database just created.
        server = std::make_unique<ServerProcess>(TestConfig(), db);
    }

    // Returns the HTTP status and the body. Each call opens its own client, so these requests
    // share nothing on the client side and a token has to travel in the form.
    std::pair<int, std::string> Post(const std::string& path, const httplib::Params& form) {
        auto c = server->Client();
        return PostForm(c, path, form);
    }
    // Registers `email` and returns its token.
    std::string Register(const std::string& email, const std::string& password = "correct horse") {
        // This is EXPECT and not ASSERT because GoogleTest's ASSERT macros work only in functions
        // returning void. After a failed registration the caller gets an empty token, and the
        // error body is not parsed as JSON.
        const auto [status, body] = Post("/accounts/register", {{"email", email}, {"password", password}});
        EXPECT_EQ(status, 200) << body;
        return status == 200 ? json::parse(body).at("token").get<std::string>() : "";
    }
    // The address and the token are separate arguments so that a test can pair one player's
    // address with another's token.
    std::pair<int, std::string> Upload(const std::string& email, const std::string& data, const std::string& token) {
        return Post("/cloud/upload", {{"email", email}, {"data", data}, {"token", token}});
    }
    std::pair<int, std::string> Download(const std::string& email, const std::string& token) {
        return Post("/cloud/download", {{"email", email}, {"token", token}});
    }

    std::string db;
    std::unique_ptr<ServerProcess> server;
};

// Every TEST_P below runs once per value. The "postgres" runs show as skipped, not failed, when
// PARAPAP_TEST_PG is not set.
INSTANTIATE_TEST_SUITE_P(Db, ServiceTest, testing::Values("sqlite", "postgres"), Backends);

TEST_P(ServiceTest, RegisterThenSignInWithTheRightPasswordOnly) {
    const std::string token = Register("Rider@Example.com");
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(Post("/accounts/register", {{"email", "rider@example.com"}, {"password", "another one"}}).first, 409);

    const auto [ok, body] = Post("/accounts/signin", {{"email", "rider@example.com"}, {"password", "correct horse"}});
    ASSERT_EQ(ok, 200) << body;
    EXPECT_EQ(json::parse(body).at("email"), "rider@example.com");
    EXPECT_EQ(Post("/accounts/signin", {{"email", "rider@example.com"}, {"password", "wrong horse"}}).first, 401);
    // An unknown address gets the same 401 as a wrong password, so the status does not tell which
    // addresses have accounts.
    EXPECT_EQ(Post("/accounts/signin", {{"email", "nobody@example.com"}, {"password", "correct horse"}}).first, 401);
    EXPECT_EQ(json::parse(Post("/accounts/me", {{"token", token}}).second).at("email"), "rider@example.com");

    // Neither the password nor the address nor the token reaches the log.
    const std::string log = server->LogWith("POST /accounts/signin 401");
    // This check gives the following ones their meaning: an empty or late log would hold no
    // secrets either.
    EXPECT_NE(log.find("POST /accounts/signin 401"), std::string::npos) << log;
    // The first 20 characters of the token are searched for, so a log line that shortens the token
    // is caught as well.
    for (const std::string& secret : {std::string("correct horse"), std::string("rider@example.com"), token.substr(0, 20)})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_P(ServiceTest, ANewPasswordAndSigningOutEverywhereEndEveryEarlierToken) {
    const std::string first = Register("owner@example.com");
    // A second sign-in yields a second token for the same account, and both are expected to work
    // side by side until the password changes.
    const auto signedIn = Post("/accounts/signin", {{"email", "owner@example.com"}, {"password", "correct horse"}});
    const std::string second = json::parse(signedIn.second).at("token");
    // the token names no e-mail address, readable or encoded
    for (const std::string& t : {first, second}) {
        EXPECT_EQ(t.find("owner"), std::string::npos) << t;
        // Six bytes encode to exactly eight base64 characters with no padding, so whatever follows
        // the "@" cannot alter this text. It would appear like this when the address starts on a
        // three-byte boundary.
        EXPECT_EQ(t.find("b3duZXJA"), std::string::npos) << t;  // "owner@" in base64
    }
    // Reduces a token to one status: 200 while it is valid, 401 once it has been ended.
    auto me = [&](const std::string& token) { return Post("/accounts/me", {{"token", token}}).first; };

    // The two refusals differ: 401 when the current password is wrong, 400 when it is right but
    // the new one is too short. Both come before the real change so that the next check can show
    // `first` still works.
    EXPECT_EQ(Post("/accounts/password", {{"token", first}, {"password", "wrong horse"}, {"new_password", "battery staple"}}).first,
              401);
    EXPECT_EQ(Post("/accounts/password", {{"token", first}, {"password", "correct horse"}, {"new_password", "short"}}).first, 400);
    EXPECT_EQ(me(first), 200) << "a refused change changes nothing";
    const auto changed =
        Post("/accounts/password", {{"token", first}, {"password", "correct horse"}, {"new_password", "battery staple"}});
    ASSERT_EQ(changed.first, 200) << changed.second;
    // The reply to a password change carries a new token. It is the one that survives, so a client
    // must replace its stored token or be signed out by its own change.
    const std::string third = json::parse(changed.second).at("token");
    EXPECT_EQ(me(first), 401);
    EXPECT_EQ(me(second), 401);
    EXPECT_EQ(me(third), 200);
    EXPECT_EQ(Post("/accounts/signin", {{"email", "owner@example.com"}, {"password", "correct horse"}}).first, 401);
    EXPECT_EQ(Post("/accounts/signin", {{"email", "owner@example.com"}, {"password", "battery staple"}}).first, 200);

    // Signing out ends the very token that asked for it, so the second sign-out with `third` gets
    // 401 instead of succeeding again.
    EXPECT_EQ(Post("/accounts/signout", {{"token", third}}).second, "Signed out everywhere");
    EXPECT_EQ(me(third), 401);
    EXPECT_EQ(Download("owner@example.com", third).first, 401);
    EXPECT_EQ(Post("/accounts/signout", {{"token", third}}).first, 401);
}

TEST_P(ServiceTest, DeletingAnAccountRemovesAllItsData) {
    // The second account is the control: its score must survive, and its rank shows whether the
    // deleted score still counts.
    const std::string gone = Register("leaving@example.com"), stays = Register("staying@example.com");
    const std::string board = "leaderboard_two_way";
    ASSERT_EQ(Upload("leaving@example.com", R"({"coin":5})", gone).first, 200);
    ASSERT_EQ(Post("/leaderboards/submit", {{"token", gone}, {"board", board}, {"score", "900"}}).first, 200);
    ASSERT_EQ(Post("/leaderboards/submit", {{"token", stays}, {"board", board}, {"score", "100"}}).first, 200);
    ASSERT_EQ(Post("/achievements/unlock", {{"token", gone}, {"id", "achievement_gold_medal"}}).first, 200);

    // A missing password is a malformed form, 400, while a wrong one is a failed proof, 401. A
    // valid token alone never deletes the account in these cases.
    EXPECT_EQ(Post("/accounts/delete", {{"token", gone}}).first, 400) << "the password is needed";
    EXPECT_EQ(Post("/accounts/delete", {{"token", gone}, {"password", "wrong horse"}}).first, 401);
    EXPECT_EQ(Post("/accounts/delete", {{"token", stays}, {"password", "wrong horse"}}).first, 401);
    const auto deleted = Post("/accounts/delete", {{"token", gone}, {"password", "correct horse"}});
    ASSERT_EQ(deleted, std::make_pair(200, std::string("Account deleted")));

    EXPECT_EQ(Post("/accounts/me", {{"token", gone}}).first, 401);
    EXPECT_EQ(Post("/accounts/signin", {{"email", "leaving@example.com"}, {"password", "correct horse"}}).first, 401);
    const json top = json::parse(Post("/leaderboards/top", {{"board", board}, {"token", stays}}).second);
    ASSERT_EQ(top.at("entries").size(), 1u);
    // The deleted score was 900 against 100. If the rows went but the counts behind the ranks
    // stayed, the entry list would look right and this rank would be 2.
    EXPECT_EQ(top.at("player").at("rank"), 1) << "the rank counts forget the deleted score";
    // The operator command reports an account that no longer exists through a non-zero exit
    // status.
    EXPECT_NE(server->Operator("uploads leaving@example.com").first, 0);
    // the address is free again, and nothing of the old account comes with it
    const std::string again = Register("leaving@example.com");
    EXPECT_EQ(Download("leaving@example.com", again).second, "Data not found");
    const json achievements = json::parse(Post("/achievements/list", {{"token", again}}).second).at("achievements");
    // The old account had unlocked achievement_gold_medal, so a leftover row tied to the address
    // would show up here.
    for (const json& a : achievements) EXPECT_FALSE(a.at("unlocked").get<bool>());
}

TEST_P(ServiceTest, MalformedAccountFormsAreRefused) {
    struct Case {
        httplib::Params form;
        int status;
    };
    // In order: no address, no "@", two "@", a short password, the address given twice, and a name
    // of 40 characters. httplib::Params is a multimap, which is what lets a form repeat a field.
    const Case cases[] = {
        {{{"password", "long enough"}}, 400},
        {{{"email", "no-at-sign"}, {"password", "long enough"}}, 400},
        {{{"email", "two@@example.com"}, {"password", "long enough"}}, 400},
        {{{"email", "a@example.com"}, {"password", "short"}}, 400},
        {{{"email", "a@example.com"}, {"email", "b@example.com"}, {"password", "long enough"}}, 400},
        {{{"email", "a@example.com"}, {"password", "long enough"}, {"name", std::string(40, 'n')}}, 400},
    };
    for (const Case& c : cases) EXPECT_EQ(Post("/accounts/register", c.form).first, c.status);
    EXPECT_EQ(Post("/accounts/signin", {{"email", "a@example.com"}, {"password", "long enough"}}).first, 401)
        << "nothing was registered";
}

// Text that is not valid UTF-8, control characters, look-alike addresses and numbers out of
// range: each refused with its reason, and nothing stored.
TEST_P(ServiceTest, StrictInputIsRefusedWithItsReasonAndStoresNothing) {
    // `reason` is a piece of the expected message, so the wording around it can change without
    // breaking the test.
    struct Case {
        httplib::Params form;
        const char* reason;
    };
    const std::string ok = "long enough";
    // Byte ff never occurs in UTF-8, and c0 af is an overlong form of "/". The bytes c2 a0 are a
    // valid no-break space, so that address fails as non-ASCII instead. The NUL case needs its
    // length of 17, since a plain literal would end at "nul". In the names, ed a0 80 encodes the
    // surrogate U+D800, and c2 85 is the control character U+0085.
    const Case registrations[] = {
        {{{"email", "bad\xff@example.com"}, {"password", ok}}, "not valid UTF-8"},
        {{{"email", "over\xc0\xaflong@example.com"}, {"password", ok}}, "not valid UTF-8"},
        {{{"email", "nbsp\xc2\xa0@example.com"}, {"password", ok}}, "ASCII"},
        {{{"email", "\xef\xbd\x81\xef\xbd\x82@example.com"}, {"password", ok}}, "ASCII"},  // full-width "ab"
        {{{"email", std::string("nul\0x@example.com", 17)}, {"password", ok}}, "valid e-mail"},
        {{{"email", "name@example.com"}, {"password", ok}, {"name", "bad\xed\xa0\x80"}}, "UTF-8"},  // a surrogate
        {{{"email", "name@example.com"}, {"password", ok}, {"name", "tab\there"}}, "printable"},
        {{{"email", "name@example.com"}, {"password", ok}, {"name", "c1\xc2\x85"}}, "printable"},
        // seven characters in fourteen bytes are too few; 32 two-byte characters are a name
        {{{"email", "name@example.com"}, {"password", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"}}, "8 to 1024"},
    };
    for (const Case& c : registrations) {
        const auto [status, body] = Post("/accounts/register", c.form);
        EXPECT_EQ(status, 400) << body;
        EXPECT_NE(body.find(c.reason), std::string::npos) << body;
    }
    EXPECT_EQ(Post("/accounts/signin", {{"email", "name@example.com"}, {"password", ok}}).first, 401);
    // 32 characters in 64 bytes: the name limit counts characters, not bytes. The password in the
    // next form is eight two-byte characters, one more than the refused one above.
    std::string longName;
    for (int i = 0; i < 32; ++i) longName += "\xc3\xa9";
    EXPECT_EQ(Post("/accounts/register", {{"email", "Name@Example.com"}, {"password", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
                                          {"name", longName}}).first,
              200);
    EXPECT_EQ(Post("/accounts/register", {{"email", "NAME@example.COM"}, {"password", ok}}).first, 409)
        << "one spelling of an address";

    const std::string token = Register("records@example.com");
    // A raw 01 byte inside a string, a DEL after a complete object, and a byte that is not UTF-8.
    // The second would be good JSON without its last byte, so the text is judged as a whole.
    const char* badData[] = {"{\"a\":\"x\x01y\"}", "{\"a\":1}\x7f", "{\"a\":\"\xff\"}"};
    for (const char* d : badData) EXPECT_EQ(Upload("records@example.com", d, token).first, 400) << d;
    EXPECT_EQ(Upload("records@example.com", std::string("{\"a\":\"x\0y\"}", 12), token).first, 400);
    // The length of 3 keeps the NUL that follows "{}". Without it the string would be plain "{}",
    // which is an accepted record.
    EXPECT_EQ(Upload("records@example.com", std::string("{}\0", 3), token).first, 400);
    // One check covers all five refused uploads, since any that got through would be returned
    // here.
    EXPECT_EQ(Download("records@example.com", token).second, "Data not found");

    // scores and steps beyond the 64-bit range are refused, not wrapped
    for (const char* n : {"9223372036854775808", "99999999999999999999", "-9223372036854775809", "1e3", ""})
        EXPECT_EQ(Post("/leaderboards/submit", {{"token", token}, {"board", "leaderboard_one_way_2"}, {"score", n}}).first,
                  400)
            << n;
    // This is 2^64 + 1, which would turn into a single step if it wrapped around.
    EXPECT_EQ(Post("/achievements/increment",
                   {{"token", token}, {"id", "achievement_parapap_lovers"}, {"steps", "18446744073709551617"}})
                  .first,
              400);
    // The board can be read without a token. No score was ever accepted for it, so even one entry
    // would mean a refused number was stored.
    EXPECT_EQ(json::parse(Post("/leaderboards/top", {{"board", "leaderboard_one_way_2"}}).second).at("entries").size(),
              0u);
}

// Records of any real size, up to the configured body limit, come back whole.
TEST_P(ServiceTest, AFortyKilobyteRecordUploadsAndDownloadsWhole) {
    const std::string token = Register("big@example.com");
    std::string record = R"({"coin":1,"pad":")";
    // The loop fills up to 40000 bytes in all, and the closing quote and brace make 40002. Cycling
    // through the alphabet, unlike one repeated letter, lets a lost or swapped stretch show in the
    // comparison.
    for (int i = 0; record.size() < 40000; ++i) record += static_cast<char>('a' + i % 26);
    record += "\"}";
    const auto [saved, reply] = Upload("big@example.com", record, token);
    ASSERT_EQ(saved, 200) << reply;
    const auto [status, body] = Download("big@example.com", token);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(json::parse(body).at("player_data").get<std::string>(), record);
}

TEST_P(ServiceTest, UploadThenDownloadReturnsTheRecordByteForByte) {
    const std::string token = Register("driver@example.com");
    // An account without a record gets status 200 and this plain text, not JSON and not 404. That
    // is why other tests compare the body when they want to show that nothing was stored.
    EXPECT_EQ(Download("driver@example.com", token), std::make_pair(200, std::string("Data not found")));

    GameData record = SaveLoad::NewRecord(12, 10);
    // The values set here move the record away from a new one, so a server that answered with
    // defaults would not pass.
    record.coin = 2500;
    record.unlocked[3] = true;
    (*record.klaksonUnlocked)[4] = true;
    record.busStats[3].spd = 2;
    const std::string text = GameDataText::ToJson(record);
    const auto [saved, reply] = Upload("driver@example.com", text, token);
    ASSERT_EQ(saved, 200) << reply;

    const auto [status, body] = Download("driver@example.com", token);
    ASSERT_EQ(status, 200);
    const json cloud = json::parse(body);
    EXPECT_EQ(cloud.at("player_email"), "driver@example.com");
    // The record travels as a JSON string inside the reply, so parsing the outer object removes
    // the escaping and gives back the uploaded bytes. Comparing text and not parsed values also
    // catches reordered keys or changed spacing.
    EXPECT_EQ(cloud.at("player_data").get<std::string>(), text);
    EXPECT_FALSE(cloud.at("player_last_save").get<std::string>().empty());
    // Reads the downloaded text back with the shared save code and writes it again. Equal text
    // means no field is lost on the way through GameData.
    const GameDataResult back = GameDataText::FromJson(cloud.at("player_data").get<std::string>());
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(GameDataText::ToJson(*back.record), text);
}

TEST_P(ServiceTest, CloudRequestsNeedTheTokenOfTheirOwnEmail) {
    const std::string alice = Register("alice@example.com");
    const std::string bob = Register("bob@example.com");
    // The stored coin value is 1 and every refused upload below carries 999, so an overwrite would
    // be visible at the end.
    ASSERT_EQ(Upload("alice@example.com", R"({"coin":1})", alice).first, 200);

    // Another player's token, a forged token, a token made with another key, or none.
    std::string forged = alice;
    // Switching between A and B guarantees that the character really changes, whatever it was,
    // while the length stays the same.
    forged[forged.size() - 3] = forged[forged.size() - 3] == 'A' ? 'B' : 'A';
    // 403 means the token is genuine but belongs to another address; 401 means that it is missing
    // or not accepted at all.
    EXPECT_EQ(Download("alice@example.com", bob).first, 403);
    EXPECT_EQ(Upload("alice@example.com", R"({"coin":999})", bob).first, 403);
    EXPECT_EQ(Download("alice@example.com", forged).first, 401);
    EXPECT_EQ(Post("/cloud/download", {{"email", "alice@example.com"}}).first, 401);
    EXPECT_EQ(Post("/cloud/upload", {{"email", "alice@example.com"}, {"data", R"({"coin":999})"}}).first, 401);
    {
        // A second server with another token_key registers the same address, so its token is well
        // formed and names an account with that e-mail, yet the first server must refuse it.
        ServerProcess other(TestConfig({{"token_key", "a-different-key-0123456789abcdef0123456789"}}));
        auto c = other.Client();
        const std::string otherToken =
            json::parse(PostForm(c, "/accounts/register", {{"email", "alice@example.com"}, {"password", "whatever!"}})
                            .second)
                .at("token");
        EXPECT_EQ(Download("alice@example.com", otherToken).first, 401);
    }
    // Alice's record is untouched and Bob still has none.
    EXPECT_NE(Download("alice@example.com", alice).second.find(R"(\"coin\":1})"), std::string::npos);
    EXPECT_EQ(Download("bob@example.com", bob).second, "Data not found");
}

TEST_P(ServiceTest, MalformedAndOversizedUploadsStoreNothing) {
    const std::string token = Register("careful@example.com");
    // One client serves all the cases here, unlike Post, which opens a new one each time.
    auto c = server->Client();
    struct Case {
        httplib::Params form;
        int status;
    };
    // In order: no data, text that is not JSON, JSON that is not an object, data given twice, no
    // address, and a record whose padding alone is 70 KiB. The last gets 413, not 400, because its
    // size is the fault and its JSON is sound.
    const Case cases[] = {
        {{{"email", "careful@example.com"}, {"token", token}}, 400},
        {{{"email", "careful@example.com"}, {"data", "not json"}, {"token", token}}, 400},
        {{{"email", "careful@example.com"}, {"data", "[1,2]"}, {"token", token}}, 400},
        {{{"email", "careful@example.com"}, {"data", "{}"}, {"data", R"({"coin":1})"}, {"token", token}}, 400},
        {{{"data", "{}"}, {"token", token}}, 400},
        {{{"email", "careful@example.com"},
          {"data", R"({"pad":")" + std::string(70 * 1024, 'x') + R"("})"},
          {"token", token}},
         413},
    };
    for (const Case& k : cases) EXPECT_EQ(PostForm(c, "/cloud/upload", k.form).first, k.status);
    // The body is a correct form; only its content type is wrong, so 415 can come from nothing
    // else.
    const auto notForm = c.Post("/cloud/upload", "email=careful%40example.com&data=%7B%7D", "text/plain");
    // The result is empty when no reply came back, so it is tested before the status is read
    // through it.
    ASSERT_TRUE(notForm);
    EXPECT_EQ(notForm->status, 415);
    EXPECT_EQ(Download("careful@example.com", token).second, "Data not found");
}

TEST_P(ServiceTest, SqlLookingInputIsStoredAsData) {
    // The quote, bracket, semicolon and dashes would end a string and start a comment if the
    // address were pasted into SQL. It still counts as a valid address, so it has to be stored and
    // matched exactly.
    const std::string email = "o'brien\");drop--@example.com";
    const std::string token = Register(email);
    const std::string data = R"({"coin":1,"note":"'); DROP TABLE uploads; --"})";
    ASSERT_EQ(Upload(email, data, token).first, 200);
    const auto [status, body] = Download(email, token);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(json::parse(body).at("player_data"), data);
    EXPECT_EQ(json::parse(body).at("player_email"), email);
    // A known path with the wrong method gives 405, an unknown path 404.
    EXPECT_EQ(Post("/health", {}).first, 405);
    EXPECT_EQ(Post("/no/such/place", {}).first, 404);
    EXPECT_EQ(server->Client().Get("/health")->body, "ok");
}

TEST_P(ServiceTest, KeepsTheLastTenUploadsAndTheOperatorRestoresOne) {
    const std::string token = Register("many@example.com");
    // Twelve uploads against a limit of ten drop coins 1 and 2 and leave 3 to 12. The distinct
    // values let the restore below be identified.
    for (int i = 1; i <= 12; ++i) ASSERT_EQ(Upload("many@example.com", R"({"coin":)" + std::to_string(i) + "}", token).first, 200);

    // The operator types the address in another letter case and still reaches the same account.
    const auto [listed, list] = server->Operator("uploads MANY@example.com");
    EXPECT_EQ(listed, 0) << list;
    EXPECT_NE(list.find("10  "), std::string::npos) << list;
    EXPECT_EQ(list.find("11  "), std::string::npos) << list;

    // Upload 3 is the third newest, {"coin":10}; after the restore the game downloads it.
    const auto [restored, out] = server->Operator("restore many@example.com 3");
    EXPECT_EQ(restored, 0) << out;
    EXPECT_EQ(json::parse(Download("many@example.com", token).second).at("player_data"), R"({"coin":10})");
    // Position 11 lies past the ten that are kept, and the second address has no account. Both
    // must fail through the exit status.
    EXPECT_NE(server->Operator("restore many@example.com 11").first, 0);
    EXPECT_NE(server->Operator("restore nobody@example.com 1").first, 0);
}

TEST_P(ServiceTest, LeaderboardKeepsEachPlayersBestAndRanksThem) {
    // a and c will tie on 500 below b's 900, which makes both a shared rank and a clear leader.
    const std::string a = Register("a@example.com"), b = Register("b@example.com"), c = Register("c@example.com");
    const std::string board = "leaderboard_one_way_2";
    auto submit = [&](const std::string& token, int score) {
        return Post("/leaderboards/submit", {{"token", token}, {"board", board}, {"score", std::to_string(score)}});
    };
    ASSERT_EQ(submit(a, 500).first, 200);
    ASSERT_EQ(submit(b, 900).first, 200);
    ASSERT_EQ(submit(c, 500).first, 200);
    const auto lower = submit(b, 100);  // a worse run keeps the best
    EXPECT_EQ(json::parse(lower.second).at("best"), 900);

    // With a token the reply also has a "player" part with the caller's own rank and score, here
    // those of c.
    const auto [status, body] = Post("/leaderboards/top", {{"board", board}, {"token", c}});
    ASSERT_EQ(status, 200) << body;
    const json top = json::parse(body);
    ASSERT_EQ(top.at("entries").size(), 3u);
    EXPECT_EQ(top["entries"][0]["score"], 900);
    EXPECT_EQ(top["entries"][0]["rank"], 1);
    EXPECT_EQ(top["entries"][1]["rank"], 2);
    EXPECT_EQ(top["entries"][2]["rank"], 2) << "equal scores share a rank";
    EXPECT_EQ(top["player"]["rank"], 2);
    EXPECT_EQ(top["player"]["score"], 500);

    EXPECT_EQ(Post("/leaderboards/top", {{"board", "no_such_board"}}).first, 404);
    // An empty token is refused as not signed in, 401, whereas a negative score from a valid
    // player is a bad form, 400.
    EXPECT_EQ(submit("", 5).first, 401);
    EXPECT_EQ(Post("/leaderboards/submit", {{"token", a}, {"board", board}, {"score", "-3"}}).first, 400);
}

// Ranks come from prefix counts: scores on both sides of their boundaries, ties, the top
// of the range, and raised scores, checked against counting every score above.
TEST_P(ServiceTest, RanksAndTheWindowAroundAPlayerMatchACountOfEveryHigherScore) {
    const std::string board = "leaderboard_best_distance";
    const int64_t top = int64_t{1} << 53;
    // The values sit just below, on and above 64, 4096, 262144 and 2^48, where the leading bits of
    // a score change. The three 500s and the two `top` scores are ties. Position matters:
    // scores[i] belongs to tokens[i], and the raises below pick players by index.
    std::vector<int64_t> scores = {0, 1, 62, 63, 64, 65, 4095, 4096, 4097, 262143, 262144, 500, 500, 500,
                                   top, top - 1, top, (int64_t{1} << 48) - 1, int64_t{1} << 48, 777777};
    std::vector<std::string> tokens;
    for (size_t i = 0; i < scores.size(); ++i) tokens.push_back(Register("r" + std::to_string(i) + "@example.com"));
    auto submit = [&](size_t i, int64_t score) {
        return Post("/leaderboards/submit", {{"token", tokens[i]}, {"board", board}, {"score", std::to_string(score)}});
    };
    // `scores` is the test's own model of the board, read by reference, so it must match what was
    // submitted before each call. The server is asked once per player for a rank and once for a
    // window.
    auto check = [&] {
        for (size_t i = 0; i < scores.size(); ++i) {
            int64_t higher = 0;
            // Only strictly higher scores count, so ties share a rank. On the first pass eleven
            // scores exceed 500, and all three players with 500 must get rank 12.
            for (int64_t other : scores) higher += other > scores[i] ? 1 : 0;
            const json mine = json::parse(Post("/leaderboards/top", {{"board", board}, {"token", tokens[i]}}).second);
            EXPECT_EQ(mine.at("player").at("rank"), higher + 1) << "score " << scores[i];
            const json around = json::parse(Post("/leaderboards/around", {{"board", board}, {"token", tokens[i]}, {"count", "3"}}).second);
            const json& entries = around.at("entries");
            ASSERT_FALSE(entries.empty());
            // A count of 3 asks for up to three entries on each side of the player, so 3 + 1 + 3 =
            // 7 at most and fewer near either end.
            EXPECT_LE(entries.size(), 7u);
            for (size_t k = 0; k < entries.size(); ++k) {
                const int64_t s = entries[k].at("score");
                // Each neighbour's rank is checked against the model too, since a window could
                // hold the right players and number them wrongly.
                int64_t above = 0;
                for (int64_t other : scores) above += other > s ? 1 : 0;
                EXPECT_EQ(entries[k].at("rank"), above + 1);
                if (k > 0) {
                    EXPECT_LE(s, entries[k - 1].at("score").get<int64_t>()) << "best first";
                }
            }
        }
    };
    for (size_t i = 0; i < scores.size(); ++i) ASSERT_EQ(submit(i, scores[i]).first, 200);
    check();
    // raised across prefix boundaries, one lowered attempt that keeps the best
    const std::pair<size_t, int64_t> raises[] = {{0, 64}, {3, 4096}, {11, top}, {17, (int64_t{1} << 48) + 5}};
    for (const auto& [i, score] : raises) {
        const json reply = json::parse(submit(i, score).second);
        // The model follows the server here; without this the second check would compare against
        // the old scores.
        scores[i] = score;
        EXPECT_EQ(reply.at("best"), score);
    }
    // Player 4 holds 64, so submitting 1 must change nothing, and `scores` is deliberately left
    // alone.
    EXPECT_EQ(json::parse(submit(4, 1).second).at("best"), 64);
    check();
    // No score was submitted to this board, so there is no player to centre on and the list is
    // empty instead of an error.
    const json nobody = json::parse(Post("/leaderboards/around", {{"board", "leaderboard_one_way_2"}, {"token", tokens[0]}}).second);
    EXPECT_TRUE(nobody.at("entries").empty());
    // The window is built around the caller, so unlike the top list it cannot be asked for without
    // a token.
    EXPECT_EQ(Post("/leaderboards/around", {{"board", board}}).first, 401);
}

TEST_P(ServiceTest, IncrementalAchievementsUnlockAtTheirStepCount) {
    const std::string t = Register("fan@example.com");
    auto step = [&](int n) {
        return json::parse(
            Post("/achievements/increment", {{"token", t}, {"id", "achievement_parapap_lovers"}, {"steps", std::to_string(n)}})
                .second);
    };
    // Zero steps are accepted and return the current count, here 0.
    EXPECT_EQ(step(0).at("steps"), 0);
    EXPECT_EQ(step(30).at("unlocked"), false);
    // 30 + 30 would be 60, so the second call crosses the threshold of 50 and shows both the cap
    // and the unlock.
    const json done = step(30);
    EXPECT_EQ(done.at("steps"), 50) << "steps stop at the achievement's count";
    EXPECT_EQ(done.at("unlocked"), true);
    EXPECT_EQ(Post("/achievements/unlock", {{"token", t}, {"id", "achievement_gold_medal"}}).first, 200);
    EXPECT_EQ(Post("/achievements/unlock", {{"token", t}, {"id", "achievement_nonsense"}}).first, 404);

    const json list = json::parse(Post("/achievements/list", {{"token", t}}).second).at("achievements");
    int unlocked = 0;
    for (const json& a : list) unlocked += a.at("unlocked").get<bool>() ? 1 : 0;
    // The list names every achievement, locked ones included, so this number must change when one
    // is added or removed.
    EXPECT_EQ(list.size(), 13u);
    // The two are the one reached by steps and the one unlocked directly; the unknown id added
    // nothing.
    EXPECT_EQ(unlocked, 2);
}

TEST_P(ServiceTest, MetricsCountRequestsByEndpoint) {
    // Neither request has a token, so both are refused, which lets the same two calls feed the
    // total and the refused counter.
    Post("/cloud/download", {{"email", "x@example.com"}});
    Post("/cloud/download", {{"email", "x@example.com"}});
    // A request is counted as its reply goes out, so the second may lag a moment.
    std::string text;
    // Polls for up to about two seconds, 100 tries of 20 ms, and keeps the last text for all the
    // checks below.
    for (int i = 0; i < 100; ++i) {
        text = server->Client().Get("/metrics")->body;
        if (text.find("parapap_requests_total{endpoint=\"/cloud/download\"} 2") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(text.find("parapap_requests_total{endpoint=\"/cloud/download\"} 2"), std::string::npos) << text;
    EXPECT_NE(text.find("parapap_requests_refused_total{endpoint=\"/cloud/download\"} 2"), std::string::npos);
    // Histogram buckets are cumulative, so the +Inf bucket holds every request however long it
    // took, and its value does not depend on the machine's speed.
    EXPECT_NE(text.find("parapap_request_seconds_bucket{endpoint=\"/cloud/download\",le=\"+Inf\"} 2"),
              std::string::npos);
}

// Two instances on one PostgreSQL database: a sign-in on one works on the other.
TEST(ServiceSharedDatabase, TwoInstancesServeOnePlayer) {
    // This test is not part of the parametrised suite, so it does its own skipping.
    if (!std::getenv("PARAPAP_TEST_PG")) GTEST_SKIP() << "no PostgreSQL for tests (./scripts/test starts one)";
    const std::string db = FreshPostgresDatabase();
    // Both servers get the same configuration as well as the same database. The token key has to
    // agree, or the second would refuse a token signed by the first.
    ServerProcess first(TestConfig(), db), second(TestConfig(), db);
    auto a = first.Client(), b = second.Client();
    const auto reg = PostForm(a, "/accounts/register", {{"email", "shared@example.com"}, {"password", "long enough"}});
    ASSERT_EQ(reg.first, 200);
    const std::string token = json::parse(reg.second).at("token");
    ASSERT_EQ(PostForm(b, "/cloud/upload", {{"email", "shared@example.com"}, {"data", R"({"coin":7})"}, {"token", token}}).first,
              200);
    // The upload went through the second server and is read through the first, so the data crosses
    // in the other direction from the token.
    EXPECT_EQ(json::parse(PostForm(a, "/cloud/download", {{"email", "shared@example.com"}, {"token", token}}).second)
                  .at("player_data"),
              R"({"coin":7})");
}

TEST(ServiceLimits, TooManyRequestsFromOneAddressAreRefused) {
    // At 0.01 requests a second a new one is earned only after 100 seconds, so the burst of 5 is
    // all a quick test can use and the sixth request is surely refused.
    ServerProcess server(TestConfig({{"rate_per_second", 0.01}, {"rate_burst", 5}}));
    auto c = server.Client();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.Get("/health")->status, 200);
    const auto refused = c.Get("/health");
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->get_header_value("Retry-After"), "1");
}

TEST(ServiceLimits, SignInsHaveATighterLimit) {
    ServerProcess server(TestConfig({{"sign_in_per_second", 0.01}, {"sign_in_burst", 2}}));
    auto c = server.Client();
    // Failed sign-ins use up the allowance too, so guessing is slowed even when every guess is
    // wrong.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(PostForm(c, "/accounts/signin", {{"email", "x@example.com"}, {"password", "guess1234"}}).first, 401);
    EXPECT_EQ(PostForm(c, "/accounts/signin", {{"email", "x@example.com"}, {"password", "guess1234"}}).first, 429);
    EXPECT_EQ(c.Get("/health")->status, 200) << "other endpoints keep their own limit";
}

TEST(ServiceLifecycle, SigtermFinishesTheRequestInFlight) {
    // Full-cost hashing, so the registration is still running when SIGTERM arrives.
    ServerProcess server(TestConfig({{"password_hash", "interactive"}}));
    auto c = server.Client();
    std::pair<int, std::string> reply;
    // The request runs on its own thread because PostForm blocks until the answer comes, and the
    // signal has to be sent meanwhile. The thread writes `reply` by reference, so it may be read
    // only after the join.
    std::thread slow([&] { reply = PostForm(c, "/accounts/register", {{"email", "late@example.com"}, {"password", "long enough"}}); });
    // long enough for the request to be taken in on a loaded machine, well within the
    // full-cost hash it waits for
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    server.Terminate();
    slow.join();
    EXPECT_EQ(reply.first, 200) << reply.second;
    // A graceful end must also show as exit status 0, not as death by signal.
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_NE(server.LogWith("parapap-server: stopped").find("parapap-server: stopped"), std::string::npos);
}

TEST(ServiceLifecycle, ReopeningAppliesNoMigrationTwice) {
    // The directory belongs to the test, so the database file outlives the first server.
    auto dir = testing_common::FreshDir("parapap-server-reopen-");
    std::string token;
    {
        // The inner scope ends the first server before the second opens the same file.
        ServerProcess first(TestConfig(), (dir / "keep.db").string());
        auto c = first.Client();
        token = json::parse(PostForm(c, "/accounts/register", {{"email", "k@example.com"}, {"password", "long enough"}}).second)
                    .at("token");
        ASSERT_EQ(PostForm(c, "/cloud/upload", {{"email", "k@example.com"}, {"data", "{}"}, {"token", token}}).first, 200);
    }
    ServerProcess again(TestConfig(), (dir / "keep.db").string());
    auto c = again.Client();
    EXPECT_EQ(PostForm(c, "/cloud/download", {{"email", "k@example.com"}, {"token", token}}).first, 200);
    // The status alone proves little, since an account without a record also gets 200. The body
    // shows that the "{}" stored by the first server is still there.
    EXPECT_NE(PostForm(c, "/cloud/download", {{"email", "k@example.com"}, {"token", token}}).second, "Data not found");
    std::filesystem::remove_all(dir);
}

}  // namespace
