/*
 * Checks a web address and passes it to the opener that the current runtime holds; a refused one
 * is logged and goes no further.
 */
#include "host/WebAddress.h"

#include "host/Log.h"
#include "host/Runtime.h"

namespace host {

bool IsOpenableWebAddress(const std::string& address) {
    auto startsWith = [&](const char* prefix) { return address.rfind(prefix, 0) == 0; };
    const size_t schemeEnd = startsWith("https://") ? 8 : startsWith("http://") ? 7 : 0;
    if (schemeEnd == 0 || address.size() == schemeEnd || address.size() > 2048) return false;
    // Read as unsigned, so bytes of 0x80 and up pass instead of turning negative and being
    // refused.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool Application::OpenURL(const std::string& address) {
    if (!IsOpenableWebAddress(address)) {
        Log::Warning("Open URL: refused '" + address + "' (only http and https addresses are opened)");
        return false;
    }
    Log::Info("Open URL: " + address);
    return Runtime::Current().webAddresses().OpenURL(address);
}

}  // namespace host
