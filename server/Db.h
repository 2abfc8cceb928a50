#pragma once
// The service's database connections: SQLite (one file, WAL) or PostgreSQL (libpq). Every
// statement the service runs is prepared once per connection from the table in Store.cpp;
// values are always bound as parameters, never pasted into SQL.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace server {

using Param = std::variant<int64_t, std::string>;
using Params = std::vector<Param>;
using Value = std::optional<std::string>;  // a column as text; empty for NULL
using Row = std::vector<Value>;
using Rows = std::vector<Row>;

// What kind of failure: the service answers each in its own way.
enum class DbFault {
    Other,
    Unavailable,  // the connection is lost or the server is not up (yet): try again shortly
    Full,         // no space left for the database
    ReadOnly,     // the database cannot be written
};

struct DbError : std::runtime_error {
    explicit DbError(const std::string& what, DbFault f = DbFault::Other) : std::runtime_error(what), fault(f) {}
    DbFault fault;
};

class Connection {
public:
    virtual ~Connection() = default;
    // Runs prepared statement `index` of the table the connection was opened with.
    virtual Rows Run(size_t index, const Params& params) = 0;
    // Plain SQL without parameters: schema changes and transaction control.
    virtual void Exec(const std::string& sql) = 0;
    virtual void Begin() = 0;  // a write transaction
    // Why writes would fail although queries answer ("the disk is full", "the database is
    // read-only"); empty when nothing is known to be wrong.
    virtual std::string StorageProblem() { return {}; }
    void Commit() { Exec("COMMIT"); }
    void Rollback() { Exec("ROLLBACK"); }
};

enum class Backend { Sqlite, Postgres };

struct DbTarget {
    Backend backend = Backend::Sqlite;
    std::string where;  // the file name or the connection string
    // "postgresql://..." or "postgres://..." is PostgreSQL, anything else a SQLite file.
    static DbTarget Parse(const std::string& text);
};

// Opens one connection and prepares `statements` on it (written with "?" placeholders).
// `create`: a missing SQLite file is made; otherwise opening it fails.
std::unique_ptr<Connection> OpenSqlite(const std::string& file, const std::vector<std::string>& statements,
                                       bool create = true);
std::unique_ptr<Connection> OpenPostgres(const std::string& conninfo, const std::vector<std::string>& statements);

// "?" placeholders numbered "$1", "$2"... for PostgreSQL (no "?" occurs inside our literals).
std::string NumberPlaceholders(const std::string& sql);

// A fixed set of open connections, lent out one at a time.
class Pool {
public:
    Pool(std::vector<std::unique_ptr<Connection>> connections);

    class Lease {
    public:
        Lease(Pool& pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
        ~Lease() { pool_.Return(std::move(c_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection* operator->() const { return c_.get(); }
        Connection& operator*() const { return *c_; }

    private:
        Pool& pool_;
        std::unique_ptr<Connection> c_;
    };
    Lease Take();

private:
    void Return(std::unique_ptr<Connection> c);
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace server
