/*
 * Fetches one page at start and logs whether it holds the expected marker, which tells the wanted
 * page from another one that answers in its place.
 */
#include "services/CheckInternetConnection.h"

#include "host/Log.h"
#include "host/Runtime.h"

std::string CheckInternetConnection::probeAddress;

void CheckInternetConnection::GetHtmlFromUri(const std::string& uri,
                                             std::function<void(const std::string&, const host::HttpReply&)> done) {
    // The callback is moved into the request, since the reply can come after this function has
    // returned.
    host::Runtime::Current().http().Get(uri, {}, [done = std::move(done)](const host::HttpReply& r) {
        const bool good = !r.isNetworkError && r.status >= 200 && r.status <= 298;
        done(good ? r.text : std::string(), r);
    });
}

void CheckInternetConnection::Start() {
    if (resource.empty()) return;
    GetHtmlFromUri(resource, [](const std::string& html, const host::HttpReply& r) {
        if (r.isNetworkError) {
            host::Log::Info("Connection check: " + r.error);
        } else if (!html.empty()) {
            host::Log::Info(html.find("schema.org/WebPage") != std::string::npos ? "Connection check: online"
                                                                                  : "Connection check: page without marker");
        }
    });
}
