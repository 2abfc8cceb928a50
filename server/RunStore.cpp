/*
 * Keeps issued runs and the replays of proven ones in a SQLite or PostgreSQL database, with one
 * list of statements for both. The constructor brings the tables up to date and opens a pool of
 * two connections, from which the methods that query take one. Issue writes a run with a random
 * seed and Take marks it used, so it serves a single submit. Replays have one row per board and
 * account, which KeepReplay overwrites.
 */
#include "RunStore.h"

#include "Auth.h"

#include <sodium.h>

#include <iterator>

namespace server {

namespace {

// Versions must rise down the table: the constructor applies them in this order and SchemaVersion
// reads the last. The two texts differ because PostgreSQL's INTEGER has 32 bits, while SQLite's
// holds 64.
struct RunMigration {
    int version;
    const char* sqlite;
    const char* postgres;
};

// Never edit a released entry: add a new one.
const RunMigration kRunMigrations[] = {
    {1,
     "CREATE TABLE runs(id TEXT PRIMARY KEY, account_id INTEGER NOT NULL, board TEXT NOT NULL,"
     " seed INTEGER NOT NULL, issued_at INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0)",
     "CREATE TABLE runs(id TEXT PRIMARY KEY, account_id BIGINT NOT NULL, board TEXT NOT NULL,"
     " seed BIGINT NOT NULL, issued_at BIGINT NOT NULL, used INTEGER NOT NULL DEFAULT 0)"},
    {2,
     "CREATE TABLE run_replays(board TEXT NOT NULL, account_id INTEGER NOT NULL, score INTEGER NOT NULL,"
     " id TEXT NOT NULL UNIQUE, replay TEXT NOT NULL, kept_at INTEGER NOT NULL, PRIMARY KEY(board, account_id))",
     "CREATE TABLE run_replays(board TEXT NOT NULL, account_id BIGINT NOT NULL, score BIGINT NOT NULL,"
     " id TEXT NOT NULL UNIQUE, replay TEXT NOT NULL, kept_at BIGINT NOT NULL, PRIMARY KEY(board, account_id))"},
};

// Each value is the position of its text in Statements(), so both lists must change together; a
// shift would run other SQL with the wrong parameters.
enum Statement : size_t {
    kApplied, kRecord, kInsert, kFind, kUse, kPrune,
    kKeepReplay, kKeptOnBoard, kFindReplay, kDropReplay, kDropAccountReplays,
};

std::vector<std::string> Statements() {
    return {
        "SELECT COALESCE(MAX(version), 0) FROM run_migrations",
        "INSERT INTO run_migrations(version) VALUES(?)",
        "INSERT INTO runs(id, account_id, board, seed, issued_at) VALUES(?, ?, ?, ?, ?)",
        "SELECT board, seed, issued_at, used FROM runs WHERE id = ? AND account_id = ?",
        "UPDATE runs SET used = 1 WHERE id = ? AND account_id = ? AND used = 0 RETURNING id",
        "DELETE FROM runs WHERE issued_at < ?",
        "INSERT INTO run_replays(board, account_id, score, id, replay, kept_at) VALUES(?, ?, ?, ?, ?, ?)"
        " ON CONFLICT(board, account_id) DO UPDATE SET score = excluded.score, id = excluded.id,"
        " replay = excluded.replay, kept_at = excluded.kept_at",
        "SELECT account_id, score, id FROM run_replays WHERE board = ?",
        "SELECT board, account_id, score, replay FROM run_replays WHERE id = ?",
        "DELETE FROM run_replays WHERE board = ? AND account_id = ? AND id = ?",
        "DELETE FROM run_replays WHERE account_id = ?",
    };
}

int64_t Int(const Value& v) { return v ? std::stoll(*v) : 0; }

}  // namespace

namespace {
std::unique_ptr<Connection> Open(const DbTarget& target, const std::vector<std::string>& statements) {
    return target.backend == Backend::Sqlite ? OpenSqlite(target.where, statements)
                                             : OpenPostgres(target.where, statements);
}

// Runs `f` in a write transaction (under an advisory lock on PostgreSQL, so instances that
// start together migrate one after the other).
template <class F>
void Transaction(Connection& c, Backend backend, F&& f) {
    // Outside the try: when BEGIN fails there is nothing to roll back. PostgreSQL releases the
    // lock taken below at commit or rollback.
    c.Begin();
    try {
        if (backend == Backend::Postgres) c.Exec("SELECT pg_advisory_xact_lock(7271728)");
        f();
        c.Commit();
    } catch (...) {
        // A failed rollback is swallowed so that the caller gets the first error.
        try {
            c.Rollback();
        } catch (const DbError&) {
        }
        throw;
    }
}
}  // namespace

// Works in three steps, each with its own connections: the version table comes first, as the
// statements that read it need it, then the missing migrations run, then the pool opens with
// statements whose tables now exist.
RunStore::RunStore(const DbTarget& target) : backend_(target.backend) {
    {
        auto c = Open(target, {});
        Transaction(*c, backend_, [&] { c->Exec("CREATE TABLE IF NOT EXISTS run_migrations(version INTEGER PRIMARY KEY)"); });
    }
    {
        const std::vector<std::string> all = Statements();
        // This connection knows two statements, so 0 and 1 below are kApplied and kRecord.
        auto c = Open(target, {all[kApplied], all[kRecord]});
        Transaction(*c, backend_, [&] {
            const Rows rows = c->Run(0, {});
            const int64_t applied = rows.empty() || rows[0].empty() ? 0 : Int(rows[0][0]);
            for (const RunMigration& m : kRunMigrations) {
                // With version 1 recorded, only 2 runs. The tables and their version row share the
                // transaction, so a failure leaves neither.
                if (m.version <= applied) continue;
                c->Exec(backend_ == Backend::Sqlite ? m.sqlite : m.postgres);
                c->Run(1, {int64_t{m.version}});
            }
        });
    }
    std::vector<std::unique_ptr<Connection>> open;
    for (int i = 0; i < 2; ++i) open.push_back(Open(target, Statements()));
    pool_ = std::make_unique<Pool>(std::move(open));
}

RunStore::~RunStore() = default;

int RunStore::SchemaVersion() const { return std::end(kRunMigrations)[-1].version; }

IssuedRun RunStore::Issue(int64_t account, const std::string& board, int64_t now) {
    IssuedRun run;
    run.id = RandomHex(16);
    // a seed a JSON reader keeps exactly (below 2^53), never 0
    uint64_t seed = 0;
    while (seed == 0) {
        randombytes_buf(&seed, sizeof seed);
        seed &= (uint64_t{1} << 53) - 1;
    }
    run.seed = seed;
    auto c = pool_->Take();
    // Rows stay for 2 * 21600 = 43200 seconds, twice as long as a run is valid, so a submit after
    // 7 hours is normally told that the run is too old rather than unknown.
    c->Run(kPrune, {now - 2 * kValidSeconds});
    c->Run(kInsert, {run.id, account, board, static_cast<int64_t>(seed), now});
    return run;
}

RunStore::TakeResult RunStore::Take(const std::string& id, int64_t account, int64_t now) {
    TakeResult out;
    auto c = pool_->Take();
    const Rows found = c->Run(kFind, {id, account});
    if (found.empty()) return out;
    out.board = found[0][0].value_or("");
    out.seed = static_cast<uint64_t>(Int(found[0][1]));
    // Spares the update for a run already seen as used. Between two submits at once the update
    // decides: one finds used = 0 and gets the id back, the other gets no row and is Used.
    if (Int(found[0][3]) != 0) {
        out.status = Taken::Used;
        return out;
    }
    // used up by this submit whatever its outcome, so a refused run cannot be tried again
    if (c->Run(kUse, {id, account}).empty()) {
        out.status = Taken::Used;
        return out;
    }
    // Exactly 21600 seconds is still in time, 21601 is not. An expired run has been marked used as
    // well.
    out.status = now - Int(found[0][2]) > kValidSeconds ? Taken::Expired : Taken::Ok;
    return out;
}

std::string RunStore::KeepReplay(const std::string& board, int64_t account, int64_t score,
                                 const std::string& replayBase64, int64_t now) {
    // Each keep makes a new id, so the id of the replay it replaces finds nothing any more.
    const std::string id = RandomHex(12);
    auto c = pool_->Take();
    c->Run(kKeepReplay, {board, account, score, id, replayBase64, now});
    return id;
}

std::vector<KeptReplay> RunStore::KeptOn(const std::string& board) {
    std::vector<KeptReplay> out;
    auto c = pool_->Take();
    for (const Row& r : c->Run(kKeptOnBoard, {board})) out.push_back({Int(r[0]), Int(r[1]), r[2].value_or("")});
    return out;
}

std::optional<FoundReplay> RunStore::FindReplay(const std::string& id) {
    auto c = pool_->Take();
    const Rows found = c->Run(kFindReplay, {id});
    if (found.empty()) return std::nullopt;
    return FoundReplay{found[0][0].value_or(""), Int(found[0][1]), Int(found[0][2]), found[0][3].value_or("")};
}

void RunStore::DropReplay(const std::string& board, const KeptReplay& kept) {
    auto c = pool_->Take();
    c->Run(kDropReplay, {board, kept.account, kept.id});
}

// The account's rows in "runs" stay until Issue prunes them by age.
void RunStore::ForgetAccount(int64_t account) {
    auto c = pool_->Take();
    c->Run(kDropAccountReplays, {account});
}

}  // namespace server
