#pragma once

#include "HistoryError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kt41::history {

// The parameters of a statement, in the order $1, $2, ... name them; sent as
// text, NULL as none.
class PostgresParams {
public:
    PostgresParams& operator<<(std::int64_t value);
    PostgresParams& operator<<(const std::string& value);
    PostgresParams& operator<<(std::nullopt_t);
    PostgresParams& operator<<(const std::optional<std::int64_t>& value);

    const std::vector<std::optional<std::string>>& Values() const { return values_; }

private:
    std::vector<std::optional<std::string>> values_;
};

// The rows a statement returned, in text form. Column numbers count from 0.
class PostgresResult {
public:
    explicit PostgresResult(pg_result* result) : result_(result) {}
    ~PostgresResult();
    PostgresResult(PostgresResult&& other) noexcept;
    PostgresResult& operator=(PostgresResult&&) = delete;
    PostgresResult(const PostgresResult&) = delete;
    PostgresResult& operator=(const PostgresResult&) = delete;

    int Rows() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    // The column as an integer; a value that is no integer is the server's
    // fault (BadValue for the history at `location`).
    std::int64_t Integer(int row, int column, const std::string& location) const;
    // Rows a statement changed.
    int Changed() const;

private:
    pg_result* result_;
};

// One connection to a PostgreSQL server, by a libpq connection URI. The
// password is never part of the URI: libpq finds it in ~/.pgpass,
// PGPASSFILE or the service file as usual. Every failure becomes a
// HistoryError that names the URI, its fault told by the connection's status
// or the statement's SQLSTATE (the server's own message, in English, is the
// error's Detail).
class PostgresConnection {
public:
    explicit PostgresConnection(const std::string& uri);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Runs one statement with its parameters: its rows.
    PostgresResult Run(const std::string& sql, const PostgresParams& params = {});
    // Runs statements that take no parameters and return nothing needed.
    void Execute(const std::string& sql);

    const std::string& Uri() const { return uri_; }

private:
    [[noreturn]] void Fail(pg_result* result);

    pg_conn* conn_ = nullptr;
    std::string uri_;
};

// BEGIN ... COMMIT; rolled back when not committed (nothing is raised when
// the rollback cannot reach the server: the server rolls back by itself).
class PostgresTransaction {
public:
    explicit PostgresTransaction(PostgresConnection& connection);
    ~PostgresTransaction();
    PostgresTransaction(const PostgresTransaction&) = delete;
    PostgresTransaction& operator=(const PostgresTransaction&) = delete;

    void Commit();

private:
    PostgresConnection& connection_;
    bool open_ = true;
};

// The fault of a failed connection, from libpq's account of it (the
// server's startup errors reach libpq as text only), and of a failed
// statement, from its SQLSTATE; `connectionBad` tells a connection that
// broke under the statement.
HistoryFault HistoryFaultOfConnection(const std::string& message, bool neededPassword,
                                      bool usedPassword);
HistoryFault HistoryFaultOfSqlState(const std::string& sqlState, bool connectionBad);

} // namespace kt41::history
