// kt41ctl conform, the program itself, against the simulator: every rule
// holds for the sound controller, and each fault injected breaks exactly the
// rule it is about; the controller is put back as it was, and a restore that
// fails is said loudly with the backup file.
#include "simulator/Controller.h"
#include "simulator/PtyServer.h"
#include "simulator/TcpServer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kt41;
namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
        lines.push_back(text.substr(from, at - from));
    }
    return lines;
}

// The verdict lines that are not "ok" (the total line aside).
std::vector<std::string> NotOk(const std::string& out) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(out)) {
        if (line.find('\t') != std::string::npos && !line.ends_with("\tok")) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The blocks the check writes and must put back.
const sim::Block kRestored[] = {sim::Block::General,      sim::Block::ContourTable,
                                sim::Block::Contour1,     sim::Block::Contour2,
                                sim::Block::Contour3,     sim::Block::Contour4,
                                sim::Block::Thermometers, sim::Block::AnalogInputs,
                                sim::Block::Device,       sim::Block::Calibration};

class Conform : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kt41_conform_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A controller on a pseudo-terminal or behind a gateway, in manual mode on
    // contour 2 as a service engineer may have left it.
    void Serve(bool gateway, sim::ControllerOptions options = {}) {
        options.ArchiveDays = 3;
        controller = std::make_unique<sim::Controller>(options);
        controller->SetField("manual.ManualMode2", 1);
        if (gateway) {
            tcp = std::make_unique<sim::TcpServer>(*controller);
            port = tcp->PortName();
        } else {
            pty = std::make_unique<sim::PtyServer>(*controller);
            port = pty->SlavePath();
        }
        for (const sim::Block b : kRestored) {
            before.push_back(controller->Words(b));
        }
    }

    // Runs kt41ctl conform in the test's folder with `input` on standard input.
    int Run(std::vector<std::string> extra, const std::string& input = "") {
        std::ofstream(dir / "in.txt") << input;
        std::string command = "cd " + Quoted(dir.string()) + " && " + Quoted(KT41CTL_PROGRAM) +
                              " conform --port " + Quoted(port) + " --address 1";
        for (const auto& a : extra) {
            command += " " + Quoted(a);
        }
        command += " <in.txt >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        out = ReadText(dir / "out.txt");
        err = ReadText(dir / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The check put back every block it wrote, and left manual mode off.
    void ExpectRestored() {
        for (std::size_t k = 0; k < std::size(kRestored); ++k) {
            EXPECT_EQ(controller->Words(kRestored[k]), before[k]) << "block " << k;
        }
        EXPECT_EQ(controller->Field("manual.ManualMode2"), 0);
        const sim::DateTime clock = controller->Clock();
        EXPECT_GE(clock.Year, 2024) << "the clock runs on from its own time";
        EXPECT_LT(clock.Year, 2031);
    }

    std::vector<fs::path> Backups() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() == ".c50") {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    fs::path dir;
    std::unique_ptr<sim::Controller> controller;
    std::unique_ptr<sim::PtyServer> pty;
    std::unique_ptr<sim::TcpServer> tcp;
    std::vector<std::vector<std::uint16_t>> before;
    std::string port, out, err;
};

// Every rule the page gives a controller holds for the simulator: only "ok"
// lines, exit 0, an HTML report, a backup, the controller as it was.
TEST_F(Conform, EveryRuleHoldsForTheSimulatorOnASerialLine) {
    sim::ControllerOptions options;
    options.SpeedChangeQuiet = std::chrono::milliseconds(2000);
    Serve(false, options);
    ASSERT_EQ(Run({"--yes", "--speed-change", "--report", "report.html"}), 0) << out << err;
    EXPECT_TRUE(NotOk(out).empty()) << out;
    const std::vector<std::string> lines = Lines(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("Итого: правил ", 0), 0u) << lines.back();
    EXPECT_NE(out.find("Line speed\t"), std::string::npos);
    EXPECT_NE(out.find("Timing\t"), std::string::npos);
    ExpectRestored();
    EXPECT_EQ(controller->Baud(), 9600u);
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_NE(err.find(Backups()[0].filename().string()), std::string::npos) << err;
    const std::string report = ReadText(dir / "report.html");
    EXPECT_NE(report.find("<table>"), std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n') - 1, [&] {
        std::size_t rows = 0;
        for (std::size_t at = 0; (at = report.find("<tr><td>", at)) != std::string::npos; ++at) {
            ++rows;
        }
        return long(rows);
    }()) << "a row per rule";
    EXPECT_NE(report.find("Контроллер соответствует описанию."), std::string::npos);
}

// Behind a gateway the timing and the speed change are not tried; the check
// asks first, and a "no" leaves the controller untouched.
TEST_F(Conform, BehindAGatewayAndAfterTheQuestion) {
    Serve(true);
    EXPECT_EQ(Run({}, "нет\n"), 1);
    EXPECT_NE(err.find("Продолжить?"), std::string::npos) << err;
    EXPECT_NE(err.find("проверка отменена: контроллер не изменён"), std::string::npos) << err;
    EXPECT_EQ(controller->CallCount({0x10, std::nullopt, std::nullopt}), 0);
    EXPECT_TRUE(Backups().empty());

    ASSERT_EQ(Run({"--timeout", "300"}, "да\n"), 0) << out << err;
    for (const std::string& line : NotOk(out)) {
        EXPECT_TRUE(line.ends_with("\tпропущено: шлюз")) << line;
    }
    EXPECT_EQ(NotOk(out).size(), 6u) << out;
    ExpectRestored();
}

struct FaultCase {
    const char* Name;
    const char* Fault;       // as kt41-sim takes it
    const char* FailingRule; // the start of the one line that fails
    bool Restored;
};

class ConformFault : public Conform, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ConformFault, BreaksExactlyItsRule) {
    const FaultCase& c = GetParam();
    Serve(false);
    std::string why;
    const auto fault = sim::ParseFault(c.Fault, &why);
    ASSERT_TRUE(fault) << why;
    controller->AddFault(*fault);
    EXPECT_EQ(Run({"--yes", "--timeout", "100"}), 1) << out << err;
    std::vector<std::string> failing;
    for (const std::string& line : NotOk(out)) {
        if (line.find("\tНЕ СООТВЕТСТВУЕТ: ") != std::string::npos) {
            failing.push_back(line);
        }
    }
    ASSERT_EQ(failing.size(), 1u) << out;
    EXPECT_EQ(failing[0].rfind(c.FailingRule, 0), 0u) << failing[0];
    if (c.Restored) {
        ExpectRestored();
        EXPECT_NE(err.find("Контроллер возвращён в прежнее состояние"), std::string::npos) << err;
    } else {
        ASSERT_EQ(Backups().size(), 1u);
        EXPECT_NE(err.find("КОНТРОЛЛЕР НЕ ВОССТАНОВЛЕН: входы 4-20 мА"), std::string::npos) << err;
        EXPECT_NE(err.find("kt41ctl write --port " + port + " --address 1 \"./" +
                           Backups()[0].filename().string() + "\""),
                  std::string::npos)
            << err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ConformFault,
    ::testing::Values(FaultCase{"SwappedBytes", "swapped-bytes,fc=3,first=0x0300,skip=2",
                                "Full contour block\tконтур 1 (0x0300)", true},
                      FaultCase{"BitNotKept", "bit-lost,fc=16,first=0x0300,word=69,bit=5",
                                "Full contour block\tконтур 1 (0x0300)", true},
                      FaultCase{"ValveThatRunsOn", "valve-runs-on,fc=16,first=0x0A10,quantity=10",
                                "Valve drive command\tпривод работает время удержания", true},
                      FaultCase{"PauseInsideAnAnswer",
                                "pause,fc=3,first=0x0B00,quantity=21,after=5,pause=100",
                                "Timing\tпауза внутри ответа", true},
                      FaultCase{"ExceptionOnOneBlocksWrite", "exception,fc=16,first=0x0710",
                                "4-20 mA inputs\tвходы 4-20 мА (0x0710)", true},
                      FaultCase{"RestoreRefused", "exception,fc=16,first=0x0710,count=0",
                                "4-20 mA inputs\tвходы 4-20 мА (0x0710)", false}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
