#pragma once
// A leaderboard submit that carries its run: the run id the service handed out and the
// replay of the run in base64. The score is accepted only when the run is this player's,
// unused, for this board, when the replay plays that run's seed in that board's mode, and
// when playing it gives the submitted score at a game over.
#include "RunStore.h"
#include "RunVerifier.h"

#include <optional>
#include <string>

namespace server {

// The mode (0 fuel, 1 rush, 2 two-way) whose total score a board ranks; none for the
// boards of other figures.
std::optional<int> BoardMode(const std::string& board);

// The bytes of base64 text (standard alphabet, with or without padding); none when it is
// not base64 or longer than `maxBytes` decoded.
std::optional<std::string> DecodeBase64(const std::string& text, size_t maxBytes);

struct ProofResult {
    int status = 200;    // 200 accepted; 422 refused; 503 busy; 500 the check failed
    std::string reason;  // when not accepted
};

class RunProof {
public:
    RunProof(RunStore& runs, RunVerifier& verifier) : runs_(runs), verifier_(verifier) {}
    // Checks the submit of `score` on `board` by `account` with run `runId` and `replayBase64`.
    ProofResult Check(int64_t account, const std::string& board, int64_t score, const std::string& runId,
                      const std::string& replayBase64, int64_t now);

private:
    RunStore& runs_;
    RunVerifier& verifier_;
};

}  // namespace server
