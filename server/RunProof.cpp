/*
 * Decides whether a replay proves a submitted score and answers with a status and a reason. Check
 * tests the board, the id and the encoding first, then takes the run from the store, and plays the
 * replay after that, as the costly step. Taking uses the run up, so a refusal before it leaves the
 * run open for another submit and a refusal after it does not.
 */
#include "RunProof.h"

#include <sodium.h>

namespace server {

std::optional<int> BoardMode(const std::string& board) {
    if (board == "leaderboard_one_way" || board == "leaderboard_one_way_2") return 0;
    if (board == "leaderboard_rush_hour" || board == "leaderboard_rush_hour_2") return 1;
    if (board == "leaderboard_two_way" || board == "leaderboard_two_way_2") return 2;
    return std::nullopt;
}

std::optional<std::string> DecodeBase64(const std::string& text, size_t maxBytes) {
    if (text.size() / 4 * 3 > maxBytes + 3) return std::nullopt;
    // Whole groups of four characters give three bytes each, and the 3 more hold what the division
    // drops: 7 characters without padding carry 5 bytes, and 7 / 4 * 3 + 3 is 6.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), "\r\n",
                          &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 &&
        sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), "\r\n",
                          &length, &end, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0)
        return std::nullopt;
    // Given `end`, libsodium stops at a foreign character without failing, so the whole text must
    // have been read. The exact limit is tested here, as the first test lets slightly longer text
    // through.
    if (end != text.data() + text.size() || length > maxBytes) return std::nullopt;
    out.resize(length);
    return out;
}

ProofResult RunProof::Check(int64_t account, const std::string& board, int64_t score, const std::string& runId,
                            const std::string& replayBase64, int64_t now) {
    auto refuse = [](std::string reason) { return ProofResult{422, std::move(reason)}; };
    const std::optional<int> mode = BoardMode(board);
    if (!mode) return refuse("this leaderboard takes no runs");
    if (runId.empty() || runId.size() > 64) return refuse("no such run for this player");
    const auto replay = DecodeBase64(replayBase64, RunVerifier::kMaxReplayBytes);
    if (!replay) return refuse("the replay is not base64 or is too large");
    const RunStore::TakeResult run = runs_.Take(runId, account, now);
    switch (run.status) {
        case RunStore::Taken::Unknown: return refuse("no such run for this player");
        case RunStore::Taken::Used: return refuse("this run was already submitted");
        case RunStore::Taken::Expired: return refuse("this run is too old");
        case RunStore::Taken::Ok: break;
    }
    if (run.board != board) return refuse("this run was started for another leaderboard");
    const Verdict v = verifier_.Verify(*replay);
    switch (v.status) {
        case Verdict::Status::Busy: return {503, v.reason};
        case Verdict::Status::Failed: return {500, v.reason};
        case Verdict::Status::Refused: return refuse(v.reason);
        case Verdict::Status::Played: break;
    }
    // Ties the replay to the run that was handed out: without this, a game played on another seed
    // could be submitted under this id.
    if (v.seed != run.seed) return refuse("the replay is not of this run (another seed)");
    if (v.mode != *mode) return refuse("the replay is of another mode than this leaderboard's");
    if (!v.gameOver) return refuse("the replay does not reach a game over");
    if (v.score != score)
        return refuse("the replay does not reproduce the score: it plays to " + std::to_string(v.score) + ", not " +
                      std::to_string(score));
    // The default result is 200 without a reason.
    return {};
}

}  // namespace server
