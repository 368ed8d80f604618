/*
 * Builds and checks Modbus frames in their RTU and TCP forms. Crc16 is the checksum both RTU
 * helpers share: RtuFrame appends it low byte first, and RtuCrcOk recomputes it over everything
 * but the last two bytes. RtuAnswerLength and RtuRequestLength read only the bytes received so far
 * and answer NeedMore until the function code, and where needed the byte count, has arrived. A
 * reader can therefore keep collecting bytes until a length is Known. ReadMbap and TcpFrame read
 * and write the seven-byte MBAP header through WordAt and PutWord, so its words are big-endian.
 */
#include "Frames.h"

#include "Standard.h"
#include "Words.h"

#include <algorithm>

namespace kt41::modbus {

std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) {
            // The register shifts right one bit at a time, so each byte is consumed low bit first;
            // when the bit shifted out is 1, the register is xored with 0xA001.
            crc = (crc & 1u) != 0 ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
        }
    }
    return crc;
}

std::vector<std::uint8_t> RtuFrame(std::uint8_t unit, std::span<const std::uint8_t> pdu) {
    // One byte for the unit, the PDU, then two CRC bytes: a 5-byte PDU gives an 8-byte frame with
    // the CRC at indexes 6 and 7.
    std::vector<std::uint8_t> frame(pdu.size() + 3);
    frame[0] = unit;
    std::copy(pdu.begin(), pdu.end(), frame.begin() + 1);
    // The CRC covers only the unit and the PDU (the first pdu.size() + 1 bytes), not the two
    // zeroed slots that receive it.
    const std::uint16_t crc = Crc16(std::span(frame).first(pdu.size() + 1));
    frame[pdu.size() + 1] = std::uint8_t(crc);
    frame[pdu.size() + 2] = std::uint8_t(crc >> 8);
    return frame;
}

bool RtuCrcOk(std::span<const std::uint8_t> frame) {
    // Unit, function and two CRC bytes are the least a frame can hold; the check also keeps
    // frame.size() - 2 from wrapping.
    if (frame.size() < 4) {
        return false;
    }
    const std::uint16_t crc = Crc16(frame.first(frame.size() - 2));
    return frame[frame.size() - 2] == std::uint8_t(crc) &&
           frame[frame.size() - 1] == std::uint8_t(crc >> 8);
}

FrameLength RtuAnswerLength(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2) {
        // The default FrameLength is NeedMore: the function code at index 1 has not arrived yet.
        return {};
    }
    const std::uint8_t function = bytes[1];
    // Tested before the switch, so any function code with the top bit set, such as 0x83, is framed
    // as a 5-byte exception reply.
    if ((function & kExceptionFlag) != 0) {
        return {Length::Known, 5}; // unit, function, exception code, CRC
    }
    switch (function) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 23: {
        if (bytes.size() < 3) {
            return {};
        }
        // Unit, function and count byte, the counted bytes, then the CRC: a count of 6 gives 3 + 6
        // + 2 = 11. The largest count, 255, gives 260, which is more than kMaxRtuFrame, so the
        // frame is called Unknown.
        const std::size_t length = 3 + std::size_t(bytes[2]) + 2;
        if (length > kMaxRtuFrame) {
            return {Length::Unknown, 0};
        }
        return {Length::Known, length};
    }
    case 5:
    case 6:
    case 15:
    case 16:
        return {Length::Known, 8}; // unit, function, address, value or quantity, CRC
    default:
        return {Length::Unknown, 0};
    }
}

FrameLength RtuRequestLength(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2) {
        return {};
    }
    // unit + function + data + CRC
    auto counted = [&](std::size_t countAt) -> FrameLength {
        // The count byte itself is still missing, so the answer is NeedMore rather than a guess.
        if (bytes.size() <= countAt) {
            return {};
        }
        // Everything up to and including the count byte, the counted bytes and the CRC: for
        // function 16 with count 4 at index 6, 6 + 1 + 4 + 2 = 13.
        return {Length::Known, countAt + 1 + bytes[countAt] + 2};
    };
    switch (bytes[1]) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return {Length::Known, 8}; // address (2) and quantity or value (2)
    case 15:
    case 16:
        return counted(6); // address, quantity, byte count
    case 23:
        return counted(10); // read address, read quantity, write address, write quantity, count
    default:
        return {Length::Unknown, 0};
    }
}

// Nothing is checked here; the caller must pass at least kMbapHeader bytes and judge the result
// with MbapHeader::Valid. Words 0 to 2 are bytes 0 to 5, and byte 6 is the unit.
MbapHeader ReadMbap(std::span<const std::uint8_t> bytes) {
    MbapHeader h;
    h.Transaction = WordAt(bytes, 0);
    h.Protocol = WordAt(bytes, 1);
    h.Following = WordAt(bytes, 2);
    h.Unit = bytes[6];
    return h;
}

std::vector<std::uint8_t> TcpFrame(std::uint16_t transaction, std::uint8_t unit,
                                   std::span<const std::uint8_t> pdu) {
    // The length field counts the unit byte and the PDU: a 5-byte PDU gives 6, in a 12-byte frame.
    const std::size_t following = pdu.size() + 1;
    std::vector<std::uint8_t> frame(kMbapHeader + pdu.size());
    PutWord(frame, 0, transaction);
    PutWord(frame, 1, 0); // protocol identifier
    PutWord(frame, 2, std::uint16_t(following));
    frame[6] = unit;
    std::copy(pdu.begin(), pdu.end(), frame.begin() + long(kMbapHeader));
    return frame;
}

} // namespace kt41::modbus
