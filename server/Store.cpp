/*
 * Keeps accounts, uploads, scores and achievements in SQLite or PostgreSQL through one shared list
 * of numbered SQL statements. The data methods hand a lambda to Read or Write; Write goes through
 * Transaction, which for SQLite lets one caller commit all queued writes as a batch, and for
 * PostgreSQL gives each write its own transaction with at most one retry. The constructor migrates
 * the schema on the first connection before it opens the others, and outside Operate mode starts a
 * thread that probes health and copies the SQLite log back. Scores and score_counts must change in
 * the same transaction, because ranks are summed from the counts.
 */
#include "Store.h"

#include "Clock.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace server {
namespace {

// Schema changes, in order; each is applied once, in one transaction, and recorded in
// schema_migrations. Never edit a released entry: add a new one.
struct Migration {
    // Must rise from entry to entry: Migrate skips whatever is not above the highest recorded
    // version, and SchemaVersion reads the last entry.
    int version;
    // The same change in each backend's dialect. One string may hold several statements, as it
    // goes through Exec and not through a prepared statement.
    const char* sqlite;
    const char* postgres;
};

const Migration kMigrations[] = {
    {1,
     "CREATE TABLE accounts(id INTEGER PRIMARY KEY, email TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL,"
     " name TEXT NOT NULL, created_at TEXT NOT NULL);"
     "CREATE TABLE uploads(id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER NOT NULL REFERENCES accounts(id),"
     " data TEXT NOT NULL, saved_at TEXT NOT NULL);"
     "CREATE INDEX uploads_by_account ON uploads(account_id, id);",
     "CREATE TABLE accounts(id BIGSERIAL PRIMARY KEY, email TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL,"
     " name TEXT NOT NULL, created_at TEXT NOT NULL);"
     "CREATE TABLE uploads(id BIGSERIAL PRIMARY KEY, account_id BIGINT NOT NULL REFERENCES accounts(id),"
     " data TEXT NOT NULL, saved_at TEXT NOT NULL);"
     "CREATE INDEX uploads_by_account ON uploads(account_id, id);"},
    {2,
     "CREATE TABLE scores(board TEXT NOT NULL, account_id INTEGER NOT NULL REFERENCES accounts(id),"
     " score INTEGER NOT NULL, updated_at TEXT NOT NULL, PRIMARY KEY(board, account_id));"
     "CREATE INDEX scores_by_board ON scores(board, score);"
     "CREATE TABLE achievements(account_id INTEGER NOT NULL REFERENCES accounts(id), achievement TEXT NOT NULL,"
     " steps INTEGER NOT NULL, unlocked INTEGER NOT NULL, updated_at TEXT NOT NULL,"
     " PRIMARY KEY(account_id, achievement));",
     "CREATE TABLE scores(board TEXT NOT NULL, account_id BIGINT NOT NULL REFERENCES accounts(id),"
     " score BIGINT NOT NULL, updated_at TEXT NOT NULL, PRIMARY KEY(board, account_id));"
     "CREATE INDEX scores_by_board ON scores(board, score);"
     "CREATE TABLE achievements(account_id BIGINT NOT NULL REFERENCES accounts(id), achievement TEXT NOT NULL,"
     " steps BIGINT NOT NULL, unlocked INTEGER NOT NULL, updated_at TEXT NOT NULL,"
     " PRIMARY KEY(account_id, achievement));"},
    // Ranks from counts: for each board, how many scores share each prefix of 6, 12, ...
    // bits (see kRankLevels), so a rank adds up at most 63 counts a level.
    {3,
     "CREATE TABLE score_counts(board TEXT NOT NULL, level INTEGER NOT NULL, prefix INTEGER NOT NULL,"
     " n INTEGER NOT NULL, PRIMARY KEY(board, level, prefix)) WITHOUT ROWID;"
     "INSERT INTO score_counts(board, level, prefix, n) SELECT board, 0, score >> 0, COUNT(*) FROM scores GROUP BY board, score >> 0;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 1, score >> 6, COUNT(*) FROM scores GROUP BY board, score >> 6;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 2, score >> 12, COUNT(*) FROM scores GROUP BY board, score >> 12;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 3, score >> 18, COUNT(*) FROM scores GROUP BY board, score >> 18;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 4, score >> 24, COUNT(*) FROM scores GROUP BY board, score >> 24;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 5, score >> 30, COUNT(*) FROM scores GROUP BY board, score >> 30;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 6, score >> 36, COUNT(*) FROM scores GROUP BY board, score >> 36;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 7, score >> 42, COUNT(*) FROM scores GROUP BY board, score >> 42;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 8, score >> 48, COUNT(*) FROM scores GROUP BY board, score >> 48;",
     "CREATE TABLE score_counts(board TEXT NOT NULL, level INTEGER NOT NULL, prefix BIGINT NOT NULL,"
     " n BIGINT NOT NULL, PRIMARY KEY(board, level, prefix));"
     "INSERT INTO score_counts(board, level, prefix, n) SELECT board, 0, score >> 0, COUNT(*) FROM scores GROUP BY board, score >> 0;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 1, score >> 6, COUNT(*) FROM scores GROUP BY board, score >> 6;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 2, score >> 12, COUNT(*) FROM scores GROUP BY board, score >> 12;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 3, score >> 18, COUNT(*) FROM scores GROUP BY board, score >> 18;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 4, score >> 24, COUNT(*) FROM scores GROUP BY board, score >> 24;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 5, score >> 30, COUNT(*) FROM scores GROUP BY board, score >> 30;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 6, score >> 36, COUNT(*) FROM scores GROUP BY board, score >> 36;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 7, score >> 42, COUNT(*) FROM scores GROUP BY board, score >> 42;INSERT INTO score_counts(board, level, prefix, n) SELECT board, 8, score >> 48, COUNT(*) FROM scores GROUP BY board, score >> 48;"},
    {4, "ALTER TABLE accounts ADD COLUMN token_generation INTEGER NOT NULL DEFAULT 0;",
     "ALTER TABLE accounts ADD COLUMN token_generation BIGINT NOT NULL DEFAULT 0;"},
};

// Scores run from 0 to 2^53: nine levels of 6 bits each.
constexpr int kRankLevels = 9;
// Levels and bits are also written out as literals in migration 3 and in the kHigherScores
// statement, so changing either constant alone would make the stored counts and the rank query
// disagree.
constexpr int kRankBits = 6;

// Every statement the service runs; the enum names their places.
enum Stmt : size_t {
    // The values run from 0 without gaps and index the vector in Statements(), so an entry added,
    // removed or moved here needs the same change at the same place there.
    kAppliedVersion,
    kRecordMigration,
    kFindAccount,
    kFindAccountById,
    // Raises token_generation in the same UPDATE as the password hash, so neither can change
    // without the other.
    kNewPassword,
    kNewGeneration,
    kScoresOf,
    kDeleteScores,
    kDeleteUploads,
    kDeleteAchievements,
    kDeleteAccount,
    kInsertAccount,
    kInsertUpload,
    // Takes the account twice, for the outer DELETE and for the subquery, and then the number of
    // newest uploads to keep.
    kTrimUploads,
    kLatestUpload,
    // The LEFT JOIN gives a row for an account without uploads too, with null data; no row at all
    // means there is no such account.
    kLatestUploadById,
    kListUploads,
    kNthUpload,
    kInsertScoreIfNew,
    // Returns a row only if the stored score is still the one passed last, which is how
    // SubmitScore learns whether its update took effect.
    kRaiseScore,
    kBestScore,
    kTopScores,
    // Takes 27 parameters: board, own prefix and last prefix for each of the nine levels, in level
    // order, as Higher builds them.
    kHigherScores,
    // Adds n to a count or creates it. A delta of -1 takes one score out; a count that falls to 0
    // stays as a row and adds nothing to a sum.
    kAddCount,
    kAbove,
    // Includes scores equal to the player's, since kAbove takes strictly greater ones; the
    // player's own row is left out by account id.
    kBelow,
    kPlayerName,
    kUnlock,
    // Binds the total three times after the inserted values, once for each placeholder in the two
    // CASE expressions.
    kIncrement,
    kAchievements,
    kPing,
    kHasSchema,
};

// Built on the first call and shared afterwards. The constructor gives this list to the pool's
// connections and to the monitor, so a Stmt value means the same statement on each of them.
const std::vector<std::string>& Statements() {
    static const std::vector<std::string> sql = {
        "SELECT COALESCE(MAX(version), 0) FROM schema_migrations",
        "INSERT INTO schema_migrations(version, applied_at) VALUES(?, ?)",
        "SELECT id, email, password_hash, name, token_generation FROM accounts WHERE email = ?",
        "SELECT id, email, password_hash, name, token_generation FROM accounts WHERE id = ?",
        "UPDATE accounts SET password_hash = ?, token_generation = token_generation + 1 WHERE id = ?"
        " RETURNING token_generation",
        "UPDATE accounts SET token_generation = token_generation + 1 WHERE id = ? RETURNING token_generation",
        "SELECT board, score FROM scores WHERE account_id = ?",
        "DELETE FROM scores WHERE account_id = ?",
        "DELETE FROM uploads WHERE account_id = ?",
        "DELETE FROM achievements WHERE account_id = ?",
        "DELETE FROM accounts WHERE id = ?",
        "INSERT INTO accounts(email, password_hash, name, created_at) VALUES(?, ?, ?, ?)"
        " ON CONFLICT(email) DO NOTHING RETURNING id",
        "INSERT INTO uploads(account_id, data, saved_at) VALUES(?, ?, ?)",
        "DELETE FROM uploads WHERE account_id = ? AND id NOT IN"
        " (SELECT id FROM uploads WHERE account_id = ? ORDER BY id DESC LIMIT ?)",
        "SELECT data, saved_at FROM uploads WHERE account_id = ? ORDER BY id DESC LIMIT 1",
        "SELECT a.email, a.token_generation, u.data, u.saved_at FROM accounts a LEFT JOIN uploads u ON u.id ="
        " (SELECT MAX(id) FROM uploads WHERE account_id = a.id) WHERE a.id = ?",
        "SELECT saved_at, LENGTH(data) FROM uploads WHERE account_id = ? ORDER BY id DESC",
        "SELECT data FROM uploads WHERE account_id = ? ORDER BY id DESC LIMIT 1 OFFSET ?",
        "INSERT INTO scores(board, account_id, score, updated_at) VALUES(?, ?, ?, ?)"
        " ON CONFLICT(board, account_id) DO NOTHING RETURNING score",
        // a compare-and-set on the score read before: a concurrent raise makes it miss
        "UPDATE scores SET score = ?, updated_at = ? WHERE board = ? AND account_id = ? AND score = ? RETURNING score",
        "SELECT score FROM scores WHERE board = ? AND account_id = ?",
        "SELECT a.name, s.score, s.account_id FROM scores s JOIN accounts a ON a.id = s.account_id WHERE s.board = ?"
        " ORDER BY s.score DESC, s.updated_at ASC, s.account_id ASC LIMIT ?",
        // the scores above one: at each level, the counts of the prefixes after its own
        // under the same parent
        "SELECT COALESCE(SUM(n), 0) FROM (SELECT n FROM score_counts WHERE board = ? AND level = 0 AND prefix > ? AND prefix <= ? UNION ALL SELECT n FROM score_counts WHERE board = ? AND level = 1 AND prefix > ? AND prefix <= ? UNION ALL SELECT n FROM score_counts WHERE board = ? AND level = 2 AND prefix > ? AND prefix <= ? UNION ALL SELECT n FROM score_counts WHERE board = ? AND level = 3 AND prefix > ? AND prefix <= ? UNION ALL SELECT n FROM score_counts WHERE board = ? AND level = 4 AND prefix > ? AND prefix <= ? UNION ALL SELECT n FROM score_counts WHERE board = ? AND level = 5 AND prefix > ? AND prefix <= ? UNION ALL SELECT n FROM score_counts WHERE board = ? AND level = 6 AND prefix > ? AND prefix <= ? UNION ALL SELECT n FROM score_counts WHERE board = ? AND level = 7 AND prefix > ? AND prefix <= ? UNION ALL SELECT n FROM score_counts WHERE board = ? AND level = 8 AND prefix > ? AND prefix <= ?) AS counted",
        "INSERT INTO score_counts(board, level, prefix, n) VALUES(?, ?, ?, ?)"
        " ON CONFLICT(board, level, prefix) DO UPDATE SET n = score_counts.n + excluded.n",
        "SELECT a.name, s.score FROM scores s JOIN accounts a ON a.id = s.account_id WHERE s.board = ? AND s.score > ?"
        " ORDER BY s.score ASC, s.account_id ASC LIMIT ?",
        "SELECT a.name, s.score FROM scores s JOIN accounts a ON a.id = s.account_id WHERE s.board = ? AND s.score <= ?"
        " AND s.account_id <> ? ORDER BY s.score DESC, s.account_id ASC LIMIT ?",
        "SELECT name FROM accounts WHERE id = ?",
        "INSERT INTO achievements(account_id, achievement, steps, unlocked, updated_at) VALUES(?, ?, ?, 1, ?)"
        " ON CONFLICT(account_id, achievement) DO UPDATE SET unlocked = 1, steps = excluded.steps,"
        " updated_at = excluded.updated_at",
        // steps = min(stored + new, total); unlocked once steps reach total
        "INSERT INTO achievements(account_id, achievement, steps, unlocked, updated_at)"
        " VALUES(?, ?, CAST(? AS BIGINT), CAST(? AS INTEGER), ?)"
        " ON CONFLICT(account_id, achievement) DO UPDATE SET"
        " steps = CASE WHEN achievements.steps + excluded.steps >= CAST(? AS BIGINT) THEN CAST(? AS BIGINT)"
        " ELSE achievements.steps + excluded.steps END,"
        " unlocked = CASE WHEN achievements.steps + excluded.steps >= CAST(? AS BIGINT) THEN 1"
        " ELSE achievements.unlocked END,"
        " updated_at = excluded.updated_at",
        "SELECT achievement, steps, unlocked FROM achievements WHERE account_id = ? ORDER BY achievement",
        "SELECT 1",
        "SELECT COUNT(*) FROM schema_migrations",
    };
    return sql;
}

// Values arrive as text whatever the column type. A null becomes 0 here and an empty string in
// Text, so a caller that must tell null apart tests the Value itself, as LatestUploadFor does.
int64_t Int(const Value& v) { return v ? std::stoll(*v) : 0; }
std::string Text(const Value& v) { return v.value_or(""); }

}  // namespace

// Runs work in a write transaction and passes on what it returns. On PostgreSQL work may run a
// second time after a lost connection, so it should keep its effects inside the transaction.
template <typename F>
auto Store::Write(F&& work) {
    using Result = decltype(work(std::declval<Connection&>()));
    // There is no std::optional<void>, so work without a result needs a branch of its own.
    if constexpr (std::is_void_v<Result>) {
        Transaction([&](Connection& c) { work(c); });
    } else {
        std::optional<Result> result;
        Transaction([&](Connection& c) { result = work(c); });
        // Transaction throws unless the work ran and was committed, so result holds a value by
        // now.
        return std::move(*result);
    }
}

// Runs work on a pooled connection without opening a transaction, so several statements in one
// work may see different states of the data. If the database was unavailable, the whole work runs
// once more on the same connection, and a second failure reaches the caller. Work must therefore
// bear repeating: AroundPlayer, for example, builds its list inside the lambda, so a second run
// starts from an empty one.
template <typename F>
auto Store::Read(F&& work) {
    auto c = pool_->Take();
    try {
        return work(*c);
    } catch (const DbError& e) {
        if (e.fault != DbFault::Unavailable) throw;
    }
    return work(*c);
}

// Picks the backend's way to commit and keeps writeProblem_ in step with the outcome, so that
// Problem() can report a storage fault which the health probe does not see.
void Store::Transaction(const std::function<void(Connection&)>& work) {
    try {
        if (backend_ == Backend::Sqlite)
            Grouped(work);
        else
            PostgresTransaction(work);
    } catch (const DbError& e) {
        // Only these two faults are remembered. Other errors go to the caller and leave an earlier
        // remembered problem in place.
        if (e.fault == DbFault::Full || e.fault == DbFault::ReadOnly) {
            std::lock_guard lock(problemMutex_);
            writeProblem_ = e.fault == DbFault::Full ? "the disk is full" : "the database is read-only";
            writeFailed_ = true;
        }
        throw;
    }
    // A committed write proves that storage accepts writes again. Testing the flag first spares
    // the ordinary successful write the mutex.
    if (writeFailed_) {
        std::lock_guard lock(problemMutex_);
        writeProblem_.clear();
        writeFailed_ = false;
    }
}

// Gives work a transaction of its own and tries at most twice, taking a connection from the pool
// for each attempt.
void Store::PostgresTransaction(const std::function<void(Connection&)>& work) {
    for (int attempt = 0;; ++attempt) {
        auto c = pool_->Take();
        // Set just before Commit. If the connection is lost during the commit, the database may
        // already have applied it, and a repeat could then count an increment twice; such a
        // failure is thrown and not retried.
        bool committing = false;
        try {
            c->Begin();
            work(*c);
            committing = true;
            c->Commit();
            return;
        } catch (const DbError& e) {
            // Rolling back on a lost connection may fail as well; that error is dropped so that
            // the caller gets the original one.
            try {
                c->Rollback();
            } catch (const DbError&) {
            }
            if (e.fault != DbFault::Unavailable || committing || attempt > 0) throw;
        }
    }
}

// Group commit: callers queue their work, one of them becomes the writer and commits everything
// queued in one transaction, and the others sleep until their entry is done. With ten callers
// waiting, the log is synced once and not ten times.
void Store::Grouped(const std::function<void(Connection&)>& work) {
    // Lives on this caller's stack while queue_ and the writer's batch point to it, so the
    // function must not return before the entry is marked done.
    PendingWrite me{&work, nullptr, false};
    std::vector<PendingWrite*> batch;
    {
        std::unique_lock q(queueMutex_);
        queue_.push_back(&me);
        // Wakes either because another caller wrote this entry or because nobody is writing. In
        // the second case the entry is still in queue_, since a writer marks its batch done and
        // clears writing_ under one lock.
        queueDone_.wait(q, [&] { return me.done || !writing_; });
        if (me.done) {
            if (me.error) std::rethrow_exception(me.error);
            return;
        }
        writing_ = true;  // this caller writes its own work and all that queued behind it
        // Empties the queue under the lock; entries that arrive from now on wait for the next
        // writer.
        batch.swap(queue_);
    }
    {
        // Held for the whole batch, so the background thread's locked log copy runs between
        // batches. queueMutex_ is free meanwhile, and new writes can queue.
        std::lock_guard writes(sqliteWriter_);
        auto c = pool_->Take();
        std::exception_ptr failed;
        try {
            c->Begin();
            for (PendingWrite* p : batch) {
                // each write in a savepoint of its own: one that fails leaves the others whole
                try {
                    c->Exec("SAVEPOINT one_write");
                    (*p->work)(*c);
                    c->Exec("RELEASE one_write");
                } catch (...) {
                    // Keeps the error for this entry's caller only. ROLLBACK TO undoes the write
                    // but leaves the savepoint open, so the RELEASE is needed before the next
                    // entry opens its own.
                    p->error = std::current_exception();
                    c->Exec("ROLLBACK TO one_write");
                    c->Exec("RELEASE one_write");
                }
            }
            c->Commit();
        } catch (...) {
            // Reached when Begin, Commit or the savepoint handling fails, which undoes the whole
            // batch, including the writes that had succeeded.
            failed = std::current_exception();
            try {
                c->Rollback();
            } catch (const DbError&) {
            }
        }
        // The writes that looked successful were rolled back too, so they get the batch's error;
        // an entry that failed by itself keeps its more precise one.
        if (failed)
            for (PendingWrite* p : batch)
                if (!p->error) p->error = failed;
    }
    {
        std::lock_guard q(queueMutex_);
        // Once the lock is released, a waiting caller may return and its entry vanish, so the
        // batch pointers must not be used after this block.
        for (PendingWrite* p : batch) p->done = true;
        writing_ = false;
    }
    // Wakes everyone: callers from this batch leave, and one of those queued since becomes the
    // next writer.
    queueDone_.notify_all();
    if (me.error) std::rethrow_exception(me.error);
}

// Opens at least one connection, even when connections is 0 or negative. The first one is checked,
// locked and migrated as the mode requires before any other opens, so the later ones find a
// finished schema.
Store::Store(const DbTarget& target, int connections, Mode mode) : backend_(target.backend) {
    const bool sqlite = target.backend == Backend::Sqlite;
    if (sqlite && mode == Mode::Operate && ::access(target.where.c_str(), F_OK) != 0)
        throw DbError("there is no database " + target.where + " (check --db)");
    std::vector<std::unique_ptr<Connection>> open;
    for (int i = 0; i < std::max(1, connections); ++i) {
        open.push_back(sqlite ? OpenSqlite(target.where, Statements(), mode == Mode::Serve)
                              : OpenPostgres(target.where, Statements()));
        // The checks, the file lock and the migration below are needed once, on the first
        // connection.
        if (i > 0) continue;
        if (mode == Mode::Operate) {
            // An existing file or reachable database may belong to something else. Only one with
            // at least one recorded migration is accepted, and this is settled before Migrate
            // could create tables in it.
            bool ours = false;
            try {
                const Rows found = open.back()->Run(kHasSchema, {});
                ours = !found.empty() && Int(found[0][0]) > 0;
            } catch (const DbError&) {
                // no schema_migrations table: not the service's database
            }
            if (!ours) throw DbError(target.where + " holds no parapap-server data (check --db)");
        }
        if (sqlite && mode == Mode::Serve) {
            // Two processes on one file outrun each other's log copies; several instances
            // share a PostgreSQL database instead.
            lockFd_ = ::open(target.where.c_str(), O_RDONLY | O_CLOEXEC);
            if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
                // A constructor that throws gets no destructor call, so the descriptor has to be
                // closed here.
                if (lockFd_ >= 0) ::close(lockFd_);
                lockFd_ = -1;
                throw DbError("another parapap-server serves " + target.where +
                              " already; one instance per SQLite file (several instances share a PostgreSQL database)");
            }
        }
        Migrate(*open.back());
    }
    pool_ = std::make_unique<Pool>(std::move(open));
    // Operate mode ends here, with a migrated schema but without the file lock, the log copying or
    // the health probe.
    if (mode == Mode::Operate) return;
    if (sqlite) checkpointer_ = OpenSqlite(target.where, {});
    monitor_ = sqlite ? OpenSqlite(target.where, Statements()) : OpenPostgres(target.where, Statements());
    // Started last, because Background uses monitor_ and checkpointer_ straight away.
    backgroundThread_ = std::thread([this] { Background(); });
}

Store::~Store() {
    {
        // Set under the mutex that the thread's wait uses, so the stop cannot slip in between its
        // check and its sleep. The thread holds this mutex during a round, so a round in progress
        // finishes first.
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    // The thread must have ended before checkpointer_ is used here and the connections are closed
    // below.
    if (backgroundThread_.joinable()) backgroundThread_.join();
    try {
        if (checkpointer_) checkpointer_->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const DbError&) {
        // another process holds the database; its own checkpoints finish the log
    }
    // every connection closes before the lock's descriptor: closing a descriptor of the
    // file drops this process's SQLite locks on it
    checkpointer_.reset();
    monitor_.reset();
    pool_.reset();
    if (lockFd_ >= 0) ::close(lockFd_);
}

void Store::Background() {
    // Four times a second the log is copied back into the database beside the writes, and
    // once a second while no write runs, so that copy completes and the next write starts
    // the log again from its beginning. (Copies that only run beside the writes never
    // catch up with them under a steady load: the log then grows by gigabytes a minute.)
    CheckHealth();
    std::unique_lock lock(stopMutex_);
    for (int round = 1; !stopSignal_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping_; });
         ++round) {
        // With a wait of 250 ms a round, health is probed about every half second, for SQLite and
        // PostgreSQL alike; what follows is for SQLite only.
        if (round % 2 == 0) CheckHealth();
        if (!checkpointer_) continue;
        try {
            // Rounds 1, 2 and 3 copy beside the writers; round 4 takes sqliteWriter_ and so keeps
            // this process's write batches out until the copy ends.
            if (round % 4 != 0) {
                checkpointer_->Exec("PRAGMA wal_checkpoint(PASSIVE)");
            } else {
                std::lock_guard writes(sqliteWriter_);  // little is left to copy by now
                checkpointer_->Exec("PRAGMA wal_checkpoint(PASSIVE)");
            }
        } catch (const DbError&) {
            // busy or locked by another process: the next round does it
        }
    }
}

// Asks the database first and takes the mutex only to store the answer, so a slow database does
// not hold up callers of Problem(). A good probe stores an empty text, which clears the previous
// problem.
void Store::CheckHealth() {
    std::string problem;
    try {
        monitor_->Run(kPing, {});
        problem = monitor_->StorageProblem();
    } catch (const DbError& e) {
        problem = e.fault == DbFault::Unavailable ? "database unavailable" : std::string("database error");
        // the reason as the database gave it, without the backend's prefix
        const std::string what = e.what();
        // Keeps the text from the first colon on: "sqlite: disk I/O error" becomes "database
        // error: disk I/O error".
        const size_t colon = what.find(": ");
        if (colon != std::string::npos) problem += what.substr(colon);
    }
    std::lock_guard lock(problemMutex_);
    healthProblem_ = problem;
}

// A failed write outranks the probe and stays reported until a write succeeds, even if the probe
// finds nothing wrong. Empty means no known problem.
std::string Store::Problem() const {
    std::lock_guard lock(problemMutex_);
    return !writeProblem_.empty() ? writeProblem_ : healthProblem_;
}

int Store::SchemaVersion() { return std::end(kMigrations)[-1].version; }

// Applies all pending entries in one transaction: if one fails, the schema and the recorded
// version stay as they were. With version 2 recorded, entries 3 and 4 run.
void Store::Migrate(Connection& c) {
    c.Begin();
    try {
        // Several instances may start at once on one PostgreSQL database: the first one
        // migrates, the others wait here and then find nothing left to do.
        if (backend_ == Backend::Postgres) c.Exec("SELECT pg_advisory_xact_lock(7271727)");
        c.Exec("CREATE TABLE IF NOT EXISTS schema_migrations(version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)");
        // Read only after the lock is held, so an instance that had to wait sees what the first
        // one recorded. A new database gives 0, and every entry runs.
        const int64_t applied = Int(c.Run(kAppliedVersion, {}).at(0).at(0));
        for (const Migration& m : kMigrations) {
            if (m.version <= applied) continue;
            c.Exec(backend_ == Backend::Sqlite ? m.sqlite : m.postgres);
            c.Run(kRecordMigration, {int64_t{m.version}, NowText()});
        }
        c.Commit();
    } catch (...) {
        try {
            c.Rollback();
        } catch (const DbError&) {
        }
        throw;
    }
}

int Store::AppliedVersion() {
    return Read([&](Connection& c) { return static_cast<int>(Int(c.Run(kAppliedVersion, {}).at(0).at(0))); });
}

std::optional<Account> Store::FindAccount(const std::string& email) {
    const Rows rows = Read([&](Connection& c) { return c.Run(kFindAccount, {email}); });
    if (rows.empty()) return std::nullopt;
    return Account{Int(rows[0][0]), Text(rows[0][1]), Text(rows[0][2]), Text(rows[0][3]), Int(rows[0][4])};
}

std::optional<Account> Store::FindAccount(int64_t id) {
    const Rows rows = Read([&](Connection& c) { return c.Run(kFindAccountById, {id}); });
    if (rows.empty()) return std::nullopt;
    return Account{Int(rows[0][0]), Text(rows[0][1]), Text(rows[0][2]), Text(rows[0][3]), Int(rows[0][4])};
}

// Returns the new token generation. An id without an account yields no row, and at(0) then throws.
int64_t Store::NewPassword(int64_t account, const std::string& passwordHash) {
    return Write([&](Connection& c) { return Int(c.Run(kNewPassword, {passwordHash, account}).at(0).at(0)); });
}

int64_t Store::NewTokenGeneration(int64_t account) {
    return Write([&](Connection& c) { return Int(c.Run(kNewGeneration, {account}).at(0).at(0)); });
}

void Store::DeleteAccount(int64_t account) {
    Write([&](Connection& c) {
        // The scores must be read before they are deleted, because their values tell which nine
        // counts a board has to lower by one; otherwise later ranks would still count the deleted
        // player.
        for (const Row& r : c.Run(kScoresOf, {account})) {
            const std::string board = Text(r[0]);
            const int64_t score = Int(r[1]);
            for (int level = 0; level < kRankLevels; ++level)
                c.Run(kAddCount, {board, int64_t{level}, score >> (kRankBits * level), int64_t{-1}});
        }
        // The account goes last: the other three tables reference it, and the foreign keys would
        // refuse to delete it while such rows remain.
        for (Stmt s : {kDeleteScores, kDeleteUploads, kDeleteAchievements, kDeleteAccount}) c.Run(s, {account});
    });
}

std::optional<int64_t> Store::CreateAccount(const std::string& email, const std::string& passwordHash,
                                            const std::string& name, const std::string& now) {
    return Write([&](Connection& c) -> std::optional<int64_t> {
        const Rows rows = c.Run(kInsertAccount, {email, passwordHash, name, now});
        // A taken e-mail address makes the INSERT do nothing and return no row, so two
        // simultaneous registrations cannot both get an account.
        if (rows.empty()) return std::nullopt;
        return Int(rows[0][0]);
    });
}

void Store::SaveUpload(int64_t account, const std::string& data, const std::string& now) {
    Write([&](Connection& c) {
        c.Run(kInsertUpload, {account, data, now});
        // In the same transaction as the insert, so no reader sees more than kKeptUploads uploads
        // or loses an old one without the new one being stored.
        c.Run(kTrimUploads, {account, account, int64_t{kKeptUploads}});
    });
}

std::optional<Upload> Store::LatestUpload(int64_t account) {
    const Rows rows = Read([&](Connection& c) { return c.Run(kLatestUpload, {account}); });
    if (rows.empty()) return std::nullopt;
    return Upload{Text(rows[0][0]), Text(rows[0][1])};
}

std::optional<AccountUpload> Store::LatestUploadFor(int64_t account) {
    const Rows rows = Read([&](Connection& c) { return c.Run(kLatestUploadById, {account}); });
    if (rows.empty()) return std::nullopt;
    AccountUpload out{Text(rows[0][0]), Int(rows[0][1]), std::nullopt};
    // Null data means that the account exists but has no upload; upload then stays empty while the
    // e-mail address and the generation are still returned.
    if (rows[0][2]) out.upload = Upload{Text(rows[0][2]), Text(rows[0][3])};
    return out;
}

std::vector<UploadInfo> Store::Uploads(int64_t account) {
    std::vector<UploadInfo> out;
    // Numbers the uploads from 1 for the newest; RestoreUpload takes the same numbers.
    for (const Row& r : Read([&](Connection& c) { return c.Run(kListUploads, {account}); }))
        out.push_back({static_cast<int>(out.size()) + 1, Text(r[0]), Int(r[1])});
    return out;
}

bool Store::RestoreUpload(int64_t account, int number, const std::string& now) {
    if (number < 1 || number > kKeptUploads) return false;
    return Write([&](Connection& c) {
        // Number 1 is the newest, so number 3 reads with OFFSET 2. A new upload in between shifts
        // the numbers by one.
        const Rows rows = c.Run(kNthUpload, {account, int64_t{number - 1}});
        if (rows.empty()) return false;
        // Stores the old data again as the newest upload rather than moving it, so the upload it
        // replaces as the latest remains in the list until it is trimmed.
        c.Run(kInsertUpload, {account, Text(rows[0][0]), now});
        c.Run(kTrimUploads, {account, account, int64_t{kKeptUploads}});
        return true;
    });
}

// Keeps the best score per board and account and returns the best after this submit, which is the
// old one if the new score is not higher. An equal score changes nothing, so the earlier
// updated_at still decides the order of ties in TopScores.
int64_t Store::SubmitScore(const std::string& board, int64_t account, int64_t score, const std::string& now) {
    return Write([&](Connection& c) {
        auto count = [&](int64_t value, int64_t delta, const int64_t* unlessSameAs) {
            for (int level = 0; level < kRankLevels; ++level) {
                const int64_t prefix = value >> (kRankBits * level);
                // Where the old and new score share a prefix, -1 and +1 would cancel out, so both
                // calls skip that level. Going from 100 to 110 changes only level 0, as both give
                // prefix 1 at level 1 and 0 above.
                if (unlessSameAs && (*unlessSameAs >> (kRankBits * level)) == prefix) continue;
                c.Run(kAddCount, {board, int64_t{level}, prefix, delta});
            }
        };
        // Ends once the score is inserted, found not to be higher, or raised. When a concurrent
        // transaction changes the row between the read and the update, the next pass starts from
        // its new state.
        for (;;) {
            if (!c.Run(kInsertScoreIfNew, {board, account, score, now}).empty()) {
                count(score, 1, nullptr);
                return score;
            }
            const Rows best = c.Run(kBestScore, {board, account});
            if (best.empty()) continue;  // removed meanwhile: insert it after all
            const int64_t old = Int(best[0][0]);
            if (score <= old) return old;
            if (!c.Run(kRaiseScore, {score, now, board, account, old}).empty()) {
                count(old, -1, &score);
                count(score, 1, &old);
                return score;
            }
        }
    });
}

// Counts the scores above one without scanning them. For 100, level 0 adds the counts of 101 to
// 127, level 1 prefixes 2 to 63 (scores 128 to 4095), level 2 prefixes 1 to 63 (4096 to 262143),
// and so on; the ranges neither overlap nor leave gaps.
int64_t Store::Higher(Connection& c, const std::string& board, int64_t score) {
    Params params;
    params.reserve(3 * kRankLevels);
    for (int level = 0; level < kRankLevels; ++level) {
        const int64_t own = score >> (kRankBits * level);
        // The last prefix under the same parent: for own = 100 it is 64 + 63 = 127. When own is
        // already the last one, the range is empty and the level adds 0.
        const int64_t last = ((own >> kRankBits) << kRankBits) + ((int64_t{1} << kRankBits) - 1);
        params.insert(params.end(), {board, own, last});
    }
    return Int(c.Run(kHigherScores, params).at(0).at(0));
}

std::vector<BoardEntry> Store::AroundPlayer(const std::string& board, int64_t account, int count) {
    return Read([&](Connection& c) {
        std::vector<BoardEntry> out;
        const Rows best = c.Run(kBestScore, {board, account});
        if (best.empty()) return out;
        const int64_t score = Int(best[0][0]);
        const Rows above = c.Run(kAbove, {board, score, int64_t{count}});
        // kAbove returns the nearest higher score first, so the rows are added in reverse to make
        // the list run from high to low. Ranks are filled in at the end.
        for (auto r = above.rbegin(); r != above.rend(); ++r) out.push_back({0, Text((*r)[0]), Int((*r)[1])});
        const Rows name = c.Run(kPlayerName, {account});
        // Read opens no transaction, so the account may be deleted between two statements; the
        // name is then empty.
        out.push_back({0, name.empty() ? "" : Text(name[0][0]), score});
        for (const Row& r : c.Run(kBelow, {board, score, account, int64_t{count}})) out.push_back({0, Text(r[0]), Int(r[1])});
        // Only the first of a run of equal scores asks Higher, and the rest copy its rank. If
        // these are the board's top scores, 90, 80, 80, 70 get ranks 1, 2, 2, 4.
        for (size_t i = 0; i < out.size(); ++i)
            out[i].rank = i > 0 && out[i - 1].score == out[i].score ? out[i - 1].rank : Higher(c, board, out[i].score) + 1;
        return out;
    });
}

std::vector<BoardEntry> Store::TopScores(const std::string& board, int count) {
    std::vector<BoardEntry> out;
    for (const Row& r : Read([&](Connection& c) { return c.Run(kTopScores, {board, int64_t{count}}); })) {
        // The position serves as the rank because the list starts at the top of the board; after a
        // tie the next lower score resumes at its own position.
        BoardEntry e{static_cast<int64_t>(out.size()) + 1, Text(r[0]), Int(r[1]), Int(r[2])};
        if (!out.empty() && out.back().score == e.score) e.rank = out.back().rank;  // ties share a rank
        out.push_back(e);
    }
    return out;
}

std::optional<BoardEntry> Store::PlayerScore(const std::string& board, int64_t account) {
    return Read([&](Connection& c) -> std::optional<BoardEntry> {
        const Rows best = c.Run(kBestScore, {board, account});
        if (best.empty()) return std::nullopt;
        const int64_t score = Int(best[0][0]);
        const int64_t higher = Higher(c, board, score);
        const Rows name = c.Run(kPlayerName, {account});
        // With no higher score the rank is 1, and players with equal scores get the same rank, as
        // in the lists.
        return BoardEntry{higher + 1, name.empty() ? "" : Text(name[0][0]), score};
    });
}

// Sets steps to total whatever was stored, so an achievement unlocked directly also shows full
// progress. Repeating it only renews the time.
void Store::Unlock(int64_t account, const std::string& achievement, int64_t total, const std::string& now) {
    Write([&](Connection& c) { c.Run(kUnlock, {account, achievement, total, now}); });
}

void Store::Increment(int64_t account, const std::string& achievement, int64_t steps, int64_t total,
                      const std::string& now) {
    // Limits a first entry, which the INSERT stores as it is. With a total of 10, a first 5 stores
    // 5 and stays locked; a further 7 makes 12, which the statement cuts to 10 and unlocks.
    const int64_t first = std::min(steps, total);
    Write([&](Connection& c) {
        c.Run(kIncrement, {account, achievement, first, int64_t{first >= total ? 1 : 0}, now, total, total, total});
    });
}

std::vector<AchievementState> Store::Achievements(int64_t account) {
    std::vector<AchievementState> out;
    for (const Row& r : Read([&](Connection& c) { return c.Run(kAchievements, {account}); }))
        out.push_back({Text(r[0]), Int(r[1]), Int(r[2]) != 0});
    return out;
}

// Pings through the pool at the moment of the call, unlike Problem(), which returns the last
// stored result. A database error becomes false and does not reach the caller.
bool Store::Healthy() {
    try {
        return !Read([&](Connection& c) { return c.Run(kPing, {}); }).empty();
    } catch (const DbError&) {
        return false;
    }
}

}  // namespace server
