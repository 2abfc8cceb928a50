/*
 * Runs a fixed list of SQL statements on a PostgreSQL connection through libpq, preparing each on
 * its first use and then executing it by its index. Run and Exec start with EnsureConnected, which
 * reopens a lost connection or throws, and hand an unexpected result to Check, which frees it and
 * throws a DbError. The flags of what is prepared describe the current server session, so
 * reopening the connection clears them.
 */
#include "Db.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace server {
namespace {

// Holds no lock of its own, and libpq lets one thread at a time use a PGconn, so threads must not
// run statements on the same object at once.
class PostgresConnection : public Connection {
public:
    PostgresConnection(const std::string& conninfo, const std::vector<std::string>& statements)
        : conn_(PQconnectdb(conninfo.c_str())) {
        // PQconnectdb gives null only when memory runs out; a failed connection is still an object
        // that must be freed. The destructor does not run when the constructor throws, so PQfinish
        // is called here, after the message was copied.
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // libpq's message never contains the password of the connection string.
            const std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            conn_ = nullptr;
            throw DbError("cannot connect to PostgreSQL: " + why);
        }
        Exec("SET client_min_messages TO WARNING");
        sql_ = statements;
        prepared_.assign(statements.size(), false);
    }
    ~PostgresConnection() override { PQfinish(conn_); }

    Rows Run(size_t index, const Params& params) override {
        EnsureConnected();
        const std::string name = "s" + std::to_string(index);
        if (!prepared_.at(index)) {
            PGresult* p = PQprepare(conn_, name.c_str(), NumberPlaceholders(sql_[index]).c_str(), 0, nullptr);
            Check(p, PGRES_COMMAND_OK);
            PQclear(p);
            prepared_[index] = true;
        }
        // Owns the text of the parameters, integers in decimal. The pointers below point into
        // these strings, so the vector must be complete before they are taken and must live until
        // the call returns.
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const Param& p : params)
            texts.push_back(std::holds_alternative<int64_t>(p) ? std::to_string(std::get<int64_t>(p))
                                                               : std::get<std::string>(p));
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (const std::string& t : texts) {
            values.push_back(t.c_str());
            lengths.push_back(static_cast<int>(t.size()));
        }
        PGresult* r = PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(),
                                     lengths.data(), nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        // Rows, even none, come back as TUPLES_OK; a statement without a result set must end in
        // COMMAND_OK.
        if (status != PGRES_TUPLES_OK) Check(r, PGRES_COMMAND_OK);
        Rows rows;
        const int n = PQntuples(r), columns = PQnfields(r);
        for (int i = 0; i < n; ++i) {
            Row row;
            for (int c = 0; c < columns; ++c) {
                // libpq gives an empty string for NULL as well, so NULL has to be asked for to
                // stay apart from ''.
                if (PQgetisnull(r, i, c))
                    row.emplace_back();
                else
                    row.emplace_back(std::string(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c))));
            }
            rows.push_back(std::move(row));
        }
        PQclear(r);
        return rows;
    }

    void Exec(const std::string& sql) override {
        EnsureConnected();
        PGresult* r = PQexec(conn_, sql.c_str());
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK) Check(r, PGRES_COMMAND_OK);
        PQclear(r);
    }
    void Begin() override { Exec("BEGIN"); }

private:
    using Clock = std::chrono::steady_clock;

    // A connection the server dropped (a restart, pg_terminate_backend) is opened again,
    // at most once per backoff interval (0.1 s doubling to 2 s while it keeps failing);
    // between attempts it fails at once, so requests are answered instead of queueing.
    void EnsureConnected() {
        // This is the last state libpq saw: a drop shows when a command fails, so that command
        // throws and the next call reconnects.
        if (PQstatus(conn_) == CONNECTION_OK) return;
        const auto now = Clock::now();
        if (now < nextAttempt_) throw DbError("postgresql: database unavailable: " + lastWhy_, DbFault::Unavailable);
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK) {
            lastWhy_ = FirstLine(PQerrorMessage(conn_));
            nextAttempt_ = now + backoff_;
            // The waits after failures in a row are 100, 200, 400, 800, 1600 and then 2000 ms.
            backoff_ = std::min(backoff_ * 2, std::chrono::milliseconds(2000));
            throw DbError("postgresql: database unavailable: " + lastWhy_, DbFault::Unavailable);
        }
        backoff_ = std::chrono::milliseconds(100);
        // The new session knows none of the old prepared statements; a flag left true would make
        // Run execute a name the server does not have.
        prepared_.assign(prepared_.size(), false);
        // The setting belonged to the old session too, so it is made again.
        PQclear(PQexec(conn_, "SET client_min_messages TO WARNING"));
    }

    static std::string FirstLine(const char* text) {
        std::string s = text ? text : "";
        if (const size_t nl = s.find('\n'); nl != std::string::npos) s.resize(nl);
        return s;
    }

    // Returns with `r` still the caller's when its status is `want`, otherwise frees it and
    // throws. A null `r` counts as a fatal error and takes its message from the connection.
    void Check(PGresult* r, ExecStatusType want) {
        if (PQresultStatus(r) == want) return;
        // The primary message only: the detail lines may quote the values of a row.
        const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        const std::string why = primary ? primary : FirstLine(PQerrorMessage(conn_));
        PQclear(r);
        DbFault fault = DbFault::Other;
        // class 08: connection exceptions; 57P01-57P03: shut down, crashed, starting up
        if (PQstatus(conn_) != CONNECTION_OK || (state && (std::strncmp(state, "08", 2) == 0 ||
                                                           std::strncmp(state, "57P0", 4) == 0)))
            fault = DbFault::Unavailable;
        else if (state && std::strcmp(state, "53100") == 0)
            fault = DbFault::Full;
        else if (state && std::strcmp(state, "25006") == 0)
            fault = DbFault::ReadOnly;
        if (fault == DbFault::Unavailable) lastWhy_ = why;
        throw DbError("postgresql: " + why, fault);
    }

    Clock::time_point nextAttempt_{};
    std::chrono::milliseconds backoff_{100};
    std::string lastWhy_;

    PGconn* conn_ = nullptr;
    std::vector<std::string> sql_;
    std::vector<bool> prepared_;
};

}  // namespace

std::unique_ptr<Connection> OpenPostgres(const std::string& conninfo, const std::vector<std::string>& statements) {
    return std::make_unique<PostgresConnection>(conninfo, statements);
}

}  // namespace server
