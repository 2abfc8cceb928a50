#pragma once
// Starts desktop helpers (xdg-open and the like) without a shell: the program is looked up
// in PATH and gets its arguments as they are, so no text from the game is ever read as a
// command. The game does not wait for them; finished ones are reaped at the next start and
// when the owner goes.
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

class ChildProcesses {
public:
    ChildProcesses() = default;
    ~ChildProcesses() { Reap(false); }
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;

    // Starts `program` with `arguments`, its output and errors going nowhere. False, with
    // the reason in `error`, when it cannot be started.
    bool Start(const std::string& program, const std::vector<std::string>& arguments, std::string* error);
    // Waits for every helper still running (tests; otherwise only finished ones are reaped).
    void WaitAll() { Reap(true); }

private:
    void Reap(bool wait);
    std::vector<pid_t> children_;
};

}  // namespace platform
