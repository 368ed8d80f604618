#pragma once

#include "ComPort.h"
#include "ExchangeFault.h"
#include "LineLock.h"
#include "LineTiming.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct _modbus; // libmodbus context

namespace kt41::driver {

// The open line of a port: a libmodbus context (RTU on a serial device, or
// Modbus TCP) and, on a serial device, the exclusive lock on it. libmodbus
// opens, configures and closes the line; the frames themselves are sent and
// received here, on the line's descriptor, so that every exchange has a
// deadline and every TCP request its own transaction id. ModbusDriver
// attaches one to the ComPort when it opens the port; ComPort::Close()
// destroys it, which closes the line and releases the lock.
class ModbusLink : public PortLink {
public:
    // Opens the line the port names: "tcp://host:port" or a serial device path,
    // 8N1 at the port's baud rate with DTR and RTS as the port says. Throws
    // SerialPortError when the line cannot be opened or another program holds
    // it.
    static std::unique_ptr<ModbusLink> Open(const ComPort& port, const LineTimeouts& timeouts);
    ~ModbusLink() override;
    ModbusLink(const ModbusLink&) = delete;
    ModbusLink& operator=(const ModbusLink&) = delete;

    void SetTimeouts(const LineTimeouts& timeouts);

    struct Answer {
        std::vector<std::uint8_t> Pdu; // function code and data, as received
    };

    // Why an attempt brought no answer: the kind the user is told, and the
    // technical account for logs and tests.
    struct Failure {
        ExchangeFault Fault = ExchangeFault::Other;
        std::string Detail;
    };

    // One attempt at a transaction: sends `request` (a PDU, function code and
    // data) to `unit` and waits for its answer; answerPdu is the length of a
    // correct answer's PDU, which sets the waits (LineTiming.h). Returns the
    // answer's PDU when a whole frame came back before the deadline, from
    // `unit`, for the request's function or as its exception reply, with a
    // good checksum (RTU) or the request's transaction id (TCP). nullopt
    // otherwise, with the reason in *why. A whole frame meant for another
    // request is a late answer to an earlier one (over TCP another
    // transaction id, on a serial line another unit, function or answer
    // length): it is dropped and the wait for this one goes on. On a serial
    // line nothing is sent until the line is quiet (AwaitQuietLine); a line
    // that stays busy is ExchangeFault::LineBusy. Throws SerialPortError when the line
    // itself fails (device gone, connection lost and not to be reopened).
    std::optional<Answer> Exchange(std::uint8_t unit, std::span<const std::uint8_t> request,
                                   std::size_t answerPdu, Failure* why);

    // Serial line: when the bytes of the latest exchange's answer came,
    // counted from the moment its request was handed to the line; what a
    // check of a controller's timing needs. Reset by every serial exchange.
    struct Timing {
        std::optional<std::chrono::microseconds> FirstByte;
        std::optional<std::chrono::microseconds> LastByte;
        // The longest silence between two bytes of the answer as they came
        // (the next byte's own time included), or before the byte timeout
        // ended it; and how many bytes had come before it.
        std::chrono::microseconds LongestSilence{0};
        std::size_t SilenceAfter = 0;
        bool EndedBySilence = false; // the byte timeout ended an incomplete answer
        bool PastDeadline = false;   // the deadline ended an incomplete answer
    };
    const Timing& LastTiming() const { return timing_; }

private:
    using Clock = std::chrono::steady_clock;

    ModbusLink(_modbus* context, std::unique_ptr<LineLock> lock, bool tcp, std::uint32_t baud,
               std::string name, const LineTimeouts& timeouts);
    void TakeDescriptor();
    void Reconnect();
    // TCP: the stream has lost its framing. The connection is closed now and
    // reopened by the next exchange.
    void Resynchronise();
    [[noreturn]] void LineFailed(int error);

    bool Send(std::span<const std::uint8_t> frame, Clock::time_point deadline, Failure* why);
    // Reads what the line holds into `into`, waiting for it until `until`.
    // Returns the number of bytes read; 0 when nothing came in time, or when
    // reading failed without the line failing (then *error is the errno).
    std::size_t Read(std::span<std::uint8_t> into, Clock::time_point until, int* error);
    // Drops whole answers to other requests (another unit, function or
    // length) and waits on for this one's.
    std::optional<Answer> ReceiveRtu(std::uint8_t unit, std::uint8_t function,
                                     std::size_t answerPdu, const ExchangeTimeouts& t,
                                     Clock::time_point deadline, Failure* why);
    std::optional<Answer> ReceiveTcp(std::uint16_t transaction, std::uint8_t unit,
                                     std::uint8_t function, const ExchangeTimeouts& t,
                                     Clock::time_point deadline, Failure* why);
    // Reads frame[from..] completely; false with the reason in *why when the
    // bytes did not all come in time.
    bool ReadTcpBytes(std::vector<std::uint8_t>& frame, std::size_t from, const ExchangeTimeouts& t,
                      Clock::time_point deadline, Failure* why);
    // Serial line: reads and drops what arrives until `until`; true when
    // something came (lastReceived_ then says when).
    bool Drop(Clock::time_point until);
    // Serial line, after an attempt without a whole answer: stray bytes are
    // read and dropped for the recovery time, so that a late answer is not
    // taken for the answer to the next request.
    void Recover(const ExchangeTimeouts& t);
    // Serial line, before a request: frames are separated by 3.5 characters of
    // silence, so whatever arrives is read and dropped until nothing has come
    // for that long; after anything unexpected on the line (wary_) the host's
    // margin, HostMargin, too. False when the line is still talking after the
    // time of the longest frame: it is busy, and nothing is sent.
    bool AwaitQuietLine();

    _modbus* context_;
    int fd_ = -1;
    std::unique_ptr<LineLock> lock_;
    bool tcp_;
    std::uint32_t baud_;
    std::string name_;
    LineTimeouts timeouts_;
    bool reconnect_ = false;        // TCP: the connection was dropped and is reopened on next use
    std::uint16_t transaction_ = 0; // TCP: the id of the latest request
    // Serial line: when the latest bytes came (or the line was opened). Bytes
    // are always read, never flushed unseen, so that it tells the truth.
    Clock::time_point lastReceived_{};
    // Serial line: something unexpected came since the last clean exchange
    // (the line was just opened, an attempt failed, bytes came that no
    // request asked for): the next request waits for the longer silence.
    bool wary_ = true;
    Timing timing_;    // serial line: of the latest exchange
    std::mutex mutex_; // one exchange at a time
};

} // namespace kt41::driver
