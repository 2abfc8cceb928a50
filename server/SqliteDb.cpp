#include "Db.h"

#include <sqlite3.h>

namespace server {
namespace {

class SqliteConnection : public Connection {
public:
    SqliteConnection(const std::string& file, const std::vector<std::string>& statements) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw DbError("cannot open " + file + ": " + why);
        }
        // Other processes on the same file wait for the write lock instead of failing.
        sqlite3_busy_timeout(db_, 5000);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec("PRAGMA foreign_keys=ON");
        // Writers never copy the log back into the database themselves (that stalls every
        // writer behind one); the store's checkpoint thread does it.
        Exec("PRAGMA wal_autocheckpoint=0");
        // and a log started again from its beginning gives back what it grew beyond 256 MiB
        Exec("PRAGMA journal_size_limit=268435456");
        // Statements are prepared lazily: the schema they name may only exist after the
        // migrations that this very connection runs.
        sql_ = statements;
        prepared_.assign(statements.size(), nullptr);
    }
    ~SqliteConnection() override {
        for (sqlite3_stmt* s : prepared_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    Rows Run(size_t index, const Params& params) override {
        sqlite3_stmt* s = Statement(index);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        for (size_t i = 0; i < params.size(); ++i) {
            const int at = static_cast<int>(i + 1);
            if (const auto* n = std::get_if<int64_t>(&params[i]))
                sqlite3_bind_int64(s, at, *n);
            else {
                const std::string& t = std::get<std::string>(params[i]);
                sqlite3_bind_text(s, at, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            }
        }
        Rows rows;
        for (;;) {
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                const std::string why = sqlite3_errmsg(db_);
                sqlite3_reset(s);
                throw DbError("sqlite: " + why);
            }
            Row row;
            const int columns = sqlite3_column_count(s);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(s, c) == SQLITE_NULL) {
                    row.emplace_back();
                } else {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                    row.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(s);
        return rows;
    }

    void Exec(const std::string& sql) override {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string why = err ? err : "unknown error";
            sqlite3_free(err);
            throw DbError("sqlite: " + why);
        }
    }
    // Takes the write lock at once, so two writers never deadlock on a read lock upgrade.
    void Begin() override { Exec("BEGIN IMMEDIATE"); }

private:
    sqlite3_stmt* Statement(size_t index) {
        sqlite3_stmt*& s = prepared_.at(index);
        if (!s && sqlite3_prepare_v3(db_, sql_[index].c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            throw DbError(std::string("sqlite: cannot prepare statement: ") + sqlite3_errmsg(db_));
        return s;
    }

    sqlite3* db_ = nullptr;
    std::vector<std::string> sql_;
    std::vector<sqlite3_stmt*> prepared_;
};

}  // namespace

std::unique_ptr<Connection> OpenSqlite(const std::string& file, const std::vector<std::string>& statements) {
    return std::make_unique<SqliteConnection>(file, statements);
}

}  // namespace server
