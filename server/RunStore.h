#pragma once
// The runs the service has handed out: each is an id and a seed for one player and one
// leaderboard, valid for one submit within kValidSeconds. Kept in the service's database
// (table "runs", brought up to date by the store's own numbered migrations in
// "run_migrations"), so several instances sharing a database agree.
#include "Db.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct IssuedRun {
    std::string id;
    uint64_t seed = 0;
};

// The replay of a proven run kept for its board's entry (table "run_replays": one a player
// and board, while the entry is in the board's top ten).
struct KeptReplay {
    int64_t account = 0;
    int64_t score = 0;
    std::string id;  // what the leaderboard names it by
};

struct FoundReplay {
    std::string board;
    int64_t account = 0;
    int64_t score = 0;
    std::string replayBase64;
};

class RunStore {
public:
    static constexpr int64_t kValidSeconds = 6 * 3600;

    // Opens its own connection to `target` and migrates its table. Throws DbError.
    explicit RunStore(const DbTarget& target);
    ~RunStore();

    IssuedRun Issue(int64_t account, const std::string& board, int64_t now);

    enum class Taken { Ok, Unknown, Used, Expired };
    struct TakeResult {
        Taken status = Taken::Unknown;
        std::string board;
        uint64_t seed = 0;
    };
    // Uses up run `id` of `account` (a run of another player is unknown to it).
    TakeResult Take(const std::string& id, int64_t account, int64_t now);

    // Keeps the replay of `account`'s entry on `board` in place of the one before; its new id.
    std::string KeepReplay(const std::string& board, int64_t account, int64_t score, const std::string& replayBase64,
                           int64_t now);
    std::vector<KeptReplay> KeptOn(const std::string& board);
    std::optional<FoundReplay> FindReplay(const std::string& id);
    // Drops `kept` (unless another replay of that entry has replaced it meanwhile).
    void DropReplay(const std::string& board, const KeptReplay& kept);
    // Drops every replay of a deleted account.
    void ForgetAccount(int64_t account);

    int SchemaVersion() const;

private:
    Backend backend_;
    std::unique_ptr<Pool> pool_;
};

}  // namespace server
