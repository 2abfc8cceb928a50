#pragma once
// Opening a web address (a store page, a social page) in the system's browser or store
// client. The runtime's stand-in only records the addresses, which is what headless runs
// and tests see; the desktop installs one that hands the address to the system.
#include <string>
#include <vector>

namespace host {

class WebAddressOpener {
public:
    virtual ~WebAddressOpener() = default;
    // True when the address was handed over (not whether a browser showed it).
    virtual bool OpenURL(const std::string& address) = 0;
};

class RecordingWebAddressOpener : public WebAddressOpener {
public:
    bool OpenURL(const std::string& address) override {
        opened.push_back(address);
        return true;
    }
    std::vector<std::string> opened;
};

// An address we hand to the system: http or https, no white space or control characters,
// nothing that a command line could read as an option. Anything else could open a local
// file or a program, so it is refused.
bool IsOpenableWebAddress(const std::string& address);

// The game's call: opens `address` through the current runtime's opener; a refused
// address is logged and not passed on.
struct Application {
    static bool OpenURL(const std::string& address);
};

}  // namespace host
