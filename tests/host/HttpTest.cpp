/*
 * Runs the HTTP client against a real httplib server on a loopback port, so requests pass through
 * sockets, headers and encodings as they would in use. The fixture starts the server on its own
 * thread before a test and stops it afterwards; some handlers note what arrived in a list guarded
 * by a mutex. Tests start requests with Get or PostForm and then call Poll, which is where
 * callbacks run, so reply variables on the test's stack need no lock. The cases cover delivery,
 * form escaping, redirects, refused input, timeouts, cancellation, size limits and a missing
 * library.
 */
#include "host/Http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using host::HttpClient;
using host::HttpReply;

namespace {

using Clock = std::chrono::steady_clock;

// "hello from gzip", gzip-compressed.
const unsigned char kGzipBody[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xcb, 0x48,
                                   0xcd, 0xc9, 0xc9, 0x57, 0x48, 0x2b, 0xca, 0xcf, 0x55, 0x48, 0xaf, 0xca,
                                   0x2c, 0x00, 0x00, 0x64, 0xaa, 0x8e, 0xb5, 0x0f, 0x00, 0x00, 0x00};

// Two tests compare these values literally with what the server recorded, so a change here must be
// made there too.
const host::HttpHeaders kCloudHeaders = {
    {"accept", "*/*"}, {"accept-encoding", "gzip, deflate"}, {"user-agent", "runscope/0.1"}};

// A port on 127.0.0.1 that nothing listens on.
int UnusedPort() {
    // Binding to port 0 makes the kernel choose a free port, getsockname reads it back, and
    // closing without a listen leaves connections to it refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Copies of the request parts that tests inspect, since the request itself belongs to the server
// and ends with the handler. A header that was not sent is stored as an empty string.
struct Seen {
    std::string method, path, body, contentType, accept, acceptEncoding, userAgent, expect;
    std::vector<std::pair<std::string, std::string>> params;
};

// GoogleTest builds a new fixture for each test, so the port, the record of requests and the
// landing count start afresh. Handlers capture this, so the server thread must have ended before
// the members go.
class HttpTest : public ::testing::Test {
protected:
    // Routes are registered before the server thread starts, and binding comes before it too, so
    // the port is known to the test without waiting on the thread.
    void SetUp() override {
        server.Get("/hello", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content("hello " + req.get_header_value("x-name"), "text/plain");
        });
        server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content("Data not found", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server.Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
            // A type the server does not compress itself, so the body is gzipped exactly once.
            res.set_header("Content-Encoding", "gzip");
            res.set_content(std::string(reinterpret_cast<const char*>(kGzipBody), sizeof kGzipBody),
                            "application/octet-stream");
        });
        server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // the same server under another host name: a redirect there leaves the host
        server.Get("/away", [this](const httplib::Request&, httplib::Response& res) {
            // port is read when the request arrives; it is still 0 while the routes are being
            // registered.
            res.set_redirect("http://localhost:" + std::to_string(port) + "/landing");
        });
        server.Post("/away", [this](const httplib::Request&, httplib::Response& res) {
            // 307 tells a client to repeat the POST with its body, so following it would send the
            // form on to the other host.
            res.set_redirect("http://localhost:" + std::to_string(port) + "/landing", 307);
        });
        // Registered for GET and POST alike, so a followed redirect is counted whichever method
        // the client used.
        auto land = [this](const httplib::Request&, httplib::Response& res) {
            ++landings;
            res.set_content("landed", "text/plain");
        };
        server.Get("/landing", land);
        server.Post("/landing", land);
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            // Holds the reply until TearDown sets release, or for ten seconds. The predicate
            // covers a release set before the wait begins, and the wait gives up the mutex, so
            // other handlers can still record.
            released.wait_for(lock, std::chrono::seconds(10), [this] { return release; });
            res.set_content("late", "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!server.is_running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(server.is_running());
    }

    // Waiting /slow handlers are let go first, otherwise the join could last until their ten
    // seconds run out. GoogleTest calls this even when SetUp fails, hence the joinable check for a
    // thread that was never started.
    void TearDown() override {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        server.stop();
        if (thread.joinable()) thread.join();
    }

    // Called on server threads, hence the lock. The handlers that use it do so before setting
    // their content, so a request is in the list by the time its reply is delivered.
    void Record(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        Seen s;
        s.method = req.method;
        s.path = req.path;
        s.body = req.body;
        s.contentType = req.get_header_value("Content-Type");
        s.accept = req.get_header_value("accept");
        s.acceptEncoding = req.get_header_value("accept-encoding");
        s.userAgent = req.get_header_value("user-agent");
        s.expect = req.get_header_value("expect");
        for (const auto& [k, v] : req.params) s.params.emplace_back(k, v);
        seen.push_back(std::move(s));
    }

    std::vector<Seen> SeenRequests() {
        std::lock_guard lock(mutex);
        return seen;
    }

    // Uses the numeric address, which makes the localhost in the /away redirect count as a
    // different host.
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // Polls like the frame loop does until `done` holds or the deadline passes.
    template <class Pred>
    static bool PollUntil(HttpClient& client, Pred done, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline) return false;
            client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // One request, polled to its end.
    std::optional<HttpReply> Fetch(HttpClient& client, const std::string& url, const host::HttpHeaders& headers = {}) {
        std::optional<HttpReply> reply;
        client.Get(url, headers, [&](const HttpReply& r) { reply = r; });
        // An empty result means that no callback came within the time limit; a failed request
        // still returns a reply, with its error flags set.
        if (!PollUntil(client, [&] { return reply.has_value(); })) return std::nullopt;
        return reply;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Atomic because handlers raise it on server threads and the test reads it without the mutex.
    std::atomic<int> landings{0};
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::vector<Seen> seen;
};

// The test server compresses text replies for clients that accept gzip, as the cloud
// requests do, so these also check that compressed replies arrive decoded.
TEST_F(HttpTest, GetDeliversTheReplyOnPollAndSendsTheHeaders) {
    HttpClient client;
    std::optional<HttpReply> reply;
    host::HttpHeaders headers = kCloudHeaders;
    headers.emplace_back("x-name", "driver");
    client.Get(Url("/hello"), headers, [&](const HttpReply& r) { reply = r; });
    EXPECT_EQ(client.Pending(), 1u);
    EXPECT_FALSE(reply.has_value());

    ASSERT_TRUE(PollUntil(client, [&] { return reply.has_value(); }));
    EXPECT_TRUE(reply->Ok()) << reply->error;
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->text, "hello driver");
    EXPECT_EQ(client.Pending(), 0u);

    const std::vector<Seen> requests = SeenRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].accept, "*/*");
    EXPECT_EQ(requests[0].acceptEncoding, "gzip, deflate");
    EXPECT_EQ(requests[0].userAgent, "runscope/0.1");
}

TEST_F(HttpTest, PostFormEscapesEveryFieldAndSendsTheHeaders) {
    HttpClient client;
    const std::string record = R"({"coin":1000001500,"unlocked":[true,false]})";
    // The odd field puts separators in the name as well as the value. Its %20 is literal text and
    // must come back as those three characters, not as a space; the empty value must still arrive
    // as a field.
    const host::HttpFields fields = {{"email", "kid+bus@example.com"},
                                     {"data", record},
                                     {"odd name&=", "a b&c=d%20e+f\n✓"},
                                     {"empty", ""}};
    std::optional<HttpReply> reply;
    client.PostForm(Url("/form"), fields, kCloudHeaders, [&](const HttpReply& r) { reply = r; });
    ASSERT_TRUE(PollUntil(client, [&] { return reply.has_value(); }));
    EXPECT_TRUE(reply->Ok()) << reply->error;
    EXPECT_EQ(reply->text, "Data not found");

    const std::vector<Seen> requests = SeenRequests();
    ASSERT_EQ(requests.size(), 1u);
    const Seen& s = requests[0];
    EXPECT_EQ(s.method, "POST");
    EXPECT_EQ(s.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(s.accept, "*/*");
    EXPECT_EQ(s.acceptEncoding, "gzip, deflate");
    EXPECT_EQ(s.userAgent, "runscope/0.1");
    // libcurl can add Expect: 100-continue to a POST by itself; the empty value shows that none
    // was sent.
    EXPECT_EQ(s.expect, "");
    // A bare plus in form data decodes to a space, so kid+bus must travel as kid%2Bbus. Position 0
    // makes rfind a test of the prefix only.
    EXPECT_EQ(s.body.rfind("email=kid%2Bbus%40example.com&data=", 0), 0u) << s.body;
    // The server keeps parameters in a map ordered by name, not in sending order, so both sides
    // are sorted before comparing.
    std::vector<std::pair<std::string, std::string>> sorted(fields.begin(), fields.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<std::string, std::string>> got = s.params;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, sorted);
}

TEST_F(HttpTest, ErrorStatusesAndTransportFailuresSetTheirFlags) {
    HttpClient client;
    const std::optional<HttpReply> missing = Fetch(client, Url("/missing"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->isHttpError);
    EXPECT_FALSE(missing->isNetworkError);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->text, "nope");
    EXPECT_NE(missing->error.find("404"), std::string::npos) << missing->error;
    EXPECT_FALSE(missing->Ok());

    const std::optional<HttpReply> refused =
        Fetch(client, "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/", kCloudHeaders);
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->isNetworkError);
    EXPECT_FALSE(refused->isHttpError);
    EXPECT_EQ(refused->status, 0);
    EXPECT_FALSE(refused->error.empty());
    EXPECT_TRUE(refused->text.empty());
}

TEST_F(HttpTest, UnresolvableHostIsReportedInTheWordsTheGameLooksFor) {
    // Both limits are below PollUntil's 15 seconds, so the client gives up and answers before the
    // test does.
    HttpClient client(host::HttpOptions{.connectTimeoutMs = 5000, .totalTimeoutMs = 8000});
    const std::optional<HttpReply> reply = Fetch(client, "http://no-such-host.invalid/");
    ASSERT_TRUE(reply.has_value());
    // A silent name server says nothing about the wording for an unknown host, so that case skips
    // instead of failing.
    if (reply->error.find("Resolving timed out") != std::string::npos)
        GTEST_SKIP() << "no name server answered on this machine: " << reply->error;
    EXPECT_TRUE(reply->isNetworkError);
    EXPECT_EQ(reply->error.rfind(host::kHttpCannotResolve, 0), 0u) << reply->error;
}

TEST_F(HttpTest, CompressedRepliesAndRedirectsArriveAsPlainText) {
    HttpClient client;
    const std::optional<HttpReply> zipped = Fetch(client, Url("/gzip"), kCloudHeaders);
    ASSERT_TRUE(zipped.has_value());
    EXPECT_TRUE(zipped->Ok()) << zipped->error;
    EXPECT_EQ(zipped->text, "hello from gzip");

    // /redirect answers with a path on the same host. The greeting shows that x-name was sent
    // again with the second request.
    const std::optional<HttpReply> moved = Fetch(client, Url("/redirect"), {{"x-name", "again"}});
    ASSERT_TRUE(moved.has_value());
    EXPECT_TRUE(moved->Ok()) << moved->error;
    EXPECT_EQ(moved->text, "hello again");
}

// A redirect never takes the token or the password to another host, nor from https to http.
TEST_F(HttpTest, RedirectsToAnotherHostAreNotFollowed) {
    HttpClient client;
    const std::optional<HttpReply> moved = Fetch(client, Url("/away"), kCloudHeaders);
    ASSERT_TRUE(moved.has_value());
    // The refused redirect is itself the reply: its own status comes back and Ok is false.
    EXPECT_FALSE(moved->Ok());
    EXPECT_EQ(moved->status, 302);
    std::optional<HttpReply> posted;
    client.PostForm(Url("/away"), {{"password", "secret"}}, kCloudHeaders, [&](const HttpReply& r) { posted = r; });
    ASSERT_TRUE(PollUntil(client, [&] { return posted.has_value(); }));
    EXPECT_EQ(posted->status, 307);
    EXPECT_EQ(landings, 0) << "the other host was never asked";

    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    // Moving from http up to https is allowed on the same host, the reverse is not. Port 8443
    // differs from the implied 443 and is refused, while the last row passes because host names
    // ignore case and 443 is the https default.
    const Case cases[] = {
        {"https://play.example.com/a", "https://play.example.com/b", true},
        {"http://play.example.com/a", "https://play.example.com/b", true},
        {"https://play.example.com/a", "http://play.example.com/b", false},
        {"https://play.example.com/a", "https://evil.example.net/b", false},
        {"https://play.example.com/a", "https://play.example.com:8443/b", false},
        {"https://PLAY.example.com/a", "https://play.example.com:443/b", true},
    };
    for (const Case& c : cases) EXPECT_EQ(HttpClient::RedirectAllowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST_F(HttpTest, RefusedRequestsAreAnsweredAtTheNextPoll) {
    struct Case {
        std::string url;
        host::HttpHeaders headers;
    };
    // The refusals cover schemes other than http and https, text that is no URL, line breaks that
    // would split the request into extra header lines, and header names that are empty or contain
    // a space.
    const Case cases[] = {
        {"file:///etc/passwd", {}},
        {"ftp://127.0.0.1/x", {}},
        {"gopher://127.0.0.1/", {}},
        {"not a url", {}},
        {"", {}},
        {"http://127.0.0.1:1/\r\nHost: evil", {}},
        {Url("/hello"), {{"x-name", "a\r\nInjected: yes"}}},
        {Url("/hello"), {{"bad name", "v"}}},
        {Url("/hello"), {{"", "v"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpClient client;
        int calls = 0;
        HttpReply reply;
        client.Get(c.url, c.headers, [&](const HttpReply& r) {
            ++calls;
            reply = r;
        });
        EXPECT_EQ(calls, 0) << "never answered from inside the call";
        EXPECT_EQ(client.Pending(), 1u);
        client.Poll();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(reply.isNetworkError);
        EXPECT_FALSE(reply.error.empty());
        EXPECT_EQ(client.Pending(), 0u);
    }
    // The bad-header cases point at the running server, so an empty record shows they were stopped
    // before sending.
    EXPECT_TRUE(SeenRequests().empty());

    HttpClient client;
    int calls = 0;
    client.PostForm("file:///tmp/x", {{"a", "b"}}, {}, [&](const HttpReply& r) { calls += r.isNetworkError; });
    client.Poll();
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpTest, CallbacksMayStartFurtherRequests) {
    HttpClient client;
    std::vector<std::string> order;
    client.Get(Url("/hello"), {{"x-name", "first"}}, [&](const HttpReply& first) {
        order.push_back(first.text);
        client.PostForm(Url("/form"), {{"email", "a@b.c"}}, {}, [&](const HttpReply& second) {
            order.push_back(second.text);
            client.Get(Url("/missing"), {}, [&](const HttpReply& third) { order.push_back(third.error); });
        });
        // Inside the first callback its own request no longer counts; the one pending is the form
        // post just started.
        EXPECT_EQ(client.Pending(), 1u);
    });
    ASSERT_TRUE(PollUntil(client, [&] { return order.size() == 3; }));
    EXPECT_EQ(order[0], "hello first");
    EXPECT_EQ(order[1], "Data not found");
    EXPECT_NE(order[2].find("404"), std::string::npos);
    EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(HttpTest, TimeoutsAndCancellation) {
    {
        // The server accepts the connection but withholds the reply, so the 300 ms total limit is
        // what ends the wait on /slow.
        HttpClient client(host::HttpOptions{.connectTimeoutMs = 2000, .totalTimeoutMs = 300});
        const std::optional<HttpReply> reply = Fetch(client, Url("/slow"));
        ASSERT_TRUE(reply.has_value());
        EXPECT_TRUE(reply->isNetworkError);
        EXPECT_NE(reply->error.find("timed out"), std::string::npos) << reply->error;
    }
    {
        HttpClient client;
        int calls = 0;
        const HttpClient::RequestId slow = client.Get(Url("/slow"), {}, [&](const HttpReply&) { ++calls; });
        client.Get(Url("/slow"), {}, [&](const HttpReply&) { ++calls; });
        client.Get("ftp://x/", {}, [&](const HttpReply&) { ++calls; });
        for (int i = 0; i < 20; ++i) client.Poll();
        EXPECT_EQ(calls, 1) << "only the refused one is answered";
        EXPECT_TRUE(client.Cancel(slow));
        EXPECT_FALSE(client.Cancel(slow));
        EXPECT_EQ(client.Pending(), 1u);
        // The destructor drops the other one; its callback must never run.
    }
    {
        // A callback cancelling a request whose reply is due in the same Poll.
        HttpClient client;
        int calls = 0;
        // Captured by reference and filled in below; the callback runs in Poll, after the
        // assignment.
        HttpClient::RequestId second = 0;
        client.Get("ftp://x/", {}, [&](const HttpReply&) {
            ++calls;
            // Both refusals are due in this Poll, so Poll must notice that the second was
            // cancelled by the first one's callback and skip it.
            EXPECT_TRUE(client.Cancel(second));
        });
        second = client.Get("ftp://y/", {}, [&](const HttpReply&) { ++calls; });
        client.Poll();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(client.Pending(), 0u);
    }
}

TEST_F(HttpTest, OversizedReplyEndsAsANetworkError) {
    HttpClient client(host::HttpOptions{.maxReplyBytes = 4});
    // The full text, hello a long name, is 17 bytes against a limit of 4, and the part that did
    // fit is not handed over.
    const std::optional<HttpReply> reply = Fetch(client, Url("/hello"), {{"x-name", "a long name"}});
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->isNetworkError);
    EXPECT_TRUE(reply->text.empty());
    EXPECT_NE(reply->error.find("larger than 4 bytes"), std::string::npos) << reply->error;
}

// libcurl is opened at the first request. A client whose library is missing answers each
// request, GET and POST, with a network error naming the library, at the next Poll, and
// the process goes on; a client beside it with the real library still fetches.
TEST_F(HttpTest, AMissingHttpLibraryIsReportedAndHarmsNothing) {
    HttpClient broken(host::HttpOptions{.library = "libparapap-no-such-curl.so.4"});
    std::vector<HttpReply> replies;
    broken.Get(Url("/hello"), {}, [&](const HttpReply& r) { replies.push_back(r); });
    broken.PostForm(Url("/form"), {{"a", "b"}}, {}, [&](const HttpReply& r) { replies.push_back(r); });
    EXPECT_TRUE(replies.empty()) << "never answered from inside the call";
    broken.Poll();
    ASSERT_EQ(replies.size(), 2u);
    for (const HttpReply& r : replies) {
        EXPECT_TRUE(r.isNetworkError);
        EXPECT_FALSE(r.Ok());
        EXPECT_NE(r.error.find("libparapap-no-such-curl.so.4"), std::string::npos) << r.error;
    }
    EXPECT_EQ(broken.Pending(), 0u);
    EXPECT_TRUE(SeenRequests().empty());

    // broken is still alive here, so a failed load must stay with its own client and not spoil the
    // default library for others.
    HttpClient client;
    const std::optional<HttpReply> reply = Fetch(client, Url("/hello"), {{"x-name", "still"}});
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->Ok()) << reply->error;
}

}  // namespace
