#pragma once
// The service's HTTP/1.1 server, event-driven on Boost.Beast and Asio: a few network
// threads own every connection (reading, parsing, writing, timers); the handlers that
// touch the database run on a pool of worker threads of their own, so a slow database or
// a crowd of slow clients never holds up the other. Requests on one connection are
// answered in the order they came, pipelined or not.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace server {

struct HttpRequest {
    std::string method;
    std::string path;         // the target without its query
    std::string client;       // the client's address (see HttpLimits::trustedProxies)
    std::string contentType;  // the Content-Type header, as sent
    std::string body;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpLimits {
    size_t maxHeaderBytes = 16 * 1024;  // the request line and every header together
    size_t maxHeaderFields = 64;
    size_t maxBodyBytes = 64 * 1024;
    std::chrono::milliseconds requestTime{10000};  // from the first byte to the whole request
    std::chrono::milliseconds idleTime{5000};      // a kept-alive connection with no request
    std::chrono::milliseconds writeTime{10000};    // the client takes its reply
    size_t maxConnections = 10000;
    size_t maxConnectionsPerAddress = 256;
    int backlog = 4096;
    int networkThreads = 2;
    int workerThreads = 16;
    std::chrono::milliseconds drainTime{10000};  // SIGTERM: requests in flight get this long
    // Connections from these addresses are proxies: the client is the last address in
    // their X-Forwarded-For that is not itself one of them.
    std::vector<std::string> trustedProxies;
};

class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // Runs after the whole request has arrived, before its handler; answers the request
    // itself (returns true) to refuse it. Runs on a network thread: no database work.
    using Filter = std::function<bool(const HttpRequest&, HttpResponse&)>;
    // Told of every reply once it is written.
    using Logger = std::function<void(const HttpRequest&, const HttpResponse&, double seconds)>;
    // Turns an exception a handler threw into a reply.
    using Failure = std::function<void(const HttpRequest&, HttpResponse&, std::exception_ptr)>;

    explicit HttpServer(HttpLimits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // `onNetworkThread`: the handler is quick and touches no database (health, metrics).
    void Route(const std::string& method, const std::string& path, Handler handler, bool onNetworkThread = false);
    void SetFilter(Filter f);
    void SetLogger(Logger l);
    void SetFailure(Failure f);

    // Binds and listens; the port (the one chosen when `port` is 0), or -1.
    int Listen(const std::string& address, int port);
    // Serves until Stop, then drains: no new connections, idle ones closed, requests in
    // flight answered for up to drainTime, then everything is closed.
    void Run();
    // From any thread.
    void Stop();

    // Open connections now (for tests and the load script's memory figures).
    size_t Connections() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
