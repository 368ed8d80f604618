#pragma once

#include <stdexcept>
#include <string>

namespace kt41::history {

// Why the archive history cannot be used, as far as the user can act on it.
enum class HistoryFault {
    NotAStore,    // the file is something else (not an SQLite file, or another program's)
    Damaged,      // the file is an archive history, but damaged
    NewerSchema,  // written by a newer version of the program
    NoPermission, // the file or its folder may not be read or written
    NoSpace,      // the disk is full
    Busy,         // another program holds the file locked for too long
    IoError,      // reading or writing the disk failed
    Other,
};

// Raised by the archive history. what() is the text for the user, in
// Russian, naming the file; Detail() is the technical account (SQLite's or the
// system's message, in English) for a log. A file refused as NotAStore,
// Damaged or NewerSchema has not been changed.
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
std::string HistoryFaultText(HistoryFault fault, const std::string& path,
                             const std::string& detail);

// The fault an errno value of a file operation stands for.
HistoryFault HistoryFaultOfErrno(int error);

} // namespace kt41::history
