/*
 * Starts helper programs with posix_spawnp and remembers their process ids until they have been
 * reaped. Each Start first clears away the helpers that have finished, so they don't pile up as
 * zombies.
 */
#include "platform/ChildProcesses.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

// POSIX leaves it to the program to declare this.
extern char** environ;

namespace platform {

bool ChildProcesses::Start(const std::string& program, const std::vector<std::string>& arguments, std::string* error) {
    Reap(false);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers go into the strings of `words`, so the list must be complete before this loop
    // and outlive the spawn call.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawnp returns the error number itself and does not promise to set errno.
        if (error) *error = "cannot start " + program + ": " + std::strerror(rc);
        return false;
    }
    children_.push_back(pid);
    return true;
}

void ChildProcesses::Reap(bool wait) {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [wait](pid_t pid) {
                                       int status = 0;
                                       // With WNOHANG, waitpid returns 0 for a helper still
                                       // running, which keeps it in the list.
                                       return waitpid(pid, &status, wait ? 0 : WNOHANG) != 0;  // done, or not ours
                                   }),
                    children_.end());
}

}  // namespace platform
