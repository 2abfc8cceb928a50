// The service's HTTP layer against clients that misbehave, on raw sockets to a real
// parapap-server on 127.0.0.1: pipelining, header floods, slow and idle connections,
// connection limits, proxies and a bounded stop.
#include "common/ServerProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using testing_common::PostForm;
using testing_common::ServerProcess;
using testing_common::TestConfig;
using json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

// A plain TCP connection to the server.
class Raw {
public:
    explicit Raw(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        timeval wait{5, 0};  // a send the server never takes fails instead of hanging the test
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    }
    ~Raw() { ::close(fd_); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    bool connected() const { return connected_; }

    // False once the server has closed or reset the connection.
    bool Send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // What arrives until `enough` holds, the server closes, or `limit` passes.
    std::string Read(std::chrono::milliseconds limit, const std::function<bool(const std::string&)>& enough = {}) {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end && !(enough && enough(out))) {
            pollfd p{fd_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (::poll(&p, 1, static_cast<int>(std::max<int64_t>(1, left.count()))) <= 0) continue;
            char buf[8192];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    // True when the server closes the connection within `limit`.
    bool ClosedWithin(std::chrono::milliseconds limit) {
        Read(limit);
        return closed_;
    }

private:
    int fd_;
    bool connected_ = false;
    bool closed_ = false;
};

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string Get(const std::string& path, const std::string& extra = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

std::string PostRequest(const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

long RssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

TEST(HttpLimits, PipelinedRequestsAreAnsweredInOrder) {
    ServerProcess server;
    Raw c(server.port());
    ASSERT_TRUE(c.connected());
    // three requests in one write; the middle one needs the database, the others do not
    ASSERT_TRUE(c.Send(Get("/health") + PostRequest("/cloud/download", "email=x%40example.com") + Get("/nowhere")));
    const std::string replies = c.Read(5s, [](const std::string& s) { return Count(s, "HTTP/1.1 ") >= 3; });
    const size_t ok = replies.find("HTTP/1.1 200"), signIn = replies.find("HTTP/1.1 401"),
                 missing = replies.find("HTTP/1.1 404");
    ASSERT_NE(ok, std::string::npos) << replies;
    ASSERT_NE(signIn, std::string::npos) << replies;
    ASSERT_NE(missing, std::string::npos) << replies;
    EXPECT_LT(ok, signIn);
    EXPECT_LT(signIn, missing);
}

TEST(HttpLimits, HeaderFloodsAreCutOffAndMemoryStaysBounded) {
    ServerProcess server;
    const long before = RssKiB(server.pid());
    {
        // too many header lines, each short: refused by count
        Raw many(server.port());
        std::string headers;
        for (int i = 0; i < 100; ++i) headers += "X-" + std::to_string(i) + ": a\r\n";
        ASSERT_TRUE(many.Send(Get("/health", headers)));
        EXPECT_NE(many.Read(5s, [](const std::string& s) { return !s.empty(); }).find("HTTP/1.1 431"), std::string::npos);
    }
    // four connections sending header lines for as long as they are let
    std::vector<std::unique_ptr<Raw>> floods;
    for (int i = 0; i < 4; ++i) {
        floods.push_back(std::make_unique<Raw>(server.port()));
        floods.back()->Send("GET /health HTTP/1.1\r\n");
    }
    const std::string line = "X-Flood: " + std::string(100, 'f') + "\r\n";
    std::string chunk;
    for (int i = 0; i < 100; ++i) chunk += line;
    // each would send 20 MB of headers; the server answers 431 and closes long before
    std::vector<bool> cut(floods.size(), false);
    for (int round = 0; round < 2000; ++round)
        for (size_t i = 0; i < floods.size(); ++i)
            if (!cut[i]) cut[i] = !floods[i]->Send(chunk);
    for (size_t i = 0; i < floods.size(); ++i) {
        EXPECT_TRUE(cut[i]) << "the server stops taking a flood";
        EXPECT_NE(floods[i]->Read(2s).find("HTTP/1.1 431"), std::string::npos);
    }
    auto c = server.Client();
    const auto health = c.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    const long after = RssKiB(server.pid());
    EXPECT_LT(after - before, 64 * 1024) << "KiB grown during the flood";
}

TEST(HttpLimits, SlowAndIdleConnectionsAreClosedAndHoldUpNobody) {
    ServerProcess server(TestConfig({{"request_ms", 600}, {"idle_ms", 300}}));
    std::vector<std::unique_ptr<Raw>> slow;
    for (int i = 0; i < 100; ++i) {
        slow.push_back(std::make_unique<Raw>(server.port()));
        ASSERT_TRUE(slow.back()->Send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
    }
    // a new client is answered while all of them hang on
    auto c = server.Client();
    const auto health = c.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    // a request that does not arrive whole in time closes, however it trickles in
    Raw trickle(server.port());
    trickle.Send("GET /health HTTP/1.1\r\n");
    bool open = true;
    for (int i = 0; i < 30 && open; ++i) {
        std::this_thread::sleep_for(50ms);
        open = trickle.Send("X");
    }
    EXPECT_TRUE(trickle.ClosedWithin(2s));
    EXPECT_TRUE(slow.front()->ClosedWithin(2s));
    // and a kept-alive connection with nothing to ask is closed after the idle time
    Raw idle(server.port());
    ASSERT_TRUE(idle.Send(Get("/health")));
    EXPECT_NE(idle.Read(2s, [](const std::string& s) { return s.find("ok") != std::string::npos; }).find("200"),
              std::string::npos);
    EXPECT_TRUE(idle.ClosedWithin(2s));
}

TEST(HttpLimits, ConnectionsPerAddressAreLimited) {
    ServerProcess server(TestConfig({{"max_connections_per_address", 3}}));
    std::vector<std::unique_ptr<Raw>> held;
    for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<Raw>(server.port()));
    for (auto& h : held) ASSERT_TRUE(h->Send(Get("/health")));
    for (auto& h : held) EXPECT_NE(h->Read(2s, [](const std::string& s) { return !s.empty(); }).find("200"), std::string::npos);
    Raw fourth(server.port());
    fourth.Send(Get("/health"));
    EXPECT_TRUE(fourth.ClosedWithin(2s));
    held.pop_back();  // one closes: a new one gets in
    std::string reply;
    for (int i = 0; i < 50 && reply.find("200") == std::string::npos; ++i) {
        Raw again(server.port());
        again.Send(Get("/health"));
        reply = again.Read(1s, [](const std::string& s) { return !s.empty(); });
    }
    EXPECT_NE(reply.find("HTTP/1.1 200"), std::string::npos);
}

// A burst of connections at once waits in the listen backlog instead of being refused.
TEST(HttpLimits, ABurstOfAThousandConnectionsIsServed) {
    ServerProcess server(TestConfig({{"max_connections_per_address", 2000}}));
    std::vector<std::unique_ptr<Raw>> burst;
    for (int i = 0; i < 1000; ++i) burst.push_back(std::make_unique<Raw>(server.port()));
    int connected = 0, answered = 0;
    for (auto& c : burst) connected += c->connected() && c->Send(Get("/health", "Connection: close\r\n")) ? 1 : 0;
    for (auto& c : burst)
        answered += c->Read(10s, [](const std::string& s) { return s.find("\r\n\r\nok") != std::string::npos; })
                            .find("HTTP/1.1 200") != std::string::npos
                        ? 1
                        : 0;
    EXPECT_EQ(connected, 1000);
    EXPECT_EQ(answered, 1000);
}

// The rate limit follows X-Forwarded-For only from a trusted proxy.
TEST(HttpLimits, ForwardedAddressesCountOnlyFromATrustedProxy) {
    auto allowed = [](const nlohmann::json& config) {
        ServerProcess server(TestConfig(config));
        int ok = 0;
        for (const char* client : {"192.0.2.1", "198.51.100.7", "203.0.113.9"}) {
            Raw c(server.port());
            c.Send(Get("/health", std::string("X-Forwarded-For: ") + client + "\r\n") +
                   Get("/health", std::string("X-Forwarded-For: ") + client + "\r\n"));
            const std::string r = c.Read(3s, [](const std::string& s) { return Count(s, "HTTP/1.1 ") >= 2; });
            ok += static_cast<int>(Count(r, "HTTP/1.1 200"));
        }
        return ok;
    };
    const json limit = {{"rate_per_second", 0.001}, {"rate_burst", 2}};
    json trusted = limit;
    trusted["trusted_proxies"] = {"127.0.0.1"};
    EXPECT_EQ(allowed(trusted), 6) << "three clients behind the proxy, two requests each";
    EXPECT_EQ(allowed(limit), 2) << "an untrusted sender's header is ignored: one address";
}

TEST(HttpLimits, SigtermClosesWithinTheDrainTimeDespiteSlowClients) {
    ServerProcess server(TestConfig({{"request_ms", 60000}, {"drain_ms", 1000}}));
    Raw slow(server.port()), idle(server.port());
    ASSERT_TRUE(slow.Send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    ASSERT_TRUE(idle.Send(Get("/health")));
    idle.Read(2s, [](const std::string& s) { return !s.empty(); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
    EXPECT_TRUE(idle.ClosedWithin(1s));
    EXPECT_TRUE(slow.ClosedWithin(1s));
}

}  // namespace
