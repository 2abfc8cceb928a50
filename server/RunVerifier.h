#pragma once
// Proves scores by playing their replays: the service hands each replay to a bounded pool
// of worker threads beside its request threads; each worker plays one replay at a time in
// a child process of its own (this program, with the game's headless engine and data), so
// one game runs per process and a replay that misbehaves costs one child, never the
// service. A full queue refuses at once.
//
// The children are forked from one process started once ("verify-forks", single-threaded,
// the data files read): a child then starts in a fraction of a millisecond instead of the
// ~10 ms a new program takes to load its libraries. Should that process be gone, each
// replay is played by a new "verify-replay" program as before.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <string>
#include <thread>
#include <vector>

namespace server {

struct Verdict {
    enum class Status { Played, Refused, Busy, Failed };
    Status status = Status::Failed;
    std::string reason;  // why it was refused or failed
    // what the replay says of itself, and what playing it gave
    int mode = 0, stage = 0;
    uint64_t seed = 0;
    int64_t claimedScore = 0;
    bool gameOver = false;
    int64_t score = 0;
};

class RunVerifier {
public:
    static constexpr size_t kMaxReplayBytes = size_t{1} << 20;

    // `program`: the executable that plays a replay (`program verify-replay` reads it on
    // stdin and writes one JSON line). `workers` children at most at once, `maxQueued`
    // replays waiting at most, each given `timeoutSeconds`.
    RunVerifier(std::filesystem::path program, int workers, size_t maxQueued, double timeoutSeconds);
    ~RunVerifier();
    RunVerifier(const RunVerifier&) = delete;
    RunVerifier& operator=(const RunVerifier&) = delete;

    // Reads and plays `replay` (the file's bytes); the caller waits for its turn.
    Verdict Verify(const std::string& replay);

    uint64_t verified() const { return verified_; }
    uint64_t refused() const { return refused_; }
    size_t queued() const;

    // The "verify-replay" command: a replay on stdin, one JSON line on stdout. Exit 0.
    static int VerifyReplayMain();
    // The "verify-forks" command: on fd 3, a socket the service sends a pair of pipes on for
    // each replay (stdin and stdout of a "verify-replay" child, forked here); it answers with
    // the child's process id. Ends when the service closes the socket.
    static int VerifyForksMain();
    static constexpr int kForkSocket = 3;

private:
    struct Job {
        std::string replay;
        std::promise<Verdict> done;
    };
    void Work();
    Verdict PlayInChild(const std::string& replay);
    // Starts the forking process; false when it cannot.
    bool StartForks();
    // A child playing from `in` and writing to `out`, forked by that process; 0 when it is gone.
    pid_t ForkChild(int in, int out);
    // A child of this process playing from `in` and writing to `out`; 0 when it cannot start.
    pid_t SpawnChild(int in, int out);

    std::filesystem::path program_;
    size_t maxQueued_;
    double timeoutSeconds_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    std::mutex forkMutex_;
    int forkSocket_ = -1;  // to the forking process; -1: none
    pid_t forker_ = 0;
    std::atomic<uint64_t> verified_{0}, refused_{0};
};

}  // namespace server
