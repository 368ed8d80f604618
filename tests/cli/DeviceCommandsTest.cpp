#include "CliFixture.h"

#include "config_file/ConfigFile.h"
#include "device/TKT41.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>

using namespace kt41::cli;
using namespace kt41::device;
using kt41::testing::FakeControllerDriver;

// The device commands over a driver that keeps the controller's memory; the
// real line is covered by the end-to-end test against the simulator.
class DeviceCommands : public kt41::testing::CliTest {
protected:
    std::vector<std::string> Line(const char* command) {
        return {command, "--port", "/dev/ttyUSB7", "--address", "17"};
    }
    int Connects() const {
        return int(std::count_if(driver.Calls.begin(), driver.Calls.end(), [](const auto& c) {
            return c.rfind("Connect_Device_KT41(17)", 0) == 0;
        }));
    }
};

TEST_F(DeviceCommands, ReadSavesTheControllersConfiguration) {
    kt41::modbus::PutWord(driver.DeviceInfo, 1, 4242);       // serial number
    kt41::modbus::PutWord(driver.ContourTable, 0, 4);        // contour 1 heating
    kt41::modbus::PutWord(driver.Contours[0], 74, 57);       // Tnorm
    kt41::modbus::PutWord(driver.ContoursEx[1], 19, 0xFFFB); // contour 4 T_action -5
    driver.ConnectFailures = 1;                              // answers the second try
    auto args = Line("read");
    args.insert(args.end(), {"-o", PathOf("R50_№ 04242.c50")});
    ASSERT_EQ(Run(args), kExitOk) << err.str();
    EXPECT_EQ(Connects(), 2);
    EXPECT_TRUE(out.str().empty());

    TKT41 loaded{driver};
    ASSERT_TRUE(kt41::config_file::LoadFromFile(loaded, PathOf("R50_№ 04242.c50")));
    EXPECT_EQ(loaded.ParamDevice.SerialNumber, 4242);
    EXPECT_EQ(loaded.Contour1.ContourType, 4);
    EXPECT_EQ(loaded.Contour1.Tnorm, 57);
    EXPECT_EQ(loaded.Contour4.T_action, -5);
}

TEST_F(DeviceCommands, WriteSendsTheFile) {
    TKT41 model{driver};
    model.SetContourType(2, 5);
    model.Contour2.Tnorm = 61;
    model.ParamDevice.VLV_stroke3 = 240;
    const std::string path = PathOf("config.c50");
    ASSERT_TRUE(kt41::config_file::SaveToFile(model, path));
    auto args = Line("write");
    args.push_back(path);
    args.push_back("--verbose");
    ASSERT_EQ(Run(args), kExitOk) << err.str();
    EXPECT_EQ(kt41::modbus::WordAt(driver.ContourTable, 1), 5);
    EXPECT_EQ(kt41::modbus::WordAt(driver.Contours[1], 74), 61);
    EXPECT_EQ(kt41::modbus::WordAt(driver.DeviceParams, 3), 240);
    // --verbose: the log lines of the main window.
    EXPECT_NE(err.str().find("Запись настройки ... Ok."), std::string::npos) << err.str();
}

// The file's serial number against the controller's: another one is warned
// about and written all the same (a rescue configuration fits any controller);
// an identity that cannot be read is warned about too.
TEST_F(DeviceCommands, WriteWarnsWhenTheFileIsAnotherControllers) {
    TKT41 model{driver};
    model.ParamDevice.SerialNumber = 4242;
    model.Contour1.Tnorm = 58;
    const std::string path = PathOf("config.c50");
    ASSERT_TRUE(kt41::config_file::SaveToFile(model, path));
    auto write = Line("write");
    write.push_back(path);
    struct Case {
        std::uint16_t Controller;
        int FailAt;
        std::string Warning;
    };
    for (const Case& c : {
             Case{4242, 0, ""},
             Case{777, 0,
                  "kt41ctl: предупреждение: настройка в файле от контроллера № 04242, а "
                  "подключён контроллер № 00777; настройка записывается\n"},
             Case{4242, 2,
                  "kt41ctl: предупреждение: заводской номер контроллера не прочитан; "
                  "настройка записывается без проверки\n"},
         }) {
        SCOPED_TRACE(c.Controller);
        driver.Calls.clear();
        driver.FailAtCall = c.FailAt;
        kt41::modbus::PutWord(driver.DeviceInfo, 1, c.Controller);
        kt41::modbus::PutWord(driver.Contours[0], 74, 0);
        ASSERT_EQ(Run(write), kExitOk) << err.str();
        EXPECT_EQ(err.str(), c.Warning);
        EXPECT_EQ(kt41::modbus::WordAt(driver.Contours[0], 74), 58);
        EXPECT_EQ(driver.Calls.at(1).rfind("Read_DeviceInfo_KT41", 0), 0u) << driver.Calls.at(1);
    }
}

TEST_F(DeviceCommands, Failures) {
    // No answer to either connect: exit 1, nothing saved, no third try.
    driver.ConnectFailures = 2;
    auto read = Line("read");
    read.insert(read.end(), {"-o", PathOf("out.c50")});
    EXPECT_EQ(Run(read), kExitFailure);
    EXPECT_EQ(Connects(), 2);
    EXPECT_NE(err.str().find("не отвечает"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.c50")));

    // A read that fails part-way saves nothing.
    driver.Calls.clear();
    driver.FailAtCall = 4;
    EXPECT_EQ(Run(read), kExitFailure);
    EXPECT_NE(err.str().find("прочитать настройку"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.c50")));

    // The file is checked before the line is touched.
    driver.Calls.clear();
    driver.FailAtCall = 0;
    auto write = Line("write");
    write.push_back(PathOf("missing.c50"));
    EXPECT_EQ(Run(write), kExitFailure);
    EXPECT_TRUE(driver.Calls.empty());
    EXPECT_NE(err.str().find("missing.c50"), std::string::npos) << err.str();

    // A file that cannot be saved: the reason follows the message.
    std::filesystem::create_directory(PathOf("folder.c50"));
    auto intoFolder = Line("read");
    intoFolder.insert(intoFolder.end(), {"-o", PathOf("folder.c50")});
    EXPECT_EQ(Run(intoFolder), kExitFailure);
    EXPECT_NE(err.str().find("не удалось сохранить файл «" + PathOf("folder.c50") +
                             "» (это папка, а не файл)\n"),
              std::string::npos)
        << err.str();
}

// A write that stops half-way ends with the line that names the blocks the
// controller already holds; one that stops at its first call has none.
TEST_F(DeviceCommands, AWriteCutShortNamesTheBlocksWritten) {
    const std::string path = PathOf("config.c50");
    ASSERT_TRUE(kt41::config_file::SaveToFile(TKT41{driver}, path));
    auto write = Line("write");
    write.push_back(path);
    const std::string mixture = "Прибор содержит смесь прежней и новой настройки.";
    struct Case {
        int FailAt, ThrowAt; // calls after the connect and the identity read
        std::vector<std::string> Lines;
    };
    for (const Case& c : {
             Case{6,
                  0,
                  {"kt41ctl: не удалось записать настройку в контроллер",
                   "kt41ctl: Записаны только: входы, контур 1. " + mixture}},
             Case{0,
                  7,
                  {"kt41ctl: Порт /dev/ttyUSB7: ошибка порта.",
                   "kt41ctl: Записаны только: входы, контур 1, контур 2 (частично). " + mixture}},
             Case{1, 0, {"kt41ctl: не удалось записать настройку в контроллер"}},
         }) {
        driver.Calls.clear();
        driver.FailAtCall = c.FailAt != 0 ? c.FailAt + 2 : 0;
        driver.ThrowAtCall = c.ThrowAt != 0 ? c.ThrowAt + 2 : 0;
        EXPECT_EQ(Run(write), kExitFailure);
        EXPECT_EQ(Lines(err.str()), c.Lines) << err.str();
    }
}

// A line that cannot be used is one line naming the port and the cause.
TEST_F(DeviceCommands, APortErrorIsOneLineNamingThePort) {
    for (const char* command : {"read", "current"}) {
        driver.Calls.clear();
        driver.ThrowAtCall = 1;
        auto args = Line(command);
        if (std::string(command) == "read") {
            args.insert(args.end(), {"-o", PathOf("x.c50")});
        }
        EXPECT_EQ(Run(args), kExitFailure) << command;
        EXPECT_EQ(err.str(), "kt41ctl: Порт /dev/ttyUSB7: ошибка порта.\n");
    }
}

// A file that lacks a block the write sends would put zeros into the
// controller, calibration codes included: it is refused before the line is
// touched, naming what is missing, unless --force says to write it.
TEST_F(DeviceCommands, WriteRefusesAFileThatLacksABlock) {
    const std::string complete = PathOf("complete.c50");
    TKT41 model{driver};
    model.CalibrTemperatureAndPressure.K_P1 = 1203;
    ASSERT_TRUE(kt41::config_file::SaveToFile(model, complete));
    std::ifstream in(complete);
    const std::string document((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    const auto without = [&](const std::string& element) {
        std::string text = document;
        const std::size_t from = text.find("<" + element + ">");
        const std::size_t to = text.find("</" + element + ">") + element.size() + 3;
        text.erase(from, to - from);
        const std::string path = PathOf(element + ".c50");
        std::ofstream(path) << text;
        return path;
    };
    const std::string blank = PathOf("blank.c50");
    std::ofstream(blank) << "<Config_KT-41></Config_KT-41>";
    struct Case {
        std::string File;
        std::string Says;
    };
    for (const Case& c : {
             Case{blank, "нет настройки: контур 1, контур 2, контур 3, контур 4, вход T1, "},
             Case{without("Input_P3"), "нет настройки: вход P3; запись не выполнена"},
             Case{without("CalibrTemperatureAndPressure"), "нет настройки: калибровка;"},
             Case{without("Contour2"), "нет настройки: контур 2;"},
         }) {
        SCOPED_TRACE(c.File);
        driver.Calls.clear();
        auto write = Line("write");
        write.push_back(c.File);
        EXPECT_EQ(Run(write), kExitUsage);
        EXPECT_TRUE(driver.Calls.empty()) << "nothing is sent";
        EXPECT_EQ(Lines(err.str()).size(), 1u) << err.str();
        EXPECT_NE(err.str().find(c.Says), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("--force"), std::string::npos) << err.str();
    }

    // --force writes it, after the reader's warnings.
    kt41::modbus::PutWord(driver.Calibration, 3, 999);
    auto forced = Line("write");
    forced.insert(forced.end(), {without("CalibrTemperatureAndPressure"), "--force"});
    ASSERT_EQ(Run(forced), kExitOk) << err.str();
    EXPECT_EQ(err.str(),
              "kt41ctl: предупреждение: Калибровки температуры и давления отсутствуют!\n");
    EXPECT_EQ(kt41::modbus::WordAt(driver.Calibration, 3), 0);
}

// Ctrl+C while a command reads stops it without a file; once the write to
// the controller runs, it is finished rather than left half-way.
TEST_F(DeviceCommands, CtrlCDuringReadOrWrite) {
    auto read = Line("read");
    read.insert(read.end(), {"-o", PathOf("out.c50")});
    driver.InterruptAtCall = 3; // during the configuration read
    EXPECT_EQ(Run(read), kExitInterrupted);
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.c50")));
    EXPECT_NE(err.str().find("не записан"), std::string::npos) << err.str();

    const std::string path = PathOf("config.c50");
    TKT41 model{driver};
    model.Contour1.Tnorm = 58;
    ASSERT_TRUE(kt41::config_file::SaveToFile(model, path));
    auto write = Line("write");
    write.insert(write.end(), {"--backup", PathOf("backup.c50"), path});
    driver.Calls.clear();
    driver.InterruptAtCall = 4; // during the backup's read: nothing is written
    EXPECT_EQ(Run(write), kExitInterrupted);
    EXPECT_EQ(std::count_if(driver.Calls.begin(), driver.Calls.end(),
                            [](const std::string& c) { return c.rfind("Write_", 0) == 0; }),
              0);
    EXPECT_NE(err.str().find("не записана"), std::string::npos) << err.str();

    write = Line("write");
    write.push_back(path);
    driver.Calls.clear();
    driver.InterruptAtCall = 5; // during the write: it goes to its end
    EXPECT_EQ(Run(write), kExitOk) << err.str();
    EXPECT_EQ(kt41::modbus::WordAt(driver.Contours[0], 74), 58);
    EXPECT_NE(err.str().find("записана полностью"), std::string::npos) << err.str();
    EXPECT_NE(std::signal(SIGINT, SIG_DFL), SIG_IGN); // the handler was put back
}

TEST_F(DeviceCommands, CurrentPrintsReadingsAndEvents) {
    // Input P1 measures pressure, P2 a valve position.
    kt41::modbus::PutWord(driver.InputsAnalog, 1, 3);
    kt41::modbus::PutWord(driver.InputsAnalog, 3, 6);
    kt41::modbus::PutWord(driver.CurrentData, 0, 0x0001);
    kt41::modbus::PutWord(driver.CurrentData, 3, 0x8000);
    kt41::modbus::PutWord(driver.CurrentData, 4, 0xFF9C);  // T1 -10.0
    kt41::modbus::PutWord(driver.CurrentData, 12, 45);     // P1 0.45 MPa
    kt41::modbus::PutWord(driver.CurrentData, 13, 57);     // P2 57 %
    kt41::modbus::PutWord(driver.CurrentData, 16, 0x0201); // sensors 0 and 9
    kt41::modbus::PutWord(driver.CurrentData, 20, 1234);   // hours
    ASSERT_EQ(Run(Line("current")), kExitOk) << err.str();
    const auto lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 8u + 4 + 10 + 4 + 2);
    EXPECT_EQ(lines[0], "Текущие показания\tТ1, °C\t-10.0");
    EXPECT_EQ(lines[8], "Текущие показания\tP1 P, МПа\t0.45");
    EXPECT_EQ(lines[9], "Текущие показания\tP2 Поз., %\t57");
    EXPECT_EQ(lines[12], "Текущие показания\tДЗС конт. 1\tАвария");
    EXPECT_EQ(lines[13], "Текущие показания\tДКР конт. 1\tНорма");
    EXPECT_EQ(lines[21], "Текущие показания\tПодпитка низ.\tАвария");
    EXPECT_EQ(lines[25], "Текущие показания\ttнар 2н-2к, час\t1234");
    EXPECT_EQ(lines[26], "Фиксируемые ошибки и события\tАвария\tНасос в первом канале подпитки "
                         "остановлен по таймауту");
    EXPECT_EQ(lines[27],
              "Фиксируемые ошибки и события\tСобытие\t4-й контур отключен пользователем");

    kt41::modbus::PutWord(driver.CurrentData, 0, 0);
    kt41::modbus::PutWord(driver.CurrentData, 3, 0);
    ASSERT_EQ(Run(Line("current")), kExitOk);
    EXPECT_EQ(Lines(out.str()).back(),
              "Фиксируемые ошибки и события\tСообщение\tОшибки отсутствуют");
}
