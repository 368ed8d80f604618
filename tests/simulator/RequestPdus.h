#pragma once

// Request PDUs written out byte by byte, and the registers of an answer, for
// the tests that hand the simulated controller its requests directly.
#include "simulator/Controller.h"

#include <cstdint>
#include <vector>

namespace kt41::sim::testing {

inline void PutWords(std::vector<std::uint8_t>& pdu, const std::vector<std::uint16_t>& words) {
    for (std::uint16_t w : words) {
        pdu.push_back(std::uint8_t(w >> 8));
        pdu.push_back(std::uint8_t(w));
    }
}

// Function 03: `count` registers from `first`.
inline std::vector<std::uint8_t> Read(std::uint16_t first, std::uint16_t count) {
    return {0x03, std::uint8_t(first >> 8), std::uint8_t(first), std::uint8_t(count >> 8),
            std::uint8_t(count)};
}

// Function 16: `words` from `first`.
inline std::vector<std::uint8_t> Write(std::uint16_t first,
                                       const std::vector<std::uint16_t>& words) {
    std::vector<std::uint8_t> pdu{0x10,
                                  std::uint8_t(first >> 8),
                                  std::uint8_t(first),
                                  std::uint8_t(words.size() >> 8),
                                  std::uint8_t(words.size()),
                                  std::uint8_t(2 * words.size())};
    PutWords(pdu, words);
    return pdu;
}

// Function 23: the write of `words` from writeFirst is done first, then the
// read of readCount registers from readFirst.
inline std::vector<std::uint8_t> ReadWrite(std::uint16_t readFirst, std::uint16_t readCount,
                                           std::uint16_t writeFirst,
                                           const std::vector<std::uint16_t>& words) {
    std::vector<std::uint8_t> pdu{0x17,
                                  std::uint8_t(readFirst >> 8),
                                  std::uint8_t(readFirst),
                                  std::uint8_t(readCount >> 8),
                                  std::uint8_t(readCount),
                                  std::uint8_t(writeFirst >> 8),
                                  std::uint8_t(writeFirst),
                                  0,
                                  std::uint8_t(words.size()),
                                  std::uint8_t(2 * words.size())};
    PutWords(pdu, words);
    return pdu;
}

// The registers of a read's answer (function 03 or 23).
inline std::vector<std::uint16_t> Registers(const Reply& reply) {
    std::vector<std::uint16_t> words;
    for (std::size_t k = 2; k + 1 < reply.Pdu.size(); k += 2) {
        words.push_back(std::uint16_t((reply.Pdu[k] << 8) | reply.Pdu[k + 1]));
    }
    return words;
}

} // namespace kt41::sim::testing
