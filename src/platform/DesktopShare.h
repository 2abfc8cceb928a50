#pragma once
// The desktop's share: the text and link go on the clipboard and the picture opens in the
// desktop's image viewer or file manager (xdg-open), so the player can pass it on.
#include "host/Share.h"
#include "platform/ChildProcesses.h"

#include <string>

namespace platform {

class DesktopShare : public host::ShareService {
public:
    // `opener`: the program that opens the picture (xdg-open).
    explicit DesktopShare(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
    bool Share(const host::ShareRequest& request, std::string* error) override;
    // Waits for every viewer still running (tests).
    void WaitAll() { children_.WaitAll(); }

private:
    std::string opener_;
    ChildProcesses children_;
};

}  // namespace platform
