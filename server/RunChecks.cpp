/*
 * Turns submitted runs into counted outcomes and keeps the stored replays in step with the top of
 * each board. Prove checks and counts a run; Settle, called with the board's top after the submit,
 * stores its replay and removes those whose entry is gone. Kept and Replay match account and score
 * against the top again, so a replay the board has moved past is not offered even before Settle
 * removes it.
 */
#include "RunChecks.h"

#include <algorithm>
#include <thread>

namespace server {

namespace {
int Workers(int asked) {
    if (asked > 0) return asked;
    // hardware_concurrency may be 0 when unknown, and one core halves to 0, so the result is
    // raised to one worker; 8 cores give 4.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 2));
}
}  // namespace

RunChecks::RunChecks(const DbTarget& db, std::filesystem::path program, int workers)
    : store_(db), verifier_(std::move(program), Workers(workers), kMaxQueued, kTimeoutSeconds), proof_(store_, verifier_) {}

ProofResult RunChecks::Prove(int64_t account, const std::string& board, int64_t score, const std::string& run,
                             const std::string& replayBase64, int64_t now) {
    ProofResult r = proof_.Check(account, board, score, run, replayBase64, now);
    // 503 and 500 count as neither, as they say nothing about the run.
    if (r.status == 200) ++accepted_;
    else if (r.status == 422) ++refused_;
    return r;
}

namespace {
// The score must be equal too: a run that proved 900 does not hold an entry of 1200.
bool Holds(const std::vector<RunChecks::Standing>& top, int64_t account, int64_t score) {
    for (const RunChecks::Standing& s : top)
        if (s.account == account) return s.score == score;
    return false;
}
}  // namespace

void RunChecks::Settle(const std::string& board, const std::vector<Standing>& top, int64_t provenAccount,
                       int64_t provenScore, const std::string& replayBase64, int64_t now) {
    std::string keptId;
    if (provenAccount >= 0 && Holds(top, provenAccount, provenScore))
        keptId = store_.KeepReplay(board, provenAccount, provenScore, replayBase64, now);
    // DropReplay also matches the id, so a replay stored meanwhile by another submit of that
    // player stays.
    for (const KeptReplay& k : store_.KeptOn(board))
        if (k.id != keptId && !Holds(top, k.account, k.score)) store_.DropReplay(board, k);
}

std::vector<std::pair<size_t, std::string>> RunChecks::Kept(const std::string& board, const std::vector<Standing>& top) {
    std::vector<std::pair<size_t, std::string>> out;
    const std::vector<KeptReplay> kept = store_.KeptOn(board);
    for (size_t i = 0; i < top.size() && i < static_cast<size_t>(kKeptPlaces); ++i)
        for (const KeptReplay& k : kept)
            if (k.account == top[i].account && k.score == top[i].score) out.emplace_back(i, k.id);
    return out;
}

std::optional<RunChecks::Watchable> RunChecks::Replay(
    const std::string& id, const std::function<std::vector<Standing>(const std::string&)>& topOf) {
    const auto found = store_.FindReplay(id);
    if (!found || !BoardMode(found->board)) return std::nullopt;
    std::vector<Standing> top = topOf(found->board);
    // Cut before Holds, so an entry in eleventh place does not count.
    if (top.size() > static_cast<size_t>(kKeptPlaces)) top.resize(kKeptPlaces);
    if (!Holds(top, found->account, found->score)) return std::nullopt;
    auto bytes = DecodeBase64(found->replayBase64, RunVerifier::kMaxReplayBytes);
    if (!bytes) return std::nullopt;
    return Watchable{found->board, found->score, std::move(*bytes)};
}

std::string RunChecks::MetricsText() const {
    // The two totals start at 0 with the process; the queue length is read at this moment.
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
