#pragma once

#include <stdexcept>
#include <string>

namespace kt41::history {

// Why the archive history cannot be used, as far as the user can act on it.
enum class HistoryFault {
    NotAStore,    // the file is something else: not an SQLite file, another
                  // program's database, or tables, views, indexes or triggers
                  // other than this program writes
    Damaged,      // the file is an archive history, but damaged
    NewerSchema,  // written by a newer version of the program
    OlderSchema,  // too old to be listed without bringing it up to date
    NoStore,      // there is no history to list (no file, or an empty one)
    ForeignWal,   // the write-ahead log beside the file belongs to another file
    BadValue,     // a value read from the file is out of its range
    Changed,      // the file was changed behind the program's back
    NoPermission, // the file or its folder may not be read or written
    NoSpace,      // the disk is full
    Busy,         // another program holds the file locked for too long
    IoError,      // reading or writing the disk failed
    CannotOpen,   // the file cannot be opened (a folder, a missing folder, ...)
    OutOfMemory,  // the computer ran out of memory
    // A history on a database server:
    BadAddress,        // the connection URI cannot be read
    PasswordInAddress, // the URI holds a password (it belongs in ~/.pgpass)
    Unreachable,       // no server answers at the address
    NoPassword,        // the server asks for a password nobody gave
    WrongPassword,     // the server refused the user or the password
    NoDatabase,        // the server has no such database
    ConnectionLost,    // the connection broke while the history was in use
    Other,             // anything else SQLite or the server reports
};

// Raised by the archive history for every failure of a store. what() is the
// text for the user, in Russian, naming the file; Detail() is the technical
// account (SQLite's or the system's message, in English) for a log. A file
// refused as NotAStore, Damaged, NewerSchema, OlderSchema, ForeignWal or
// BadValue has not been changed.
class HistoryError : public std::runtime_error {
public:
    HistoryError(HistoryFault fault, const std::string& path, std::string detail = {});

    HistoryFault Fault() const { return fault_; }
    const std::string& Path() const { return path_; }
    const std::string& Detail() const { return detail_; }

private:
    HistoryFault fault_;
    std::string path_;
    std::string detail_;
};

// The user's text of a fault of the history in the file `path`.
std::string HistoryFaultText(HistoryFault fault, const std::string& path);

// True when `location` names a history on a database server (a PostgreSQL
// connection URI) rather than a file.
bool IsServerLocation(const std::string& location);

// The fault an errno value of a file operation stands for.
HistoryFault HistoryFaultOfErrno(int error);

// The fault an SQLite result code (primary or extended) stands for; the
// system's errno of the failed call tells the causes of an I/O error or of a
// file that cannot be opened apart.
HistoryFault HistoryFaultOfSqlite(int resultCode, int systemErrno);

} // namespace kt41::history
