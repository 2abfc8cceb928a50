/*
 * Tests the address with the host's rule before any process is started; a true result means the
 * helper was launched, not that a page opened.
 */
#include "platform/SystemWebAddressOpener.h"

#include "host/Log.h"

namespace platform {

bool SystemWebAddressOpener::OpenURL(const std::string& address) {
    if (!host::IsOpenableWebAddress(address)) {
        host::Log::Warning("Open URL: refused '" + address + "'");
        return false;
    }
    std::string error;
    if (!children_.Start(program_, {address}, &error)) {
        host::Log::Warning("Open URL: " + error);
        return false;
    }
    return true;
}

}  // namespace platform
