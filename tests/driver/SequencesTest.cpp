// The transaction sequences of docs/protocol.md, "Transaction sequences", as
// the simulated controller sees them: each operation of the tool against the
// requests the page lists for it, in its order. The rows are the page's.
#include "SimulatedLine.h"

#include "device/TKT41.h"
#include "service/BusScan.h"
#include "service/Session.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace kt41::testing {
namespace {

using device::TKT41;

// One request as the page lists it: function, registers read (or written, for
// function 16), and for function 23 the registers written.
struct Request {
    // Function is the code the simulator records: 3 for a read, 16 for a write, 23 for the archive
    // exchange. WriteFirst and WriteCount default to 0, so a read or write row matches a recorded
    // call only when the simulator records zeros there.
    std::uint8_t Function;
    std::uint16_t First;
    std::uint16_t Count;
    std::uint16_t WriteFirst = 0;
    std::uint16_t WriteCount = 0;
    // The defaulted comparison covers all five fields, so a row with the right function but wrong
    // range or count counts as a mismatch.
    bool operator==(const Request&) const = default;
    // Lets gtest print a failed sequence in readable form. Register addresses are shown in hex and
    // counts in decimal, and the written range is added only for function 23.
    friend std::ostream& operator<<(std::ostream& os, const Request& r) {
        os << int(r.Function) << " 0x" << std::hex << r.First << std::dec << " x" << r.Count;
        if (r.Function == 23) {
            os << " (write 0x" << std::hex << r.WriteFirst << std::dec << " x" << r.WriteCount
               << ")";
        }
        return os;
    }
};

// A function 3 row; its write fields stay 0.
Request Read(std::uint16_t first, std::uint16_t count) {
    return {3, first, count};
}
// A function 16 row; Count is the number of registers written.
Request Write(std::uint16_t first, std::uint16_t count) {
    return {16, first, count};
}

// Converts the controller's recorded calls, in the order they arrived, into rows. Comparing the
// result with a whole vector checks the order and the number of requests as well as their content.
std::vector<Request> Seen(const sim::Controller& controller) {
    std::vector<Request> seen;
    for (const sim::CallRecord& c : controller.Calls()) {
        seen.push_back({c.FunctionCode, c.First, c.Count, c.WriteFirst, c.WriteCount});
    }
    return seen;
}

// A contour's write: its block, then the shared table read and written back.
std::vector<Request> ContourWrite(std::uint16_t first, std::uint16_t count) {
    // Every contour write sends three requests: the contour's own block, then a read of the
    // 8-register table at 0x0200, then a write of that table back.
    return {Write(first, count), Read(0x0200, 8), Write(0x0200, 8)};
}

// Concatenates the parts in the order given, so the expected write sequence reads block by block.
std::vector<Request> Joined(std::initializer_list<std::vector<Request>> parts) {
    std::vector<Request> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Name is used for the trace, Run performs the operation on the model and must return true, and
// Requests is what the controller must see.
struct Sequence {
    const char* Name;
    std::function<bool(TKT41&)> Run;
    std::vector<Request> Requests;
};

TEST(Sequences, EachOperationSendsTheRequestsOfThePageInItsOrder) {
    // The configuration read fetches the 0x0200 table before each of the four contour blocks, 13
    // requests in all. The configuration write skips that read before the blocks; instead it reads
    // and rewrites the table after each one.
    const Sequence sequences[] = {
        {"connect",
         [](TKT41& m) {
             std::array<std::uint8_t, 2> version{};
             return m.ConnectDevice(1, version);
         },
         {Read(0x0100, 4)}},
        {"configuration read",
         [](TKT41& m) { return m.ReadConfiguration(); },
         {Read(0x0700, 12), Read(0x0710, 12), Read(0x0200, 8), Read(0x0300, 120), Read(0x0200, 8),
          Read(0x0400, 120), Read(0x0200, 8), Read(0x0500, 21), Read(0x0200, 8), Read(0x0600, 21),
          Read(0x0100, 23), Read(0x0800, 23), Read(0x0900, 5)}},
        {"configuration write", [](TKT41& m) { return m.WriteConfiguration(); },
         Joined({{Write(0x0700, 12), Write(0x0710, 12)},
                 ContourWrite(0x0300, 120),
                 ContourWrite(0x0400, 120),
                 ContourWrite(0x0500, 21),
                 ContourWrite(0x0600, 21),
                 {Write(0x0800, 23), Write(0x0900, 5)}})},
        {"current data",
         [](TKT41& m) {
             device::TCurrentData data{};
             return m.ReadCurrentData(data);
         },
         {Read(0x0B00, 21)}},
        {"converter codes",
         [](TKT41& m) {
             std::uint16_t a = 0, b = 0;
             return m.ReadAdcCodes(a, b);
         },
         {Read(0x0B20, 2)}},
        {"clock",
         [](TKT41& m) {
             double t = 0;
             return m.ReadDateTime(t);
         },
         {Read(0x0C00, 6)}},
        {"archive record",
         [](TKT41& m) {
             device::TArxRecord record;
             std::uint8_t found = 0;
             // Only the single function 23 request is checked here; whether a record was found is
             // not.
             return m.ReadArchiveRecord(found, &record, 45000.5);
         },
         {{23, 0x0D10, 19, 0x0D00, 4}}},
        {"manual state and the three writes of its words",
         [](TKT41& m) {
             // SetAnalogOutput has no result to check, yet it still sends its write. That is why
             // the expected rows are the read, then 0x0A05, then the manual mode write, then the
             // pump write.
             const bool read = m.ReadManualState();
             m.SetAnalogOutput(2, 120);
             return read && m.SetManualMode(3, 1) && m.SetPumpSwitch(4, 1);
         },
         {Read(0x0A00, 12), Write(0x0A05, 2), Write(0x0A00, 1), Write(0x0A01, 4)}},
        {"valve drive", [](TKT41& m) { return m.SetValveCommand(3, 2); }, {Write(0x0A10, 10)}},
        {"calibration", [](TKT41& m) { return m.WriteCalibration(); }, {Write(0x0900, 5)}},
        {"service panel registers",
         [](TKT41& m) {
             // The 60 bytes hold 30 registers, which are read and then written back unchanged.
             std::array<std::uint8_t, 60> words{};
             return m.Driver().ReadRegisters(1, 3, 0x0010, 30, words) &&
                    m.Driver().WriteRegisters(1, 0x0010, 30, words);
         },
         {Read(0x0010, 30), Write(0x0010, 30)}},
    };
    SimulatedLine line(Transport::Pty);
    TKT41 model(line.Driver);
    model.AttachPort(&line.Port, nullptr);
    // All rows run in order on one model. The connect row comes first and sets the model's address
    // to 1, which every later request uses.
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.Name);
        // Clearing the calls leaves each row with only its own requests.
        line.Controller.ClearCalls();
        ASSERT_TRUE(s.Run(model)) << line.Driver.LastError();
        EXPECT_EQ(Seen(line.Controller), s.Requests);
        for (const sim::CallRecord& c : line.Controller.Calls()) {
            EXPECT_EQ(c.Unit, 1);
        }
    }
}

TEST(Sequences, TheScanProbesEachAddressAndReadsTheIdentityOfAControllerThatAnswers) {
    sim::ControllerOptions options;
    options.Address = 2;
    SimulatedLine line(Transport::Pty, options);
    line.Driver.SetTimeouts({std::chrono::milliseconds(100), std::chrono::milliseconds(20),
                             std::chrono::milliseconds(150), std::chrono::milliseconds(50)});
    service::Session session(line.Driver);
    session.Port().PortName = line.Port.PortName;
    // Scans addresses 1 to 3 at 9600 baud. Step returns false once the scan is done.
    service::TBusScan scan(session, 1, 3, {9600});
    while (scan.Step()) {
    }
    ASSERT_EQ(scan.Found().size(), 1u);
    // The controller at 2 sees its probe and the identity read; the
    // addresses 1 and 3 were asked once each, and nobody answered.
    EXPECT_EQ(Seen(line.Controller), (std::vector<Request>{Read(0x0100, 4), Read(0x0100, 23)}));
}

} // namespace
} // namespace kt41::testing
