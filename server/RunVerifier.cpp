/*
 * Plays replays in child processes and turns what a child prints into a verdict. Verify decodes
 * the replay in the caller's thread, queues it with a promise and waits; a worker in Work takes
 * it, and PlayInChild joins it to a child by two pipes. The child comes from ForkChild, which asks
 * one long-lived process over a socket, or from SpawnChild when that gives none. VerifyForksMain
 * and VerifyReplayMain are what runs at the other end. Once the workers run, mutex_ guards the
 * queue and the stop flag, and forkMutex_ guards the socket.
 */
#include "RunVerifier.h"

#include "replay/Replay.h"
#include "replay/ReplayIdentity.h"
#include "replay/ReplayCheck.h"
#include "scenes/StartScene.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>

// POSIX leaves this declaration to the program. Both spawns pass it on, so the children get the
// service's environment.
extern char** environ;

namespace server {

RunVerifier::RunVerifier(std::filesystem::path program, int workers, size_t maxQueued, double timeoutSeconds)
    : program_(std::move(program)), maxQueued_(maxQueued), timeoutSeconds_(timeoutSeconds) {
    // Before the first worker starts, so forkSocket_ can be set without forkMutex_. A failure is
    // no error here: the socket stays -1 and ForkChild then sends every replay to SpawnChild.
    StartForks();
    // At least one worker, whatever the setting: with none, Verify would wait for its future
    // forever.
    for (int i = 0; i < std::max(1, workers); ++i) workers_.emplace_back([this] { Work(); });
}

RunVerifier::~RunVerifier() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // All workers must wake, since each sleeps on the same condition. They still play what is
    // queued before they end, so every caller waiting in Verify gets a verdict.
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    // Only after the joins: until then a worker may still be using the socket in ForkChild.
    if (forkSocket_ >= 0) close(forkSocket_);  // the forking process ends at that
    if (forker_ > 0)
        while (waitpid(forker_, nullptr, 0) < 0 && errno == EINTR) {
        }
}

namespace {

// One byte with room for two descriptors: what goes to the forking process for each replay.
struct FdMessage {
    char byte = 'r';
    iovec iov{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr msg{};
    FdMessage() {
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
    }
    // msg points into iov and control of this same object, so a copy would refer to the original's
    // memory.
    FdMessage(const FdMessage&) = delete;
    FdMessage& operator=(const FdMessage&) = delete;
};

// Sends one byte and two descriptors with it.
bool SendFds(int socket, const int* fds) {
    FdMessage m;
    cmsghdr* c = CMSG_FIRSTHDR(&m.msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(2 * sizeof(int));
    std::memcpy(CMSG_DATA(c), fds, 2 * sizeof(int));
    // The one byte matters: ReceiveFds takes a message of length 0 for the end of the connection.
    // With MSG_NOSIGNAL a peer that is gone gives an error here instead of a SIGPIPE that would
    // end the service.
    return sendmsg(socket, &m.msg, MSG_NOSIGNAL) == 1;
}

// The two descriptors of the next message (-1 when it has none); false at the end.
bool ReceiveFds(int socket, int* fds) {
    fds[0] = fds[1] = -1;
    FdMessage m;
    ssize_t n = 0;
    // The received descriptors are marked close-on-exec in the same step, so no program started
    // later inherits them by accident.
    while ((n = recvmsg(socket, &m.msg, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (n <= 0) return false;
    // Level, type and exact length are checked before the copy, so fds holds either both
    // descriptors or the two -1 set above.
    if (cmsghdr* c = CMSG_FIRSTHDR(&m.msg);
        c && c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len == CMSG_LEN(2 * sizeof(int)))
        std::memcpy(fds, CMSG_DATA(c), 2 * sizeof(int));
    return true;
}

}  // namespace

bool RunVerifier::StartForks() {
    int sv[2];
    // SOCK_SEQPACKET keeps message borders, so one recvmsg gets one request and one recv gets one
    // process id. Close-on-exec keeps both ends out of other programs this process starts.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sv[1], kForkSocket);
    // With 0, 1 and 2 open on /dev/null and the socket on 3, descriptors received later get
    // numbers from 4 up. The dup2 calls in VerifyForksMain therefore cannot overwrite one they
    // still need.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string program = program_.string();
    std::string command = "verify-forks";
    char* argv[] = {const_cast<char*>(program.c_str()), command.data(), nullptr};
    pid_t pid = 0;
    // When sv[1] already has the number kForkSocket nothing is spawned, and the replays go through
    // SpawnChild.
    const int spawned = sv[1] == kForkSocket ? -1 : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(sv[1]);
    if (spawned != 0) {
        close(sv[0]);
        return false;
    }
    forkSocket_ = sv[0];
    forker_ = pid;
    return true;
}

pid_t RunVerifier::ForkChild(int in, int out) {
    // Question and answer form one exchange on a shared socket. Without the lock two workers could
    // read each other's process id.
    std::lock_guard lock(forkMutex_);
    if (forkSocket_ < 0) return 0;
    const int fds[2] = {in, out};
    pid_t pid = 0;
    pollfd p{forkSocket_, POLLIN, 0};
    // the answer comes at once; one that does not come in 5 s means the process is stuck
    const bool answered = SendFds(forkSocket_, fds) && poll(&p, 1, 5000) == 1 &&
                          recv(forkSocket_, &pid, sizeof pid, 0) == static_cast<ssize_t>(sizeof pid);
    // An answer of -1 means that this one fork failed. The socket stays in use, and only this
    // replay falls back to SpawnChild.
    if (answered && pid > 0) return pid;
    if (!answered) {
        // gone: every replay from now on in a program of its own
        close(forkSocket_);
        forkSocket_ = -1;
    }
    return 0;
}

pid_t RunVerifier::SpawnChild(int in, int out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string program = program_.string();
    std::string command = "verify-replay";
    char* argv[] = {const_cast<char*>(program.c_str()), command.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

int RunVerifier::VerifyForksMain() {
    // The service cannot wait for these processes, as they are not its children, and this loop
    // never waits either. Ignoring SIGCHLD keeps them from piling up as zombies.
    std::signal(SIGCHLD, SIG_IGN);  // the kernel reaps the children
    replay::DataDigest();            // the data files read once, for every child
    int fds[2];
    while (ReceiveFds(kForkSocket, fds)) {
        pid_t pid = -1;
        if (fds[0] >= 0 && fds[1] >= 0) {
            pid = fork();
            if (pid == 0) {
                // The ignored signal would be inherited through the fork, so the child goes back
                // to the default before it plays.
                std::signal(SIGCHLD, SIG_DFL);
                dup2(fds[0], 0);
                dup2(fds[1], 1);
                close(fds[0]);
                close(fds[1]);
                // A child that kept the socket would hold it open after the forking process died,
                // and the service would not notice that end at once.
                close(kForkSocket);
                const int code = VerifyReplayMain();
                // _exit skips the exit handlers and destructors copied from the parent, and with
                // them the flush of stdio, so the answer is flushed by hand.
                std::fflush(stdout);
                _exit(code);
            }
        }
        // The parent's copies must go: the service sees the end of the answer only when every
        // write end of that pipe is closed.
        if (fds[0] >= 0) close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
        while (send(kForkSocket, &pid, sizeof pid, MSG_NOSIGNAL) < 0 && errno == EINTR) {
        }
    }
    return 0;
}

size_t RunVerifier::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

Verdict RunVerifier::Verify(const std::string& replay) {
    Verdict v;
    v.status = Verdict::Status::Refused;
    // what can be told without playing is told here, in the request's own thread
    if (replay.size() > kMaxReplayBytes) {
        v.reason = "the replay is larger than " + std::to_string(kMaxReplayBytes) + " bytes";
        ++refused_;
        return v;
    }
    std::string error;
    const auto r = replay::Replay::Decode(
        std::span(reinterpret_cast<const uint8_t*>(replay.data()), replay.size()), &error);
    if (!r) {
        // A message that starts with "damaged" already reads well after "the replay is"; others
        // get "unreadable: " in front.
        v.reason = "the replay is " + (error.rfind("damaged", 0) == 0 ? error : "unreadable: " + error);
        ++refused_;
        return v;
    }
    if (const std::string why = replay::Playable(*r); !why.empty()) {
        v.reason = "the service cannot play this replay: " + why;
        ++refused_;
        return v;
    }
    std::future<Verdict> done;
    {
        std::lock_guard lock(mutex_);
        // Only waiting jobs count, not those being played: with 2 workers busy and maxQueued_ 8,
        // ten replays are in hand and the next caller gets Busy.
        if (queue_.size() >= maxQueued_) {
            Verdict busy;
            busy.status = Verdict::Status::Busy;
            busy.reason = "too many runs are being checked; try again later";
            return busy;
        }
        queue_.push_back(Job{replay, {}});
        // The future is taken under the lock, because a worker may move the job out of the queue
        // as soon as the lock is free.
        done = queue_.back().done.get_future();
    }
    wake_.notify_one();
    Verdict played = done.get();
    // PlayInChild fills only the result of playing; what the replay claims comes from the decoding
    // above.
    played.mode = r->mode, played.stage = r->stage, played.seed = r->seed, played.claimedScore = r->totalScore;
    if (played.status == Verdict::Status::Played) ++verified_;
    return played;
}

void RunVerifier::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The wait ends with an empty queue only when stopping_ is set, so queued jobs are
            // finished first.
            if (queue_.empty()) return;  // stopping, nothing left
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // The lock is released by now, so other workers and callers go on while this replay plays.
        job.done.set_value(PlayInChild(job.replay));
    }
}

namespace {
// Writes all of `data` to `fd` and closes it (the child reads until end of file).
void WriteAll(int fd, const std::string& data) {
    size_t at = 0;
    while (at < data.size()) {
        const ssize_t n = write(fd, data.data() + at, data.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += static_cast<size_t>(n);
    }
    close(fd);
}
}  // namespace

Verdict RunVerifier::PlayInChild(const std::string& replay) {
    Verdict v;
    v.status = Verdict::Status::Failed;
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        v.reason = "cannot start the check";
        return v;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]);
        v.reason = "cannot start the check";
        return v;
    }
    // forked from the warm process, else a program of its own (then a child of this one)
    pid_t pid = ForkChild(in[0], out[1]);
    const bool ours = pid == 0;
    if (ours) pid = SpawnChild(in[0], out[1]);
    // The child has its own copies. If out[1] stayed open here, read would never report the end of
    // the answer.
    close(in[0]);
    close(out[1]);
    if (pid == 0) {
        close(in[1]);
        close(out[0]);
        v.reason = "cannot start the check";
        return v;
    }
    // the replay is at most 1 MiB: a thread feeds it while this one reads the answer
    std::thread feeder(WriteAll, in[1], replay);
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds_);
    bool timedOut = false;
    char buf[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // What is left is cut to whole milliseconds, so less than 1 ms counts as too late.
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        // Waits of at most one second keep the value within poll's int; with 10 s left it waits up
        // to 1000 ms and then works out the rest again.
        const int ready = poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Output beyond the limit is read and dropped, so the child does not block on a full pipe.
        // The size is tested before the append, so answer can reach 65535 + 4096 = 69631 bytes.
        if (answer.size() < 65536) answer.append(buf, static_cast<size_t>(n));
    }
    // Before feeder.join(): a child that stopped reading could leave the feeder blocked in write
    // with nothing to end it.
    if (timedOut) kill(pid, SIGKILL);
    close(out[0]);
    feeder.join();
    // a forked child is the warm process's, which leaves it to the kernel to reap; its
    // answer is its one JSON line
    int status = 0;
    if (ours)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    if (timedOut) {
        v.reason = "the replay took too long to play";
        return v;
    }
    // The false turns exceptions off: text that is not JSON gives a discarded value, which
    // is_object below rejects. The exit status is tested only for a spawned child, as there is
    // none to read for a forked one.
    const auto j = nlohmann::json::parse(answer, nullptr, false);
    if (!j.is_object() || !j.contains("played") || (ours && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))) {
        v.reason = "the check of the replay failed";
        return v;
    }
    if (!j.value("played", false)) {
        v.status = Verdict::Status::Refused;
        v.reason = "the service cannot play this replay: " + j.value("error", std::string("unknown"));
        return v;
    }
    v.status = Verdict::Status::Played;
    v.gameOver = j.value("game_over", false);
    // The type of the default decides the type read, so int64_t keeps totals that an int could not
    // hold.
    v.score = j.value("total_score", int64_t{0});
    return v;
}

int RunVerifier::VerifyReplayMain() {
    std::string bytes;
    char buf[65536];
    // The last, partly filled read fails but still has bytes: of 100000, the first read brings
    // 65536 and the second fails with gcount at 34464.
    while (std::cin.read(buf, sizeof buf) || std::cin.gcount() > 0) {
        bytes.append(buf, static_cast<size_t>(std::cin.gcount()));
        if (bytes.size() > kMaxReplayBytes) break;
    }
    nlohmann::json out;
    std::string error;
    const auto r = replay::Replay::Decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &error);
    if (!r) {
        out = {{"played", false}, {"error", error}};
    } else {
        // in memory when the machine has a memory-backed folder: the run's saves cost no disk
        std::error_code shm;
        std::string dir = std::filesystem::is_directory("/dev/shm", shm) ? "/dev/shm/parapap-verify-XXXXXX"
                                                                          : "/tmp/parapap-verify-XXXXXX";
        // mkdtemp writes the chosen name over the X's in dir, so the later calls see the real
        // folder.
        if (!mkdtemp(dir.data())) {
            out = {{"played", false}, {"error", "no temporary folder"}};
        } else {
            // the game's own lines (its log) stay out of the answer
            std::fflush(stdout);
            const int answerFd = dup(1);
            const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
            dup2(null, 1);
            const replay::CheckResult c = replay::ReplayCheck::Play(*r, scenes::RegisterScenes, dir);
            // Both buffers are emptied while descriptor 1 still leads to /dev/null; otherwise the
            // game's leftover output would land in front of the JSON.
            std::cout.flush();
            std::fflush(stdout);
            dup2(answerFd, 1);
            close(answerFd);
            close(null);
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
            if (!c.played) out = {{"played", false}, {"error", c.error}};
            else
                out = {{"played", true},       {"game_over", c.gameOver}, {"total_score", c.totalScore},
                       {"coins", c.coins},     {"frames", c.frames}};
        }
    }
    std::printf("%s\n", out.dump().c_str());
    // A refusal is also exit code 0, since the JSON carries it. PlayInChild reads another code as
    // a failed check.
    return 0;
}

}  // namespace server
