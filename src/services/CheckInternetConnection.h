#pragma once
// A small connectivity probe beside the cloud screen: at start it fetches a known web
// page (a setting, empty by default: then nothing is fetched) and checks for a marker in
// it. The outcome is only logged.
#include "host/Http.h"
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <functional>
#include <string>

class CheckInternetConnection : public host::Behaviour<CheckInternetConnection> {
public:
    host::Ref<host::Text> debug;  // not used
    std::string resource;         // the page fetched at start; empty: none
    static std::string probeAddress;  // the setting the builder gives `resource`

    // GET of `uri`: the body when the status is 200 to 298, otherwise an empty text; a
    // transport error is handed on as it is.
    static void GetHtmlFromUri(const std::string& uri, std::function<void(const std::string& html, const host::HttpReply&)> done);

    void Start() override;
};
