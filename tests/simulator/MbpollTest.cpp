// A standard Modbus client we did not write (Debian's mbpoll) reads and writes
// the simulator's registers, over TCP and over RTU on a pseudo-terminal: the
// framing the simulator shares with the driver, held to the standard by
// somebody else's implementation of it.
#include "simulator/Controller.h"
#include "simulator/PtyServer.h"
#include "simulator/TcpServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <unistd.h>

namespace kt41::sim {
namespace {

constexpr const char* kMbpoll = "/usr/bin/mbpoll";

// Runs a command and returns what it printed.
std::string Output(const std::string& command) {
    FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) {
        return {};
    }
    std::string text;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;) {
        text.append(chunk, n);
    }
    ::pclose(out);
    return text;
}

// Runs mbpoll for `count` holding registers from `first` (0-based) and returns
// the values it printed.
std::vector<std::uint16_t> Mbpoll(const std::string& where, std::uint16_t first,
                                  std::uint16_t count) {
    const std::string command = std::string(kMbpoll) + " " + where + " -a 1 -t 4:hex -0 -r " +
                                std::to_string(first) + " -c " + std::to_string(count) +
                                " -1 -o 2 2>&1";
    const std::string text = Output(command);
    std::vector<std::uint16_t> values;
    const std::regex line(R"(\[(\d+)\]:\s+0x([0-9A-Fa-f]{4}))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it) {
        values.push_back(std::uint16_t(std::stoul((*it)[2].str(), nullptr, 16)));
    }
    if (values.size() != count) {
        ADD_FAILURE() << command << "\n" << text;
    }
    return values;
}

class StandardClient : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(kMbpoll, X_OK) != 0) {
            GTEST_SKIP() << "mbpoll is not installed";
        }
    }
    Controller controller;
};

TEST_F(StandardClient, ReadsTheFullContourBlockOverTcp) {
    TcpServer tcp(controller);
    EXPECT_EQ(Mbpoll("-m tcp -p " + std::to_string(tcp.Port()) + " 127.0.0.1", 0x0300, 120),
              controller.Words(Block::Contour1));
}

TEST_F(StandardClient, ReadsAndWritesOverRtu) {
    PtyServer pty(controller);
    const std::string line = "-m rtu -b 9600 -P none " + pty.SlavePath();
    EXPECT_EQ(Mbpoll(line, 0x0800, 23), controller.Words(Block::Device));
    // Two values make a function 16 request.
    const std::string write =
        std::string(kMbpoll) + " " + line + " -a 1 -t 4 -0 -r 10 -1 17 4660 2>&1";
    const std::string said = Output(write);
    EXPECT_EQ(controller.Registers(10, 2), (std::vector<std::uint16_t>{17, 4660})) << said;
}

} // namespace
} // namespace kt41::sim
