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

// The file's serial number against the controller's: a file of another
// controller, or a blank one (never read from a controller), is refused
// naming both serial numbers, and written only with --force; a rescue
// configuration (serial number 0, with settings) fits any controller. An
// identity that cannot be read leaves nothing to check: refused as well.
TEST_F(DeviceCommands, WriteRefusesAnotherControllersOrABlankFileUnlessForced) {
    TKT41 model{driver};
    model.ParamDevice.SerialNumber = 4242;
    model.Contour1.Tnorm = 58;
    const std::string own = PathOf("own.c50");
    ASSERT_TRUE(kt41::config_file::SaveToFile(model, own));
    model.ParamDevice.SerialNumber = 0;
    const std::string rescue = PathOf("rescue.c50");
    ASSERT_TRUE(kt41::config_file::SaveToFile(model, rescue));
    const std::string blank = PathOf("blank.c50");
    ASSERT_TRUE(kt41::config_file::SaveToFile(TKT41{driver}, blank));
    struct Case {
        std::string File;
        std::uint16_t Controller;
        int FailAt;
        bool Force;
        int Status;
        std::string Says;
    };
    const std::string refused = "; запись не выполнена (--force записывает всё же)\n";
    for (const Case& c : {
             Case{own, 4242, 0, false, kExitOk, ""},
             Case{rescue, 777, 0, false, kExitOk, ""},
             Case{own, 777, 0, false, kExitUsage,
                  "kt41ctl: настройка в файле «" + own +
                      "» от контроллера № 04242, а подключён контроллер № 00777" + refused},
             Case{own, 777, 0, true, kExitOk,
                  "kt41ctl: предупреждение: настройка в файле от контроллера № 04242, а "
                  "подключён контроллер № 00777; настройка записывается\n"},
             Case{blank, 4211, 0, false, kExitUsage,
                  "kt41ctl: в файле «" + blank +
                      "» пустая настройка (все параметры 0, от контроллера № 00000, а "
                      "подключён контроллер № 04211)" +
                      refused},
             Case{blank, 4211, 0, true, kExitOk,
                  "kt41ctl: предупреждение: в файле пустая настройка (все параметры 0, от "
                  "контроллера № 00000, а подключён контроллер № 04211); настройка "
                  "записывается\n"},
             Case{own, 4242, 2, false, kExitFailure,
                  "kt41ctl: заводской номер контроллера не прочитан, и нельзя проверить, для "
                  "него ли файл «" +
                      own + "»; запись не выполнена (--force записывает без проверки)\n"},
             Case{own, 4242, 2, true, kExitOk,
                  "kt41ctl: предупреждение: заводской номер контроллера не прочитан; "
                  "настройка записывается без проверки\n"},
         }) {
        SCOPED_TRACE(c.File + " to " + std::to_string(c.Controller) + (c.Force ? " --force" : ""));
        driver.Calls.clear();
        driver.FailAtCall = c.FailAt;
        kt41::modbus::PutWord(driver.DeviceInfo, 1, c.Controller);
        kt41::modbus::PutWord(driver.Contours[0], 74, 1);
        auto write = Line("write");
        write.push_back(c.File);
        if (c.Force) {
            write.push_back("--force");
        }
        EXPECT_EQ(Run(write), c.Status) << err.str();
        EXPECT_EQ(err.str(), c.Says);
        EXPECT_EQ(driver.Calls.at(1).rfind("Read_DeviceInfo_KT41", 0), 0u) << driver.Calls.at(1);
        const bool written = c.Status == kExitOk;
        EXPECT_EQ(
            std::count_if(driver.Calls.begin(), driver.Calls.end(),
                          [](const std::string& call) { return call.rfind("Write_", 0) == 0; }) > 0,
            written);
        EXPECT_EQ(kt41::modbus::WordAt(driver.Contours[0], 74), !written          ? 1
                                                                : c.File == blank ? 0
                                                                                  : 58);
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
    TKT41 model{driver};
    model.Contour2.Tnorm = 61;
    ASSERT_TRUE(kt41::config_file::SaveToFile(model, path));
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

// A file that lacks a block the write sends, or some keys of one, would put
// zeros and defaults nobody chose into the controller, calibration codes
// included: it is refused before the line is touched, naming the blocks and
// their first missing keys, unless --force says to write it; then every key
// it fills is named with the value written.
TEST_F(DeviceCommands, WriteRefusesAFileThatLacksABlockOrKeysOfOne) {
    const std::string complete = PathOf("complete.c50");
    TKT41 model{driver};
    model.Contour1.Tnorm = 58;
    model.CalibrTemperatureAndPressure.K_P1 = 1203;
    ASSERT_TRUE(kt41::config_file::SaveToFile(model, complete));
    std::ifstream in(complete);
    const std::string document((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // The document with an element replaced by `replacement`.
    int made = 0;
    const auto with = [&](const std::string& element, const std::string& replacement) {
        std::string text = document;
        const std::size_t from = text.find("<" + element + ">");
        const std::size_t to = text.find("</" + element + ">") + element.size() + 3;
        text.replace(from, to - from, replacement);
        const std::string path = PathOf("partial" + std::to_string(++made) + ".c50");
        std::ofstream(path) << text;
        return path;
    };
    const auto without = [&](const std::string& element) { return with(element, ""); };
    // ParamDevice without the valve times.
    std::string device = document.substr(document.find("<ParamDevice>"));
    device = device.substr(0, device.find("</ParamDevice>") + 14);
    for (int n = 1; n <= 4; ++n) {
        const std::string key = "<VLV_stroke" + std::to_string(n) + ">";
        const std::size_t at = device.find(key);
        device.erase(at, device.find("</VLV_stroke", at) + key.size() + 1 - at);
    }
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
             Case{with("Contour1", "<Contour1/>"),
                  "нет ключей: контур 1 (ContourType, ConturCtrlMode, dT_low и ещё 122);"},
             Case{with("Contour1", "<Contour1><ContourType>0</ContourType></Contour1>"),
                  "нет ключей: контур 1 (ConturCtrlMode, dT_low, RegulateMode и ещё 121);"},
             Case{with("Input_P1", "<Input_P1/>"),
                  "нет ключей: вход P1 (Contour, Func, Alarm и ещё 1);"},
             Case{with("CalibrTemperatureAndPressure",
                       "<CalibrTemperatureAndPressure><K_TERM_1>5</K_TERM_1>"
                       "</CalibrTemperatureAndPressure>"),
                  "нет ключей: калибровка (K_TERM_2, Type_T, K_P1 и ещё 1);"},
             Case{with("ParamDevice", device),
                  "нет ключей: общие настройки (VLV_stroke1, VLV_stroke2, VLV_stroke3 и ещё 1);"},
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

    // --force writes it, after the reader's warnings, naming each key it
    // fills and the value written in its place.
    kt41::modbus::PutWord(driver.Calibration, 3, 999);
    kt41::modbus::PutWord(driver.InputsAnalog, 1, 7);
    auto forced = Line("write");
    forced.insert(forced.end(), {without("CalibrTemperatureAndPressure"), "--force"});
    ASSERT_EQ(Run(forced), kExitOk) << err.str();
    EXPECT_EQ(err.str(),
              "kt41ctl: предупреждение: Калибровки температуры и давления отсутствуют!\n"
              "kt41ctl: предупреждение: в файле нет настройки «калибровка», записывается: "
              "K_TERM_1 = 0, K_TERM_2 = 0, Type_T = 0, K_P1 = 0, K_P2 = 0\n");
    EXPECT_EQ(kt41::modbus::WordAt(driver.Calibration, 3), 0);
    forced = Line("write");
    forced.insert(forced.end(), {with("Input_P1", "<Input_P1/>"), "--force"});
    ASSERT_EQ(Run(forced), kExitOk) << err.str();
    EXPECT_EQ(err.str(), "kt41ctl: предупреждение: в настройке «вход P1» файла нет ключей, "
                         "записывается: Contour = 0, Func = 5, Alarm = 0, MaxVal = 100\n");
    EXPECT_EQ(kt41::modbus::WordAt(driver.InputsAnalog, 8), 100); // P1's MaxVal
    // Every key of an empty contour is named.
    forced = Line("write");
    forced.insert(forced.end(), {with("Contour1", "<Contour1/>"), "--force"});
    ASSERT_EQ(Run(forced), kExitOk) << err.str();
    const std::string named = err.str();
    EXPECT_EQ(std::count(named.begin(), named.end(), '='), 125) << named;
    EXPECT_NE(named.find("Tnorm = 50, "), std::string::npos) << named;
    EXPECT_NE(named.find("Calendar_Pump/Day7/Point4 = 25, "), std::string::npos) << named;
    EXPECT_EQ(kt41::modbus::WordAt(driver.Contours[0], 74), 50);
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
    // During the connect, the identity read or the backup's read: the one
    // line, and nothing is written.
    for (const int call : {1, 2, 4}) {
        SCOPED_TRACE(call);
        driver.Calls.clear();
        driver.InterruptAtCall = call;
        EXPECT_EQ(Run(write), kExitInterrupted);
        EXPECT_EQ(std::count_if(driver.Calls.begin(), driver.Calls.end(),
                                [](const std::string& c) { return c.rfind("Write_", 0) == 0; }),
                  0);
        EXPECT_EQ(err.str(), "kt41ctl: прервано (Ctrl+C), настройка в контроллер не записана\n");
    }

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
