/*
 * Wraps libpq for the history stores: a connection opened from a URI that must not carry a
 * password, statements run with text parameters built by PostgresParams, and rows read back
 * through PostgresResult, which owns and frees its libpq result. Every failed connect or statement
 * becomes a HistoryError whose fault comes from one of the two classification functions: the
 * connection's message for a connect, the SQLSTATE for a statement. PostgresTransaction brackets
 * statements on one connection with BEGIN and COMMIT, and rolls back from its destructor when
 * Commit was not reached.
 */
#include "PostgresConnection.h"

#include <libpq-fe.h>

#include <charconv>
#include <memory>

namespace kt41::history {

namespace {

// Installed as the notice processor, so server notices and warnings are dropped instead of going
// to libpq's default output.
void IgnoreNotice(void*, const char*) {}

// Whether the URI names a password (it would be in the shell's history and
// in every process list), or cannot be read at all.
void CheckUri(const std::string& uri) {
    char* error = nullptr;
    // PQconninfoParse only parses the string and opens no connection; on failure libpq's message,
    // when it gave one, becomes the fault's detail and is freed before the throw.
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (options == nullptr) {
        std::string detail = error != nullptr ? error : "out of memory";
        PQfreemem(error);
        throw HistoryError(HistoryFault::BadAddress, uri, detail);
    }
    bool password = false;
    // The option array ends at the entry whose keyword is null; a password option that is present
    // but has an empty value does not count.
    for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        if (std::string(o->keyword) == "password" && o->val != nullptr && *o->val != '\0') {
            password = true;
        }
    }
    PQconninfoFree(options);
    if (password) {
        throw HistoryError(HistoryFault::PasswordInAddress, {}, "password in the URI");
    }
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

PostgresParams& PostgresParams::operator<<(std::int64_t value) {
    // Integers go as decimal text, because Run sends every parameter in text format.
    values_.emplace_back(std::to_string(value));
    return *this;
}

PostgresParams& PostgresParams::operator<<(const std::string& value) {
    values_.emplace_back(value);
    return *this;
}

PostgresParams& PostgresParams::operator<<(std::nullopt_t) {
    values_.emplace_back(std::nullopt);
    return *this;
}

PostgresParams& PostgresParams::operator<<(const std::optional<std::int64_t>& value) {
    // An empty optional becomes a NULL parameter, a set one its decimal text.
    return value ? (*this << *value) : (*this << std::nullopt);
}

PostgresResult::~PostgresResult() {
    PQclear(result_);
}

// The moved-from object is left holding null, so its destructor's PQclear has nothing to free.
PostgresResult::PostgresResult(PostgresResult&& other) noexcept : result_(other.result_) {
    other.result_ = nullptr;
}

int PostgresResult::Rows() const {
    return PQntuples(result_);
}

bool PostgresResult::IsNull(int row, int column) const {
    return PQgetisnull(result_, row, column) != 0;
}

std::string PostgresResult::Text(int row, int column) const {
    return {PQgetvalue(result_, row, column), std::size_t(PQgetlength(result_, row, column))};
}

std::int64_t PostgresResult::Integer(int row, int column, const std::string& location) const {
    const char* text = PQgetvalue(result_, row, column);
    const char* end = text + PQgetlength(result_, row, column);
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(text, end, value);
    // from_chars must consume the whole value; a NULL column reads as an empty string, which fails
    // the parse, and IsNull rejects it as well, so NULL is never taken as a number.
    if (error != std::errc() || stop != end || IsNull(row, column)) {
        throw HistoryError(HistoryFault::BadValue, location,
                           "not an integer: " + std::string(text, end));
    }
    return value;
}

int PostgresResult::Changed() const {
    const char* count = PQcmdTuples(result_);
    // PQcmdTuples gives an empty string for a command that reports no row count, which is taken as
    // zero.
    return *count == '\0' ? 0 : std::atoi(count);
}

HistoryFault HistoryFaultOfConnection(const std::string& message, bool neededPassword,
                                      bool usedPassword) {
    // The tests run in this order because one message can match several: a message naming a
    // database that does not exist is classed NoDatabase even when a password was used and the
    // message also holds FATAL.
    if (neededPassword) {
        return HistoryFault::NoPassword;
    }
    if (Contains(message, "database \"") && Contains(message, "does not exist")) {
        return HistoryFault::NoDatabase;
    }
    if (Contains(message, "authentication failed") ||
        (usedPassword && Contains(message, "FATAL"))) {
        return HistoryFault::WrongPassword;
    }
    if (Contains(message, "role \"") && Contains(message, "does not exist")) {
        return HistoryFault::WrongPassword;
    }
    if (Contains(message, "permission denied")) {
        return HistoryFault::NoPermission;
    }
    if (Contains(message, "out of memory")) {
        return HistoryFault::OutOfMemory;
    }
    // Refused, no such host or socket, a timeout, the server starting up or
    // shutting down, too many connections: nothing to talk to now.
    return HistoryFault::Unreachable;
}

HistoryFault HistoryFaultOfSqlState(const std::string& sqlState, bool connectionBad) {
    // A connection that broke under the statement is ConnectionLost whatever SQLSTATE came with
    // it.
    if (connectionBad || sqlState.starts_with("08") || sqlState.starts_with("57P")) {
        return HistoryFault::ConnectionLost;
    }
    if (sqlState == "28P01" || sqlState == "28000") {
        return HistoryFault::WrongPassword;
    }
    if (sqlState == "3D000") {
        return HistoryFault::NoDatabase;
    }
    if (sqlState == "42501" || sqlState == "25006") { // no privilege; a read-only transaction
        return HistoryFault::NoPermission;
    }
    // These exact codes are tested before the broader 53 prefix below, which would otherwise class
    // them as Busy.
    if (sqlState == "53100") {
        return HistoryFault::NoSpace;
    }
    if (sqlState == "53200") {
        return HistoryFault::OutOfMemory;
    }
    if (sqlState.starts_with("53") || sqlState.starts_with("55") || sqlState == "40001" ||
        sqlState == "40P01") {
        return HistoryFault::Busy;
    }
    if (sqlState.starts_with("58")) {
        return HistoryFault::IoError;
    }
    // A statement of the program that fails on the schema it checked when
    // it opened the store meets a database changed since.
    if (sqlState.starts_with("42") || sqlState.starts_with("23") || sqlState.starts_with("22")) {
        return HistoryFault::Changed;
    }
    return HistoryFault::Other;
}

PostgresConnection::PostgresConnection(const std::string& uri) : uri_(uri) {
    CheckUri(uri);
    // The URI's own settings override these (libpq reads them in order). A
    // network gone quiet ends a statement after 15 s instead of the system's
    // quarter of an hour of retries.
    const char* keys[] = {"connect_timeout",
                          "tcp_user_timeout",
                          "keepalives_idle",
                          "application_name",
                          "client_encoding",
                          "dbname",
                          nullptr};
    const char* values[] = {"10", "15000", "30", "kt41-config", "UTF8", uri.c_str(), nullptr};
    // expand_dbname is 1, so the dbname value is parsed as the whole connection URI rather than
    // taken as a plain database name.
    conn_ = PQconnectdbParams(keys, values, 1);
    if (conn_ == nullptr) {
        throw HistoryError(HistoryFault::OutOfMemory, uri_, "no memory for a connection");
    }
    // The fault is judged before PQfinish, while the message and both password flags can still be
    // read from the connection object.
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(conn_);
        const HistoryFault fault = HistoryFaultOfConnection(
            message, PQconnectionNeedsPassword(conn_) != 0, PQconnectionUsedPassword(conn_) != 0);
        PQfinish(conn_);
        conn_ = nullptr;
        throw HistoryError(fault, uri_, message);
    }
    PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
}

PostgresConnection::~PostgresConnection() {
    PQfinish(conn_);
}

void PostgresConnection::Fail(pg_result* result) {
    // The result is owned for the length of this call, so it is freed even though the method
    // always ends in a throw.
    const std::unique_ptr<pg_result, void (*)(pg_result*)> owned(result, PQclear);
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string message = PQerrorMessage(conn_);
    throw HistoryError(
        HistoryFaultOfSqlState(state != nullptr ? state : "", PQstatus(conn_) != CONNECTION_OK),
        uri_, message);
}

PostgresResult PostgresConnection::Run(const std::string& sql, const PostgresParams& params) {
    std::vector<const char*> values;
    values.reserve(params.Values().size());
    for (const std::optional<std::string>& v : params.Values()) {
        values.push_back(v ? v->c_str() : nullptr);
    }
    // Parameter types are left for the server to infer, and values and results both go as text; a
    // null pointer sends SQL NULL. The pointers in values stay valid because params outlives the
    // call.
    pg_result* result = PQexecParams(conn_, sql.c_str(), int(values.size()), nullptr, values.data(),
                                     nullptr, nullptr, 0);
    const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // Fail throws, so only a successful result is wrapped; a null result from libpq counts as
        // a fatal error.
        Fail(result);
    }
    return PostgresResult(result);
}

void PostgresConnection::Execute(const std::string& sql) {
    // PQexec takes no parameters and may run several statements separated by semicolons; only the
    // status of the last result is checked.
    pg_result* result = PQexec(conn_, sql.c_str());
    const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        Fail(result);
    }
    PQclear(result);
}

PostgresTransaction::PostgresTransaction(PostgresConnection& connection) : connection_(connection) {
    // The transaction begins at construction; when BEGIN fails the constructor throws, no
    // destructor runs, and no ROLLBACK is sent.
    connection_.Execute("BEGIN");
}

PostgresTransaction::~PostgresTransaction() {
    if (open_) {
        try {
            connection_.Execute("ROLLBACK");
        } catch (const HistoryError&) {
            // A connection gone has rolled back on the server's side.
        }
    }
}

void PostgresTransaction::Commit() {
    // open_ is cleared before COMMIT, so a COMMIT that throws does not also make the destructor
    // send ROLLBACK.
    open_ = false;
    connection_.Execute("COMMIT");
}

} // namespace kt41::history
