/*
 * Wraps the SQLite C interface for the history. SqliteConnection opens a file in one of five
 * modes, gives every handle the same settings, and turns each non-OK result code into a
 * HistoryError through Fail, which statements call too. SqliteStatement is prepared once and
 * reused; a Bind after any Step first resets it and clears every earlier binding. A count for the
 * whole process, keyed by device and inode, records which files this process's connections hold
 * open, so OpenInThisProcess can answer without opening the file.
 */
#include "SqliteConnection.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <system_error>

namespace kt41::history {

namespace {

using FileKey = std::pair<std::uint64_t, std::uint64_t>;

// The files connections of this process have open, with how many each.
std::mutex openFilesMutex;
// Keyed by device and inode rather than by path, so two names of one file (a link, or a relative
// and an absolute path) share one entry. The count keeps the entry until the last of several
// connections to that file closes.
std::map<FileKey, int> openFiles;

std::optional<FileKey> KeyOf(const std::filesystem::path& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileKey{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

// "file:" and the path with every byte but the plain ones escaped, so that no
// character of a file name is taken for a part of the URI.
std::string UriOf(const std::string& file) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string uri = "file:";
    // Escaping works byte by byte, so a multi-byte UTF-8 character becomes several escapes. A
    // space (0x20) becomes %20 from kHex[2] and kHex[0]. A '?' or '#', which would start a query
    // or a fragment, is escaped the same way.
    for (const unsigned char c : file) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '.' || c == '_' ||
                           c == '~';
        if (plain) {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

void Configure(sqlite3* db) {
    int ignored = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &ignored);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &ignored);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &ignored);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &ignored);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, int(kBusyTimeout.count()));
}

} // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file, Mode mode)
    : path_(file.string()) {
    // An absolute path: a name that begins with "file:" is never taken for a
    // URI.
    std::string name;
    // A memory database has no path, so it skips the absolute path and its possible error.
    if (mode != Mode::Memory) {
        std::error_code error;
        name = std::filesystem::absolute(file, error).string();
        if (error) {
            throw HistoryError(HistoryFaultOfErrno(error.value()), path_, error.message());
        }
    }
    // READONLY is the default for ReadOnly. SQLITE_OPEN_URI is set only for Snapshot, the one mode
    // whose name carries a query parameter.
    int flags = SQLITE_OPEN_READONLY;
    switch (mode) {
    case Mode::ReadOnly:
        break;
    case Mode::ReadWrite:
        flags = SQLITE_OPEN_READWRITE;
        break;
    case Mode::Create:
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Mode::Snapshot:
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        name = UriOf(name) + "?immutable=1";
        break;
    case Mode::Memory:
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY;
        name = ":memory:";
        break;
    }
    const int result = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (result != SQLITE_OK) {
        // A handle is given even on failure (unless out of memory); it names
        // the cause and must be closed.
        try {
            // Fail never returns. The catch closes the handle only after Fail has read its message
            // from it, then rethrows the same error. A throwing constructor gets no destructor
            // call, so this is the only close.
            Fail(result);
        } catch (...) {
            sqlite3_close(db_);
            db_ = nullptr;
            throw;
        }
    }
    Configure(db_);
    if (mode != Mode::Memory) {
        // Counted only after a successful open, so with Create the file now exists for stat. If
        // stat still fails, file_ stays empty and the destructor has nothing to uncount.
        file_ = KeyOf(file);
        if (file_) {
            const std::lock_guard lock(openFilesMutex);
            ++openFiles[*file_];
        }
    }
}

SqliteConnection::~SqliteConnection() {
    sqlite3_close_v2(db_);
    if (file_) {
        const std::lock_guard lock(openFilesMutex);
        if (--openFiles[*file_] <= 0) {
            openFiles.erase(*file_);
        }
    }
}

bool OpenInThisProcess(const std::filesystem::path& file) {
    const std::optional<FileKey> key = KeyOf(file);
    const std::lock_guard lock(openFilesMutex);
    return key && openFiles.count(*key) > 0;
}

void SqliteConnection::Execute(const std::string& sql) {
    const int result = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
        Fail(result);
    }
}

std::int64_t SqliteConnection::QueryInteger(const std::string& sql) {
    SqliteStatement statement(*this, sql);
    // A query that returns no row gives 0 or an empty text, the same as a row holding those
    // values.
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

bool SqliteConnection::ReadOnlyFile() const {
    return sqlite3_db_readonly(db_, "main") == 1;
}

void SqliteConnection::CheckpointOnClose(bool checkpoint) {
    int ignored = 0;
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, checkpoint ? 0 : 1, &ignored);
}

void SqliteConnection::Fail(int code) const {
    std::string detail = sqlite3_errstr(code);
    int systemErrno = 0;
    if (db_ != nullptr) {
        // sqlite3_errmsg describes the handle's latest error, which need not be `code`. Its
        // message is used only when the handle's extended code equals `code`; otherwise the
        // generic text of the code is used. Configure turns on extended codes, so `code` may
        // itself be extended.
        if (sqlite3_extended_errcode(db_) == code) {
            detail = sqlite3_errmsg(db_);
        }
        systemErrno = sqlite3_system_errno(db_);
    }
    throw HistoryError(HistoryFaultOfSqlite(code, systemErrno), path_,
                       detail + " (SQLite " + std::to_string(code) + ")");
}

SqliteStatement::SqliteStatement(SqliteConnection& connection, const std::string& sql)
    : connection_(connection) {
    // The length includes the terminating NUL, which lets SQLite use the text without copying it.
    // The tail is ignored, so only the first statement in `sql` is compiled.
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
    // SQLite refuses to bind to a statement that has been stepped and not reset. Reset also clears
    // every binding, so a bind chain after a run must bind all its parameters again; any left out
    // are NULL.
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
    // The statement is reset before Fail, so it holds no read of the file while the error travels
    // up.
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
    if (IsNull(column)) {
        return std::nullopt;
    }
    return Integer(column);
}

std::string SqliteStatement::Text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    // The byte count is asked for after the text, so the length matches the text just fetched. The
    // explicit length keeps any NUL bytes inside the value.
    const int bytes = sqlite3_column_bytes(statement_, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), std::size_t(bytes))
                           : std::string();
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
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
    // Cleared only after COMMIT succeeds. A failed COMMIT leaves open_ set, so the destructor
    // rolls back.
    open_ = false;
}

ReadTransaction::ReadTransaction(SqliteConnection& connection) : connection_(connection) {
    connection_.Execute("BEGIN");
}

ReadTransaction::~ReadTransaction() {
    sqlite3_exec(connection_.Handle(), "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace kt41::history
