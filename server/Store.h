#pragma once
// What the service keeps: accounts, the cloud copies (the last ten uploads of each
// player), leaderboard best scores and achievement progress. The schema is brought up
// to date by numbered migrations when the store opens.
#include "Db.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct Account {
    int64_t id = 0;
    std::string email;
    std::string passwordHash;
    std::string name;
    int64_t tokenGeneration = 0;  // tokens of an older generation are signed out
};

struct Upload {
    std::string data;
    std::string savedAt;
};

struct AccountUpload {
    std::string email;
    int64_t tokenGeneration = 0;
    std::optional<Upload> upload;  // none when the account has no upload
};

struct UploadInfo {
    int number = 0;  // 1 is the newest
    std::string savedAt;
    int64_t bytes = 0;
};

struct BoardEntry {
    int64_t rank = 0;  // 1 + the number of players with a higher score
    std::string name;
    int64_t score = 0;
    int64_t account = 0;  // the player's account (not shown): set by TopScores
};

struct AchievementState {
    std::string id;
    int64_t steps = 0;
    bool unlocked = false;
};

class Store {
public:
    // How many uploads of each player are kept.
    static constexpr int kKeptUploads = 10;

    enum class Mode {
        // The service: a new SQLite file is made; one serving process per SQLite file.
        Serve,
        // An operator command: the database must exist and hold the service's tables.
        Operate,
    };
    // Opens `target` with `connections` connections and applies the missing migrations.
    // Throws DbError when the database cannot be opened or migrated, or (Serve) when
    // another process serves the same SQLite file.
    Store(const DbTarget& target, int connections, Mode mode = Mode::Serve);
    ~Store();

    // The number of the newest migration (the schema version a store opens with).
    static int SchemaVersion();
    int AppliedVersion();

    std::optional<Account> FindAccount(const std::string& email);
    std::optional<Account> FindAccount(int64_t id);
    // A new password hash; every earlier token is signed out. The new generation.
    int64_t NewPassword(int64_t account, const std::string& passwordHash);
    // Signs every token of the account out; the new generation.
    int64_t NewTokenGeneration(int64_t account);
    // The account and everything it has: uploads, scores, achievements.
    void DeleteAccount(int64_t account);
    // None when the e-mail address has an account already.
    std::optional<int64_t> CreateAccount(const std::string& email, const std::string& passwordHash,
                                         const std::string& name, const std::string& now);

    // Keeps `data` as the newest upload and drops all but the newest ten.
    void SaveUpload(int64_t account, const std::string& data, const std::string& now);
    std::optional<Upload> LatestUpload(int64_t account);
    // The account's address and token generation with its newest upload, in one query
    // (the busiest endpoint's); none when there is no such account.
    std::optional<AccountUpload> LatestUploadFor(int64_t account);
    std::vector<UploadInfo> Uploads(int64_t account);
    // Makes a copy of upload `number` (1 the newest) the newest upload. False when there
    // is no such upload.
    bool RestoreUpload(int64_t account, int number, const std::string& now);

    // Keeps the better of the stored and the given score; returns the best.
    int64_t SubmitScore(const std::string& board, int64_t account, int64_t score, const std::string& now);
    std::vector<BoardEntry> TopScores(const std::string& board, int count);
    std::optional<BoardEntry> PlayerScore(const std::string& board, int64_t account);
    // The player's entry with up to `count` entries above and below it, best first; empty
    // when the player has no score on the board.
    std::vector<BoardEntry> AroundPlayer(const std::string& board, int64_t account, int count);

    // `total` is the number of steps that unlocks the achievement (0: not incremental).
    void Unlock(int64_t account, const std::string& achievement, int64_t total, const std::string& now);
    // Steps stop at `total`, which unlocks the achievement.
    void Increment(int64_t account, const std::string& achievement, int64_t steps, int64_t total,
                   const std::string& now);
    std::vector<AchievementState> Achievements(int64_t account);

    // A query answers.
    bool Healthy();
    // What is wrong with the database, as last seen (checked twice a second and after
    // each write): empty when nothing is. Cheap: no database work.
    std::string Problem() const;

private:
    void Migrate(Connection& c);
    // How many scores of `board` are higher than `score`, from the prefix counts.
    static int64_t Higher(Connection& c, const std::string& board, int64_t score);
    // Runs `work` on a pooled connection; once more when the connection was lost (it opens
    // again first): reads are safe to repeat.
    template <typename F>
    auto Read(F&& work);
    // The write transaction of either backend; notes and clears a full or read-only store.
    void Transaction(const std::function<void(Connection&)>& work);
    // PostgreSQL: one transaction, run again once when the connection was lost before its
    // COMMIT was sent (the server then rolled it back; after, the outcome is unknown).
    void PostgresTransaction(const std::function<void(Connection&)>& work);
    // Runs `work` inside a write transaction. SQLite allows one writer at a time, so this
    // process queues its own writers instead of letting them spin on the file lock, and
    // commits the writes that queued meanwhile together (Grouped).
    template <typename F>
    auto Write(F&& work);
    // SQLite: the first writer in line runs its own work and every work queued behind it in
    // one transaction, each in a savepoint of its own (a write that fails is undone alone
    // and its caller gets its error); the others wait for that commit. One commit for the
    // writes of a moment instead of one each.
    void Grouped(const std::function<void(Connection&)>& work);
    struct PendingWrite {
        const std::function<void(Connection&)>* work;
        std::exception_ptr error;
        bool done;
    };

    // SQLite: once a second, copies the write-ahead log back into the database file
    // without holding up readers or writers. Both: twice a second, checks the database.
    void Background();
    void CheckHealth();

    Backend backend_;
    std::unique_ptr<Pool> pool_;
    std::mutex sqliteWriter_;
    std::mutex queueMutex_;
    std::condition_variable queueDone_;
    std::vector<PendingWrite*> queue_;
    bool writing_ = false;
    std::unique_ptr<Connection> checkpointer_;
    std::unique_ptr<Connection> monitor_;
    mutable std::mutex problemMutex_;
    std::string healthProblem_;  // from the checks
    std::string writeProblem_;   // from the last write that failed for want of space or rights
    std::atomic<bool> writeFailed_{false};
    int lockFd_ = -1;  // SQLite: held for as long as this process serves the file
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    std::thread backgroundThread_;
};

}  // namespace server
