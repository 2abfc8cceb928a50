#include "Db.h"

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>

namespace server {
namespace {

// The database file or its log may not be written (read-only rights, made immutable, a
// read-only file system); false when they are missing.
bool Unwritable(const std::string& file) {
    for (const std::string& f : {file, file + "-wal"})
        if (::access(f.c_str(), W_OK) != 0 && errno != ENOENT) return true;
    return false;
}

DbFault FaultOf(sqlite3* db, int code, const std::string& file) {
    switch (code & 0xff) {
        case SQLITE_FULL: return DbFault::Full;
        case SQLITE_READONLY: return DbFault::ReadOnly;
        case SQLITE_IOERR: {
            // the file system turned read-only or ran out of room under an open database, or
            // the files may no longer be written (SQLite's own errno may be a later call's)
            const int err = sqlite3_system_errno(db);
            if (err == EROFS || Unwritable(file)) return DbFault::ReadOnly;
            return err == ENOSPC || err == EDQUOT ? DbFault::Full : DbFault::Other;
        }
        default: return DbFault::Other;
    }
}

class SqliteConnection : public Connection {
public:
    SqliteConnection(const std::string& file, const std::vector<std::string>& statements, bool create) : file_(file) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw DbError("cannot open " + file + ": " + why);
        }
        // Other processes on the same file wait for the write lock instead of failing.
        sqlite3_busy_timeout(db_, 5000);
        Exec("PRAGMA journal_mode=WAL");
        // Every acknowledged write is on the disk: the log is synced at each commit (the
        // store commits the writes of a moment together, so this costs one sync a batch).
        Exec("PRAGMA synchronous=FULL");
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
                const int code = sqlite3_extended_errcode(db_);
                sqlite3_reset(s);
                throw DbError("sqlite: " + why, FaultOf(db_, code, file_));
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
        if (const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err); rc != SQLITE_OK) {
            const std::string why = err ? err : "unknown error";
            sqlite3_free(err);
            throw DbError("sqlite: " + why, FaultOf(db_, rc, file_));
        }
    }
    // Takes the write lock at once, so two writers never deadlock on a read lock upgrade.
    void Begin() override { Exec("BEGIN IMMEDIATE"); }

    std::string StorageProblem() override {
        if (sqlite3_db_readonly(db_, "main") == 1) return "the database is read-only";
        // opened for writing, but the file or its log may not be written any more
        if (Unwritable(file_)) return "the database is read-only";
        // less room than a few uploads take is a full disk
        std::filesystem::path dir = std::filesystem::absolute(file_).parent_path();
        struct statvfs fs {};
        if (::statvfs(dir.c_str(), &fs) != 0) return {};
        if (fs.f_flag & ST_RDONLY) return "the database is read-only";
        if (static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < 256 * 1024) return "the disk is full";
        return {};
    }

private:
    sqlite3_stmt* Statement(size_t index) {
        sqlite3_stmt*& s = prepared_.at(index);
        if (!s && sqlite3_prepare_v3(db_, sql_[index].c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            throw DbError(std::string("sqlite: cannot prepare statement: ") + sqlite3_errmsg(db_));
        return s;
    }

    sqlite3* db_ = nullptr;
    std::string file_;
    std::vector<std::string> sql_;
    std::vector<sqlite3_stmt*> prepared_;
};

}  // namespace

std::unique_ptr<Connection> OpenSqlite(const std::string& file, const std::vector<std::string>& statements,
                                       bool create) {
    return std::make_unique<SqliteConnection>(file, statements, create);
}

}  // namespace server
