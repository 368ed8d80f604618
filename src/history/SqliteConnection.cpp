#include "SqliteConnection.h"

#include <sqlite3.h>

#include <cerrno>

namespace kt41::history {

namespace {

// How long a connection waits for another program's write to end.
constexpr int kBusyTimeoutMs = 5000;

} // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file, Mode mode)
    : path_(file.string()) {
    int flags = SQLITE_OPEN_READONLY;
    if (mode == Mode::ReadWrite) {
        flags = SQLITE_OPEN_READWRITE;
    } else if (mode == Mode::Create) {
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    const int result = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (result != SQLITE_OK) {
        // A handle is given even on failure (unless out of memory); it names
        // the cause and must be closed.
        try {
            Fail(result);
        } catch (...) {
            sqlite3_close(db_);
            db_ = nullptr;
            throw;
        }
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

SqliteConnection::~SqliteConnection() {
    sqlite3_close_v2(db_);
}

void SqliteConnection::Execute(const std::string& sql) {
    const int result = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
        Fail(result);
    }
}

std::int64_t SqliteConnection::QueryInteger(const std::string& sql) {
    SqliteStatement statement(*this, sql);
    return statement.Step() ? statement.Integer(0) : 0;
}

std::string SqliteConnection::QueryText(const std::string& sql) {
    SqliteStatement statement(*this, sql);
    return statement.Step() ? statement.Text(0) : std::string();
}

int SqliteConnection::Changes() const {
    return sqlite3_changes(db_);
}

std::int64_t SqliteConnection::LastInsertedRow() const {
    return sqlite3_last_insert_rowid(db_);
}

HistoryFault SqliteConnection::FaultOf(int code) const {
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
        return HistoryFault::Damaged;
    case SQLITE_NOTADB:
        return HistoryFault::NotAStore;
    case SQLITE_FULL:
        return HistoryFault::NoSpace;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return HistoryFault::NoPermission;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return HistoryFault::Busy;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: {
        // The system's own error tells a full disk or a refused file from
        // other failures.
        const int error = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
        const HistoryFault fault = HistoryFaultOfErrno(error);
        if (fault != HistoryFault::Other) {
            return fault;
        }
        return (code & 0xff) == SQLITE_IOERR ? HistoryFault::IoError : HistoryFault::Other;
    }
    default:
        return HistoryFault::Other;
    }
}

void SqliteConnection::Fail(int code) const {
    std::string detail = sqlite3_errstr(code);
    if (db_ != nullptr && sqlite3_extended_errcode(db_) == code) {
        detail = sqlite3_errmsg(db_);
    }
    throw HistoryError(FaultOf(code), path_, detail);
}

SqliteStatement::SqliteStatement(SqliteConnection& connection, const std::string& sql)
    : connection_(connection) {
    const int result = sqlite3_prepare_v3(connection.Handle(), sql.c_str(), int(sql.size() + 1),
                                          SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    if (result != SQLITE_OK) {
        connection.Fail(result);
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

void SqliteStatement::PrepareToBind() {
    if (started_) {
        Reset();
    }
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    PrepareToBind();
    sqlite3_bind_int64(statement_, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, const std::string& value) {
    PrepareToBind();
    sqlite3_bind_text(statement_, index, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    PrepareToBind();
    sqlite3_bind_null(statement_, index);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, const std::optional<std::int64_t>& value) {
    return value ? Bind(index, *value) : BindNull(index);
}

bool SqliteStatement::Step() {
    started_ = true;
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    sqlite3_reset(statement_);
    connection_.Fail(result);
}

void SqliteStatement::Run() {
    while (Step()) {
    }
    Reset();
}

void SqliteStatement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    started_ = false;
}

std::int64_t SqliteStatement::Integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::optional<std::int64_t> SqliteStatement::OptionalInteger(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return Integer(column);
}

std::string SqliteStatement::Text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

WriteTransaction::WriteTransaction(SqliteConnection& connection) : connection_(connection) {
    connection_.Execute("BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
    if (open_) {
        // Nothing can be done about a failed rollback here; SQLite rolls an
        // unfinished transaction back when the connection closes.
        sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void WriteTransaction::Commit() {
    connection_.Execute("COMMIT");
    open_ = false;
}

} // namespace kt41::history
