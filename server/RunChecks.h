#pragma once
// The service's proven scores: hands out runs (an id and a seed for one submit), checks a
// submit that carries its run and replay, and counts what it did for /metrics. Owns the
// run store, the pool that plays replays and the proof rules.
#include "Db.h"
#include "RunProof.h"
#include "RunStore.h"
#include "RunVerifier.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace server {

class RunChecks {
public:
    static constexpr size_t kMaxQueued = 64;
    static constexpr double kTimeoutSeconds = 20.0;

    // `program`: the executable that plays replays (this service's own). `workers` replays
    // are played at once (0: half the cores, at least one).
    RunChecks(const DbTarget& db, std::filesystem::path program, int workers = 0);

    IssuedRun Start(int64_t account, const std::string& board, int64_t now) { return store_.Issue(account, board, now); }
    ProofResult Prove(int64_t account, const std::string& board, int64_t score, const std::string& run,
                      const std::string& replayBase64, int64_t now);
    // The replays of the proven runs at the top of each mode board, one a player: kept while
    // the player's entry is in the board's top ten with the score its run proved, dropped
    // when it falls out (or the player's best is raised without a proof).
    static constexpr int kKeptPlaces = 10;
    struct Standing {
        int64_t account = 0;
        int64_t score = 0;
    };
    // After a submit on `board` whose top is now `top` (the first kKeptPlaces entries, best
    // first): keeps the replay of a proven run (`provenAccount` >= 0) that holds its place
    // there, and drops the replays of the entries no longer there.
    void Settle(const std::string& board, const std::vector<Standing>& top, int64_t provenAccount, int64_t provenScore,
                const std::string& replayBase64, int64_t now);
    // The kept replay of each of `top`'s entries that has one: the entry's index and the id.
    std::vector<std::pair<size_t, std::string>> Kept(const std::string& board, const std::vector<Standing>& top);
    // The replay file of `id` and its board, while its entry holds its place in the top
    // (`topOf` gives a board's); none when it is not kept (any more).
    struct Watchable {
        std::string board;
        int64_t score = 0;
        std::string bytes;
    };
    std::optional<Watchable> Replay(const std::string& id,
                                    const std::function<std::vector<Standing>(const std::string&)>& topOf);
    void ForgetAccount(int64_t account) { store_.ForgetAccount(account); }

    // Prometheus lines: runs verified (scores accepted), refused, and waiting for a worker.
    std::string MetricsText() const;

private:
    RunStore store_;
    RunVerifier verifier_;
    RunProof proof_;
    std::atomic<uint64_t> accepted_{0}, refused_{0};
};

}  // namespace server
