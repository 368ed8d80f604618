#pragma once

#include <chrono>
#include <string>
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

// Rows of kTableColumns cells; row 0 holds the headers.
using ValueTable = std::vector<std::vector<Cell>>;

// The archive grid's columns that go into the workbook: all but the notes.
inline constexpr int kTableColumns = 15;

} // namespace kt41::spreadsheet
