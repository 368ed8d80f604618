/*
 * Builds the texts of the archive table: each column's heading, each record's cells as strings,
 * and the notes drawn from the record's four status words. Numbers go through std::to_chars, so
 * the output does not depend on the C locale. The caller chooses the decimal separator and the
 * line break, so the same texts serve different displays.
 */
#include "ArchiveTexts.h"

#include "EventTable.h"
#include "InputTypes.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kt41::catalogue {

namespace {

// value with `decimals` digits after the separator, independent of the C locale.
std::string Fixed(float value, int decimals, std::string_view separator) {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // If conversion fails, the cell reads "0". Otherwise the '.' is swapped for the separator: 3.5
    // with 1 decimal and "," gives "3,5".
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0");
    if (const auto point = text.find('.'); point != std::string::npos) {
        text.replace(point, 1, separator);
    }
    return text;
}

std::string TwoDigits(unsigned value) {
    char buffer[16];
    // A value such as 7 becomes "07"; a value above 99 keeps all its digits.
    std::snprintf(buffer, sizeof buffer, "%02u", value);
    return buffer;
}

} // namespace

// The listed cases are checked first, so columns 9 and 10 never reach the range checks below.
// Examples: column 5 gives "Т3, °C" and column 10 gives "Тздн 2, °C". A column outside every range
// gets an empty heading.
std::string ArchiveHeading(int column, const AnalogTypes& types) {
    switch (column) {
    case 0:
        return "№\nп/п";
    case 1:
        return "Дата  (Дн.Мс.Год)";
    case 2:
        return "Час";
    case 9:
    case 10:
        return "Тздн " + std::to_string(column - 8) + ", °C";
    case kArchiveNotesColumn:
        return "Примечание";
    default:
        break;
    }
    if (column >= 3 && column <= 8) {
        return "Т" + std::to_string(column - 2) + ", °C";
    }
    if (column >= kArchiveFirstAnalogColumn && column < kArchiveNotesColumn) {
        // A type no input setting produces is headed as a position.
        const int type = types[std::size_t(column - kArchiveFirstAnalogColumn)];
        return InputTypeHeading(InputTypeOf(type) != nullptr ? type : 0, "\n");
    }
    return {};
}

std::string ArchiveNotesText(std::span<const std::uint16_t, 4> status, std::string_view lineBreak) {
    std::string text;
    // Each active event is written as "kind: description;", with events separated by lineBreak.
    for (const TEventText& event : ActiveEvents(status)) {
        if (!text.empty()) {
            text += lineBreak;
        }
        text.append(event.Kind).append(": ").append(event.Description).append(";");
    }
    return text;
}

std::array<std::string, kArchiveColumnCount - 1>
ArchiveRecordTexts(const device::TArxRecord& record, const AnalogTypes& types,
                   std::string_view decimalSeparator, std::string_view lineBreak) {
    // Text index = column − 1, since column 0 (the row number) has no text here. Index 0 holds the
    // date, 1 the hour, 2 onward the temperatures, 10 onward the analog values and 14 the notes.
    std::array<std::string, kArchiveColumnCount - 1> texts;
    texts[0] = TwoDigits(record.Day) + "." + TwoDigits(record.Month) + "." + TwoDigits(record.Year);
    texts[1] = TwoDigits(record.Hour);
    for (std::size_t k = 0; k < record.Temp.size(); ++k) {
        texts[2 + k] = Fixed(record.Temp[k], 1, decimalSeparator);
    }
    for (std::size_t k = 0; k < record.Analog.size(); ++k) {
        const float value = record.Analog[k];
        // A type with 2 decimals is shown fixed to 2 places. Any other type is truncated toward
        // zero, so -3.7 becomes "-3".
        texts[10 + k] = AnalogDecimals(types[k]) == 2
                            ? Fixed(value, 2, decimalSeparator)
                            : std::to_string((long long)std::trunc(value));
    }
    texts[14] = ArchiveNotesText(record.Status, lineBreak);
    return texts;
}

} // namespace kt41::catalogue
