/*
 * The command-line side of archive export. It gathers records, from a running job or from a stored
 * listing, into an ArchiveRead holding records, text rows and heading types. It prints them as
 * tab-separated lines or saves them as CSV or as an .xlsx workbook built from a template.
 * RunArchiveJob steps the job until it is done and puts the windows in order at the end.
 * ArchiveOutputPath names the file when a folder is given, and SaveArchiveRecords chooses the
 * format by extension and turns workbook and memory errors into a reason.
 */
#include "ArchiveCommand.h"

#include "ArchiveWorkbookOutput.h"
#include "catalogue/Catalogue.h"
#include "catalogue/HistoryTexts.h"
#include "files/ReplaceFile.h"
#include "files/Utf8Path.h"
#include "service/ArchiveExport.h"
#include "service/StoredListing.h"
#include "spreadsheet/WorkbookError.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>

namespace kt41::cli {

namespace {

constexpr std::string_view kPartialMark = ".partial";

// A field is quoted only when it holds a comma, a quote or a line break, and inner quotes are
// doubled: a"b,c becomes "a""b,c".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

// With csv false the fields go in unchanged, as for the tab-separated output.
std::string Joined(const ArchiveRow& fields, char separator, bool csv) {
    std::string line;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) {
            line += separator;
        }
        line += csv ? CsvField(fields[k]) : fields[k];
    }
    return line;
}

std::string CsvLine(const ArchiveRow& fields) {
    return Joined(fields, ',', true) + "\r\n";
}

// The headings of columns 1..15 on one line each; the four 4-20 mA columns,
// which the grid heads by the unit alone, carry their input ("P1 P, МПа") so
// that a table read without the grid tells them apart.
ArchiveRow CsvHeadings(const catalogue::AnalogTypes& types) {
    // One heading per ArchiveRow field. The line breaks the grid uses are removed so that each
    // heading stays in one CSV cell. Column kArchiveFirstAnalogColumn gives input 1, and the three
    // after it give inputs 2 to 4.
    ArchiveRow headings;
    for (std::size_t k = 0; k < headings.size(); ++k) {
        const int column = int(k) + 1;
        std::string text = catalogue::ArchiveHeading(column, types);
        std::erase(text, '\n');
        const int input = column - catalogue::kArchiveFirstAnalogColumn + 1;
        if (input >= 1 && input <= 4) {
            text = catalogue::InputName(catalogue::TInputKind::Analog, input) + " " + text;
        }
        headings[k] = text;
    }
    return headings;
}

bool SaveCsv(const std::string& path, const catalogue::AnalogTypes& types,
             const std::vector<ArchiveRow>& rows, std::string& why) {
    // The whole table is built in memory and handed to ReplaceFile at once; a failure leaves its
    // reason in why.
    std::string text = CsvLine(CsvHeadings(types));
    for (const ArchiveRow& row : rows) {
        text += CsvLine(row);
    }
    return files::ReplaceFile(files::PathFromUtf8(path), text, &why);
}

} // namespace

bool IsWorkbookName(const std::string& path) {
    // The extension check ignores case: "A.XLSX" counts, and a path shorter than five characters
    // never does.
    std::string tail = path.size() >= 5 ? path.substr(path.size() - 5) : std::string();
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return tail == ".xlsx";
}

bool IsFolderName(const std::string& path) {
    std::error_code error;
    // A trailing slash counts as a folder even if none exists. is_directory with an error_code
    // does not throw, and an error counts as not a folder.
    return !path.empty() &&
           (path.back() == '/' || std::filesystem::is_directory(files::PathFromUtf8(path), error));
}

std::optional<std::string> ArchiveOutputPath(const Arguments& a, const std::string& templateFile,
                                             const ArchiveRead& read, std::string* refusal) {
    // A path that is not a folder is returned as given, without the existence check; --force only
    // guards generated names.
    if (!IsFolderName(a.File)) {
        return a.File;
    }
    const std::string name =
        service::ArchiveWorkbookName(files::Utf8FromPath(files::PathFromUtf8(templateFile).stem()),
                                     read.SerialNumber, read.Records);
    const std::string path = a.File.back() == '/' ? a.File + name : a.File + "/" + name;
    std::error_code error;
    // An error while checking counts as no file, so the generated path is used.
    if (!a.Force && std::filesystem::exists(files::PathFromUtf8(path), error)) {
        *refusal =
            "книга " + catalogue::QuotedLocation(path) + " уже есть; заменить её - с --force";
        return std::nullopt;
    }
    return path;
}

std::string PartialFileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A dot at or before the name's start lies in a folder name or begins the name, so
    // "out.d/data" takes the mark at its end, while "a/b.csv" gives "a/b.partial.csv".
    const std::size_t dot = path.rfind('.');
    // A name without an extension, or one that starts with its only dot
    // (".csv"), takes the mark at its end.
    if (dot == std::string::npos || dot <= nameStart) {
        return path + std::string(kPartialMark);
    }
    return path.substr(0, dot) + std::string(kPartialMark) + path.substr(dot);
}

ArchiveRead RunArchiveJob(service::ArchiveJob& job, const Arguments& a, const ArchiveOutput& io) {
    const bool toFile = !a.File.empty();
    // Tab-separated lines keep a record on one line; the files keep the breaks.
    const std::string lineBreak = toFile ? "\r\n" : " ";

    ArchiveRead read;
    // Each window's records, newest first; the windows in the order read.
    std::vector<ArchiveRead> byWindow;
    // Counts records found in all windows for the progress line.
    std::size_t rows = 0;
    while (!job.Done()) {
        if (io.Interrupt && io.Interrupt()) {
            job.Cancel(); // Ctrl+C stops the job between two steps
            break;
        }
        const std::optional<service::ArchiveStep> step = job.Step();
        if (!step) {
            // A step with no value only loops again; Done() alone ends the loop.
            continue;
        }
        // The vector grows to the step's window index, and windows with no records stay empty.
        if (byWindow.size() <= std::size_t(step->Window)) {
            byWindow.resize(std::size_t(step->Window) + 1);
        }
        if (step->Found) {
            ArchiveRead& part = byWindow[std::size_t(step->Window)];
            part.Records.push_back(step->Record);
            part.Rows.push_back(
                catalogue::ArchiveRecordTexts(step->Record, step->Types, ".", lineBreak));
            // The last found record's types stand until Finish reports the controller's own types.
            read.Types = step->Types;
            ++rows;
            if (!toFile) {
                // Printed lines appear as read and are flushed one by one, so their order can
                // differ from the final Records order.
                io.Out << ArchiveRowLine(part.Rows.back()) << '\n' << std::flush;
            }
        }
        if (io.ProgressLine) {
            // The carriage return rewrites one line, which gets a newline only once some read was
            // made.
            io.Err << "\rЧтение архива: " << job.ReadsDone() << " из " << job.TotalReads()
                   << ", записей: " << rows << std::flush;
        }
    }
    if (io.ProgressLine && job.ReadsDone() > 0) {
        io.Err << '\n';
    }
    read.Outcome = job.Finish();
    if (read.Outcome.ControllerTypes) {
        read.Types = *read.Outcome.ControllerTypes;
    }
    // Windows are joined last-read first, each keeping its own order, so Records and Rows stay
    // index-aligned.
    for (auto part = byWindow.rbegin(); part != byWindow.rend(); ++part) {
        read.Records.insert(read.Records.end(), part->Records.begin(), part->Records.end());
        read.Rows.insert(read.Rows.end(), part->Rows.begin(), part->Rows.end());
    }
    return read;
}

ArchiveRead ArchiveReadOf(const service::StoredListing& listing, std::string serialNumber,
                          bool toFile) {
    ArchiveRead read;
    read.Records = listing.Records;
    read.Types = listing.HeadingTypes();
    read.SerialNumber = std::move(serialNumber);
    const std::string lineBreak = toFile ? "\r\n" : " ";
    // Each record is rendered with its own Types entry, so listing.Types needs one entry per
    // record.
    for (std::size_t k = 0; k < listing.Records.size(); ++k) {
        read.Rows.push_back(
            catalogue::ArchiveRecordTexts(listing.Records[k], listing.Types[k], ".", lineBreak));
    }
    return read;
}

std::string ArchiveRowLine(const ArchiveRow& row) {
    return Joined(row, '\t', false);
}

bool SaveArchiveRecords(const std::string& path, const std::string& templateFile,
                        const ArchiveRead& read, std::string& why) {
    // Only WorkbookError and bad_alloc become a reason; other exceptions propagate. The CSV branch
    // is inside the try, so running out of memory while building its text is caught too.
    try {
        if (!IsWorkbookName(path)) {
            return SaveCsv(path, read.Types, read.Rows, why);
        }
        WriteArchiveWorkbookFile(files::PathFromUtf8(path), files::PathFromUtf8(templateFile),
                                 read.Records, read.Types, read.SerialNumber);
        return true;
    } catch (const spreadsheet::WorkbookError& error) {
        why = error.what();
        return false;
    } catch (const std::bad_alloc&) {
        why = "недостаточно памяти";
        return false;
    }
}

} // namespace kt41::cli
