#pragma once

// A KT-41 controller in software, for tests, the GUI's demo mode and the
// kt41-sim program, built from docs/protocol.md alone:
//
//   simulator/RegisterTable.h        its own view of the register map and
//                                    the words of each block
//   simulator/ModbusServer.h         a Modbus server that answers requests
//                                    and applies the access rules
//   simulator/ControllerRegisters.h  the controller's registers and behaviour:
//                                    plant, clock, archive, valves, converters,
//                                    line speed
//   simulator/FaultRules.h           fault rules in front of the server and
//                                    the log of the requests, by registers
//   simulator/PtyServer.h            Modbus RTU on a new pseudo-terminal
//   simulator/SerialServer.h         Modbus RTU on a named serial device
//   simulator/TcpServer.h            a Modbus TCP gateway on 127.0.0.1
//
// The Controller puts them together and knows nothing of transports: a server
// hands it each request PDU with its unit address and the speed it came at,
// and frames the Reply it gets back. Every member is thread-safe; servers run
// on their own threads while a test reads and sets blocks.

#include "ControllerRegisters.h"
#include "FaultRules.h"
#include "ModbusServer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kt41::sim {

struct ControllerOptions {
    // The network address; unit 1 is answered only by the controller whose
    // address is 1.
    std::uint8_t Address = 1;
    std::uint16_t SerialNumber = 12345;
    DemoPlant Plant = DemoPlant::Substation;
    // Field settings over the plant's, by path: {"device.MBS_speed", 1} starts
    // the controller at 19200 bit/s.
    std::vector<std::pair<std::string, std::int32_t>> Settings;
    // From the last byte of a request to the first byte of its answer, the
    // frame gap included; no more than the line allows (LongestReplyDelay).
    std::chrono::microseconds ReplyDelay{0};
    // Serial servers pace frames at the line's speed (10 bits a character, 3.5
    // characters between frames); without it answers go out at once.
    bool WireTime = false;
    // How long the line must be quiet before a new MBS_speed takes effect.
    std::chrono::milliseconds SpeedChangeQuiet = LineSpeed::kQuietTime;
    // Days of hourly archive before now.
    int ArchiveDays = 40;
    std::uint32_t Seed = 41;
    // Powered up with its clock's time lost (a flat battery): the clock runs
    // from 1 January 2000 00:00:00 and the clock-error event stays on until
    // the clock is set.
    bool ClockLost = false;
};

// What a server does with a request.
struct Reply {
    bool Send = false; // false: stay silent
    // No controller on the line took the request: none has its unit, or none
    // understood it at the speed it came at. A gateway answers exception 0x0B.
    bool Absent = false;
    std::uint8_t Unit = 0;
    std::vector<std::uint8_t> Pdu;
    // What the server does to the frame of the answer (FramedByServer).
    std::optional<FaultKind> FrameFault;
    // From the request's last byte to the answer's first byte.
    std::chrono::microseconds ReplyDelay{0};
    std::chrono::milliseconds LateBy{0};  // late reply: on top of the reply delay
    std::chrono::milliseconds ByteGap{0}; // drip: pause before each byte
    // pause: the answer stops this long after its first PauseAfter bytes
    std::size_t PauseAfter = 0;
    std::chrono::microseconds Pause{0};
    std::size_t NoiseBytes = 0;           // noise after the answer
    // The speed the answer goes out at.
    std::uint32_t Baud = 9600;
};

class Controller {
public:
    using Steady = std::chrono::steady_clock;

    // The longest reply delay a controller may take at `baud` (protocol.md,
    // "The longest reply delay"): 250 ms and ten characters.
    static std::chrono::microseconds LongestReplyDelay(std::uint32_t baud);
    // The longest pause a controller may make inside its answer at `baud`:
    // 50 ms and ten characters.
    static std::chrono::microseconds LongestPause(std::uint32_t baud);

    // Throws std::invalid_argument for a setting that names no field.
    explicit Controller(ControllerOptions options = {});
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    const ControllerOptions& Options() const { return options_; }

    // Handles one request PDU (function code and data) sent to `unit` on the
    // line this controller is served on, at `baud` (0: a speed every
    // controller understands). Every controller on the line hears it; the one
    // whose unit it is and whose line runs at that speed takes it. A broadcast
    // (unit 0) write is carried out by all of them and answered by none; other
    // broadcasts are ignored.
    Reply Handle(std::uint8_t unit, std::span<const std::uint8_t> pdu, std::uint32_t baud = 0);
    // Bytes that formed no request reached the line (noise, a frame at
    // another speed): the line was not quiet.
    void HeardNoise();
    // The controller at `unit` has just answered: every other controller on
    // the line received its bytes (a controller does not receive its own).
    void HeardAnswerOf(std::uint8_t unit);

    // --- blocks by name, by register, by field ----------------------------------
    std::vector<std::uint16_t> Words(Block block) const;
    // See ControllerRegisters::SetWords.
    void SetWords(Block block, std::span<const std::uint16_t> words);
    void ResumeLive(Block block);
    // Registers first..first+count-1, inside one block, as a read would give
    // them (without the access rules: the identity and live blocks too).
    std::vector<std::uint16_t> Registers(std::uint16_t first, std::uint16_t count) const;
    void SetRegisters(std::uint16_t first, std::span<const std::uint16_t> words);
    // A field by its path, "contour1.PK" (RegisterTable.h); throws
    // std::invalid_argument for a path that names no field.
    std::int32_t Field(std::string_view path) const;
    void SetField(std::string_view path, std::int32_t value);

    // What the converters see instead of the plant while a resistance or a
    // current is set (frozen Adc words still come first).
    ReferenceSources& References() { return registers_.References(); }

    DateTime Clock() const;
    void SetClock(const DateTime& t);
    std::optional<ArchiveWords> ArchiveRecord(const DateTime& hour) const;
    void SetArchiveRecord(const DateTime& hour, std::optional<ArchiveWords> words);
    // Where the valve of contour 1..4 stands now, in % (0 closed, 100 open).
    double ValvePosition(int contour);

    // --- the line ------------------------------------------------------------------
    std::uint8_t Address() const { return options_.Address; }
    // The speed the controller listens and answers at now.
    std::uint32_t Baud();
    // The speed it takes once the line is quiet, after a write of MBS_speed.
    std::optional<std::uint32_t> PendingBaud() const;
    // Puts `other` on the line this controller is served on. `other` must
    // outlive this controller's servers.
    void ShareLine(Controller& other);

    // --- faults and the call log ------------------------------------------------------
    void AddFault(const Fault& fault);
    void ClearFaults();
    std::vector<CallRecord> Calls() const; // the latest 10000 requests taken
    int CallCount(const RequestPattern& pattern) const;
    void ClearCalls();
    // Called after each request taken, on the server's thread, outside the lock.
    void SetCallObserver(std::function<void(const CallRecord&)> observer);

private:
    std::vector<Controller*> Line();
    void Hear(Steady::time_point now);
    // Whether this controller takes a request for `unit` at `baud`.
    bool Takes(std::uint8_t unit, std::uint32_t baud, Steady::time_point now);
    Reply Take(std::uint8_t unit, std::span<const std::uint8_t> pdu, Steady::time_point now);

    const ControllerOptions options_;
    mutable std::mutex mutex_;
    ControllerRegisters registers_;
    ModbusServer server_;
    FaultRules faults_;
    CallLog calls_;
    std::function<void(const CallRecord&)> observer_;
    mutable std::mutex lineMutex_;
    std::vector<Controller*> line_; // the other controllers on the line
};

} // namespace kt41::sim
