/*
 * Builds an archive export from decoded records: the cell table, the sheet around it and the
 * workbook's file name. ArchiveValueTable fills a header row and then one row per record, with
 * numbers rounded as the grid shows them. ArchiveSheetOf wraps that table with the serial number,
 * the date text and per-input position flags. ArchiveWorkbookName scans the same records for their
 * earliest and latest calendar days.
 */
#include "ArchiveExport.h"

#include "catalogue/ArchiveTexts.h"
#include "catalogue/InputTypes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

namespace kt41::service {

namespace {

using spreadsheet::Cell;
using spreadsheet::NumberCell;
using spreadsheet::TextCell;

constexpr int kDateColumn = 1;
constexpr int kHourColumn = 2;
constexpr int kFirstTemperatureColumn = 3;

// A value at the precision the grid shows it: `decimals` (0 to 2) after the
// point, a whole value cut toward zero.
double Shown(float value, int decimals) {
    // Whole values are cut toward zero, not rounded: 57.9 becomes 57 and -3.7 becomes -3.
    if (decimals == 0) {
        return std::trunc(double(value));
    }
    // Other precisions round half away from zero at the scale: 21.46 with one decimal is
    // round(214.6) / 10 = 21.5.
    const double scale = std::pow(10.0, decimals);
    return std::round(double(value) * scale) / scale;
}

// The record's date: a calendar date of the controller's century, or the
// grid's text ("dd.mm.yy") when the record's fields make none.
Cell DateCell(const device::TArxRecord& record, const std::string& gridText) {
    using namespace std::chrono;
    // The year field is read as 20yy: Year 26, Month 12, Day 5 gives 2026-12-05.
    const year_month_day day{year(2000 + int(record.Year)), month(record.Month),
                             std::chrono::day(record.Day)};
    // Fields above 99, or a date the calendar lacks such as 31 February, keep the grid's text
    // instead of a date value.
    if (record.Year > 99 || record.Month > 99 || record.Day > 99 || !day.ok()) {
        return TextCell(gridText);
    }
    return spreadsheet::DateCell(day);
}

std::optional<std::chrono::year_month_day> CalendarDay(const device::TArxRecord& record) {
    using namespace std::chrono;
    const year_month_day day{year(2000 + int(record.Year)), month(record.Month),
                             std::chrono::day(record.Day)};
    // Records without a real calendar day are left out of the file name's period.
    if (record.Year > 99 || !day.ok()) {
        return std::nullopt;
    }
    return day;
}

std::string IsoDay(const std::chrono::year_month_day& day) {
    // Sixteen bytes hold the ten characters of yyyy-mm-dd and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(day.year()), unsigned(day.month()),
                  unsigned(day.day()));
    return text;
}

} // namespace

std::string ArchiveWorkbookName(const std::string& templateName, const std::string& serialNumber,
                                const std::vector<device::TArxRecord>& records) {
    std::optional<std::chrono::year_month_day> first, last;
    // Records may come in any order, so min and max find the period instead of the first and last
    // record.
    for (const device::TArxRecord& record : records) {
        if (const auto day = CalendarDay(record)) {
            first = first ? std::min(*first, *day) : *day;
            last = last ? std::max(*last, *day) : *day;
        }
    }
    std::string name = templateName + " № " + serialNumber;
    // With no dated record the name is only the template, "№" and the serial, such as "Archive №
    // 04211.xlsx".
    if (first) {
        name += " " + IsoDay(*first) + ".." + IsoDay(*last);
    }
    return name + ".xlsx";
}

spreadsheet::ValueTable ArchiveValueTable(const std::vector<device::TArxRecord>& records,
                                          const device::AnalogTypes& types) {
    // Every cell starts as "---" and is then filled.
    constexpr int kColumns = spreadsheet::kTableColumns;
    // The table has one header row plus one row per record, and any cell a record does not fill
    // keeps "---".
    spreadsheet::ValueTable table(records.size() + 1, std::vector<Cell>(kColumns, TextCell("---")));
    for (int column = 0; column < kColumns; ++column) {
        table[0][std::size_t(column)] = TextCell(catalogue::ArchiveHeading(column, types));
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
        const device::TArxRecord& record = records[r];
        // The grid's texts, for the date and the hour that are kept as texts.
        const auto texts = catalogue::ArchiveRecordTexts(record, types, ".", " ");
        std::vector<Cell>& row = table[r + 1];
        // Row numbers start at 1 and follow the order of the records.
        row[0] = NumberCell(double(r + 1));
        row[kDateColumn] = DateCell(record, texts[0]);
        row[kHourColumn] = TextCell(texts[1] + ":00");
        for (std::size_t k = 0; k < record.Temp.size(); ++k) {
            row[kFirstTemperatureColumn + k] = NumberCell(Shown(record.Temp[k], 1));
        }
        for (std::size_t k = 0; k < record.Analog.size(); ++k) {
            // Each 4-20 mA value takes the decimals its input's type calls for.
            row[catalogue::kArchiveFirstAnalogColumn + k] =
                NumberCell(Shown(record.Analog[k], catalogue::AnalogDecimals(types[k])));
        }
    }
    return table;
}

spreadsheet::ArchiveSheet ArchiveSheetOf(const std::vector<device::TArxRecord>& records,
                                         const device::AnalogTypes& types, std::string serialNumber,
                                         std::string dateText) {
    spreadsheet::ArchiveSheet sheet;
    sheet.Table = ArchiveValueTable(records, types);
    sheet.SerialNumber = std::move(serialNumber);
    sheet.DateText = std::move(dateText);
    for (std::size_t input = 0; input < types.size(); ++input) {
        // An input whose type code is 0 is flagged as a position input.
        sheet.PositionInputs[input] = types[input] == 0;
    }
    return sheet;
}

} // namespace kt41::service
