/*
 * Builds the service panel's log lines for raw register reads and writes, with the address and
 * count in decimal, and a hex dump of bytes.
 */
#include "RegisterPanelTexts.h"

namespace kt41::catalogue {

std::string RegistersReadText(std::uint16_t first, std::uint16_t count, bool ok) {
    const std::string address = std::to_string(first);
    const std::string registers = std::to_string(count);
    return ok ? "С " + address + " адреса прочитано " + registers + " регистров."
              : "С " + address + " адреса " + registers + " регистров НЕ прочитано.";
}

std::string RegistersWrittenText(std::uint16_t first, std::uint16_t count, bool ok) {
    const std::string address = std::to_string(first);
    const std::string registers = std::to_string(count);
    return ok ? registers + " регистров с адреса " + address + " записано."
              : registers + " регистров с адреса " + address + " НЕ записано!";
}

// Each byte takes three characters, hence the reserve. The high nibble is written first: {0x0A,
// 0xFF} gives " 0A FF", and an empty span gives an empty string.
std::string HexBytesText(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(3 * bytes.size());
    for (const std::uint8_t byte : bytes) {
        text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

} // namespace kt41::catalogue
