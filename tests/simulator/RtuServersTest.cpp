// The RTU servers driven by hand-made frames: on a named serial device (the
// slave end of a pseudo-terminal pair, written from its master), and on the
// simulator's own pseudo-terminal. Both answer only at the controller's
// line speed.
#include "simulator/Controller.h"
#include "simulator/PtyServer.h"
#include "simulator/SerialServer.h"
#include "simulator/SerialSpeed.h"

#include "modbus/Frames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace kt41::sim {
namespace {

using namespace std::chrono_literals;

// Writes a frame to `fd` and collects what comes back until `want` bytes are
// in or nothing more comes for timeoutMs.
std::vector<std::uint8_t> Exchange(int fd, const std::vector<std::uint8_t>& frame, std::size_t want,
                                   int timeoutMs = 2000) {
    EXPECT_EQ(::write(fd, frame.data(), frame.size()), ssize_t(frame.size()));
    std::vector<std::uint8_t> answer;
    while (answer.size() < want) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            break;
        }
        std::uint8_t chunk[256];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        answer.insert(answer.end(), chunk, chunk + n);
    }
    return answer;
}

// The identity's first four words, as the connect asks for them.
const std::vector<std::uint8_t> kIdentity = modbus::RtuFrame(1, {{0x03, 0x01, 0x00, 0x00, 0x04}});

// The device parameters as a function 16 frame, with MBS_speed = code.
std::vector<std::uint8_t> DeviceWrite(Controller& controller, std::uint16_t code) {
    std::vector<std::uint16_t> words = controller.Words(Block::Device);
    words[0] = code;
    std::vector<std::uint8_t> pdu{0x10, 0x08, 0x00, 0, 23, 46};
    for (const std::uint16_t w : words) {
        pdu.push_back(std::uint8_t(w >> 8));
        pdu.push_back(std::uint8_t(w));
    }
    return modbus::RtuFrame(1, pdu);
}

class PtyPair {
public:
    PtyPair() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master_);
        ::unlockpt(master_);
        slave_ = ::ptsname(master_);
    }
    ~PtyPair() { ::close(master_); }
    int Master() const { return master_; }
    const std::string& Slave() const { return slave_; }

private:
    int master_ = -1;
    std::string slave_;
};

TEST(SerialServer, AnswersOnTheDeviceAtTheControllersSpeedAndFollowsIt) {
    PtyPair pair;
    ControllerOptions options;
    options.Settings = {{"device.MBS_speed", 1}};
    options.SpeedChangeQuiet = 100ms;
    Controller controller(options);
    SerialServer server(controller, pair.Slave());
    EXPECT_THROW(SerialServer(controller, pair.Slave()), std::runtime_error); // locked
    EXPECT_EQ(LineBaud(pair.Master()), 19200u);

    const auto answer = Exchange(pair.Master(), kIdentity, 13);
    ASSERT_EQ(answer.size(), 13u);
    EXPECT_TRUE(modbus::RtuCrcOk(answer));
    EXPECT_EQ(std::vector<std::uint8_t>(answer.begin(), answer.begin() + 11),
              (std::vector<std::uint8_t>{0x01, 0x03, 0x08, 0x00, 41, 0x30, 0x39, 0x02, 0x03, 0x17,
                                         0x03}));
    // Garbage first, then a good frame: the server finds its feet again.
    EXPECT_TRUE(Exchange(pair.Master(), {0x01, 0x2B, 0x00, 0x11}, 1, 100).empty());
    EXPECT_EQ(Exchange(pair.Master(), kIdentity, 13).size(), 13u);

    // Told to run at 9600, the controller answers at 19200 and the device
    // follows once the line has been quiet.
    EXPECT_EQ(Exchange(pair.Master(), DeviceWrite(controller, 0), 8).size(), 8u);
    EXPECT_EQ(LineBaud(pair.Master()), 19200u);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(LineBaud(pair.Master()), 9600u);
}

TEST(SerialServer, ADeviceThatIsNoSerialLineIsRefused) {
    Controller controller;
    EXPECT_THROW(SerialServer(controller, "/dev/null"), std::runtime_error);
    EXPECT_THROW(SerialServer(controller, "/dev/kt41-none"), std::runtime_error);
}

TEST(PtyServer, AnswersOnlyAClientThatSetTheControllersSpeed) {
    ControllerOptions options;
    options.SpeedChangeQuiet = 100ms;
    Controller controller(options);
    PtyServer pty(controller);
    const int client = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(client, 0);
    EXPECT_EQ(LineBaud(client), 9600u) << "the line starts at the controller's speed";
    EXPECT_EQ(Exchange(client, kIdentity, 13).size(), 13u);
    ASSERT_TRUE(SetLineBaud(client, 19200));
    EXPECT_TRUE(Exchange(client, kIdentity, 13, 150).empty());

    // At 9600 the controller is told to take 19200: the write is answered at
    // 9600, and once the line was quiet only 19200 gets an answer.
    ASSERT_TRUE(SetLineBaud(client, 9600));
    EXPECT_EQ(Exchange(client, DeviceWrite(controller, 1), 8).size(), 8u);
    EXPECT_EQ(Exchange(client, kIdentity, 13).size(), 13u);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(Exchange(client, kIdentity, 13, 150).empty());
    ASSERT_TRUE(SetLineBaud(client, 19200));
    EXPECT_EQ(Exchange(client, kIdentity, 13).size(), 13u);
    ::close(client);
}

} // namespace
} // namespace kt41::sim
