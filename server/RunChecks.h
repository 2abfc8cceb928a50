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
#include <string>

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
    // Prometheus lines: runs verified (scores accepted), refused, and waiting for a worker.
    std::string MetricsText() const;

private:
    RunStore store_;
    RunVerifier verifier_;
    RunProof proof_;
    std::atomic<uint64_t> accepted_{0}, refused_{0};
};

}  // namespace server
