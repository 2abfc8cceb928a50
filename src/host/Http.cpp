#include "host/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <optional>
#include <cctype>
#include <cstring>

namespace host {

namespace detail {
struct HttpTransfer {
    HttpClient::RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;  // POST body; curl reads it in place, so it lives as long as the transfer
    std::string received;
    std::string statusLine;  // last "HTTP/..." line seen (redirects show several)
    size_t maxBytes = 0;
    bool tooLarge = false;
    bool post = false;
    int redirects = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpCallback callback;
};
}  // namespace detail

namespace {

using detail::HttpTransfer;

void InitCurlOnce() {
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)init;
}

CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }

bool EqualsNoCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool HasLineBreakOrNul(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// Empty text when the URL may be fetched, otherwise why not.
std::string CheckUrl(const std::string& url) {
    if (HasLineBreakOrNul(url)) return "invalid URL: contains a line break";
    CURLU* u = curl_url();
    if (!u) return "out of memory";
    std::string problem;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        problem = "invalid URL '" + url + "'";
    } else {
        char* scheme = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) {
            problem = "invalid URL '" + url + "'";
        } else {
            const std::string s = scheme;
            if (!EqualsNoCase(s, "http") && !EqualsNoCase(s, "https"))
                problem = "unsupported URL scheme '" + s + "': only http and https are allowed";
        }
        curl_free(scheme);
    }
    curl_url_cleanup(u);
    return problem;
}

std::string CheckHeaders(const HttpHeaders& headers) {
    for (const auto& [name, value] : headers) {
        if (name.empty() || name.find_first_of(": \t") != std::string::npos || HasLineBreakOrNul(name))
            return "invalid request header name '" + name + "'";
        if (HasLineBreakOrNul(value)) return "invalid value of request header '" + name + "'";
    }
    return {};
}

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<HttpTransfer*>(user);
    const size_t n = size * count;
    if (t.received.size() + n > t.maxBytes) {
        t.tooLarge = true;
        return 0;  // anything but n aborts the transfer
    }
    t.received.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<HttpTransfer*>(user);
    const size_t n = size * count;
    if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        std::string line(data, n);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
        t.statusLine = std::move(line);
    }
    return n;
}

HttpReply MakeReply(HttpTransfer& t, CURLcode result, size_t maxBytes) {
    HttpReply reply;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &reply.status);
    if (result != CURLE_OK) {
        reply.isNetworkError = true;
        const std::string detail = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(result);
        if (t.tooLarge)
            reply.error = "reply larger than " + std::to_string(maxBytes) + " bytes";
        else if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY)
            reply.error = std::string(kHttpCannotResolve) + " (" + detail + ")";
        else
            reply.error = detail;
        return reply;  // a partial body is of no use to anyone
    }
    reply.text = std::move(t.received);
    if (reply.status >= 300 && reply.status < 400 && reply.status != 304) {
        // a redirect that was not followed (see HttpClient::RedirectAllowed)
        reply.isHttpError = true;
        reply.error = "redirect not followed (HTTP " + std::to_string(reply.status) + ")";
    } else if (reply.status >= 400) {
        reply.isHttpError = true;
        reply.error = t.statusLine.empty() ? "HTTP error " + std::to_string(reply.status) : t.statusLine;
    }
    return reply;
}

}  // namespace

// curl (and its TLS libraries, which it sets up then) starts at the first request: a run
// that never asks for anything never pays for it, in time or in memory.
HttpClient::HttpClient(HttpOptions options) : options_(options) {}

HttpClient::~HttpClient() {
    CancelAll();
    if (multi_) curl_multi_cleanup(Multi(multi_));
}

HttpClient::RequestId HttpClient::Get(const std::string& url, const HttpHeaders& headers, HttpCallback callback) {
    return Start(url, {}, false, headers, std::move(callback));
}

HttpClient::RequestId HttpClient::PostForm(const std::string& url, const HttpFields& fields,
                                           const HttpHeaders& headers, HttpCallback callback) {
    InitCurlOnce();
    std::string body;
    for (const auto& [name, value] : fields) {
        char* n = curl_easy_escape(nullptr, name.data(), static_cast<int>(name.size()));
        char* v = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
        if (!n || !v) {
            curl_free(n);
            curl_free(v);
            return Reject("cannot encode form field '" + name + "'", std::move(callback));
        }
        if (!body.empty()) body += '&';
        body += n;
        body += '=';
        body += v;
        curl_free(n);
        curl_free(v);
    }
    return Start(url, std::move(body), true, headers, std::move(callback));
}

HttpClient::RequestId HttpClient::Reject(std::string error, HttpCallback callback) {
    Delivery d;
    d.id = nextId_++;
    d.callback = std::move(callback);
    d.reply.error = std::move(error);
    d.reply.isNetworkError = true;
    rejected_.push_back(std::move(d));
    return rejected_.back().id;
}

HttpClient::RequestId HttpClient::Start(const std::string& url, std::string postBody, bool post,
                                        const HttpHeaders& headers, HttpCallback callback) {
    InitCurlOnce();
    if (std::string problem = CheckUrl(url); !problem.empty()) return Reject(std::move(problem), std::move(callback));
    if (std::string problem = CheckHeaders(headers); !problem.empty())
        return Reject(std::move(problem), std::move(callback));
    if (!multi_) multi_ = curl_multi_init();
    if (!multi_) return Reject("HTTP client could not be initialised", std::move(callback));

    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) return Reject("HTTP client could not be initialised", std::move(callback));
    t->id = nextId_++;
    t->body = std::move(postBody);
    t->post = post;
    t->maxBytes = options_.maxReplyBytes;
    t->callback = std::move(callback);

    CURL* e = t->easy;
    bool hasExpect = false;
    for (const auto& [name, value] : headers) {
        // "Name;" is curl's way of sending a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        if (curl_slist* grown = curl_slist_append(t->headers, line.c_str())) t->headers = grown;
        if (EqualsNoCase(name, "accept-encoding")) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, value.c_str());
        if (EqualsNoCase(name, "expect")) hasExpect = true;
    }
    // No "Expect: 100-continue" round trip before larger form bodies.
    if (post && !hasExpect)
        if (curl_slist* grown = curl_slist_append(t->headers, "Expect:")) t->headers = grown;

    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, hop by hop, only where RedirectAllowed says: curl
    // itself would take the token or the password to any host the reply names.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    if (post) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }

    if (curl_multi_add_handle(Multi(multi_), e) != CURLM_OK) {
        HttpCallback cb = std::move(t->callback);
        Release(*t);
        return Reject("HTTP client could not start the request", std::move(cb));
    }
    active_.push_back(std::move(t));
    return active_.back()->id;
}

namespace {

struct UrlParts {
    std::string scheme, host, port;
};

std::optional<UrlParts> Parts(const char* url) {
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<UrlParts> out;
    if (curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            out = UrlParts{scheme, host, port};
            for (char& c : out->scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : out->host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return out;
}

}  // namespace

bool HttpClient::RedirectAllowed(const std::string& from, const std::string& to) {
    const auto a = Parts(from.c_str()), b = Parts(to.c_str());
    if (!a || !b || a->host != b->host) return false;
    if (a->scheme == b->scheme) return a->port == b->port;
    return a->scheme == "http" && b->scheme == "https";  // an upgrade to https on the same host
}

bool HttpClient::FollowRedirect(Transfer& t) {
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    if (code < 300 || code > 399 || code == 304 || t.redirects >= 10) return false;
    char* next = nullptr;
    char* current = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &next);
    curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &current);
    if (!next || !current || !RedirectAllowed(current, next)) return false;
    const std::string target = next;  // owned by the handle, which changes below
    ++t.redirects;
    curl_multi_remove_handle(Multi(multi_), t.easy);
    // as browsers do: 303, and 301 or 302 after a POST, go on as a GET; 307 and 308 resend
    if (code == 303 || (t.post && (code == 301 || code == 302))) {
        curl_easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
        t.post = false;
    }
    curl_easy_setopt(t.easy, CURLOPT_URL, target.c_str());
    t.received.clear();
    t.statusLine.clear();
    if (curl_multi_add_handle(Multi(multi_), t.easy) != CURLM_OK) return false;
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    return true;
}

void HttpClient::Release(Transfer& t) {
    if (t.easy) {
        if (multi_) curl_multi_remove_handle(Multi(multi_), t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }
    curl_slist_free_all(t.headers);
    t.headers = nullptr;
}

void HttpClient::Poll() {
    if (polling_) return;  // a callback polling again would deliver out of order
    polling_ = true;
    delivering_ = std::move(rejected_);
    rejected_.clear();

    if (!active_.empty()) {
        int running = 0;
        curl_multi_perform(Multi(multi_), &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            const CURLcode result = msg->data.result;
            CURL* easy = msg->easy_handle;
            const auto it = std::find_if(active_.begin(), active_.end(),
                                         [easy](const std::unique_ptr<Transfer>& t) { return t->easy == easy; });
            if (it == active_.end()) continue;
            Transfer& t = **it;
            if (result == CURLE_OK && FollowRedirect(t)) continue;
            Delivery d;
            d.id = t.id;
            d.reply = MakeReply(t, result, options_.maxReplyBytes);
            d.callback = std::move(t.callback);
            Release(t);
            active_.erase(it);
            delivering_.push_back(std::move(d));
        }
    }

    // Callbacks may start or cancel requests; indices stay valid because new requests
    // go to active_ or rejected_, never to delivering_.
    for (deliverNext_ = 0; deliverNext_ < delivering_.size(); ++deliverNext_) {
        Delivery& d = delivering_[deliverNext_];
        if (d.id == 0 || !d.callback) continue;
        HttpCallback callback = std::move(d.callback);
        const HttpReply reply = std::move(d.reply);
        d.id = 0;
        callback(reply);
    }
    delivering_.clear();
    deliverNext_ = 0;
    polling_ = false;
}

size_t HttpClient::Pending() const {
    size_t n = active_.size();
    for (const Delivery& d : rejected_) n += d.id != 0;
    for (size_t i = deliverNext_; i < delivering_.size(); ++i) n += delivering_[i].id != 0;
    return n;
}

bool HttpClient::Cancel(RequestId id) {
    if (id == 0) return false;
    const auto it =
        std::find_if(active_.begin(), active_.end(), [id](const std::unique_ptr<Transfer>& t) { return t->id == id; });
    if (it != active_.end()) {
        Release(**it);
        active_.erase(it);
        return true;
    }
    for (auto r = rejected_.begin(); r != rejected_.end(); ++r) {
        if (r->id == id) {
            rejected_.erase(r);
            return true;
        }
    }
    for (size_t i = deliverNext_; i < delivering_.size(); ++i) {
        if (delivering_[i].id == id) {
            delivering_[i].id = 0;
            delivering_[i].callback = nullptr;
            return true;
        }
    }
    return false;
}

void HttpClient::CancelAll() {
    for (const std::unique_ptr<Transfer>& t : active_) Release(*t);
    active_.clear();
    rejected_.clear();
    for (size_t i = deliverNext_; i < delivering_.size(); ++i) {
        delivering_[i].id = 0;
        delivering_[i].callback = nullptr;
    }
}

}  // namespace host
