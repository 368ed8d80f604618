/*
 * Averages the converter codes measured at a reference point, rounds the mean to the 16-bit value
 * sent to the controller, and builds the reference the engineer connects for each point of the
 * temperature and pressure channels.
 */
#include "Calibration.h"

#include "catalogue/CalibrationTexts.h"

#include <cmath>
#include <numeric>

namespace kt41::service {

namespace {

// Any point other than 2 is reported as point 1.
int PointNumber(int point) {
    return point == 2 ? 2 : 1;
}

} // namespace

double MeanCode(std::span<const double> codes) {
    if (codes.empty()) {
        return 0.0;
    }
    return std::accumulate(codes.begin(), codes.end(), 0.0) / double(codes.size());
}

std::uint16_t CalibrationValue(double mean) {
    // Also catches NaN and negative means, which give 0.
    if (!(mean > 0.0)) {
        return 0;
    }
    if (mean >= 65535.0) {
        return 65535;
    }
    const double whole = std::floor(mean);
    const double fraction = mean - whole;
    double rounded = whole;
    // For 18251.5, whole is 18251 (odd), so the tie rounds up to 18252; for 18250.5 it stays at
    // 18250.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
        rounded = whole + 1.0;
    }
    return std::uint16_t(rounded);
}

bool FirstTermPointUsable(double mean) {
    return mean >= kFirstTermPointMinimum;
}

CalibrationReference TermReference(int thermometerType, int point) {
    return {CalibrationReference::Resistance, PointNumber(point),
            catalogue::ReferenceResistance(thermometerType, point)};
}

CalibrationReference PressReference(int point) {
    return {CalibrationReference::Current, PointNumber(point), catalogue::ReferenceCurrent(point)};
}

} // namespace kt41::service
