/*
 * Supplies the reference values and prompt texts of the thermometer and pressure calibrations. The
 * resistor values are kept once, in hundredths of an ohm, so ReferenceResistance and
 * TermPromptLines read the same table entry through the same index helpers. Type and point numbers
 * outside the known ones fall back to the first row or point instead of reaching past the table.
 */
#include "CalibrationTexts.h"

#include "TextRules.h"

#include <cmath>

namespace kt41::catalogue {

namespace {

constexpr const char* kPressAnyKey = "нажмите любую клавишу";

// The reference resistors in hundredths of an ohm, by thermometer type and
// point.
constexpr int kResistanceHundredths[2][2] = {{9216, 14607}, {9204, 14679}};

// Only 1 picks the second row. Every other type, negative or large, gives row 0, so the table
// index stays 0 or 1.
int TypeIndex(int thermometerType) {
    return thermometerType == 1 ? 1 : 0;
}

// Only 2 picks the second point. Points 0, 1, 3 and any other value mean point 1 (-20 °C, 4 mA).
int PointIndex(int point) {
    return point == 2 ? 1 : 0;
}

} // namespace

// Divides the stored hundredths by 100.0. For example, type 0, point 2 reads 14607 and returns
// 146.07 ohms.
double ReferenceResistance(int thermometerType, int point) {
    return kResistanceHundredths[TypeIndex(thermometerType)][PointIndex(point)] / 100.0;
}

double ReferenceCurrent(int point) {
    return PointIndex(point) == 1 ? 20.0 : 4.0;
}

const std::vector<std::string>& ThermometerChoiceTexts() {
    static const std::vector<std::string> texts{"        Pt100 W100=1.38",
                                                "        Pt100 W100=1.39        "};
    return texts;
}

std::vector<std::string> TermPromptLines(int thermometerType, int point) {
    // The first three T letters are Cyrillic, the last three Latin.
    const bool first = PointIndex(point) == 0;
    // Passes the integer hundredths and the divisor 100 to FormatScaled with a comma, so the
    // prompt shows the same table value that ReferenceResistance returns.
    const std::string resistance = FormatScaled(
        kResistanceHundredths[TypeIndex(thermometerType)][PointIndex(point)], 100, ",");
    return {"Установите значение сопротивления ",
            "R1 = " + resistance + " Ом",
            "",
            "соответствующее температурам",
            first ? "Т1, Т2, Т3, T4, T5, T6 = -20,00 °C" : "Т1, Т2, Т3, T4, T5, T6 = 120,00 °C",
            "и",
            kPressAnyKey};
}

std::vector<std::string> PressPromptLines(int point) {
    return {PointIndex(point) == 0 ? "Установите ток 4 мА, соответствующий 0 %"
                                   : "Установите ток 20 мА, соответствующий 100 %",
            "и", kPressAnyKey};
}

// The part before '|' names both the busy page and the page to open; the part after names only the
// page to open. Each caption therefore goes in twice.
std::string CalibrationBlockedText(const std::string& busyPage, const std::string& freePage) {
    // The long part fits the status bar's hint panel.
    return "Недоступна, пока открыта страница «" + busyPage + "»: откройте страницу «" + freePage +
           "»|Линия занята: откройте «" + freePage + "»";
}

} // namespace kt41::catalogue
