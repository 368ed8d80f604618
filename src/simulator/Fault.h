#pragma once

#include "Requests.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt41::sim {

// What goes wrong with the answer to a request.
enum class FaultKind {
    NoAnswer,    // the request is ignored (a write is not applied)
    BadCrc,      // the answer's checksum is corrupted (over TCP: its header)
    Truncated,   // only the first half of the answer is sent
    Exception,   // an exception reply instead of the answer (a write is not applied)
    LateReply,   // the answer comes Delay later than it would
    WrongUnit,   // a well-formed answer from the next unit address
    WrongLength, // a well-formed answer with one register too many
    Drip,        // the answer goes out one byte at a time, each after a pause of Gap
    AnswerTwice, // the answer is sent twice
    // A controller that keeps to the timing but not to the words:
    SwappedBytes, // a read is answered with the two bytes of every register swapped
    BitLost,      // a write is taken with bit Bit of its word Word cleared (Word counts
                  // from the write's first register)
    ValveRunsOn,  // a valve drive command starts its drives without an end: they run
                  // past their hold time until a stop or the end of manual mode
    Pause,        // the answer pauses once, for Pause, after its byte After; the
                  // controller starts it that much earlier, so a pause the line
                  // allows keeps to the longest reply delay
    Noise,       // the answer is followed by NoiseBytes bytes that form no frame, as one
                 // run on the line
    // Modbus TCP only (TcpOnly): RTU frames carry no transaction id, so an RTU
    // server sends these answers unchanged, and kt41-sim refuses them without
    // --tcp.
    RepeatPrevious, // the request is carried out, but the previous answer sent on
                    // the connection goes out again instead of its own (nothing
                    // when there was none)
    NextId,         // the answer carries the next transaction id
};

// One fault rule. Requests are picked by their function and registers
// (Requests: an empty pattern picks every request); of the requests picked the
// first Skip are answered normally and the next Count get the fault (Count 0:
// all of them). Every rule counts all requests it picks; when several rules
// are active for one request, the one added first applies.
// "Fail the first two connect attempts" is {NoAnswer, ReadOf(Block::Identity,
// 4), 0, 2}; "the fifth request of all" is {Kind, {}, 4, 1}.
struct Fault {
    FaultKind Kind = FaultKind::NoAnswer;
    RequestPattern Requests;
    int Skip = 0;
    int Count = 1;
    std::uint8_t ExceptionCode = 4;        // server device failure
    std::chrono::milliseconds Delay{1500}; // LateReply
    std::chrono::milliseconds Gap{150};    // Drip: pause before each byte
    std::uint16_t Word = 0;                // BitLost
    std::uint8_t Bit = 0;                  // BitLost, 0..15
    std::size_t After = 1;                 // Pause: bytes of the answer before it
    // Pause: how long; nothing for the longest pause the line allows at the
    // speed in force (Controller::LongestPause).
    std::optional<std::chrono::microseconds> Pause{};
    std::size_t NoiseBytes = 32;           // Noise
};

std::string_view FaultKindName(FaultKind kind); // "no-answer", "bad-crc", ...
std::optional<FaultKind> FaultKindFromName(std::string_view name);
// Every kind, in declaration order.
const std::vector<FaultKind>& AllFaultKinds();
// Whether the kind changes what only Modbus TCP has (the transaction id).
bool TcpOnly(FaultKind kind);
// Whether the server applies the kind to the frame of a normal answer
// (Reply::FrameFault), rather than the controller to what it answers.
bool FramedByServer(FaultKind kind);

// Parses "KIND[,fc=N][,first=REG][,quantity=N][,skip=N][,count=N][,code=N]
// [,delay=MS][,gap=MS][,word=N][,bit=N][,after=N][,pause=MS|max][,bytes=N]", the
// form of kt41-sim's --fault option; REG is decimal or 0x-hexadecimal, the
// pause's MS may have a decimal fraction (60.4). nullopt with the reason (in
// Russian) in *error when the text is not valid.
std::optional<Fault> ParseFault(std::string_view text, std::string* error);

} // namespace kt41::sim
