/*
 * Accepts TCP connections, spreads them over the event loops and turns each complete request into
 * a reply from the filter, a handler or a built-in error. A Session moves from WaitForRequest
 * through ReadHeader, ReadBody and Dispatch to Reply, and back; refusals leave through Linger,
 * failures through Close. Pending operations hold a shared_ptr to their Session, so it lives until
 * the last one lets go, and its destructor reports to Impl::Forget. Routes and callbacks are read
 * without a lock and must be set before Run. The drain ends when the last Session is gone or its
 * time is up.
 */
#include "HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

namespace {

struct RouteEntry {
    HttpServer::Handler handler;
    bool onNetworkThread = false;
};

// True for malformed HTTP, which earns a 400. A client that hangs up between requests
// (end_of_stream) or in the middle of one (partial_message) is left out, as are timeouts and
// socket errors, whose codes belong to other categories.
bool IsParseError(const beast::error_code& ec) {
    return ec.category() == http::make_error_code(http::error::end_of_stream).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

class Session;

// Member order matters: the initializer of workers reads limits, so limits comes first.
// Destruction goes in reverse, so the loops go before the mutex and the maps, and a Session
// released with a loop's leftover handlers can still call Forget.
struct HttpServer::Impl {
    explicit Impl(HttpLimits l)
        : limits(std::move(l)), workers(static_cast<size_t>(std::max(1, limits.workerThreads))) {
        for (int i = 0; i < std::max(1, limits.networkThreads); ++i) {
            // The 1 tells Asio that a single thread runs this loop; Run keeps to that with one
            // thread per loop.
            loops.push_back(std::make_unique<asio::io_context>(1));
            keepRunning.push_back(asio::make_work_guard(*loops.back()));
        }
        acceptor.emplace(*loops[0]);
        acceptRetry.emplace(*loops[0]);
        drainTimer.emplace(*loops[0]);
    }

    void Accept();
    void BeginDrain();
    void StopLoops() {
        for (auto& loop : loops) loop->stop();
    }
    void Forget(Session* session, const std::string& address);
    // Compares the text exactly, so a proxy must be listed in the form Asio prints: an IPv6
    // address written out with its zeros does not match its shortened form, and a range matches
    // nothing.
    bool Trusted(const std::string& address) const {
        return std::find(limits.trustedProxies.begin(), limits.trustedProxies.end(), address) !=
               limits.trustedProxies.end();
    }

    HttpLimits limits;
    std::map<std::pair<std::string, std::string>, RouteEntry> routes;  // (method, path)
    Filter filter;
    Logger logger;
    Failure failure;

    mutable std::mutex mutex;  // the connection counts and the list of sessions
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
    std::unordered_map<std::string, size_t> perAddress;
    // Set on the first loop's thread but read from the other network threads too, hence atomic.
    std::atomic<bool> draining{false};
    bool finished = false;  // Run has returned (guarded by mutex)

    asio::thread_pool workers;
    // One event loop per network thread, each connection on one of them for its whole life:
    // a connection's handlers never need a lock, and no loop wakes another. The first loop
    // also accepts and runs the drain.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    // Keeps run() from returning on a loop that has no connections, so a loop ends through
    // StopLoops.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    // Used on the first loop's thread alone, so it needs no lock.
    size_t nextLoop = 0;
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> acceptRetry;
    std::optional<asio::steady_timer> drainTimer;
};

// One connection: read a request, answer it, read the next (from what is already in the
// buffer first: that is where pipelined requests wait their turn).
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(HttpServer::Impl& server, tcp::socket socket, std::string address)
        : server_(server),
          stream_(std::move(socket)),
          buffer_(server.limits.maxHeaderBytes + server.limits.maxBodyBytes + 16 * 1024),
          address_(std::move(address)) {}
    ~Session() { server_.Forget(this, address_); }

    // Accept's handler runs on the first loop while the connection may belong to another; dispatch
    // moves the first read to the connection's own thread.
    void Start() {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->WaitForRequest(); });
    }
    // The server stops: a connection waiting for a request closes now, the others after
    // their reply.
    void Drain() {
        // idle_ belongs to the connection's own loop, so the check is posted there. A connection
        // with a request under way is left alone: Reply and WaitForRequest look at draining
        // themselves.
        asio::post(stream_.get_executor(), [self = shared_from_this()] {
            if (self->idle_) self->Close();
        });
    }

private:
    const HttpLimits& limits() const { return server_.limits; }

    void WaitForRequest() {
        if (server_.draining) return Close();
        // Leftover bytes go first: when two requests arrived together, the second is already here,
        // and waiting on the socket for it could last until the idle timeout.
        if (buffer_.size() > 0) return ReadHeader();
        idle_ = true;
        stream_.expires_after(limits().idleTime);
        stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, size_t n) {
            self->idle_ = false;
            if (ec) return self->Close();
            self->buffer_.commit(n);
            self->ReadHeader();
        });
    }

    void ReadHeader() {
        // A parser serves one message, so the next request needs a fresh one. Bytes past the end
        // of the message stay in buffer_.
        parser_.emplace();
        parser_->header_limit(static_cast<uint32_t>(limits().maxHeaderBytes));
        parser_->body_limit(limits().maxBodyBytes);
        started_ = SteadyClock::now();
        request_ = HttpRequest{};
        request_.client = address_;
        // the whole request, headers and body, must arrive within requestTime
        stream_.expires_after(limits().requestTime);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        // Both limit errors share the category that IsParseError tests, so they must be matched
        // before it or they would be answered with 400.
        if (ec == http::error::header_limit) return Refuse(431, "Request headers too large");
        if (ec == http::error::body_limit) return Refuse(413, "Request too large");
        if (IsParseError(ec)) return Refuse(400, "Bad request");
        if (ec) return Close();
        const auto& req = parser_->get();
        // Method and path are filled in before the checks below, so the logger can name a request
        // that they refuse.
        request_.method = std::string(req.method_string());
        const std::string_view target(req.target().data(), req.target().size());
        request_.path = std::string(target.substr(0, target.find('?')));
        if (static_cast<size_t>(std::distance(req.begin(), req.end())) > limits().maxHeaderFields)
            return Refuse(431, "Too many request headers");
        // A declared length is refused before the body is read. A chunked body declares none and
        // runs into body_limit during ReadBody instead.
        if (const auto length = parser_->content_length(); length && *length > limits().maxBodyBytes)
            return Refuse(413, "Request too large");
        // Such a client holds its body back until told to go on. The interim reply therefore comes
        // after the limit checks, and reading starts once it is written; the handler's copy of
        // cont keeps the message alive until then.
        if (beast::iequals(req[http::field::expect], "100-continue")) {
            auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            http::async_write(stream_, *cont, [self = shared_from_this(), cont](beast::error_code e, size_t) {
                if (e) return self->Close();
                self->ReadBody();
            });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRequest(ec); });
    }

    void OnRequest(beast::error_code ec) {
        if (ec == http::error::body_limit) return Refuse(413, "Request too large");
        if (IsParseError(ec)) return Refuse(400, "Bad request");
        if (ec) return Close();
        auto req = parser_->release();
        parser_.reset();
        keepAlive_ = req.keep_alive();
        request_.contentType = std::string(req[http::field::content_type]);
        request_.body = std::move(req.body());
        if (server_.Trusted(address_)) {
            const auto forwarded = req["X-Forwarded-For"];
            request_.client = ForwardedClient(std::string_view(forwarded.data(), forwarded.size()));
        }
        Dispatch();
    }

    // The last address of X-Forwarded-For that is not a trusted proxy: what is left of it is
    // whatever the client wrote.
    std::string ForwardedClient(std::string_view header) const {
        // Walks from the right, where the nearest proxy appends. With P1 and P2 trusted, a
        // connection from P1 carrying "X, C, P2" passes over P2 and stops at C, which is the
        // client; X is not looked at. An empty or unreadable hop ends the walk with the last
        // address accepted, at first the peer's own.
        std::string client = address_;
        while (!header.empty()) {
            const size_t comma = header.rfind(',');
            const std::string hop = Trim(comma == std::string_view::npos ? header : header.substr(comma + 1));
            header = comma == std::string_view::npos ? std::string_view() : header.substr(0, comma);
            beast::error_code bad;
            const auto ip = asio::ip::make_address(hop, bad);
            if (bad) break;
            client = ip.to_string();
            if (!server_.Trusted(client)) break;
        }
        return client;
    }

    void Dispatch() {
        HttpResponse res;
        // The filter comes before the route lookup, so it sees requests for unknown paths too.
        // Several network threads may call it at once.
        if (server_.filter && server_.filter(request_, res)) return Reply(std::move(res));
        const auto route = server_.routes.find({request_.method, request_.path});
        if (route == server_.routes.end()) {
            const bool known = std::any_of(server_.routes.begin(), server_.routes.end(),
                                           [&](const auto& r) { return r.first.second == request_.path; });
            res.status = known ? 405 : 404;
            res.body = known ? "Method not allowed" : "Not found";
            for (const auto& r : server_.routes)
                if (known && r.first.second == request_.path) res.headers.emplace_back("Allow", r.first.first);
            return Reply(std::move(res));
        }
        // Map nodes stay where they are, so this pointer holds while a worker uses it, provided
        // the routes are not changed meanwhile.
        const RouteEntry* entry = &route->second;
        if (entry->onNetworkThread) {
            Handle(*entry, res);
            return Reply(std::move(res));
        }
        // No read is pending while the handler runs, so the worker can use request_ without a
        // lock. The reply is posted back because the stream belongs to its loop's thread, and the
        // next request is not read before that reply is written, which keeps pipelined replies in
        // order.
        asio::post(server_.workers, [self = shared_from_this(), entry] {
            HttpResponse out;
            self->Handle(*entry, out);
            asio::post(self->stream_.get_executor(),
                       [self, out = std::move(out)]() mutable { self->Reply(std::move(out)); });
        });
    }

    void Handle(const RouteEntry& entry, HttpResponse& res) {
        try {
            entry.handler(request_, res);
        } catch (...) {
            // Drops whatever the handler had filled in before it threw; the failure callback may
            // then replace the plain 500.
            res = HttpResponse{};
            res.status = 500;
            res.body = "Internal error";
            if (server_.failure) server_.failure(request_, res, std::current_exception());
        }
    }

    void Reply(HttpResponse res, bool refused = false) {
        // Decided once, so the Connection header and what happens after the write agree. A drain
        // that starts during the write is caught by WaitForRequest.
        const bool close = refused || !keepAlive_ || server_.draining;
        auto msg = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(res.status), 11);
        msg->set(http::field::content_type, res.contentType);
        for (const auto& [name, value] : res.headers) msg->set(name, value);
        msg->body() = res.body;
        msg->keep_alive(!close);
        // Derives Content-Length from the body, so the body must be in place by now.
        msg->prepare_payload();
        reply_ = std::move(res);
        stream_.expires_after(limits().writeTime);
        http::async_write(stream_, *msg, [self = shared_from_this(), msg, close, refused](beast::error_code ec, size_t) {
            // Comes before the look at ec, so a reply that failed to go out is logged as well. The
            // time runs from ReadHeader to the end of the write.
            if (self->server_.logger)
                self->server_.logger(self->request_, self->reply_,
                                     std::chrono::duration<double>(SteadyClock::now() - self->started_).count());
            if (ec) return self->Close();
            if (refused) return self->Linger();
            if (close) return self->Close();
            self->WaitForRequest();
        });
    }

    // A request refused before it was read whole: the reply, then the rest of what the
    // client sends is read and dropped for a moment, so closing does not reset the
    // connection before the client has read why.
    void Refuse(int status, const char* text) {
        keepAlive_ = false;
        parser_.reset();
        HttpResponse res;
        res.status = status;
        res.body = text;
        Reply(std::move(res), true);
    }
    void Linger() {
        beast::error_code ec;
        // Shutting the sending side alone tells the client that the reply is complete, while its
        // remaining bytes can still be received.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        buffer_.clear();
        // One deadline for the whole linger: LingerRead does not renew it, so a slow sender is cut
        // off after a second.
        stream_.expires_after(std::chrono::seconds(1));
        LingerRead(0);
    }
    void LingerRead(size_t dropped) {
        if (dropped > 256 * 1024) return Close();  // a flood gets no more of our time
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(16 * 1024),
                                [self = shared_from_this(), dropped](beast::error_code ec, size_t n) {
                                    if (ec) return self->Close();
                                    self->LingerRead(dropped + n);
                                });
    }

    void Close() {
        // Closing cancels a pending read, whose handler then calls Close again; the flag makes
        // that second call do nothing.
        if (closed_) return;
        closed_ = true;
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.close();
    }

    HttpServer::Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string address_;
    HttpRequest request_;
    HttpResponse reply_;
    SteadyClock::time_point started_;
    bool idle_ = false;
    bool keepAlive_ = true;
    bool closed_ = false;

    friend struct HttpServer::Impl;
};

void HttpServer::Impl::Accept() {
    // The loops take turns: with two of them, sockets go to 0, 1, 0, 1. The new socket is tied to
    // the chosen loop, but the handler below still runs on the first one.
    asio::io_context& loop = *loops[nextLoop++ % loops.size()];
    acceptor->async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
        if (!acceptor->is_open() || draining) return;
        if (ec) {
            // out of file descriptors, most likely: try again in a moment instead of spinning
            acceptRetry->expires_after(std::chrono::milliseconds(50));
            acceptRetry->async_wait([this](beast::error_code e) {
                if (!e) Accept();
            });
            return;
        }
        beast::error_code e;
        const auto peer = socket.remote_endpoint(e);
        if (!e) {
            std::string address = peer.address().to_string();
            socket.set_option(tcp::no_delay(true), e);
            std::shared_ptr<Session> session;
            {
                std::lock_guard lock(mutex);
                // The lookup adds a zero entry for a new address. If the connection is refused,
                // the branch below removes it again, so refused addresses do not pile up in the
                // map.
                size_t& mine = perAddress[address];
                if (sessions.size() < limits.maxConnections && mine < limits.maxConnectionsPerAddress) {
                    ++mine;
                    session = std::make_shared<Session>(*this, std::move(socket), address);
                    sessions.emplace(session.get(), session);
                } else if (mine == 0) {
                    perAddress.erase(address);
                }
            }
            if (session) session->Start();
            // a connection over the limits is closed at once (the socket goes out of scope)
        }
        Accept();
    });
}

// Called from ~Session on whichever thread drops the last reference, a worker included, hence the
// lock. It takes back the count that Accept added.
void HttpServer::Impl::Forget(Session* session, const std::string& address) {
    std::lock_guard lock(mutex);
    sessions.erase(session);
    if (auto it = perAddress.find(address); it != perAddress.end() && --it->second == 0) perAddress.erase(it);
    // The last connection to go ends the drain early. After Run has returned the loops may be in
    // the middle of destruction, so they are left alone.
    if (draining && sessions.empty() && !finished) StopLoops();
}

void HttpServer::Impl::BeginDrain() {
    // A repeated Stop ends here, so the deadline is not pushed back.
    if (draining.exchange(true)) return;
    beast::error_code ec;
    acceptor->close(ec);
    acceptRetry->cancel();
    drainTimer->expires_after(limits.drainTime);
    drainTimer->async_wait([this](beast::error_code e) {
        if (!e) StopLoops();
    });
    // References are gathered under the lock but released after it: dropping the last one runs
    // ~Session, whose Forget takes the same mutex and would deadlock.
    std::vector<std::shared_ptr<Session>> open;
    {
        std::lock_guard lock(mutex);
        for (auto& [raw, weak] : sessions)
            if (auto s = weak.lock()) open.push_back(std::move(s));
        // No connection is left whose Forget could stop the loops.
        if (open.empty()) StopLoops();
    }
    for (auto& s : open) s->Drain();
}

HttpServer::HttpServer(HttpLimits limits) : impl_(std::make_unique<Impl>(std::move(limits))) {}

HttpServer::~HttpServer() {
    // Running handlers still use Impl, so they must finish before it is freed. After a completed
    // Run there is nothing left to wait for.
    impl_->workers.stop();
    impl_->workers.join();
}

void HttpServer::Route(const std::string& method, const std::string& path, Handler handler, bool onNetworkThread) {
    impl_->routes[{method, path}] = RouteEntry{std::move(handler), onNetworkThread};
}
void HttpServer::SetFilter(Filter f) { impl_->filter = std::move(f); }
void HttpServer::SetLogger(Logger l) { impl_->logger = std::move(l); }
void HttpServer::SetFailure(Failure f) { impl_->failure = std::move(f); }

int HttpServer::Listen(const std::string& address, int port) {
    beast::error_code ec;
    // Takes a literal IP address; a host name gives -1, as nothing is resolved here.
    const auto ip = asio::ip::make_address(address, ec);
    if (ec) return -1;
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    auto& a = *impl_->acceptor;
    a.open(endpoint.protocol(), ec);
    if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(endpoint, ec);
    if (!ec) a.listen(impl_->limits.backlog, ec);
    if (ec) return -1;
    return a.local_endpoint().port();
}

void HttpServer::Run() {
    asio::post(*impl_->loops[0], [this] { impl_->Accept(); });
    std::vector<std::thread> threads;
    // Loops from 1 on get a thread each; the caller's own thread serves loop 0 and blocks there
    // until StopLoops.
    for (size_t i = 1; i < impl_->loops.size(); ++i) threads.emplace_back([this, i] { impl_->loops[i]->run(); });
    impl_->loops[0]->run();
    for (auto& t : threads) t.join();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->finished = true;
    }
    // requests still queued for a worker are dropped; the running ones finish
    impl_->workers.stop();
    impl_->workers.join();
}

void HttpServer::Stop() {
    // The acceptor and both timers belong to the first loop, so the drain is posted there instead
    // of running on the caller's thread.
    asio::post(*impl_->loops[0], [this] { impl_->BeginDrain(); });
}

size_t HttpServer::Connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->sessions.size();
}

}  // namespace server
