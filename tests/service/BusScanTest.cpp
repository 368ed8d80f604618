// The bus scan's steps over a fake line of controllers, each listening at one
// speed: which addresses are asked at which speed, what is found, and the
// port left as it was.
#include "service/BusScan.h"

#include "service/Session.h"
#include "support/FakeControllerDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kt41::service {
namespace {

// Controllers on one line: each answers at its address and its speed (any
// speed behind a gateway); one may answer the probe but not the identity read.
class FakeLine : public testing::FakeControllerDriver {
public:
    // The speed defaults to 9600. IdentityAnswers set to false gives a unit that answers the probe
    // but not the identity read.
    struct Unit {
        int Address = 0;
        std::uint32_t Baud = 9600;
        std::uint16_t SerialNumber = 0;
        bool IdentityAnswers = true;
    };
    std::vector<Unit> Units;
    // "address@baud" of every probe, and whether the driver was probing then.
    std::vector<std::string> Probes;
    // The probing flag at each identity read, checked later to be off for all of them.
    std::vector<bool> ProbingAtIdentity;
    bool Probing = false;

    void SetProbing(bool on) override { Probing = on; }

    // Records the probe under the port's speed at that moment, so speed switches show in Probes. A
    // unit found answers with fixed version bytes and the address asked.
    bool Connect_Device_KT41(std::uint8_t requested,
                             std::span<std::uint8_t, protocol::kVersionBytes> version,
                             std::uint8_t& address) override {
        Probes.push_back(std::to_string(requested) + "@" + std::to_string(Port->BaudRate));
        EXPECT_TRUE(Probing) << "a probe is sent once, without the retry";
        const Unit* unit = Find(requested);
        if (unit == nullptr) {
            return false;
        }
        version[0] = 3;
        version[1] = 2;
        address = requested;
        return true;
    }

    // Word 1 carries the unit's serial number; words 0 and 2 are fixed values.
    bool Read_DeviceInfo_KT41(std::uint8_t address,
                              std::span<std::uint8_t, protocol::kDeviceInfoBytes> b) override {
        ProbingAtIdentity.push_back(Probing);
        const Unit* unit = Find(address);
        if (unit == nullptr || !unit->IdentityAnswers) {
            return false;
        }
        std::fill(b.begin(), b.end(), 0);
        modbus::PutWord(b, 0, 41);
        modbus::PutWord(b, 1, unit->SerialNumber);
        modbus::PutWord(b, 2, 0x0203);
        return true;
    }

private:
    const Unit* Find(int address) const {
        const bool gateway = Port->PortName.starts_with("tcp://");
        for (const Unit& unit : Units) {
            if (unit.Address == address && (gateway || unit.Baud == Port->BaudRate)) {
                return &unit;
            }
        }
        return nullptr;
    }
};

// A finding flattened for comparison. " #?" in its printout marks an identity not read.
struct Listed {
    int Address;
    std::uint32_t Baud;
    bool IdentityRead;
    std::uint16_t SerialNumber;
    bool operator==(const Listed&) const = default;
    friend void PrintTo(const Listed& f, std::ostream* os) {
        *os << f.Address << "@" << f.Baud << (f.IdentityRead ? " #" : " #?") << f.SerialNumber;
    }
};

// Worked totals. Three addresses at two speeds make 6 steps, yet address 1, found at 9600, is not
// probed at 19200, so only five probes go out while Done still reaches 6. A gateway is asked at
// the first speed only, and its finding shows baud 0. Addresses 238..400 are cut at 239, giving 2
// steps, and the unit at 240 is never asked. No speeds means a total of 0.
TEST(BusScan, AsksEachAddressOncePerSpeedUntilFoundAndListsWhatAnswered) {
    const struct {
        const char* What;
        std::string Port;
        int First, Last;
        std::vector<std::uint32_t> Bauds;
        std::vector<FakeLine::Unit> Units;
        int Total;
        std::vector<std::string> Probes;
        std::vector<Listed> Found;
    } cases[] = {
        {"a controller at each speed; one found is not asked again",
         "/dev/ttyUSB0",
         1,
         3,
         {9600, 19200},
         {{1, 9600, 1001}, {3, 19200, 1003}},
         6,
         {"1@9600", "2@9600", "3@9600", "2@19200", "3@19200"},
         {{1, 9600, true, 1001}, {3, 19200, true, 1003}}},
        {"a gateway is asked once, at its own speed",
         "tcp://127.0.0.1:502",
         1,
         3,
         {9600, 19200},
         {{2, 19200, 1002}},
         3,
         {"1@9600", "2@9600", "3@9600"},
         {{2, 0, true, 1002}}},
        {"an identity that does not come is no serial number",
         "/dev/ttyUSB0",
         5,
         5,
         {9600},
         {{5, 9600, 1005, false}},
         1,
         {"5@9600"},
         {{5, 9600, false, 0}}},
        {"the range is kept to the controller addresses",
         "/dev/ttyUSB0",
         238,
         400,
         {19200},
         {{239, 19200, 1239}, {240, 19200, 1240}},
         2,
         {"238@19200", "239@19200"},
         {{239, 19200, true, 1239}}},
        {"no speed, nothing asked", "/dev/ttyUSB0", 1, 239, {}, {{1, 9600, 1001}}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FakeLine line;
        line.Units = c.Units;
        Session session(line);
        // The port starts at 9600, so the check below shows the scan leaves its speed where it
        // found it.
        session.Port().PortName = c.Port;
        session.Port().BaudRate = 9600;
        TBusScan scan(session, c.First, c.Last, c.Bauds);
        EXPECT_EQ(scan.Total(), c.Total);
        int steps = 0;
        // Each Step that returns true moves Done up by exactly one.
        while (scan.Step()) {
            ++steps;
            EXPECT_EQ(scan.Done(), steps);
        }
        EXPECT_EQ(scan.Done(), c.Total);
        EXPECT_TRUE(scan.Finished());
        EXPECT_EQ(line.Probes, c.Probes);
        std::vector<Listed> found;
        for (const TScanFinding& f : scan.Found()) {
            found.push_back({f.Address, f.Baud, f.IdentityRead, f.SerialNumber});
        }
        EXPECT_EQ(found, c.Found);
        // The identity is read with the usual retry; the line ends as it began.
        for (const bool probing : line.ProbingAtIdentity) {
            EXPECT_FALSE(probing);
        }
        EXPECT_FALSE(line.Probing);
        EXPECT_EQ(session.Port().BaudRate, 9600u);
        // Probing at other addresses does not change the address of the session's model.
        EXPECT_EQ(session.Model().Address, 0) << "the session's model keeps its address";
    }
}

// The scan runs at 9600 while the port starts at 19200, so the restore after a cancel is visible.
// Two steps probe addresses 1 and 2, and only address 1 answers.
TEST(BusScan, ACancelStopsItBetweenTwoAddresses) {
    FakeLine line;
    line.Units = {{1, 9600, 1001}, {3, 9600, 1003}};
    Session session(line);
    session.Port().PortName = "/dev/ttyUSB0";
    session.Port().BaudRate = 19200;
    TBusScan scan(session, 1, 10, {9600});
    EXPECT_TRUE(scan.Step());
    EXPECT_TRUE(scan.Step());
    scan.Cancel();
    // After a cancel, the next Step sends no probe and returns false.
    EXPECT_FALSE(scan.Step());
    EXPECT_TRUE(scan.Cancelled());
    EXPECT_EQ(scan.Done(), 2);
    EXPECT_EQ(line.Probes, (std::vector<std::string>{"1@9600", "2@9600"}));
    ASSERT_EQ(scan.Found().size(), 1u);
    EXPECT_EQ(session.Port().BaudRate, 19200u) << "the port's speed is back";
    EXPECT_FALSE(line.Probing);
}

} // namespace
} // namespace kt41::service
