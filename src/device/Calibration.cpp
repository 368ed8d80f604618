/*
 * Holds the calibration arithmetic and the operator prompts for thermometer and 4-20 mA points.
 * MeanCode averages the sampled codes, and CalibrationValue turns that mean into the stored word.
 * TermReference and PressReference give the reference each point is set to, and the prompt
 * builders print matching text. TypeIndex and PointIndex fold any type or point number into 0 or
 * 1, so the two-by-two tables are never indexed out of range.
 */
#include "Calibration.h"

#include <cmath>
#include <numeric>

namespace kt41::device {

namespace {

constexpr const char* kPressAnyKey = "нажмите любую клавишу";

// The prompt's resistance lines, by thermometer type and point.
constexpr const char* kResistanceLine[2][2] = {
    {"R1 = 92,16 Ом", "R1 = 146,07 Ом"},
    {"R1 = 92,04 Ом", "R1 = 146,79 Ом"},
};
constexpr double kResistance[2][2] = {{92.16, 146.07}, {92.04, 146.79}};

// Any type other than 1, including unexpected ones, uses the first row.
int TypeIndex(int thermometerType) {
    return thermometerType == 1 ? 1 : 0;
}

// Any point other than 2 counts as the first point.
int PointIndex(int point) {
    return point == 2 ? 1 : 0;
}

} // namespace

double MeanCode(std::span<const double> codes) {
    // With no samples the mean is 0, which CalibrationValue turns into 0.
    if (codes.empty()) {
        return 0.0;
    }
    return std::accumulate(codes.begin(), codes.end(), 0.0) / double(codes.size());
}

std::uint16_t CalibrationValue(double mean) {
    // The form !(mean > 0) also catches NaN, which therefore yields 0 as well.
    if (!(mean > 0.0)) {
        return 0;
    }
    if (mean >= 65535.0) {
        return 65535;
    }
    const double whole = std::floor(mean);
    const double fraction = mean - whole;
    double rounded = whole;
    // Rounds half to even: 2.5 gives 2, 3.5 gives 4 and 2.6 gives 3.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
        rounded = whole + 1.0;
    }
    return std::uint16_t(rounded);
}

// Any mean below kFirstTermPointMinimum makes the first thermometer point unusable.
bool FirstTermPointUsable(double mean) {
    return mean >= kFirstTermPointMinimum;
}

// For example, type 1 at point 2 gives a Resistance reference numbered 2 with 146.79 ohms.
CalibrationReference TermReference(int thermometerType, int point) {
    return {CalibrationReference::Resistance, PointIndex(point) + 1,
            kResistance[TypeIndex(thermometerType)][PointIndex(point)]};
}

CalibrationReference PressReference(int point) {
    // Point 2 is 20 mA, numbered 2; any other point is 4 mA, numbered 1.
    return {CalibrationReference::Current, PointIndex(point) + 1, point == 2 ? 20.0 : 4.0};
}

const std::vector<std::string>& ThermometerChoiceTexts() {
    // Built once on the first call and then shared by reference.
    static const std::vector<std::string> texts{"        Pt100 W100=1.38",
                                                "        Pt100 W100=1.39        "};
    return texts;
}

std::vector<std::string> TermPromptLines(int thermometerType, int point) {
    // The first three T letters are Cyrillic, the last three Latin.
    const bool first = PointIndex(point) == 0;
    // Picks its resistance line with the same indices as TermReference, so the printed value
    // matches the reference used.
    return {"Установите значение сопротивления ",
            kResistanceLine[TypeIndex(thermometerType)][PointIndex(point)],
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

std::string CalibrationBlockedText(const std::string& busyPage, const std::string& freePage) {
    // The long part fits the status bar's hint panel.
    return "Недоступна, пока открыта страница «" + busyPage + "»: откройте страницу «" + freePage +
           "»|Линия занята: откройте «" + freePage + "»";
}

} // namespace kt41::device
