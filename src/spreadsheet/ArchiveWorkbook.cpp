/*
 * Fills a workbook template's first sheet with an archive table and saves the result as a
 * workbook. FillArchiveTemplate opens the bytes as a Workbook and reads the sample number formats
 * before any cell is written. It then writes the serial number, the table and the signature row,
 * styling each cell through CellStyles::Derive. WriteArchiveWorkbook reads the template within
 * kMaxTemplateBytes, fills it in memory and only then replaces the target file.
 */
#include "ArchiveWorkbook.h"
#include "Workbook.h"
#include "WorkbookError.h"

#include "PackageLimits.h"

#include "files/ReadFile.h"
#include "files/ReplaceFile.h"
#include "files/Utf8Path.h"

#include <optional>
#include <utility>

namespace kt41::spreadsheet {

namespace {

// Rows and columns are 1-based, so B11 is row 11, column 2.
constexpr int kSerialRow = 2;
constexpr int kSerialColumn = 11; // K
constexpr int kFirstRow = 11;
constexpr int kFirstColumn = 2;       // B
constexpr int kDateColumn = 3;        // C
constexpr int kHourColumn = 4;        // D
constexpr int kFirstInputColumn = 13; // M: 4-20 mA input 1
constexpr int kSignatureColumn = 11;  // K
constexpr int kSignatureRowOffset = 14;
// A workbook's format code always writes the decimal point as "."; the
// spreadsheet program shows it with the user's separator.
constexpr const char* kTwoDecimals = "0.00";

// The template's bytes; only a regular file of a template's size is read.
std::string ReadTemplate(const std::filesystem::path& path) {
    // On failure, the error names the path and the reason ReadRegularFile gave.
    std::string why;
    std::optional<std::string> bytes = files::ReadRegularFile(path, kMaxTemplateBytes, why);
    if (!bytes) {
        throw WorkbookError("шаблон " + files::Utf8FromPath(path) + " не открывается: " + why);
    }
    return std::move(*bytes);
}

} // namespace

std::string FillArchiveTemplate(const std::string& templateBytes, const ArchiveSheet& data) {
    Workbook book(templateBytes);
    Worksheet& sheet = book.FirstSheet();
    CellStyles& styles = book.Styles();

    // These are read before the table is written, because B11, C12 and D12 are table cells whose
    // styles the loop replaces.
    const std::string positionFormat = styles.FormatCode(sheet.Style(11, 2));
    const std::string dateFormat = styles.FormatCode(sheet.Style(12, 3));
    const std::string hourFormat = styles.FormatCode(sheet.Style(12, 4));

    sheet.SetText(kSerialRow, kSerialColumn, data.SerialNumber);

    const int rowCount = int(data.Table.size());
    for (int r = 0; r < rowCount; ++r) {
        const int row = kFirstRow + r;
        for (int c = 0; c < kTableColumns; ++c) {
            const int column = kFirstColumn + c;
            // Short rows are padded with empty text cells, so borders run across all of B..P;
            // cells past the 15th are ignored.
            const Cell& cell = c < int(data.Table[r].size()) ? data.Table[r][c] : Cell{};
            switch (cell.What) {
            case Cell::Kind::Text:
                sheet.SetText(row, column, cell.Text);
                break;
            case Cell::Kind::Number:
                sheet.SetNumber(row, column, cell.Number);
                break;
            case Cell::Kind::Date:
                sheet.SetNumber(row, column, book.DateSerial(cell.Day));
                break;
            }
            CellStyles::Change change;
            change.ThinBorders = true;
            change.Centred = true;
            change.Wrapped = r == 0;
            // C and D take the sampled date and hour formats. M..P take B11's format when
            // PositionInputs[column-13] is set (N checks index 1); otherwise they get "0.00" like
            // E..L. B keeps its own format.
            if (column == kDateColumn) {
                change.FormatCode = dateFormat;
            } else if (column == kHourColumn) {
                change.FormatCode = hourFormat;
            } else if (column >= kFirstInputColumn &&
                       data.PositionInputs[std::size_t(column - kFirstInputColumn)]) {
                change.FormatCode = positionFormat;
            } else if (column > kHourColumn) {
                change.FormatCode = kTwoDecimals;
            }
            sheet.SetStyle(row, column, styles.Derive(sheet.Style(row, column), change));
        }
    }

    // One header and 30 records (RC 31) fill rows 11..41, so the signature row is 45 and rows
    // 42..44 stay empty.
    const int signatureRow = rowCount + kSignatureRowOffset;
    sheet.SetText(signatureRow, kSignatureColumn, std::string(kSignatureText));
    sheet.SetText(signatureRow, kFirstColumn, "Дата:");
    sheet.SetText(signatureRow, kDateColumn, data.DateText);
    CellStyles::Change centred;
    centred.Centred = true;
    for (int column : {kFirstColumn, kDateColumn}) {
        sheet.SetStyle(signatureRow, column,
                       styles.Derive(sheet.Style(signatureRow, column), centred));
    }
    return book.SaveAsWorkbook();
}

void WriteArchiveWorkbook(const std::filesystem::path& templateFile,
                          const std::filesystem::path& workbook, const ArchiveSheet& sheet) {
    const std::string bytes = FillArchiveTemplate(ReadTemplate(templateFile), sheet);
    std::string why;
    if (!files::ReplaceFile(workbook, bytes, &why)) {
        throw WorkbookError("книга " + files::Utf8FromPath(workbook) + " не записана: " + why);
    }
}

} // namespace kt41::spreadsheet
