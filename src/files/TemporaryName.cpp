/*
 * Builds and recognizes the names of temporary save files: a hidden stem from the target's name,
 * 16 lowercase hex digits, then ".tmp".
 */
#include "TemporaryName.h"

#include "Utf8Path.h"

#include <algorithm>
#include <cstdio>

namespace kt41::files {

namespace {

constexpr std::size_t kNameBytesInTemporary = 64;
constexpr std::size_t kNumberDigits = 16;
constexpr std::string_view kExtension = ".tmp";

} // namespace

std::string TemporaryStem(std::string_view targetName) {
    // The target name is cut to 64 bytes on a character boundary, so the stem is the same for
    // every save of one target.
    return "." + Utf8Prefix(targetName, kNameBytesInTemporary) + ".";
}

std::string TemporaryName(std::string_view targetName, unsigned long long number) {
    char digits[kNumberDigits + 1];
    // Zero-padded lowercase hex: the number 255 gives "00000000000000ff".
    std::snprintf(digits, sizeof digits, "%016llx", number);
    return TemporaryStem(targetName) + digits + std::string(kExtension);
}

bool IsTemporaryName(std::string_view fileName, std::string_view stem) {
    // With the stem and extension fixed, the length check leaves room for exactly the 16 digits;
    // uppercase hex is refused, as snprintf never writes it.
    if (fileName.size() != stem.size() + kNumberDigits + kExtension.size() ||
        !fileName.starts_with(stem) || !fileName.ends_with(kExtension)) {
        return false;
    }
    const std::string_view digits = fileName.substr(stem.size(), kNumberDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace kt41::files
