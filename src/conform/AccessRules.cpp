// Access rules and exceptions: which requests a controller refuses, with
// which exception, and that a refused request changes nothing.
#include "CheckContext.h"

#include "modbus/Pdu.h"
#include "modbus/Standard.h"

#include <cstdio>

namespace kt41::conform {

namespace {

namespace pdu = modbus::pdu;

// Every verdict of this file is filed under this section.
constexpr const char* kSection = "Access rules and exceptions";

// One request that the controller must refuse: a label for the report, the raw PDU as it goes on
// the wire, and the exception code the reply must carry.
struct Refused {
    const char* What;
    std::vector<std::uint8_t> Pdu;
    std::uint8_t Exception;
};

// A write of `count` registers from `first`, the values 0x0028 (40, which
// every word of the map takes).
std::vector<std::uint8_t> WriteOf(std::uint16_t first, std::uint16_t count) {
    // For example, WriteOf(0x0A06, 2) asks to write 0x0028 into both 0x0A06 and 0x0A07.
    return pdu::WriteRequest(first, WireBytes(std::vector<std::uint16_t>(count, 0x0028)));
}

// Every row is sent even after one fails. All mismatches gather in one Finding, so the rule gets a
// single verdict and fails if any row fails.
void ExpectRefusals(CheckContext& ctx, const std::string& rule, const std::vector<Refused>& rows) {
    Finding f;
    for (const Refused& r : rows) {
        // ExpectException returns an empty string when the reply is the expected exception, so
        // only mismatches are recorded.
        f.FailIf(ExpectException(ctx.Line.Send(r.Pdu, 2), r.Exception, r.What));
    }
    ctx.Judge(kSection, rule, f);
}

// Each row carries a function code other than 03, 16 and 23, and must be refused with exception 01
// whatever its other fields hold.
void CheckFunctions(CheckContext& ctx) {
    ExpectRefusals(
        ctx, "функции, кроме 03, 16 и 23, отклоняются исключением 01",
        {
            {"функция 01", {0x01, 0x00, 0x00, 0x00, 0x01}, modbus::kIllegalFunction},
            {"функция 02", {0x02, 0x00, 0x00, 0x00, 0x01}, modbus::kIllegalFunction},
            {"функция 04", {0x04, 0x01, 0x00, 0x00, 0x01}, modbus::kIllegalFunction},
            {"функция 05", {0x05, 0x00, 0x00, 0xFF, 0x00}, modbus::kIllegalFunction},
            {"функция 06", {0x06, 0x00, 0x00, 0x00, 0x01}, modbus::kIllegalFunction},
            {"функция 15", {0x0F, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01}, modbus::kIllegalFunction},
            {"функция 43", {0x2B, 0x0E, 0x01, 0x00}, modbus::kIllegalFunction},
        });
}

// A read of 126 registers is one more than the 125 the Modbus standard allows. Writing 2 registers
// needs a byte count of 4, so the row's count of 3 disagrees. A function 23 write of 1 register
// needs 2 bytes, not 4.
void CheckQuantities(CheckContext& ctx) {
    ExpectRefusals(
        ctx, "количество 0 или больше предела, неверный счётчик байтов: исключение 03",
        {
            {"чтение 0 регистров", pdu::ReadRequest(0x0000, 0), modbus::kIllegalDataValue},
            {"чтение 126 регистров", pdu::ReadRequest(0x0000, 126), modbus::kIllegalDataValue},
            {"запись 0 регистров", {0x10, 0x00, 0x00, 0x00, 0x00, 0x00}, modbus::kIllegalDataValue},
            {"запись 2 регистров со счётчиком 3",
             {0x10, 0x00, 0x00, 0x00, 0x02, 0x03, 0x00, 0x01, 0x00},
             modbus::kIllegalDataValue},
            {"функция 23: чтение 126 регистров",
             pdu::ReadWriteRequest(0x0000, 126, 0x0000, WireBytes(std::vector<std::uint16_t>{1})),
             modbus::kIllegalDataValue},
            {"функция 23: запись 1 регистра со счётчиком 4",
             {0x17, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x00, 0x01, 0x00, 0x02},
             modbus::kIllegalDataValue},
        });
}

// The read rows follow from the block table. 0x0F00 lies past the last block. 0x0378 is 0x0300 +
// 120, the first word after contour 1. 0x00FF..0x0100 runs from the last general register into the
// identity block. 0x0117 is 0x0100 + 23. 20 words from 0x0D10 is one past the archive answer's 19.
void CheckRanges(CheckContext& ctx) {
    ExpectRefusals(
        ctx, "чтение вне блоков, за концом блока или через границу блоков: исключение 02",
        {
            {"чтение 0x0F00", pdu::ReadRequest(0x0F00, 1), modbus::kIllegalDataAddress},
            {"чтение 0x0378 за контуром 1", pdu::ReadRequest(0x0378, 1),
             modbus::kIllegalDataAddress},
            {"чтение 0x00FF..0x0100", pdu::ReadRequest(0x00FF, 2), modbus::kIllegalDataAddress},
            {"чтение 0x0117 за паспортом", pdu::ReadRequest(0x0117, 1),
             modbus::kIllegalDataAddress},
            {"чтение 20 слов ответа архива", pdu::ReadRequest(0x0D10, 20),
             modbus::kIllegalDataAddress},
        });
    // Writable manual words are w0..w6 (kManualWritable is 7). So a write to w7, or a run w6..w7
    // that reaches into it, must be refused like a write to a read-only block.
    ExpectRefusals(
        ctx,
        "запись в блоки только для чтения, в w7..w11 ручного управления, за конец блока, вне "
        "карты: исключение 02",
        {
            {"запись в паспорт", WriteOf(0x0101, 1), modbus::kIllegalDataAddress},
            {"запись в текущие данные", WriteOf(0x0B00, 1), modbus::kIllegalDataAddress},
            {"запись в коды АЦП", WriteOf(0x0B20, 1), modbus::kIllegalDataAddress},
            {"запись в ответ архива", WriteOf(0x0D10, 1), modbus::kIllegalDataAddress},
            {"запись w7 ручного управления", WriteOf(0x0A07, 1), modbus::kIllegalDataAddress},
            {"запись w6..w7 ручного управления", WriteOf(0x0A06, 2), modbus::kIllegalDataAddress},
            {"запись 0x00FF..0x0100", WriteOf(0x00FF, 2), modbus::kIllegalDataAddress},
            {"запись 0x0F00", WriteOf(0x0F00, 1), modbus::kIllegalDataAddress},
        });
    // Each row covers only part of its block. These are 1 of the clock's 6 words, one word of
    // contour 1, 7 of the contour table's 8, w1..w22 of the 23 device parameters, 5 of the valve
    // command's 10 and 3 of the archive request's 4.
    ExpectRefusals(
        ctx, "запись части блока, который пишется целиком: исключение 02",
        {
            {"минута часов", WriteOf(0x0C04, 1), modbus::kIllegalDataAddress},
            {"w74 контура 1", WriteOf(0x034A, 1), modbus::kIllegalDataAddress},
            {"7 слов таблицы контуров", WriteOf(0x0200, 7), modbus::kIllegalDataAddress},
            {"w1..w22 параметров прибора", WriteOf(0x0801, 22), modbus::kIllegalDataAddress},
            {"5 слов команды клапана", WriteOf(0x0A10, 5), modbus::kIllegalDataAddress},
            {"3 слова запроса архива", WriteOf(0x0D00, 3), modbus::kIllegalDataAddress},
        });
}

// Identity replies are compared with the snapshot taken before the check, not with a fresh read.
// The manual words w8..w11 only need to be read without error; their values are not compared.
void CheckPartialReads(CheckContext& ctx) {
    Finding f;
    const auto& identity = ctx.Before.Words(kIdentity);
    const Reply connect = ctx.Line.Read(kIdentity.First, 4);
    if (!connect.Ok) {
        f.Fail("паспорт w0..w3: " + connect.Seen());
    } else {
        f.FailIf(FirstDifference(std::span(identity).first(4), connect.Words));
    }
    const Reply part = ctx.Line.Read(kIdentity.First + 1, 22);
    if (!part.Ok) {
        f.Fail("паспорт w1..w22: " + part.Seen());
    } else {
        f.FailIf(FirstDifference(std::span(identity).subspan(1), part.Words, 1));
    }
    const Reply valves = ctx.Line.Read(kManual.First + 8, 4);
    if (!valves.Ok) {
        f.Fail("ручное управление w8..w11: " + valves.Seen());
    }
    ctx.Judge(kSection, "чтение части блока отвечается теми же словами", f);
}

// Words 2 and 3 must be known before the combined request, to build the expected reply. If this
// read fails, the rule is judged at once and the function 23 checks stop.
void CheckFunction23(CheckContext& ctx) {
    Finding f;
    const Reply before = ctx.Line.Read(0x0000, 4);
    if (!before.Ok) {
        f.Fail("чтение регистров 0x0000..0x0003: " + before.Seen());
        ctx.Judge(kSection, "функция 23: запись, затем чтение; отказ не выполняет запись", f);
        return;
    }
    // Overlapping ranges: the read gives the words just written.
    const std::vector<std::uint16_t> written{0x1234, 0x5678};
    const Reply both = ctx.Line.ReadWrite(0x0000, 4, 0x0000, written);
    // If the read gave {a, b, c, d}, the combined reply must be {0x1234, 0x5678, c, d}: the
    // written words come back before the unwritten ones.
    const std::vector<std::uint16_t> expected{0x1234, 0x5678, before.Words[2], before.Words[3]};
    if (!both.Ok) {
        f.Fail("запись 0x0000..0x0001 с чтением 0x0000..0x0003: " + both.Seen());
    } else {
        f.FailIf(FirstDifference(expected, both.Words));
    }
    // A refused read leaves the write undone.
    const std::vector<std::uint16_t> beef{0xBEEF};
    // Reading 0x00FF..0x0100 crosses from the general registers into the identity block, so the
    // request must fail with exception 02. Word 0x0003 must then still hold what it held before.
    const Reply refused = ctx.Line.ReadWrite(0x00FF, 2, 0x0003, beef);
    f.FailIf(ExpectException(refused, modbus::kIllegalDataAddress,
                             "запись 0x0003 с чтением 0x00FF..0x0100"));
    const Reply after = ctx.Line.Read(0x0003, 1);
    if (after.Ok && after.Words[0] != before.Words[3]) {
        f.Fail("отклонённый запрос записал 0x0003: " + Hex(after.Words[0]));
    }
    ctx.Judge(kSection, "функция 23: запись, затем чтение; отказ не выполняет запись", f);

    // Both ranges are checked before the values written.
    Finding order;
    // The first request is wrong twice: 20 words is one past the archive answer, and the request's
    // month is 13. Exception 02 must win. The second request keeps the exact count, so only the
    // value is wrong and exception 03 is expected.
    const std::vector<std::uint16_t> month13{2024, 13, 1, 0};
    order.FailIf(ExpectException(
        ctx.Line.ReadWrite(kArchiveAnswer.First, 20, kArchiveRequest.First, month13),
        modbus::kIllegalDataAddress, "чтение за концом ответа архива и месяц 13"));
    order.FailIf(ExpectException(ctx.Line.ReadWrite(kArchiveAnswer.First, kArchiveAnswer.Count,
                                                    kArchiveRequest.First, month13),
                                 modbus::kIllegalDataValue, "месяц 13"));
    ctx.Judge(kSection, "функция 23: сначала диапазоны (исключение 02), затем значения (03)",
              order);
}

} // namespace

// A match is decided on the exception code alone. The code is printed as two hex digits (2 gives
// "02"), which fits the 8-byte buffer with its terminator.
std::string ExpectException(const Reply& reply, std::uint8_t code, const std::string& what) {
    if (reply.Exception == code) {
        return {};
    }
    char expected[8];
    std::snprintf(expected, sizeof expected, "%02X", unsigned(code));
    return what + ": " + (reply.Ok ? std::string("запрос выполнен") : reply.Problem) +
           " вместо исключения " + expected;
}

// Function 23 runs last in this group because it is the only check here that expects its writes to
// be carried out, on general registers 0x0000..0x0001.
void CheckAccessRules(CheckContext& ctx) {
    CheckFunctions(ctx);
    CheckQuantities(ctx);
    CheckRanges(ctx);
    CheckPartialReads(ctx);
    CheckFunction23(ctx);
}

} // namespace kt41::conform
