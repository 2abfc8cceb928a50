#include "platform/SystemWebAddressOpener.h"

#include "host/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

extern char** environ;

namespace platform {

SystemWebAddressOpener::~SystemWebAddressOpener() { Reap(false); }

bool SystemWebAddressOpener::OpenURL(const std::string& address) {
    Reap(false);
    if (!host::IsOpenableWebAddress(address)) {
        host::Log::Warning("Open URL: refused '" + address + "'");
        return false;
    }
    std::string program = program_, argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (err != 0) {
        host::Log::Warning("Open URL: cannot start " + program_ + ": " + std::strerror(err));
        return false;
    }
    children_.push_back(pid);
    return true;
}

void SystemWebAddressOpener::WaitAll() { Reap(true); }

void SystemWebAddressOpener::Reap(bool wait) {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [wait](pid_t pid) {
                                       int status = 0;
                                       const pid_t r = waitpid(pid, &status, wait ? 0 : WNOHANG);
                                       return r != 0;  // done, or not ours any more
                                   }),
                    children_.end());
}

}  // namespace platform
