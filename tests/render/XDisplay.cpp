#include "render/XDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testing_render {

namespace {

struct Server {
    pid_t pid = -1;
    bool tried = false;
    bool ok = false;
    std::string problem;
    ~Server() {
        // The pid stays -1 for an inherited display, so only a server started here is stopped.
        // Waiting for it leaves no zombie.
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
};
Server& TheServer() {
    static Server s;
    return s;
}

bool StartXvfb(Server& s) {
    int fds[2];
    if (pipe(fds) != 0) {
        s.problem = "no pipe for Xvfb";
        return false;
    }
    // Everything the child needs is made before the fork: between fork and exec the child
    // may only make async-signal-safe calls (an allocation there can wait for ever on a
    // lock that another thread of this process held at the fork).
    const std::string fd = std::to_string(fds[1]);
    const pid_t pid = fork();
    if (pid < 0) {
        s.problem = "cannot fork Xvfb";
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    s.pid = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 15000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        s.problem = "Xvfb did not start (is it installed?)";
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

}  // namespace

bool EnsureDisplay() {
    Server& s = TheServer();
    if (s.tried) return s.ok;
    s.tried = true;
    const char* d = std::getenv("DISPLAY");
    if (d && *d) return s.ok = true;
    return s.ok = StartXvfb(s);
}

const std::string& DisplayProblem() { return TheServer().problem; }

}  // namespace testing_render
