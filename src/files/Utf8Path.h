#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kt41::files {

// File names arrive and leave as UTF-8 (they hold Cyrillic letters and "№"),
// whatever the platform's narrow encoding is.
inline std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// At most `limit` bytes of a UTF-8 text, never cutting a character in two.
inline std::string Utf8Prefix(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return std::string(text);
    }
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) {
        --limit; // text[limit] continues a character that starts before it
    }
    return std::string(text.substr(0, limit));
}

} // namespace kt41::files
