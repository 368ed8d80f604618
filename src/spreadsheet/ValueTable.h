#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace kt41::spreadsheet {

// One cell of the table an archive export writes: a text, a number or a
// calendar date.
struct Cell {
    enum class Kind { Text, Number, Date };
    Kind What = Kind::Text;
    std::string Text;                // Kind::Text
    double Number = 0;               // Kind::Number
    std::chrono::year_month_day Day; // Kind::Date
};

inline Cell TextCell(std::string text) {
    Cell cell;
    cell.Text = std::move(text);
    return cell;
}

inline Cell NumberCell(double number) {
    Cell cell;
    cell.What = Cell::Kind::Number;
    cell.Number = number;
    return cell;
}

inline Cell DateCell(std::chrono::year_month_day day) {
    Cell cell;
    cell.What = Cell::Kind::Date;
    cell.Day = day;
    return cell;
}

// Rows of kTableColumns cells; row 0 holds the headers.
using ValueTable = std::vector<std::vector<Cell>>;

// The archive grid's columns that go into the workbook: all but the notes.
inline constexpr int kTableColumns = 15;

} // namespace kt41::spreadsheet
