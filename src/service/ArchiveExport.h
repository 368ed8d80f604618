#pragma once

#include "device/BlockCodec.h"
#include "device/Records.h"
#include "spreadsheet/ArchiveWorkbook.h"

#include <string>
#include <vector>

// What an archive export writes, made from the records of a read (the archive
// page's, kt41ctl archive's, or a stored history's) rather than from the
// texts of a grid: the GUI and the command line fill the same sheet.

namespace kt41::service {

// The value table of the archive grid's columns 0..14 (the notes are not part
// of it): the headers, then one row per record in the order given (newest
// first): the row number, the date as a date value (the grid's text when it
// is no calendar date), the hour as the text "07:00", the temperatures and
// the 4-20 mA values as numbers of the precision the grid shows (one decimal;
// two for pressure and flow, whole percent for a position), so that the
// workbook holds what the grid shows.
spreadsheet::ValueTable ArchiveValueTable(const std::vector<device::TArxRecord>& records,
                                          const device::AnalogTypes& types);

// The sheet of an export: the value table, the serial number (five digits)
// and the export's date as text, and the columns of position inputs.
spreadsheet::ArchiveSheet ArchiveSheetOf(const std::vector<device::TArxRecord>& records,
                                         const device::AnalogTypes& types, std::string serialNumber,
                                         std::string dateText);

// The name an export saves its workbook under: the template's name, " № ",
// the serial number and the period of the records, oldest to newest day,
// "Архив KT-41 № 04211 2026-12-05..2026-12-12.xlsx", so that exports of other
// periods, read from the controller or from the history alike, never share a
// name. Without records there is no period.
std::string ArchiveWorkbookName(const std::string& templateName, const std::string& serialNumber,
                                const std::vector<device::TArxRecord>& records);

} // namespace kt41::service
