#pragma once
// Opens web addresses with the desktop's own handler: `xdg-open ADDRESS`, started
// directly (no shell), the address its one argument. The call does not wait for the
// browser.
#include "host/WebAddress.h"
#include "platform/ChildProcesses.h"

#include <string>

namespace platform {

class SystemWebAddressOpener : public host::WebAddressOpener {
public:
    // `program` is looked up in PATH; tests give a recorder of their own.
    explicit SystemWebAddressOpener(std::string program = "xdg-open") : program_(std::move(program)) {}

    bool OpenURL(const std::string& address) override;
    // Waits for every helper still running (tests).
    void WaitAll() { children_.WaitAll(); }

private:
    std::string program_;
    ChildProcesses children_;
};

}  // namespace platform
