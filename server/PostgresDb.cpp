/*
 * Implements Connection on libpq. OpenPostgres connects and hands over the SQL texts; callers then
 * run a statement by its index, and Run prepares it on first use and returns the rows as optional
 * strings. Failed results go through Check, which turns them into DbError.
 */
#include "Db.h"

#include <libpq-fe.h>

namespace server {
namespace {

class PostgresConnection : public Connection {
public:
    PostgresConnection(const std::string& conninfo, const std::vector<std::string>& statements)
        : conn_(PQconnectdb(conninfo.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // libpq's message never contains the password of the connection string.
            const std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            conn_ = nullptr;
            throw DbError("cannot connect to PostgreSQL: " + why);
        }
        Exec("SET client_min_messages TO WARNING");
        sql_ = statements;
        // Nothing is prepared yet: the server checks a statement against the schema when preparing
        // it, so its tables need only exist by its first Run.
        prepared_.assign(statements.size(), false);
    }
    ~PostgresConnection() override { PQfinish(conn_); }

    Rows Run(size_t index, const Params& params) override {
        const std::string name = "s" + std::to_string(index);
        // at() throws for an index out of range before sql_ is read. The flag is set only after
        // Check passes, so a failed prepare is tried again on the next Run.
        if (!prepared_.at(index)) {
            PGresult* p = PQprepare(conn_, name.c_str(), NumberPlaceholders(sql_[index]).c_str(), 0, nullptr);
            Check(p, PGRES_COMMAND_OK);
            PQclear(p);
            prepared_[index] = true;
        }
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const Param& p : params)
            texts.push_back(std::holds_alternative<int64_t>(p) ? std::to_string(std::get<int64_t>(p))
                                                               : std::get<std::string>(p));
        // These pointers point into texts, which is complete by now and must stay unchanged until
        // PQexecPrepared returns.
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (const std::string& t : texts) {
            values.push_back(t.c_str());
            lengths.push_back(static_cast<int>(t.size()));
        }
        PGresult* r = PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(),
                                     lengths.data(), nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        // A statement without a result set reports PGRES_COMMAND_OK and yields no rows.
        if (status != PGRES_TUPLES_OK) Check(r, PGRES_COMMAND_OK);
        Rows rows;
        const int n = PQntuples(r), columns = PQnfields(r);
        for (int i = 0; i < n; ++i) {
            Row row;
            for (int c = 0; c < columns; ++c) {
                // PQgetvalue gives an empty string for NULL too, so only this test keeps the two
                // apart.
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
        PGresult* r = PQexec(conn_, sql.c_str());
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK) Check(r, PGRES_COMMAND_OK);
        PQclear(r);
    }
    void Begin() override { Exec("BEGIN"); }

private:
    // On a mismatch this frees r and throws; on a match the caller still owns r and must clear it.
    void Check(PGresult* r, ExecStatusType want) {
        if (PQresultStatus(r) == want) return;
        // The primary message only: the detail lines may quote the values of a row.
        const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const std::string why = primary ? primary : PQerrorMessage(conn_);
        PQclear(r);
        throw DbError("postgresql: " + why);
    }

    PGconn* conn_ = nullptr;
    std::vector<std::string> sql_;
    std::vector<bool> prepared_;
};

}  // namespace

std::unique_ptr<Connection> OpenPostgres(const std::string& conninfo, const std::vector<std::string>& statements) {
    return std::make_unique<PostgresConnection>(conninfo, statements);
}

}  // namespace server
