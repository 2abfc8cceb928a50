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

namespace server {

struct IssuedRun {
    std::string id;
    uint64_t seed = 0;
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

    int SchemaVersion() const;

private:
    Backend backend_;
    std::unique_ptr<Pool> pool_;
};

}  // namespace server
