// The simulated controller: fault rules in front of a generic Modbus server,
// the controller's registers behind it, and the line it shares.
#include "Controller.h"

#include "PduWords.h"

#include "modbus/Standard.h"

#include <algorithm>
#include <stdexcept>

namespace kt41::sim {

namespace {

// One Area per kBlocks entry, in the same order, copying its first register, count and both write
// fields, so the generic server knows every address the controller answers.
std::vector<Area> MapOf() {
    std::vector<Area> map;
    for (const BlockEntry& b : kBlocks) {
        map.push_back({b.First, b.Count, b.Writes, b.Writable});
    }
    return map;
}

RegistersSetup SetupOf(const ControllerOptions& o) {
    // Only these options reach the register model; address, reply delay and faults stay with the
    // Controller.
    RegistersSetup setup;
    setup.SerialNumber = o.SerialNumber;
    setup.Plant = o.Plant;
    setup.Settings = o.Settings;
    setup.SpeedChangeQuiet = o.SpeedChangeQuiet;
    setup.ArchiveDays = o.ArchiveDays;
    setup.Seed = o.Seed;
    setup.ClockLost = o.ClockLost;
    return setup;
}

bool IsWrite(std::span<const std::uint8_t> pdu) {
    // Only function 16 counts as a write here, so a broadcast of function 23 is ignored by every
    // controller.
    return !pdu.empty() && pdu[0] == modbus::kWriteMultipleRegisters;
}

// The answer with one register more than asked for: a client that trusts
// the byte count writes past its buffer.
void AddRegister(std::vector<std::uint8_t>& pdu) {
    // A write's answer echoes address and quantity: the quantity in bytes 3 and 4 goes up by one,
    // e.g. 10 becomes 11. It needs at least five bytes and is used only on normal answers.
    if (pdu[0] == modbus::kWriteMultipleRegisters) {
        const std::uint16_t count = std::uint16_t(((pdu[3] << 8) | pdu[4]) + 1);
        pdu[3] = std::uint8_t(count >> 8);
        pdu[4] = std::uint8_t(count);
    } else if (pdu.size() >= 2) {
        // A read's answer gets one more register of 0x5A 0x5A and a byte count two higher; the
        // one-byte count wraps past 255.
        pdu.push_back(0x5A);
        pdu.push_back(0x5A);
        pdu[1] = std::uint8_t(pdu[1] + 2);
    }
}

// The request with bit `bit` of its written word `word` cleared (a write of
// function 16, or the write of function 23); any other request as it is.
std::vector<std::uint8_t> WithBitCleared(std::span<const std::uint8_t> pdu, std::uint16_t word,
                                         std::uint8_t bit) {
    std::vector<std::uint8_t> request(pdu.begin(), pdu.end());
    std::size_t data = 0;
    std::size_t count = 0;
    // In function 16 the quantity sits at bytes 3 and 4 and the values start at byte 6 (code,
    // address, quantity, byte count). In function 23 the write quantity sits at bytes 7 and 8 and
    // the values start at byte 10.
    if (!request.empty() && request[0] == modbus::kWriteMultipleRegisters && request.size() >= 6) {
        data = 6;
        count = WordAtByte(request, 3);
    } else if (!request.empty() && request[0] == modbus::kReadWriteMultipleRegisters &&
               request.size() >= 10) {
        data = 10;
        count = WordAtByte(request, 7);
    }
    // For word 69 of a function 16 write the word sits at byte 6 + 138 = 144. It is changed only
    // if it is within the request's quantity and within the bytes that actually came.
    const std::size_t at = data + 2 * std::size_t(word);
    if (data != 0 && word < count && at + 1 < request.size()) {
        // bit should be 0..15; a higher bit clears nothing in the 16-bit word.
        const std::uint16_t cleared = std::uint16_t(WordAtByte(request, at) & ~(1u << bit));
        request[at] = std::uint8_t(cleared >> 8);
        request[at + 1] = std::uint8_t(cleared);
    }
    return request;
}

// The answer to a read (or to function 23) with the bytes of every register
// swapped; any other answer as it is.
void SwapRegisterBytes(std::vector<std::uint8_t>& pdu) {
    // Exception answers and write echoes are left alone, as are answers too short to hold a byte
    // count.
    if (pdu.size() < 2 || (pdu[0] != modbus::kReadHoldingRegisters &&
                           pdu[0] != modbus::kReadWriteMultipleRegisters)) {
        return;
    }
    // Swapping starts after the function code and byte count. An odd trailing byte has no partner
    // and stays where it is.
    for (std::size_t k = 2; k + 1 < pdu.size(); k += 2) {
        std::swap(pdu[k], pdu[k + 1]);
    }
}

// Ten characters of ten bits: 100 bits, 10.4 ms at 9600 bit/s.
std::chrono::microseconds TenCharacters(std::uint32_t baud) {
    // 100 bits in microseconds: 100000000 / 9600 = 10416 µs. The max guards against a baud of 0.
    return std::chrono::microseconds(100'000'000LL / std::max<std::uint32_t>(baud, 1));
}

} // namespace

std::chrono::microseconds Controller::LongestReplyDelay(std::uint32_t baud) {
    // 250 ms plus ten characters: 260416 µs at 9600 bit/s and 255208 µs at 19200.
    return std::chrono::milliseconds(250) + TenCharacters(baud);
}

std::chrono::microseconds Controller::LongestPause(std::uint32_t baud) {
    // 50 ms plus ten characters: 60416 µs at 9600 bit/s, the default pause length.
    return std::chrono::milliseconds(50) + TenCharacters(baud);
}

Controller::Controller(ControllerOptions options)
    : options_(std::move(options)), registers_(SetupOf(options_)), server_(MapOf()) {}

// --- the line ---------------------------------------------------------------------

std::vector<Controller*> Controller::Line() {
    // The controller itself comes first, then the ones shared with it in the order they were
    // added. The copy is made under lineMutex_ so callers can walk it without holding the lock.
    std::vector<Controller*> line{this};
    std::lock_guard lock(lineMutex_);
    line.insert(line.end(), line_.begin(), line_.end());
    return line;
}

void Controller::ShareLine(Controller& other) {
    std::lock_guard lock(lineMutex_);
    // Sharing is one-way and does not check for duplicates; the other controller's own line is not
    // touched.
    line_.push_back(&other);
}

void Controller::Hear(Steady::time_point now) {
    std::lock_guard lock(mutex_);
    // The register model sees every sound on the line; per Handle, the quiet before a pending
    // speed change is counted from it.
    registers_.Heard(now);
}

void Controller::HeardNoise() {
    const auto now = Steady::now();
    // Noise breaks the quiet for every controller on the line, this one included.
    for (Controller* c : Line()) {
        c->Hear(now);
    }
}

void Controller::HeardAnswerOf(std::uint8_t unit) {
    const auto now = Steady::now();
    for (Controller* c : Line()) {
        // An answer breaks the quiet for everyone but the controllers at the answering unit.
        if (c->Address() != unit) {
            c->Hear(now);
        }
    }
}

bool Controller::Takes(std::uint8_t unit, std::uint32_t baud, Steady::time_point now) {
    std::lock_guard lock(mutex_);
    // A baud of 0 skips the speed check. Otherwise the frame must arrive at the controller's
    // current speed, so one that has switched speed no longer takes frames at the old one.
    return (unit == modbus::kBroadcast || unit == options_.Address) &&
           (baud == 0 || baud == registers_.Baud(now));
}

std::uint32_t Controller::Baud() {
    std::lock_guard lock(mutex_);
    return registers_.Baud(Steady::now());
}

std::optional<std::uint32_t> Controller::PendingBaud() const {
    std::lock_guard lock(mutex_);
    return registers_.PendingBaud();
}

Reply Controller::Handle(std::uint8_t unit, std::span<const std::uint8_t> pdu, std::uint32_t baud) {
    const auto now = Steady::now();
    const std::vector<Controller*> line = Line();
    // Every controller hears the frame first: a speed change that fell due in
    // the quiet before it is made before it is understood or not.
    for (Controller* c : line) {
        c->Hear(now);
    }
    // Every controller that takes the broadcast processes the write, and all their answers are
    // thrown away.
    if (unit == modbus::kBroadcast) {
        // Only a write means anything to everybody; nobody answers.
        if (IsWrite(pdu)) {
            for (Controller* c : line) {
                if (c->Takes(unit, baud, now)) {
                    c->Take(unit, pdu, now);
                }
            }
        }
        return Reply{};
    }
    // The first controller in Line order that takes the frame answers; with two at one address,
    // the later one never does.
    for (Controller* c : line) {
        if (c->Takes(unit, baud, now)) {
            return c->Take(unit, pdu, now);
        }
    }
    // No controller takes the unit; Absent tells the caller so it can react, as a gateway would.
    Reply nobody;
    nobody.Absent = true;
    nobody.Unit = unit;
    return nobody;
}

Reply Controller::Take(std::uint8_t unit, std::span<const std::uint8_t> pdu,
                       Steady::time_point now) {
    Reply reply;
    CallRecord record;
    std::function<void(const CallRecord&)> observer;
    {
        std::lock_guard lock(mutex_);
        // Fills the request-shape part of the record that the fault rules are matched against.
        static_cast<RequestShape&>(record) = ShapeOf(pdu);
        record.Unit = unit;
        record.RequestPdu = pdu.size();
        const std::optional<Fault> fault = faults_.Match(record);
        record.Fault = fault ? std::optional(fault->Kind) : std::nullopt;
        // The request never reaches the registers, so a write is not done. Pdu stays empty and
        // Send becomes false below.
        if (record.Fault == FaultKind::NoAnswer) {
            // nothing reaches the controller
        } else if (record.Fault == FaultKind::Exception) {
            // The fault's exception code answers in place of the server, and the registers are
            // never touched.
            reply.Pdu = {std::uint8_t(record.FunctionCode | modbus::kExceptionFlag),
                         fault->ExceptionCode};
        } else {
            // A lost bit or a valve that runs on is the controller's own
            // doing: it takes the request so.
            const std::vector<std::uint8_t> taken =
                record.Fault == FaultKind::BitLost
                    ? WithBitCleared(pdu, fault->Word, fault->Bit)
                    : std::vector<std::uint8_t>(pdu.begin(), pdu.end());
            // The run-on flag is set only for this request and reset right after, so later valve
            // commands stop as usual.
            registers_.SetValveCommandsRunOn(record.Fault == FaultKind::ValveRunsOn);
            reply.Pdu = server_.Answer(taken, registers_);
            registers_.SetValveCommandsRunOn(false);
            // Exception answers from the server pass through untouched by the length and
            // byte-order faults.
            const bool normal = (reply.Pdu[0] & modbus::kExceptionFlag) == 0;
            if (record.Fault == FaultKind::WrongLength && normal) {
                AddRegister(reply.Pdu);
            }
            if (record.Fault == FaultKind::SwappedBytes && normal) {
                SwapRegisterBytes(reply.Pdu);
            }
            // Faults that the transport carries out while framing are handed on in FrameFault
            // rather than done here.
            if (record.Fault && FramedByServer(*record.Fault)) {
                reply.FrameFault = record.Fault;
            }
            if (record.Fault == FaultKind::LateReply) {
                reply.LateBy = fault->Delay;
            }
            if (record.Fault == FaultKind::Drip) {
                reply.ByteGap = fault->Gap;
            }
            if (record.Fault == FaultKind::Noise) {
                reply.NoiseBytes = fault->NoiseBytes;
            }
        }
        // The speed is read after the request, so a reply reflects any speed change already due.
        reply.Baud = registers_.Baud(now);
        // A pause inside the answer counts against the longest reply delay:
        // the answer starts that much earlier.
        if (record.Fault == FaultKind::Pause) {
            reply.PauseAfter = fault->After;
            // Without a length the pause is the longest the speed allows: 60416 µs at 9600 bit/s.
            reply.Pause = fault->Pause.value_or(LongestPause(reply.Baud));
        }
        // Pause and delay together never exceed the longest reply delay. With "max" at 9600 and
        // the default pause, the delay is 260416 - 60416 = 200000 µs; the outer max keeps it at 0
        // when the pause alone is longer.
        reply.ReplyDelay = std::clamp(
            options_.ReplyDelay, std::chrono::microseconds(0),
            std::max(LongestReplyDelay(reply.Baud) - reply.Pause, std::chrono::microseconds(0)));
        // A broadcast is processed but never answered.
        reply.Send = unit != modbus::kBroadcast && record.Fault != FaultKind::NoAnswer;
        reply.Unit = unit;
        // The record shows an answer size of 0 whenever nothing is sent, including a broadcast.
        record.AnswerPdu = reply.Send ? reply.Pdu.size() : 0;
        calls_.Add(record);
        observer = observer_;
    }
    if (observer) {
        observer(record);
    }
    return reply;
}

// --- blocks ----------------------------------------------------------------------------

std::vector<std::uint16_t> Controller::Words(Block block) const {
    // Each accessor holds mutex_, and Take holds it across a whole request, so a block is never
    // seen halfway through a request's changes.
    std::lock_guard lock(mutex_);
    return registers_.Words(block);
}

void Controller::SetWords(Block block, std::span<const std::uint16_t> words) {
    std::lock_guard lock(mutex_);
    registers_.SetWords(block, words);
}

void Controller::ResumeLive(Block block) {
    std::lock_guard lock(mutex_);
    registers_.ResumeLive(block);
}

std::vector<std::uint16_t> Controller::Registers(std::uint16_t first, std::uint16_t count) const {
    const auto block = BlockAt(first);
    // BlockAt finds the block that holds first, and the range must end inside it. first + count is
    // computed in int, so it cannot wrap at 65536.
    if (!block || count == 0 || first + count > EntryOf(*block).First + EntryOf(*block).Count) {
        throw std::invalid_argument("the registers are not inside one block");
    }
    const std::vector<std::uint16_t> words = Words(*block);
    const auto from = words.begin() + (first - EntryOf(*block).First);
    return {from, from + count};
}

void Controller::SetRegisters(std::uint16_t first, std::span<const std::uint16_t> words) {
    const auto block = BlockAt(first);
    if (!block || words.empty() ||
        first + words.size() > std::size_t(EntryOf(*block).First) + EntryOf(*block).Count) {
        throw std::invalid_argument("the registers are not inside one block");
    }
    std::lock_guard lock(mutex_);
    // A read-modify-write under one lock: the block's other words keep their values, and no
    // request can come in between.
    std::vector<std::uint16_t> all = registers_.Words(*block);
    std::copy(words.begin(), words.end(), all.begin() + (first - EntryOf(*block).First));
    registers_.SetWords(*block, all);
}

std::int32_t Controller::Field(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return registers_.FieldValue(path);
}

void Controller::SetField(std::string_view path, std::int32_t value) {
    std::lock_guard lock(mutex_);
    registers_.SetField(path, value);
}

DateTime Controller::Clock() const {
    std::lock_guard lock(mutex_);
    return registers_.Clock();
}

void Controller::SetClock(const DateTime& t) {
    std::lock_guard lock(mutex_);
    registers_.SetClock(t);
}

std::optional<ArchiveWords> Controller::ArchiveRecord(const DateTime& hour) const {
    std::lock_guard lock(mutex_);
    return registers_.ArchiveRecord(hour);
}

void Controller::SetArchiveRecord(const DateTime& hour, std::optional<ArchiveWords> words) {
    std::lock_guard lock(mutex_);
    registers_.SetArchiveRecord(hour, words);
}

double Controller::ValvePosition(int contour) {
    std::lock_guard lock(mutex_);
    return registers_.ValvePosition(contour);
}

// --- faults and calls -------------------------------------------------------------------

void Controller::AddFault(const Fault& fault) {
    std::lock_guard lock(mutex_);
    faults_.Add(fault);
}

void Controller::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.Clear();
}

std::vector<CallRecord> Controller::Calls() const {
    std::lock_guard lock(mutex_);
    // A copy, made under the lock, so the caller can keep it while new calls are recorded.
    return {calls_.Calls().begin(), calls_.Calls().end()};
}

int Controller::CallCount(const RequestPattern& pattern) const {
    std::lock_guard lock(mutex_);
    return calls_.Count(pattern);
}

void Controller::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.Clear();
}

void Controller::SetCallObserver(std::function<void(const CallRecord&)> observer) {
    std::lock_guard lock(mutex_);
    // Take copies the observer under the lock, so a new observer takes effect from the next
    // request.
    observer_ = std::move(observer);
}

} // namespace kt41::sim
