/*
 * Reads the first template sheet's XML, lets cells be found or created by row and column, writes
 * text, numbers and styles into them, and gives the XML back. On loading, every row and cell whose
 * position is left out gets an explicit r attribute, and each row is indexed in rows_ by its
 * number. Later lookups depend on this: Row and Cell find and insert nodes by those numbers,
 * keeping rows and cells in ascending order. The used range (firstRow_ to lastColumn_) grows with
 * each cell seen or created, and Xml writes it into the dimension element before saving.
 */
#include "Worksheet.h"
#include "PackageLimits.h"
#include "PartXml.h"
#include "WorkbookError.h"

#include "files/Utf8Path.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <sstream>

namespace kt41::spreadsheet {

namespace {

// Every refusal of this sheet starts with this reason.
const std::string kDamaged = "первый лист шаблона повреждён";

// The column of a reference "K2" (11); 0 when it has no letters. A column
// past XFD, the format's last, gives kMaxColumn + 1 (the letters stop
// counting there, so no number of them overflows).
int ColumnOf(const char* reference) {
    // Letters are read as a base-26 number with digits 1..26: "AB" gives 1, then 1*26+2 = 28.
    // Reading stops at the first character that is not an uppercase letter, so "K2" gives 11 and a
    // lowercase "k2" gives 0.
    int column = 0;
    for (; *reference >= 'A' && *reference <= 'Z'; ++reference) {
        column = column * 26 + (*reference - 'A' + 1);
        // Returning at once caps the value, so a long run of letters cannot overflow an int.
        if (column > kMaxColumn) {
            return kMaxColumn + 1;
        }
    }
    return column;
}

// The row number of a row's r attribute: a whole number 1..kMaxRow, nothing
// else.
std::optional<int> RowNumber(const char* text) {
    int row = 0;
    const char* end = text + std::strlen(text);
    // The whole text must be the number: "12a" stops early and fails the last != end test, "-3"
    // and "0" fail the range, and "+3", a leading space or a value beyond int fail from_chars.
    const auto [last, error] = std::from_chars(text, end, row);
    if (error != std::errc() || last != end || row < 1 || row > kMaxRow) {
        return std::nullopt;
    }
    return row;
}

// At most a few characters of a text from the template, for a reason.
std::string Quoted(const char* text) {
    constexpr std::size_t kQuotedBytes = 24;
    std::string quoted = files::Utf8Prefix(text, kQuotedBytes);
    // The ellipsis is added only when the prefix is shorter than the whole text in bytes.
    return quoted.size() < std::strlen(text) ? quoted + "…" : quoted;
}

[[noreturn]] void OutsideTheSheet(const std::string& what) {
    throw WorkbookError(kDamaged + ": " + what + " вне листа (строки 1..1048576, столбцы A..XFD)");
}

// Leading or trailing spaces, newlines and tabs are kept only when the t element carries
// xml:space="preserve".
bool NeedsPreservedSpace(const std::string& text) {
    return !text.empty() && (text.front() == ' ' || text.back() == ' ' ||
                             text.find_first_of("\n\t") != std::string::npos);
}

} // namespace

Worksheet::Worksheet(const std::string& xml)
    : document_(ParsePart(xml, "первый лист шаблона", kDamaged)) {
    sheetData_ = document_.child("worksheet").child("sheetData");
    if (!sheetData_) {
        throw WorkbookError(kDamaged);
    }
    // Rows and cells may leave out their position; they then follow the one
    // before. Every row and cell gets it written, so that new ones can be put
    // in their place. Positions outside the sheet are refused: a reader
    // refuses such a workbook.
    int previousRow = 0;
    for (pugi::xml_node row : sheetData_.children("row")) {
        const pugi::xml_attribute position = row.attribute("r");
        const std::optional<int> r =
            position ? RowNumber(position.value()) : std::optional<int>(previousRow + 1);
        if (!r) {
            OutsideTheSheet("строка «" + Quoted(position.value()) + "»");
        }
        // Only an implicit position can get here, because RowNumber already caps explicit ones. An
        // example is a row without r after row kMaxRow.
        if (*r > kMaxRow) {
            OutsideTheSheet("строка после " + std::to_string(previousRow));
        }
        if (!position) {
            row.append_attribute("r").set_value(*r);
        }
        // operator[] replaces the entry, so a later row with an already seen number takes its
        // place in rows_.
        rows_[*r] = row;
        previousRow = *r;
        int previousColumn = 0;
        for (pugi::xml_node cell : row.children("c")) {
            // A missing r reads as "", and an r with no letters such as "12" gives 0. Both cases
            // are numbered as implicit below.
            int c = ColumnOf(cell.attribute("r").as_string());
            if (c > kMaxColumn) {
                OutsideTheSheet("ячейка «" + Quoted(cell.attribute("r").as_string()) + "»");
            }
            // A cell without a usable column follows the one before: after C5, such a cell becomes
            // D5.
            if (c == 0) {
                c = previousColumn + 1;
                if (c > kMaxColumn) {
                    OutsideTheSheet("ячейка после " + Reference(*r, previousColumn));
                }
                if (cell.attribute("r")) {
                    // The old attribute is removed so that the new one can be prepended and r
                    // stays the first attribute.
                    cell.remove_attribute("r");
                }
                cell.prepend_attribute("r").set_value(Reference(*r, c).c_str());
            }
            previousColumn = c;
            // A value of 0 means no cell has been seen yet. Rows without cells do not widen the
            // range.
            firstRow_ = firstRow_ == 0 ? *r : std::min(firstRow_, *r);
            lastRow_ = std::max(lastRow_, *r);
            firstColumn_ = firstColumn_ == 0 ? c : std::min(firstColumn_, c);
            lastColumn_ = std::max(lastColumn_, c);
        }
    }
}

// This is bijective base 26. For column 28, (27 % 26) gives 'B' and c becomes 27 / 26 = 1, which
// gives 'A', so Reference(2, 28) is "AB2". Reference(2, 11) is "K2".
std::string Worksheet::Reference(int row, int column) {
    std::string letters;
    for (int c = column; c > 0; c = (c - 1) / 26) {
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    }
    return letters + std::to_string(row);
}

pugi::xml_node Worksheet::Row(int row) {
    if (const auto found = rows_.find(row); found != rows_.end()) {
        return found->second;
    }
    // A missing row is put before the first row with a higher number, so sheetData stays sorted.
    // With rows 2 and 5 present, Row(3) goes before row 5.
    const auto next = rows_.upper_bound(row);
    pugi::xml_node node = next == rows_.end() ? sheetData_.append_child("row")
                                              : sheetData_.insert_child_before("row", next->second);
    node.append_attribute("r").set_value(row);
    rows_[row] = node;
    return node;
}

// Unlike Cell, this creates nothing: it returns a null node when the row or cell is absent, and
// Style then reads 0.
pugi::xml_node Worksheet::FindCell(int row, int column) const {
    const auto found = rows_.find(row);
    if (found == rows_.end()) {
        return {};
    }
    for (pugi::xml_node cell : found->second.children("c")) {
        if (ColumnOf(cell.attribute("r").as_string()) == column) {
            return cell;
        }
    }
    return {};
}

pugi::xml_node Worksheet::Cell(int row, int column) {
    pugi::xml_node rowNode = Row(row);
    pugi::xml_node cell;
    // Cells are taken to be in column order: the first match is returned, and a new cell goes
    // before the first cell past the column.
    for (pugi::xml_node existing : rowNode.children("c")) {
        const int c = ColumnOf(existing.attribute("r").as_string());
        if (c == column) {
            return existing;
        }
        if (c > column) {
            cell = rowNode.insert_child_before("c", existing);
            break;
        }
    }
    if (!cell) {
        cell = rowNode.append_child("c");
    }
    // Only a new cell gets here, because an existing one was returned above.
    cell.append_attribute("r").set_value(Reference(row, column).c_str());
    // The row's column span is a reading hint that a new cell may outgrow.
    rowNode.remove_attribute("spans");
    firstRow_ = firstRow_ == 0 ? row : std::min(firstRow_, row);
    lastRow_ = std::max(lastRow_, row);
    firstColumn_ = firstColumn_ == 0 ? column : std::min(firstColumn_, column);
    lastColumn_ = std::max(lastColumn_, column);
    return cell;
}

int Worksheet::Style(int row, int column) const {
    return FindCell(row, column).attribute("s").as_int(0);
}

void Worksheet::SetStyle(int row, int column, int style) {
    pugi::xml_node cell = Cell(row, column);
    pugi::xml_attribute s = cell.attribute("s");
    if (!s) {
        // Placing s right after r keeps the attribute order of existing cells.
        s = cell.insert_attribute_after("s", cell.attribute("r"));
    }
    s.set_value(style);
}

// Removes the type and every child (value, formula, inline string) but keeps r and s, so the
// cell's style survives a new value.
pugi::xml_node Worksheet::ClearedValue(int row, int column) {
    pugi::xml_node cell = Cell(row, column);
    cell.remove_attribute("t");
    while (cell.first_child()) {
        cell.remove_child(cell.first_child());
    }
    return cell;
}

void Worksheet::SetText(int row, int column, const std::string& text) {
    pugi::xml_node cell = ClearedValue(row, column);
    // Empty text leaves the cell present but blank, with its style.
    if (text.empty()) {
        return;
    }
    // Inline strings carry the text in the cell itself, so no shared string table is needed.
    cell.append_attribute("t").set_value("inlineStr");
    pugi::xml_node t = cell.append_child("is").append_child("t");
    if (NeedsPreservedSpace(text)) {
        t.append_attribute("xml:space").set_value("preserve");
    }
    t.text().set(text.c_str());
}

void Worksheet::SetNumber(int row, int column, double value) {
    pugi::xml_node cell = ClearedValue(row, column);
    char digits[32];
    // to_chars writes the shortest text that reads back as the same double, with a point whatever
    // the locale: 21.5 becomes "21.5".
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    cell.append_child("v").text().set(std::string(digits, result.ptr).c_str());
}

void Worksheet::UpdateDimension() {
    pugi::xml_node dimension = document_.child("worksheet").child("dimension");
    // A sheet without a dimension element gets none. lastRow_ of 0 means there are no cells to
    // describe.
    if (!dimension || lastRow_ == 0) {
        return;
    }
    const std::string first = Reference(firstRow_, firstColumn_);
    const std::string last = Reference(lastRow_, lastColumn_);
    // With cells from B2 to K14, ref becomes "B2:K14".
    dimension.attribute("ref")
        ? dimension.attribute("ref").set_value((first + ":" + last).c_str())
        : dimension.append_attribute("ref").set_value((first + ":" + last).c_str());
}

std::string Worksheet::Xml() {
    UpdateDimension();
    std::ostringstream out;
    // format_raw adds no indentation, so no whitespace enters the cells' text.
    document_.save(out, "", pugi::format_raw);
    return out.str();
}

} // namespace kt41::spreadsheet
