#pragma once

#include "Arguments.h"
#include "catalogue/ArchiveTexts.h"
#include "service/ArchiveJob.h"

#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kt41::service {
struct StoredListing;
} // namespace kt41::service

namespace kt41::cli {

// Columns 1..15 of the archive grid for one record (the date onwards).
using ArchiveRow = std::array<std::string, catalogue::kArchiveColumnCount - 1>;

// What `kt41ctl archive` needs besides the connected model.
struct ArchiveOutput {
    std::ostream& Out;
    std::ostream& Err;
    bool ProgressLine = false;       // a progress line on Err (Err is a terminal)
    std::function<bool()> Interrupt; // true once the user asked to stop (Ctrl+C)
};

struct ArchiveRead {
    // The records read, newest first, and their texts.
    std::vector<device::TArxRecord> Records;
    std::vector<ArchiveRow> Rows;
    // What a file of them is headed with: the input types of the 4-20 mA
    // columns and the controller's serial number (five digits; a workbook's).
    device::AnalogTypes Types{};
    std::string SerialNumber;
    // How the job went; End Cancelled is Ctrl+C.
    service::ArchiveJobOutcome Outcome;
};

// Runs the archive job to its end: one step after the other until every hour
// is read, a call or the line fails, or io.Interrupt says stop (Ctrl+C, also
// before the hours). Without a.File each record is printed on Out as it comes:
// the texts of the page's grid from the date on, tab-separated, with a point
// as the decimal separator and the notes on one line ("Авария: ...; Событие:
// ...;"). With a.File the notes keep their line breaks (CR LF) for the file.
// The records come back newest first over all the windows, each row in the
// input types the job decoded it with.
ArchiveRead RunArchiveJob(service::ArchiveJob& job, const Arguments& a, const ArchiveOutput& io);

// The records of the history's listing as a read gives them, each row in the
// input types that scaled its record; toFile as a.File above.
ArchiveRead ArchiveReadOf(const service::StoredListing& listing, std::string serialNumber,
                          bool toFile);

// A row as the listing prints it: its fields tab-separated.
std::string ArchiveRowLine(const ArchiveRow& row);

// The file that keeps the records of a read that stopped part-way, so that it
// never replaces a complete file of the requested name: "archive.csv" ->
// "archive.partial.csv", "x.xlsx" -> "x.partial.xlsx".
std::string PartialFileName(const std::string& path);

// Writes the records to `path`: an RFC 4180 CSV file with a header line (CRLF
// line ends, fields with commas, quotes or line breaks quoted; the 4-20 mA
// headings carry the input, "P1 P, МПа"), or, for a name ending in ".xlsx", a
// workbook filled into templateFile as the program's archive export fills it
// (read.SerialNumber in its head). Either way through the one safe replace:
// an existing file stays whole until the new one is complete. False with the
// reason in `why`.
bool SaveArchiveRecords(const std::string& path, const std::string& templateFile,
                        const ArchiveRead& read, std::string& why);

// True for a file name ending in ".xlsx" (any case): -o writes a workbook.
bool IsWorkbookName(const std::string& path);

// True for an existing folder, or a name ending in "/": -o writes a workbook
// into it.
bool IsFolderName(const std::string& path);

// Where -o puts the records: the file it names, or, for a folder, the
// workbook in it under the name the program's export gives it
// (service::ArchiveWorkbookName: the template's name, the serial number and
// the days of the records). An existing workbook of that name is replaced
// only with --force: nothing then, and *refusal says why.
std::optional<std::string> ArchiveOutputPath(const Arguments& a, const std::string& templateFile,
                                             const ArchiveRead& read, std::string* refusal);

} // namespace kt41::cli
