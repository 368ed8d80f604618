#pragma once

#include "HistoryError.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace kt41::history {

// How long a connection waits for another program's lock before it gives up.
inline constexpr std::chrono::milliseconds kBusyTimeout{5000};

// One connection to an SQLite file. Every failure becomes a HistoryError that
// names the file; the connection is closed with the object.
//
// Every connection runs with SQLite's defensive settings: the schema is not
// trusted (no function of a view may do harm), triggers never fire (the
// program's schema has none, so a trigger in a file is an intruder's), and
// the file's structure cannot be written with SQL.
class SqliteConnection {
public:
    enum class Mode {
        ReadOnly,  // looks at a file without ever writing to it
        ReadWrite, // the file must exist
        Create,    // creates the file when missing
        Snapshot,  // the file alone, as it lies on the disk: no lock taken,
                   // no write-ahead log read, nothing made beside it
        Memory,    // a database in memory, for nothing but the program's own use
    };

    SqliteConnection(const std::filesystem::path& file, Mode mode);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs statements that return nothing the caller needs.
    void Execute(const std::string& sql);
    // The first column of the first row of `sql` (a pragma's value), as an
    // integer or a text.
    std::int64_t QueryInteger(const std::string& sql);
    std::string QueryText(const std::string& sql);

    // Raises the HistoryError of an SQLite result code.
    [[noreturn]] void Fail(int code) const;

    // Rows changed by the last statement that changed any.
    int Changes() const;
    std::int64_t LastInsertedRow() const;
    // True when SQLite opened the file for reading only (the system refused
    // writing).
    bool ReadOnlyFile() const;
    // Whether closing the connection, when it is the last one, copies the
    // write-ahead log into the file (SQLite's default). A file refused must
    // keep its log as it is.
    void CheckpointOnClose(bool checkpoint);

    sqlite3* Handle() const { return db_; }
    const std::string& Path() const { return path_; }

private:
    sqlite3* db_ = nullptr;
    std::string path_;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> file_; // device and inode
};

// True while a connection of this process has `file` open. A file open here
// is never opened and closed by other means: closing any descriptor of a file
// drops every lock the process holds on it, SQLite's included.
bool OpenInThisProcess(const std::filesystem::path& file);

// A prepared statement of a connection, kept and reused. Bind numbers count
// from 1, column numbers from 0.
class SqliteStatement {
public:
    SqliteStatement(SqliteConnection& connection, const std::string& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, const std::string& value);
    SqliteStatement& BindNull(int index);
    SqliteStatement& Bind(int index, const std::optional<std::int64_t>& value);

    // Steps to the next row: true when there is one, false at the end.
    bool Step();
    // Steps through to the end (a statement that changes something).
    void Run();
    // Clears the bindings and starts over; done by every Bind after a run.
    void Reset();

    // Resets the statement when the scope ends. A statement left on a row
    // keeps its read transaction open: the connection would go on seeing the
    // file as it was, and no checkpoint could pass it.
    class Use {
    public:
        explicit Use(SqliteStatement& statement) : statement_(statement) {}
        ~Use() { statement_.Reset(); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        SqliteStatement& statement_;
    };

    std::int64_t Integer(int column) const;
    std::optional<std::int64_t> OptionalInteger(int column) const;
    // The column's text as stored (NULL: empty).
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    void PrepareToBind();

    SqliteConnection& connection_;
    sqlite3_stmt* statement_ = nullptr;
    bool started_ = false;
};

// BEGIN IMMEDIATE ... COMMIT: takes the write lock at once (waiting for a
// writer of another program within the busy timeout), so that a transaction
// never fails half-way for want of the lock. Rolled back when not committed.
class WriteTransaction {
public:
    explicit WriteTransaction(SqliteConnection& connection);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void Commit();

private:
    SqliteConnection& connection_;
    bool open_ = true;
};

// BEGIN ... COMMIT without writing: every query inside sees the file at one
// moment.
class ReadTransaction {
public:
    explicit ReadTransaction(SqliteConnection& connection);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    SqliteConnection& connection_;
};

} // namespace kt41::history
