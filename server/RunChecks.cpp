#include "RunChecks.h"

#include <algorithm>
#include <thread>

namespace server {

namespace {
int Workers(int asked) {
    if (asked > 0) return asked;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 2));
}
}  // namespace

RunChecks::RunChecks(const DbTarget& db, std::filesystem::path program, int workers)
    : store_(db), verifier_(std::move(program), Workers(workers), kMaxQueued, kTimeoutSeconds), proof_(store_, verifier_) {}

ProofResult RunChecks::Prove(int64_t account, const std::string& board, int64_t score, const std::string& run,
                             const std::string& replayBase64, int64_t now) {
    ProofResult r = proof_.Check(account, board, score, run, replayBase64, now);
    if (r.status == 200) ++accepted_;
    else if (r.status == 422) ++refused_;
    return r;
}

std::string RunChecks::MetricsText() const {
    return "# HELP parapap_runs_verified_total Submitted runs whose replay reproduced the score.\n"
           "# TYPE parapap_runs_verified_total counter\n"
           "parapap_runs_verified_total " + std::to_string(accepted_.load()) + "\n"
           "# HELP parapap_runs_refused_total Submitted runs refused (422).\n"
           "# TYPE parapap_runs_refused_total counter\n"
           "parapap_runs_refused_total " + std::to_string(refused_.load()) + "\n"
           "# HELP parapap_runs_queued Replays waiting for a worker to play them.\n"
           "# TYPE parapap_runs_queued gauge\n"
           "parapap_runs_queued " + std::to_string(verifier_.queued()) + "\n";
}

}  // namespace server
