/*
 * Entry point of kt41ctl. It answers a version request; otherwise it builds a Modbus driver and
 * the command object, wires the command's callbacks to that driver, and runs it on the arguments
 * after the program name. The callbacks give the last driver failure, set the response timeout and
 * make a raw line for the conformance check. LinkRequests adapts the Modbus link opened on a port
 * to single raw exchanges, translating the link's failure and timing into a RawAnswer.
 */
#include "Kt41Ctl.h"
#include "driver/ModbusDriver.h"
#include "driver/ModbusLink.h"
#include "driver/PortName.h"
#include "files/ReplaceFile.h"
#include "version/Version.h"

#include <iostream>

#include <unistd.h>

namespace {

using namespace kt41;

// The conformance check's raw requests over the line the Modbus driver opened
// on the command's port: one attempt each, with the timing the line saw.
class LinkRequests : public conform::RawLine {
public:
    LinkRequests(driver::ModbusDriver& driver, driver::ComPort& port)
        : driver_(driver), port_(port) {}

    conform::RawAnswer Exchange(std::uint8_t unit, std::span<const std::uint8_t> request,
                                std::size_t answerPdu) override {
        using Outcome = conform::RawAnswer::Outcome;
        conform::RawAnswer answer;
        // The raw exchange needs the Modbus link itself; when the port holds no link of that type,
        // an answer carrying only this detail is returned.
        auto* link = dynamic_cast<driver::ModbusLink*>(port_.Link());
        if (link == nullptr) {
            answer.Detail = "port not open";
            return answer;
        }
        driver::ModbusLink::Failure why;
        // Makes one attempt only: the failure kind and detail land in why, and the timing is
        // copied into the answer whether or not an answer came.
        const auto got = link->Exchange(unit, request, answerPdu, &why); // SerialPortError passes
        const driver::ModbusLink::Timing& t = link->LastTiming();
        answer.FirstByte = t.FirstByte;
        answer.LastByte = t.LastByte;
        answer.LongestSilence = t.LongestSilence;
        answer.SilenceAfter = t.SilenceAfter;
        answer.Detail = why.Detail;
        if (got) {
            answer.What = Outcome::Answer;
            answer.Pdu = got->Pdu;
            return answer;
        }
        switch (why.Fault) {
        case driver::ExchangeFault::NoAnswer:
            answer.What = Outcome::NoAnswer;
            break;
        case driver::ExchangeFault::Damaged:
            // A damaged answer is refined by its timing: Cut when a silence ended it, otherwise
            // Late when it came past the deadline, otherwise plain damage.
            answer.What = t.EndedBySilence ? Outcome::Cut
                          : t.PastDeadline ? Outcome::Late
                                           : Outcome::Damaged;
            break;
        case driver::ExchangeFault::WrongAnswer:
            answer.What = Outcome::WrongAnswer;
            break;
        // Any other exchange fault maps to Other.
        default:
            answer.What = Outcome::Other;
            break;
        }
        return answer;
    }

    bool Gateway() const override { return driver::NamesGateway(port_.PortName); }
    std::uint32_t Baud() const override { return port_.BaudRate; }

    // The port is closed first, so the link is opened afresh at the new baud with the driver's
    // current timeouts.
    void Reopen(std::uint32_t baud) override {
        port_.Close();
        port_.BaudRate = baud;
        port_.Attach(driver::ModbusLink::Open(port_, driver_.Timeouts()));
    }

private:
    driver::ModbusDriver& driver_;
    driver::ComPort& port_;
};

} // namespace

int main(int argc, char** argv) {
    if (kt41::version::AskedForVersion(argc, argv)) {
        std::cout << kt41::version::VersionLine("kt41ctl");
        return 0;
    }
    kt41::files::IgnoreFileSizeSignal(); // a save past `ulimit -f` fails, it does not kill
    kt41::driver::ModbusDriver driver;
    kt41::cli::Kt41Ctl ctl(driver, std::cout, std::cerr);
    // These lambdas hold the driver by reference; it lives on main's stack through the whole Run
    // call.
    ctl.DriverFault = [&driver] { return driver.LastFailure(); };
    ctl.SetResponseTimeout = [&driver](std::chrono::milliseconds response) {
        driver.SetResponseTimeout(response);
    };
    ctl.RawLineOf = [&driver](kt41::driver::ComPort& port) {
        return std::make_unique<LinkRequests>(driver, port);
    };
    ctl.Input = &std::cin;
    // The command draws its carriage-return progress lines only when standard error is a terminal.
    ctl.ErrIsTerminal = isatty(STDERR_FILENO) != 0;
    return ctl.Run(std::vector<std::string>(argv + 1, argv + argc));
}
