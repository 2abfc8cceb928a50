/*
 * Carries out HTTP requests through a libcurl loaded at run time. Get and PostForm lead to Start,
 * which checks the request, sets up a curl handle and puts the transfer in active_; a request that
 * cannot start goes through Reject into rejected_ instead, so both outcomes reach the caller the
 * same way. Poll drives the active transfers, sends redirects round again, turns finished ones
 * into replies and hands everything out from delivering_. A request sits in just one of these
 * three lists at a time, and Cancel, CancelAll and Pending search them all. The loaded function
 * table is shared by the clients that name the same library.
 */
#include "host/Http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

namespace host {

// libcurl is opened when the first request starts, not when the program starts: it and the
// two dozen libraries it needs (TLS, Kerberos, LDAP, SSH, IDN ...) cost a run that never
// asks the network for anything several milliseconds of loading and relocating.
struct CurlLibrary {
    std::string problem;  // empty when every function below was found
    void* handle = nullptr;
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    // Called through a variadic pointer, so no argument is converted to what the option expects:
    // plain numbers must be passed as long (0L, 1L) and the _LARGE options as curl_off_t.
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    char* (*easy_escape)(CURL*, const char*, int) = nullptr;
    // Strings that curl allocates (escaped text, URL parts) go back through this and not through
    // the program's own free. Null is accepted.
    void (*free)(void*) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    CURLU* (*url)() = nullptr;
    void (*url_cleanup)(CURLU*) = nullptr;
    CURLUcode (*url_get)(const CURLU*, CURLUPart, char**, unsigned int) = nullptr;
    CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int) = nullptr;
};

namespace {

// F is deduced from the field, so each pointer gets its declared type with no cast at the call.
// Only the first missing name is kept in `problem`; the later lookups still run but do not
// overwrite it.
template <typename F>
void Find(CurlLibrary& lib, F& slot, const char* name) {
    slot = reinterpret_cast<F>(dlsym(lib.handle, name));
    if (!slot && lib.problem.empty()) lib.problem = std::string("the HTTP library has no ") + name;
}

// Gives an object even on failure, with `problem` filled in, so that Library can store the failure
// like a success.
std::unique_ptr<CurlLibrary> Open(const std::string& file) {
    auto lib = std::make_unique<CurlLibrary>();
    // RTLD_NOW resolves the library's functions here, so an unresolvable one fails the load
    // instead of ending the process in the middle of a request. RTLD_LOCAL keeps its symbols from
    // serving libraries loaded later.
    lib->handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib->handle) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* why = dlerror();
        lib->problem = "the HTTP library " + file + " could not be loaded" + (why ? std::string(": ") + why : "");
        return lib;
    }
    CurlLibrary& l = *lib;
    Find(l, l.global_init, "curl_global_init");
    Find(l, l.easy_init, "curl_easy_init");
    Find(l, l.easy_cleanup, "curl_easy_cleanup");
    Find(l, l.easy_setopt, "curl_easy_setopt");
    Find(l, l.easy_getinfo, "curl_easy_getinfo");
    Find(l, l.easy_strerror, "curl_easy_strerror");
    Find(l, l.easy_escape, "curl_easy_escape");
    Find(l, l.free, "curl_free");
    Find(l, l.multi_init, "curl_multi_init");
    Find(l, l.multi_cleanup, "curl_multi_cleanup");
    Find(l, l.multi_add_handle, "curl_multi_add_handle");
    Find(l, l.multi_remove_handle, "curl_multi_remove_handle");
    Find(l, l.multi_perform, "curl_multi_perform");
    Find(l, l.multi_info_read, "curl_multi_info_read");
    Find(l, l.slist_append, "curl_slist_append");
    Find(l, l.slist_free_all, "curl_slist_free_all");
    Find(l, l.url, "curl_url");
    Find(l, l.url_cleanup, "curl_url_cleanup");
    Find(l, l.url_get, "curl_url_get");
    Find(l, l.url_set, "curl_url_set");
    // The test of `problem` must come first: global_init is itself one of the looked-up pointers
    // and may be null.
    if (l.problem.empty() && l.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        l.problem = "the HTTP library " + file + " could not be initialised";
    return lib;  // kept open for the life of the process, as curl_global_init wants
}

}  // namespace

// One load per file name for the whole process; a failed load is remembered and reported
// to every request that needs it.
const CurlLibrary& HttpClient::Library(const std::string& file) {
    // The lock is held through Open, so threads asking at the same moment share one load and the
    // curl_global_init calls made here do not overlap. The returned reference stays good while
    // other files are added, because the map owns each library through a pointer.
    static std::mutex m;
    static std::map<std::string, std::unique_ptr<CurlLibrary>> loaded;
    std::lock_guard<std::mutex> lock(m);
    auto& slot = loaded[file];
    if (!slot) slot = Open(file);
    return *slot;
}

namespace detail {
// One request from Start until its reply is made. Curl keeps raw pointers into it (body, error
// buffer, callback data), so it lives on the heap and must not move while `easy` exists.
struct HttpTransfer {
    HttpClient::RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;  // POST body; curl reads it in place, so it lives as long as the transfer
    // Body of the current hop, as OnData gets it: already decoded when the reply was compressed.
    std::string received;
    std::string statusLine;  // last "HTTP/..." line seen (redirects show several)
    size_t maxBytes = 0;
    // Set by OnData. Curl itself reports only a failed write, so this flag is how MakeReply knows
    // the real cause.
    bool tooLarge = false;
    // Whether the current hop is a POST; cleared when a redirect turns it into a GET.
    bool post = false;
    int redirects = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpCallback callback;
};
}  // namespace detail

namespace {

using detail::HttpTransfer;

// The header holds the multi handle as void*, which spares its users the curl headers.
CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }

// The casts to unsigned char matter: tolower is undefined for the negative values a plain char can
// have.
bool EqualsNoCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The explicit length 3 keeps the NUL in the search set; built from the bare literal, the set
// would end before it. A line break would let a value begin a header line of its own, and a NUL
// would cut the text short once it is passed on as a C string.
bool HasLineBreakOrNul(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// Empty text when the URL may be fetched, otherwise why not.
std::string CheckUrl(const CurlLibrary& c, const std::string& url) {
    if (HasLineBreakOrNul(url)) return "invalid URL: contains a line break";
    CURLU* u = c.url();
    if (!u) return "out of memory";
    std::string problem;
    // With no flags set, curl refuses a URL without a scheme instead of guessing one, and also a
    // scheme it does not know. The scheme message below is therefore for schemes curl knows but
    // this client does not take.
    if (c.url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        problem = "invalid URL '" + url + "'";
    } else {
        char* scheme = nullptr;
        if (c.url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) {
            problem = "invalid URL '" + url + "'";
        } else {
            const std::string s = scheme;
            if (!EqualsNoCase(s, "http") && !EqualsNoCase(s, "https"))
                problem = "unsupported URL scheme '" + s + "': only http and https are allowed";
        }
        c.free(scheme);
    }
    c.url_cleanup(u);
    return problem;
}

// Start joins name and value as "name: value", so a colon or blank inside the name would move the
// point where the two are split. Gives an empty text when all headers may be sent.
std::string CheckHeaders(const HttpHeaders& headers) {
    for (const auto& [name, value] : headers) {
        if (name.empty() || name.find_first_of(": \t") != std::string::npos || HasLineBreakOrNul(name))
            return "invalid request header name '" + name + "'";
        if (HasLineBreakOrNul(value)) return "invalid value of request header '" + name + "'";
    }
    return {};
}

// Curl calls this for each piece of the body as it arrives. The limit itself is still allowed:
// with maxBytes 10 and 8 bytes held, a piece of 2 is taken, while a piece of 3 would make 11 and
// ends the transfer.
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

// Curl passes one header line per call, not NUL-terminated, hence the length checks and the copy
// by length. "HTTP/1.1 404 Not Found\r\n" is kept as "HTTP/1.1 404 Not Found". Returning anything
// but n would abort the transfer.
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

// Must run before Release, since it still asks the easy handle for the status. It moves the body
// out of `t`, so it can be used once per transfer.
HttpReply MakeReply(const CurlLibrary& c, HttpTransfer& t, CURLcode result, size_t maxBytes) {
    HttpReply reply;
    // Read before the result is looked at, so a transfer that broke off after its headers, such as
    // a reply that was too large, keeps its status beside isNetworkError.
    c.easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &reply.status);
    if (result != CURLE_OK) {
        reply.isNetworkError = true;
        // Curl does not fill the buffer for every failure; the general text for the code stands in
        // when it is empty.
        const std::string detail = t.errorBuffer[0] ? t.errorBuffer : c.easy_strerror(result);
        if (t.tooLarge)
            reply.error = "reply larger than " + std::to_string(maxBytes) + " bytes";
        else if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY)
            reply.error = std::string(kHttpCannotResolve) + " (" + detail + ")";
        else
            reply.error = detail;
        return reply;  // a partial body is of no use to anyone
    }
    reply.text = std::move(t.received);
    // 304 is left out because it names no other place to go: it passes as a success, with neither
    // error flag set.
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
HttpClient::HttpClient(HttpOptions options) : options_(std::move(options)) {}

// Looks the library up once per client and keeps the answer, good or bad. After false, lib_ is
// still set, so callers can read lib_->problem.
bool HttpClient::Ready() {
    if (!lib_) lib_ = &Library(options_.library);
    return lib_->problem.empty();
}

// The transfers go first because their easy handles must leave the multi handle before it is
// cleaned up. A client that made no request has no multi_, and lib_ may then be null.
HttpClient::~HttpClient() {
    CancelAll();
    if (multi_) lib_->multi_cleanup(Multi(multi_));
}

HttpClient::RequestId HttpClient::Get(const std::string& url, const HttpHeaders& headers, HttpCallback callback) {
    return Start(url, {}, false, headers, std::move(callback));
}

// Example: the field {"a b", "1&2"} becomes "a%20b=1%262", so only the separators added here are a
// bare '&' or '='. The library has to be ready before the loop, as the escaping is done by curl;
// no fields at all give an empty body.
HttpClient::RequestId HttpClient::PostForm(const std::string& url, const HttpFields& fields,
                                           const HttpHeaders& headers, HttpCallback callback) {
    if (!Ready()) return Reject(lib_->problem, std::move(callback));
    std::string body;
    for (const auto& [name, value] : fields) {
        // Curl takes a length of 0 to mean "measure the string", which for an empty name or value
        // comes to 0 again.
        char* n = lib_->easy_escape(nullptr, name.data(), static_cast<int>(name.size()));
        char* v = lib_->easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
        if (!n || !v) {
            // One of the two may have succeeded, so both are freed.
            lib_->free(n);
            lib_->free(v);
            return Reject("cannot encode form field '" + name + "'", std::move(callback));
        }
        if (!body.empty()) body += '&';
        body += n;
        body += '=';
        body += v;
        lib_->free(n);
        lib_->free(v);
    }
    return Start(url, std::move(body), true, headers, std::move(callback));
}

// Queues the failure instead of calling back, so the caller has its id before the callback runs.
// The id is as good as any other: Cancel and Pending know it.
HttpClient::RequestId HttpClient::Reject(std::string error, HttpCallback callback) {
    Delivery d;
    d.id = nextId_++;
    d.callback = std::move(callback);
    d.reply.error = std::move(error);
    d.reply.isNetworkError = true;
    rejected_.push_back(std::move(d));
    return rejected_.back().id;
}

// The checks come before any handle is made, so the early returns have nothing to release. After
// easy_init, a failure has to go through Release, because HttpTransfer does not free its curl
// objects itself.
HttpClient::RequestId HttpClient::Start(const std::string& url, std::string postBody, bool post,
                                        const HttpHeaders& headers, HttpCallback callback) {
    if (!Ready()) return Reject(lib_->problem, std::move(callback));
    if (std::string problem = CheckUrl(*lib_, url); !problem.empty()) return Reject(std::move(problem), std::move(callback));
    if (std::string problem = CheckHeaders(headers); !problem.empty())
        return Reject(std::move(problem), std::move(callback));
    if (!multi_) multi_ = lib_->multi_init();
    if (!multi_) return Reject("HTTP client could not be initialised", std::move(callback));

    auto t = std::make_unique<Transfer>();
    t->easy = lib_->easy_init();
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
        // slist_append gives null when it fails and leaves the old list as it was; overwriting the
        // head with that null would leak the list.
        if (curl_slist* grown = lib_->slist_append(t->headers, line.c_str())) t->headers = grown;
        // The header alone would only ask for compression; this option is what makes curl decode
        // the reply. The line in the list replaces the one curl would send itself.
        if (EqualsNoCase(name, "accept-encoding")) lib_->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, value.c_str());
        if (EqualsNoCase(name, "expect")) hasExpect = true;
    }
    // No "Expect: 100-continue" round trip before larger form bodies.
    if (post && !hasExpect)
        if (curl_slist* grown = lib_->slist_append(t->headers, "Expect:")) t->headers = grown;

    lib_->easy_setopt(e, CURLOPT_URL, url.c_str());
    lib_->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, hop by hop, only where RedirectAllowed says: curl
    // itself would take the token or the password to any host the reply names.
    lib_->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, since those would act on the whole process.
    lib_->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    lib_->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    // Covers one hop from start to finish, connecting included. FollowRedirect starts a new
    // transfer for each hop, so the time begins again there.
    lib_->easy_setopt(e, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
    lib_->easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    lib_->easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData);
    lib_->easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    lib_->easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    lib_->easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    lib_->easy_setopt(e, CURLOPT_PRIVATE, t.get());
    // Curl does not copy the list, so Release frees it only after the easy handle is gone.
    if (t->headers) lib_->easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    if (post) {
        // Points into t->body, so the body must already have been moved to its final place.
        lib_->easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
        lib_->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    } else {
        lib_->easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }

    if (lib_->multi_add_handle(Multi(multi_), e) != CURLM_OK) {
        // The callback was moved into the transfer above, so it is taken back before `t` is
        // destroyed on return. Reject gives out a new id, and the one taken for this transfer
        // stays unused.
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

std::optional<UrlParts> Parts(const CurlLibrary& c, const char* url) {
    CURLU* u = c.url();
    if (!u) return std::nullopt;
    std::optional<UrlParts> out;
    if (c.url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        if (c.url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            c.url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            c.url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            out = UrlParts{scheme, host, port};
            for (char& c : out->scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : out->host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        c.free(scheme);
        c.free(host);
        c.free(port);
    }
    c.url_cleanup(u);
    return out;
}

}  // namespace

bool HttpClient::RedirectAllowed(const std::string& from, const std::string& to) {
    const CurlLibrary& c = Library(HttpOptions{}.library);
    if (!c.problem.empty()) return false;
    const auto a = Parts(c, from.c_str()), b = Parts(c, to.c_str());
    if (!a || !b || a->host != b->host) return false;
    if (a->scheme == b->scheme) return a->port == b->port;
    return a->scheme == "http" && b->scheme == "https";  // an upgrade to https on the same host
}

// True means the transfer is running again under the same id and has to stay in active_; false
// means the caller should deliver it.
bool HttpClient::FollowRedirect(Transfer& t) {
    long code = 0;
    lib_->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    // Ten hops are followed; an eleventh redirect is reported by MakeReply as not followed.
    if (code < 300 || code > 399 || code == 304 || t.redirects >= 10) return false;
    char* next = nullptr;
    char* current = nullptr;
    // With curl's own following switched off, this holds the place it would have gone to, made
    // absolute; null when the reply named none.
    lib_->easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &next);
    lib_->easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &current);
    if (!next || !current || !RedirectAllowed(current, next)) return false;
    const std::string target = next;  // owned by the handle, which changes below
    ++t.redirects;
    // A finished handle stays in the multi handle but does not run again until it is removed and
    // added anew.
    lib_->multi_remove_handle(Multi(multi_), t.easy);
    // as browsers do: 303, and 301 or 302 after a POST, go on as a GET; 307 and 308 resend
    if (code == 303 || (t.post && (code == 301 || code == 302))) {
        // Also switches the handle away from POST, so the form is not sent on. Without this step
        // (307, 308) the POST options remain and t.body is sent again.
        lib_->easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
        t.post = false;
    }
    lib_->easy_setopt(t.easy, CURLOPT_URL, target.c_str());
    // Drops what the redirect itself carried, so the final reply holds only the last hop's body
    // and that body alone counts against maxBytes.
    t.received.clear();
    t.statusLine.clear();
    if (lib_->multi_add_handle(Multi(multi_), t.easy) != CURLM_OK) return false;
    int running = 0;
    lib_->multi_perform(Multi(multi_), &running);
    return true;
}

// The order matters: out of the multi handle, then cleanup, then the header list the handle was
// still pointing to. The pointers are set to null, so a second call does no harm.
void HttpClient::Release(Transfer& t) {
    if (t.easy) {
        if (multi_) lib_->multi_remove_handle(Multi(multi_), t.easy);
        lib_->easy_cleanup(t.easy);
        t.easy = nullptr;
    }
    lib_->slist_free_all(t.headers);
    t.headers = nullptr;
}

void HttpClient::Poll() {
    if (polling_) return;  // a callback polling again would deliver out of order
    polling_ = true;
    // Takes the queue over whole: a request rejected from inside a callback lands in the emptied
    // rejected_ and waits for the next Poll.
    delivering_ = std::move(rejected_);
    rejected_.clear();

    if (!active_.empty()) {
        int running = 0;
        lib_->multi_perform(Multi(multi_), &running);
        int left = 0;
        while (CURLMsg* msg = lib_->multi_info_read(Multi(multi_), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // Result and handle are copied out first, because the message is no longer valid once
            // a handle is removed or cleaned up, as FollowRedirect and Release do.
            const CURLcode result = msg->data.result;
            CURL* easy = msg->easy_handle;
            const auto it = std::find_if(active_.begin(), active_.end(),
                                         [easy](const std::unique_ptr<Transfer>& t) { return t->easy == easy; });
            if (it == active_.end()) continue;
            Transfer& t = **it;
            // A hop started here may finish at once, in which case this same loop reads its
            // message too.
            if (result == CURLE_OK && FollowRedirect(t)) continue;
            Delivery d;
            d.id = t.id;
            // Reply and callback are taken before Release and erase, which end the handle and then
            // the transfer that `t` refers to.
            d.reply = MakeReply(*lib_, t, result, options_.maxReplyBytes);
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
        // Id 0 marks an entry cancelled by an earlier callback in this round. A request made
        // without a callback is passed over as well.
        if (d.id == 0 || !d.callback) continue;
        HttpCallback callback = std::move(d.callback);
        const HttpReply reply = std::move(d.reply);
        // Cleared before the call, so that inside its own callback a request no longer counts in
        // Pending and Cancel on it gives false.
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
    // Starts at deliverNext_, since the entries before it have been handled. Outside Poll the list
    // is empty and this adds nothing.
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
    // These entries are blanked, not erased: Poll is walking the list by index at this point, and
    // erasing would shift the entries it has yet to reach.
    for (size_t i = deliverNext_; i < delivering_.size(); ++i) {
        if (delivering_[i].id == id) {
            delivering_[i].id = 0;
            delivering_[i].callback = nullptr;
            return true;
        }
    }
    return false;
}

// May be called from a callback: the replies still to be handed out in this round are blanked in
// place, and Poll's loop then skips them.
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
