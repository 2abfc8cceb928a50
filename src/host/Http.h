#pragma once
// HTTP client on libcurl's multi interface. No thread of its own: Poll(), called once per
// frame on the main thread, moves the transfers on without blocking and delivers each
// finished transfer to its callback there.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {

namespace detail {
struct HttpTransfer;
}
struct CurlLibrary;

struct HttpReply {
    std::string text;         // reply body (also for HTTP errors)
    std::string error;        // empty on success
    bool isNetworkError = false;  // no reply: refused, unresolvable host, timeout, bad URL ...
    bool isHttpError = false;     // a reply with status 400 or above
    long status = 0;              // HTTP status, 0 when there was no reply
    // The success rule the game uses: neither error flag and no error text.
    bool Ok() const { return !isNetworkError && !isHttpError && error.empty(); }
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
using HttpFields = std::vector<std::pair<std::string, std::string>>;
using HttpCallback = std::function<void(const HttpReply&)>;

struct HttpOptions {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    // Replies larger than this end as a network error instead of filling memory.
    size_t maxReplyBytes = size_t{16} << 20;
    // The libcurl the client opens at its first request. A client whose library cannot be
    // opened answers every request with a network error that says so.
    std::string library = "libcurl.so.4";
};

// The text a host that cannot be resolved is reported with; the game looks for it.
inline constexpr const char* kHttpCannotResolve = "Cannot resolve destination host";

class HttpClient {
public:
    using RequestId = uint64_t;

    explicit HttpClient(HttpOptions options = {});
    // Cancels every transfer still running; their callbacks are not called. Not to be
    // destroyed from inside one of its own callbacks.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a request. Headers are sent in the given order; an "accept-encoding" header
    // also makes the client decode a reply compressed that way. Only http and https URLs
    // are accepted; any other URL, or a header with a line break, is answered with a
    // network error at the next Poll() (never from inside this call).
    RequestId Get(const std::string& url, const HttpHeaders& headers, HttpCallback callback);
    // POST of a URL-encoded form: each name and value escaped, joined as a=1&b=2.
    RequestId PostForm(const std::string& url, const HttpFields& fields, const HttpHeaders& headers,
                       HttpCallback callback);

    // Moves the transfers on and calls the callbacks of those that finished. Callbacks
    // may start new requests (they run from the next Poll on) or cancel others.
    void Poll();
    // Requests started and not yet delivered or cancelled.
    size_t Pending() const;
    // Drops a request; its callback is never called. False if it is no longer pending.
    bool Cancel(RequestId id);
    void CancelAll();

    // A redirect is followed only to the same host and port in the same scheme, or from
    // http to https on the same host: never elsewhere, never from https down to http.
    static bool RedirectAllowed(const std::string& from, const std::string& to);

private:
    using Transfer = detail::HttpTransfer;
    struct Delivery {
        RequestId id = 0;  // 0 once cancelled
        HttpCallback callback;
        HttpReply reply;
    };

    RequestId Start(const std::string& url, std::string postBody, bool post, const HttpHeaders& headers,
                    HttpCallback callback);
    RequestId Reject(std::string error, HttpCallback callback);
    void Release(Transfer& transfer);
    // Starts the next hop when `transfer` ended in a redirect that may be followed.
    bool FollowRedirect(Transfer& transfer);
    // Opens the library at the first request; false (and lib_->problem) when it cannot.
    bool Ready();
    static const CurlLibrary& Library(const std::string& file);

    HttpOptions options_;
    const CurlLibrary* lib_ = nullptr;  // set at the first request
    void* multi_ = nullptr;  // CURLM*
    RequestId nextId_ = 1;
    std::vector<std::unique_ptr<Transfer>> active_;
    std::vector<Delivery> rejected_;    // answered at the next Poll()
    std::vector<Delivery> delivering_;  // replies being handed out by the current Poll()
    size_t deliverNext_ = 0;
    bool polling_ = false;
};

}  // namespace host
