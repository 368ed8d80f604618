// The export's sheet is made from the records. It must be, cell for cell, what
// the export made before, when it took the archive grid's texts and read them
// back: the grid's texts are made here with the user's decimal comma and read
// by the rules that export followed, and both sheets fill the delivered
// template.
#include "service/ArchiveExport.h"

#include "catalogue/ArchiveTexts.h"
#include "spreadsheet/ZipPackage.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kt41::service {
namespace {

using spreadsheet::Cell;
using spreadsheet::ValueTable;

// --- the export as it was: the grid's texts, read back ---------------------------

std::optional<std::chrono::year_month_day> GridDate(std::string_view text) {
    // The lambda reads two ASCII digits starting at at and gives 0..99, or nothing if either is
    // not a digit; for "12.12.26", two(6) gives 26.
    const auto two = [&](std::size_t at) -> std::optional<unsigned> {
        if (text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') {
            return std::nullopt;
        }
        return unsigned(text[at] - '0') * 10 + unsigned(text[at + 1] - '0');
    };
    // Only the exact dd.mm.yy shape is taken, so "123.12.26" (nine characters) stays text, as the
    // second test expects for row 9.
    if (text.size() != 8 || text[2] != '.' || text[5] != '.') {
        return std::nullopt;
    }
    const auto day = two(0);
    const auto month = two(3);
    const auto year = two(6);
    if (!day || !month || !year) {
        return std::nullopt;
    }
    // The two-digit year is placed in 2000..2099, so "26" becomes 2026; ok() then turns away dates
    // that do not exist, such as 31.02.26, and those cells keep their text.
    const std::chrono::year_month_day date{std::chrono::year(2000 + int(*year)),
                                           std::chrono::month(*month), std::chrono::day(*day)};
    return date.ok() ? std::optional(date) : std::nullopt;
}

// Only the first separator is turned into a point, so "1,2,3" becomes "1.2,3" and fails the end
// check; fixed format takes no exponent.
std::optional<double> GridNumber(std::string text, const std::string& separator) {
    if (const auto at = text.find(separator); at != std::string::npos) {
        text.replace(at, separator.size(), ".");
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // text.empty() is tested before text[0] is read; the whole text must be consumed, so "---" or
    // any trailing characters leave the cell as text.
    if (text.empty() || text[0] == '+' || error != std::errc() ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Rebuilds the sheet from the grid's texts: a heading row, then one row per record, in record
// order. Column 0 is the running number r + 1, column 1 a date when it parses, and column 2 the
// grid's text with ":00" added. Every other column becomes a number when its text reads back
// whole. Cells never overwritten keep the "---" text.
ValueTable TableFromGridTexts(const std::vector<device::TArxRecord>& records,
                              const device::AnalogTypes& types) {
    // The same separator is given to ArchiveRecordTexts and GridNumber, so reading back undoes the
    // decimal comma the grid wrote: "0,57" is read as 0.57.
    const std::string separator = ",";
    Cell blank;
    blank.Text = "---";
    ValueTable table(records.size() + 1, std::vector<Cell>(spreadsheet::kTableColumns, blank));
    for (int c = 0; c < spreadsheet::kTableColumns; ++c) {
        table[0][std::size_t(c)].Text = catalogue::ArchiveHeading(c, types);
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
        const auto texts = catalogue::ArchiveRecordTexts(records[r], types, separator, "\n");
        // The running number is put in front so that row[c] lines up with sheet column c; the
        // record's own texts begin at column 1.
        std::vector<std::string> row{std::to_string(r + 1)};
        row.insert(row.end(), texts.begin(), texts.end());
        for (int c = 0; c < spreadsheet::kTableColumns; ++c) {
            const std::string& text = row[std::size_t(c)];
            Cell& cell = table[r + 1][std::size_t(c)];
            cell.Text = text;
            if (c == 1) {
                if (const auto day = GridDate(text)) {
                    cell.What = Cell::Kind::Date;
                    cell.Day = *day;
                }
            } else if (c == 2) {
                // Column 2 is never made a number: it stays text, with ":00" appended, so that it
                // reads "01:00", as the export's sheet gives it.
                cell.Text = text + ":00";
            } else if (const auto number = GridNumber(text, separator)) {
                cell.What = Cell::Kind::Number;
                cell.Number = *number;
            }
        }
    }
    return table;
}

// --- the records ------------------------------------------------------------------

device::TArxRecord Record(int day, int month, int hour, float base, std::uint16_t events) {
    device::TArxRecord record;
    record.Day = std::uint16_t(day);
    record.Month = std::uint16_t(month);
    // The year is always 26, so every valid date lands in 2026.
    record.Year = 26;
    record.Hour = std::uint16_t(hour);
    for (std::size_t k = 0; k < record.Temp.size(); ++k) {
        // As the controller's words decode: tenths of a degree.
        record.Temp[k] = float(std::int16_t(std::lround(base * 10) - 37 * int(k))) / 10.0f;
    }
    // Only the first status word varies between records; the other three are always zero.
    record.Status = {events, 0, 0, 0};
    return record;
}

// A read of eleven hours with four of them missing (no record), across
// midnight, with negative temperatures, an alarm, inputs of every type and
// the extremes of their words, and records whose date is no calendar date.
std::vector<device::TArxRecord> ReadWithMissingHours(const device::AnalogTypes& types) {
    std::vector<device::TArxRecord> records{
        Record(12, 12, 2, 21.5f, 0),   Record(12, 12, 1, -3.5f, 0x0001),
        Record(11, 12, 23, 0.0f, 0),   Record(11, 12, 20, 99.9f, 0x8000),
        Record(11, 12, 18, -40.0f, 0), Record(11, 12, 17, 12.3f, 0),
        Record(31, 2, 16, 5.0f, 0),    Record(5, 13, 15, 5.0f, 0),
        Record(123, 12, 14, 5.0f, 0),
    };
    // words[r][k] is input k of record r; each row is scaled below by the type of its input.
    const std::uint16_t words[][4] = {
        {0, 0, 0, 0}, {45, 57, 1, 65535}, {1234, 100, 9999, 3}, {65535, 65535, 65535, 65535},
        {1, 1, 1, 1}, {999, 5, 1005, 42}, {0, 0, 0, 0},         {7, 7, 7, 7},
        {8, 8, 8, 8}};
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (std::size_t k = 0; k < 4; ++k) {
            // As DecodeArchiveRecord scales them.
            const bool hundredths = types[k] == 1 || types[k] == 2;
            records[r].Analog[k] = float(words[r][k]) / (hundredths ? 100.0f : 1.0f);
        }
    }
    return records;
}

std::string DeliveredTemplate() {
    const std::filesystem::path path =
        std::filesystem::path(KT41_SOURCE_DATA_DIR) / "Шаблоны_Архива" / "Шаблон Orvald.xltx";
    // A missing file gives an empty string, which the first test's ASSERT_FALSE stops on.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Cells must agree on kind first; after that, only the field that kind uses is compared, so a
// Number cell's Text may differ. Numbers must be bitwise equal.
void ExpectSameCells(const ValueTable& before, const ValueTable& after) {
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t r = 0; r < before.size(); ++r) {
        ASSERT_EQ(after[r].size(), before[r].size()) << "row " << r;
        for (std::size_t c = 0; c < before[r].size(); ++c) {
            const Cell& a = before[r][c];
            const Cell& b = after[r][c];
            SCOPED_TRACE("row " + std::to_string(r) + ", column " + std::to_string(c));
            ASSERT_EQ(b.What, a.What) << a.Text;
            switch (a.What) {
            case Cell::Kind::Text:
                EXPECT_EQ(b.Text, a.Text);
                break;
            case Cell::Kind::Number:
                EXPECT_EQ(b.Number, a.Number) << "exactly, not nearly";
                break;
            case Cell::Kind::Date:
                EXPECT_EQ(b.Day, a.Day);
                break;
            }
        }
    }
}

TEST(ArchiveExport, TheWorkbookOfAReadWithMissingHoursIsCellForCellAsBefore) {
    const std::string bytes = DeliveredTemplate();
    ASSERT_FALSE(bytes.empty());
    // The third set includes type 7, which is scaled in whole units and is not a position input.
    const device::AnalogTypes typeSets[] = {{0, 1, 2, 0}, {1, 1, 1, 1}, {2, 0, 7, 1}};
    for (const device::AnalogTypes& types : typeSets) {
        SCOPED_TRACE(std::to_string(types[0]) + std::to_string(types[1]) +
                     std::to_string(types[2]) + std::to_string(types[3]));
        const auto records = ReadWithMissingHours(types);

        spreadsheet::ArchiveSheet before;
        before.Table = TableFromGridTexts(records, types);
        before.SerialNumber = "04321";
        before.DateText = "12.12.2026";
        for (std::size_t k = 0; k < 4; ++k) {
            // Only inputs of type 0 are position inputs.
            before.PositionInputs[k] = types[k] == 0;
        }
        const spreadsheet::ArchiveSheet after =
            ArchiveSheetOf(records, types, "04321", "12.12.2026");
        ExpectSameCells(before.Table, after.Table);
        EXPECT_EQ(after.PositionInputs, before.PositionInputs);

        // Both sheets fill the same template bytes. The listed package parts are then compared as
        // whole strings.
        spreadsheet::ZipPackage old(spreadsheet::FillArchiveTemplate(bytes, before));
        spreadsheet::ZipPackage now(spreadsheet::FillArchiveTemplate(bytes, after));
        for (const char* part : {"xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/workbook.xml",
                                 "[Content_Types].xml"}) {
            EXPECT_EQ(now.Read(part), old.Read(part)) << part;
        }
    }
}

TEST(ArchiveExport, TheSheetHoldsWhatTheGridShows) {
    const device::AnalogTypes types{0, 1, 2, 0};
    const auto records = ReadWithMissingHours(types);
    const ValueTable table = ArchiveValueTable(records, types);
    ASSERT_EQ(table.size(), records.size() + 1);
    EXPECT_EQ(table[0][0].Text, "№\nп/п");
    EXPECT_EQ(table[0][12].Text, "P, \nМПа");
    // The second record: row 2, 12 December 2026 01:00, -3.5 °C, pressure 0.57.
    EXPECT_EQ(table[2][0].Number, 2.0);
    EXPECT_EQ(table[2][1].What, Cell::Kind::Date);
    EXPECT_EQ(table[2][1].Day, std::chrono::year(2026) / 12 / 12);
    EXPECT_EQ(table[2][2].Text, "01:00");
    EXPECT_EQ(table[2][3].Number, -3.5);
    EXPECT_EQ(table[2][12].Number, 0.57);
    EXPECT_EQ(table[2][11].Number, 45.0); // a position, whole percent
    // No calendar date: the grid's text stays.
    EXPECT_EQ(table[7][1].What, Cell::Kind::Text);
    EXPECT_EQ(table[7][1].Text, "31.02.26");
    EXPECT_EQ(table[9][1].Text, "123.12.26");
}

} // namespace
} // namespace kt41::service
