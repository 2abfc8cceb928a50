#pragma once
// Opens web addresses with the desktop's own handler: `xdg-open ADDRESS`, started
// directly (no shell), the address its one argument. The call does not wait for the
// browser; finished helpers are reaped on the next call and when the opener goes.
#include "host/WebAddress.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

class SystemWebAddressOpener : public host::WebAddressOpener {
public:
    // `program` is looked up in PATH; tests give a recorder of their own.
    explicit SystemWebAddressOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~SystemWebAddressOpener() override;
    SystemWebAddressOpener(const SystemWebAddressOpener&) = delete;
    SystemWebAddressOpener& operator=(const SystemWebAddressOpener&) = delete;

    bool OpenURL(const std::string& address) override;
    // Waits for every helper still running (tests; the destructor only reaps finished ones).
    void WaitAll();

private:
    void Reap(bool wait);
    std::string program_;
    std::vector<pid_t> children_;
};

}  // namespace platform
