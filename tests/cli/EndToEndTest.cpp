#include "EndToEndFixture.h"
#include "config_file/ConfigFile.h"
#include "device/TKT41.h"
#include "files/Utf8Path.h"
#include "support/OpenpyxlReader.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace kt41::device;

TEST_F(EndToEnd, WriteAFileAndReadItBack) {
    TKT41 written{unused};
    Prepare(written);
    written.ParamDevice.SerialNumber = 777;
    const std::string file = PathOf("R50_№ 00777.c50");
    ASSERT_TRUE(kt41::config_file::SaveToFile(written, file));

    // The file came from another controller: refused, nothing written,
    // unless --force says to write it all the same.
    auto write = Line("write");
    write.push_back(file);
    EXPECT_EQ(Kt41ctl(write), 2);
    EXPECT_EQ(err, "kt41ctl: настройка в файле «" + file +
                       "» от контроллера № 00777, а подключён контроллер № 12345; запись не "
                       "выполнена (--force записывает всё же)\n");
    EXPECT_EQ(controller.CallCount(kt41::sim::WriteOf(kt41::sim::Block::Contour1)), 0);
    write.push_back("--force");
    ASSERT_EQ(Kt41ctl(write), 0) << err;
    EXPECT_EQ(err, "kt41ctl: предупреждение: настройка в файле от контроллера № 00777, а "
                   "подключён контроллер № 12345; настройка записывается\n");

    auto read = Line("read");
    read.insert(read.end(), {"-o", PathOf("back.c50")});
    ASSERT_EQ(Kt41ctl(read), 0) << err;
    TKT41 back{unused};
    ASSERT_TRUE(kt41::config_file::LoadFromFile(back, PathOf("back.c50")));

    EXPECT_EQ(back.Contour1, written.Contour1);
    EXPECT_EQ(back.Contour2, written.Contour2);
    EXPECT_EQ(back.Contour3, written.Contour3);
    EXPECT_EQ(back.Contour4, written.Contour4);
    EXPECT_EQ(back.Input_T, written.Input_T);
    EXPECT_EQ(back.Input_P, written.Input_P);
    EXPECT_EQ(back.CalibrTemperatureAndPressure, written.CalibrTemperatureAndPressure);
    // The identity is the controller's own; everything else came from the file.
    EXPECT_EQ(back.ParamDevice.SerialNumber, controller.Options().SerialNumber);
    TParamDevice device = back.ParamDevice;
    device.Model = device.SerialNumber = device.Version = device.Manufact_date = 0;
    TParamDevice sent = written.ParamDevice;
    sent.SerialNumber = 0;
    EXPECT_EQ(device, sent);

    // The pages of both files agree but for the identity lines.
    ASSERT_EQ(Kt41ctl({"show", file}), 0) << err;
    const std::string shownWritten = out.substr(out.find("Настройки\tСетевой адрес"));
    ASSERT_EQ(Kt41ctl({"show", PathOf("back.c50")}), 0) << err;
    EXPECT_EQ(out.substr(out.find("Настройки\tСетевой адрес")), shownWritten);
    EXPECT_NE(out.find("Контур 1\tТип контура\tГВС \n"), std::string::npos);
    EXPECT_NE(out.find("Контур 2\tПерепад давления для поддержания, МПа\t0.29\n"),
              std::string::npos);
}

// A disk that fills up (the file-size limit stands in for it) fails the save
// with the reason instead of killing the program, and the previous file stays.
TEST_F(EndToEnd, ASaveThatDoesNotFitFailsWithTheReason) {
    const std::string file = PathOf("R50_№ 00777.c50");
    const std::string previous = "previous configuration";
    std::ofstream(file, std::ios::binary) << previous;
    auto read = Line("read");
    // Without the history, which would not fit either.
    read.insert(read.end(), {"-o", file, "--no-store"});
    EXPECT_EQ(Kt41ctl(read, "ulimit -f 2"), 1) << err; // 1 or 2 KiB, the document is larger
    EXPECT_NE(err.find("(файл больше допустимого размера)"), std::string::npos) << err;
    EXPECT_EQ(ReadText(file), previous);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"R50_№ 00777.c50", "err.txt", "out.txt"}));
}

TEST_F(EndToEnd, CurrentReadings) {
    ASSERT_EQ(Kt41ctl(Line("current")), 0) << err;
    EXPECT_EQ(out.rfind("Текущие показания\tТ1, °C\t", 0), 0u) << out;
    EXPECT_NE(out.find("Фиксируемые ошибки и события\t"), std::string::npos) << out;
}

TEST_F(EndToEnd, AGatewayRepeatingItsPreviousAnswerDoesNotMixTheBlocks) {
    auto clean = Line("read");
    clean.insert(clean.end(), {"-o", PathOf("clean.c50")});
    ASSERT_EQ(Kt41ctl(clean), 0) << err;
    // The thermometer and the 4-20 mA settings, and the identity and the
    // device parameters, are read one after the other as blocks of the same
    // size: the repeated answer of the first would fit the second.
    namespace sim = kt41::sim;
    controller.AddFault({sim::FaultKind::RepeatPrevious, sim::ReadOf(sim::Block::AnalogInputs)});
    controller.AddFault({sim::FaultKind::RepeatPrevious, sim::ReadOf(sim::Block::Device)});
    auto repeated = Line("read");
    repeated.insert(repeated.end(), {"-o", PathOf("repeated.c50")});
    ASSERT_EQ(Kt41ctl(repeated), 0) << err;

    TKT41 expected{unused};
    TKT41 back{unused};
    ASSERT_TRUE(kt41::config_file::LoadFromFile(expected, PathOf("clean.c50")));
    ASSERT_TRUE(kt41::config_file::LoadFromFile(back, PathOf("repeated.c50")));
    EXPECT_EQ(back.Input_T, expected.Input_T);
    EXPECT_EQ(back.Input_P, expected.Input_P);
    EXPECT_EQ(back.ParamDevice, expected.ParamDevice);
}

TEST_F(EndToEnd, LineFailures) {
    // Nobody answers at address 2.
    auto other = Line("read");
    other[4] = "2";
    other.insert(other.end(), {"-o", PathOf("x.c50")});
    EXPECT_EQ(Kt41ctl(other), 1);
    EXPECT_NE(err.find("не отвечает"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(PathOf("x.c50")));

    // A gateway that refuses the connection: one line that says so.
    tcp.Hold(true);
    EXPECT_EQ(Kt41ctl(Line("current")), 1);
    EXPECT_EQ(err, "kt41ctl: Шлюз " + tcp.PortName() + ": соединение отклонено.\n");
    tcp.Hold(false);

    // A controller whose answers come back damaged is not said to be silent.
    controller.AddFault(
        {kt41::sim::FaultKind::BadCrc, kt41::sim::ReadOf(kt41::sim::Block::Thermometers), 0, 2});
    EXPECT_EQ(Kt41ctl(Line("current")), 1);
    EXPECT_EQ(err, "kt41ctl: не удалось прочитать настройку входов: ответ искажён (помехи на "
                   "линии или другая скорость порта)\n");

    EXPECT_EQ(Kt41ctl({"read", "--port", tcp.PortName()}), 2);
}

TEST_F(EndToEnd, BehindAGatewayAWriteThatChangesTheSpeedNeedsForce) {
    namespace sim = kt41::sim;
    const std::string file = PathOf("fast.c50");
    auto read = Line("read");
    read.insert(read.end(), {"-o", file});
    ASSERT_EQ(Kt41ctl(read), 0) << err;
    TKT41 edited{unused};
    ASSERT_TRUE(kt41::config_file::LoadFromFile(edited, file));
    edited.ParamDevice.MBS_speed = 1;
    ASSERT_TRUE(kt41::config_file::SaveToFile(edited, file));

    auto write = Line("write");
    write.push_back(file);
    // Refused by a check, as a file that lacks a block is: one line, status 2.
    EXPECT_EQ(Kt41ctl(write), 2);
    EXPECT_EQ(
        err.rfind("kt41ctl: Запись меняет скорость связи прибора с 9600 бит/с на 19200 бит/с. "
                  "Шлюз Modbus TCP останется на своей скорости",
                  0),
        0u)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("--force"), std::string::npos) << err;
    EXPECT_EQ(controller.CallCount(sim::WriteOf(sim::Block::Thermometers)), 0);
    EXPECT_EQ(controller.Field("device.MBS_speed"), 0);

    write.push_back("--force");
    EXPECT_EQ(Kt41ctl(write), 0) << err;
    EXPECT_EQ(controller.Field("device.MBS_speed"), 1);
    EXPECT_NE(err.find("через него прибор больше не отвечает"), std::string::npos) << err;
}

// --- kt41ctl archive -------------------------------------------------------------------

// Long before the simulator's own archive: only these two records exist.
class ArchiveEndToEnd : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        controller.SetArchiveRecord({2020, 3, 5, 7, 0, 0},
                                    ArchiveWordsAt(7, {1u << 10, 0, 0, 1u << 5}));
        controller.SetArchiveRecord({2020, 3, 5, 3, 0, 0}, ArchiveWordsAt(3, {}));
    }
    // Reads that are not stored: the archive command as it is without the
    // history (HistoryEndToEndTest.cpp stores them).
    std::vector<std::string> Archive(std::vector<std::string> more) {
        auto args = Line("archive");
        args.push_back("--no-store");
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
};

TEST_F(ArchiveEndToEnd, OneTabSeparatedLinePerRecordNewestFirst) {
    ASSERT_EQ(Kt41ctl(Archive({"--from", "2020-03-05", "--to", "2020-03-05"})), 0) << err;
    EXPECT_EQ(controller.CallCount(kt41::sim::ArchiveExchange()), 24);
    const auto lines = Split(out, "\n");
    ASSERT_EQ(lines.size(), 3u) << out; // two records and the end of the last line
    const auto first = Split(lines[0], "\t");
    ASSERT_EQ(first.size(), 15u) << lines[0];
    EXPECT_EQ(first[0], "05.03.20");
    EXPECT_EQ(first[1], "07");
    EXPECT_EQ(first[2], "21.5");
    EXPECT_EQ(first[9], "22.2");
    // The notes stay on the line: one entry after the other.
    EXPECT_EQ(Split(first[14], "; ").size(), 2u) << first[14];
    EXPECT_EQ(first[14].back(), ';');
    EXPECT_EQ(lines[1].substr(0, 12), "05.03.20\t03\t");
    EXPECT_EQ(lines[1].back(), '\t') << "no notes";
    EXPECT_TRUE(lines[2].empty());
}

// A complete read of days without a record: said on standard error, status
// 0, and a CSV file that holds its header line alone.
TEST_F(ArchiveEndToEnd, AReadWithoutARecordSaysSoAndLeavesTheHeader) {
    const std::string csv = PathOf("none.csv");
    ASSERT_EQ(Kt41ctl(Archive({"--from", "2020-02-10", "--to", "2020-02-12", "-o", csv})), 0)
        << err;
    EXPECT_EQ(err, "Нет ни одной записи !!!\n");
    const auto lines = Split(ReadText(csv), "\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Дата  (Дн.Мс.Год),Час,", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "");
    ASSERT_EQ(Kt41ctl(Archive({"--from", "2020-02-10", "--to", "2020-02-12"})), 0) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "Нет ни одной записи !!!\n");
}

TEST_F(ArchiveEndToEnd, CsvFileWithHeaderAndQuotedNotes) {
    const std::string csv = PathOf("archive.csv");
    ASSERT_EQ(Kt41ctl(Archive({"--from", "2020-03-01", "--to", "2020-03-05", "-o", csv})), 0)
        << err;
    EXPECT_TRUE(out.empty()) << out;
    const std::string text = ReadText(csv);
    const auto lines = Split(text, "\r\n");
    ASSERT_GE(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0].rfind("Дата  (Дн.Мс.Год),Час,\"Т1, °C\",", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(",Примечание"), std::string::npos) << lines[0];
    // The notes of the first record are one quoted field over two lines.
    EXPECT_EQ(lines[1].substr(0, 12), "05.03.20,07,");
    EXPECT_EQ(lines[1].back(), ';');
    EXPECT_NE(lines[1].find(",\"Событие: Сработал датчик"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("Событие: Включался перезапуск", 0), 0u) << lines[2];
    EXPECT_EQ(lines[2].back(), '"');
    EXPECT_EQ(lines[3].substr(0, 12), "05.03.20,03,");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(ArchiveEndToEnd, WorkbookFromTheTemplate) {
    const std::string book = PathOf("archive.xlsx");
    const std::string templ =
        std::string(KT41_SOURCE_DATA_DIR) + "/Шаблоны_Архива/Шаблон Orvald.xltx";
    ASSERT_EQ(Kt41ctl(Archive(
                  {"--from", "2020-03-01", "--to", "2020-03-05", "-o", book, "--template", templ})),
              0)
        << err;
    const kt41::testing::ReadWorkbook workbook = kt41::testing::ReadWithOpenpyxl(book);
    ASSERT_EQ(workbook.ExitCode, 0) << "openpyxl had to mend the workbook";
    EXPECT_EQ(workbook.At("K2").Value, "12345"); // the simulator's serial number
    EXPECT_EQ(workbook.At("B11").Value, "№\nп/п");
    // Two records, newest first, numbered as the grid numbers them.
    EXPECT_EQ(workbook.At("B12").Value, "1");
    EXPECT_EQ(workbook.At("C12").Type, "date");
    EXPECT_EQ(workbook.At("D12").Value, "07:00");
    EXPECT_EQ(workbook.At("E12").Type, "number");
    EXPECT_EQ(workbook.At("D13").Value, "03:00");
    EXPECT_EQ(workbook.At("B14").Type, "");
    // A template that is not a workbook: the records are read, the file is not made.
    const std::string broken = PathOf("broken.xltx");
    std::ofstream(broken) << "not a zip";
    EXPECT_EQ(Kt41ctl(Archive({"--from", "2020-03-05", "--to", "2020-03-05", "-o",
                               PathOf("other.xlsx"), "--template", broken})),
              1);
    EXPECT_FALSE(std::filesystem::exists(PathOf("other.xlsx")));
}

TEST_F(ArchiveEndToEnd, RangesItRefuses) {
    const struct {
        const char* From;
        const char* To;
        const char* Says;
    } cases[] = {
        {"2020-03-01", "2020-03-09", "восьми календарных дней"},
        {"2020-03-05", "2020-03-04", "раньше первого"},
        {"2020-02-30", "2020-03-04", "такой даты нет"},
        {"05.03.2020", "2020-03-04", "ГГГГ-ММ-ДД"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Kt41ctl(Archive({"--from", c.From, "--to", c.To})), 2) << c.From << " " << c.To;
        EXPECT_NE(err.find(c.Says), std::string::npos) << err;
    }
    EXPECT_EQ(Kt41ctl(Archive({"--from", "2020-03-01"})), 2);
    EXPECT_EQ(controller.CallCount(kt41::sim::ArchiveExchange()), 0);
    // Eight calendar days are fine.
    EXPECT_EQ(Kt41ctl(Archive({"--from", "2020-02-27", "--to", "2020-03-05"})), 0) << err;
    EXPECT_EQ(controller.CallCount(kt41::sim::ArchiveExchange()), 192);
}

TEST_F(ArchiveEndToEnd, CtrlCStopsTheReadAndKeepsTheRecords) {
    // A slow line with a record in every hour: the read takes many seconds.
    kt41::sim::ControllerOptions options;
    options.WireTime = true;
    kt41::sim::Controller slow(options);
    kt41::sim::TcpServer line(slow);
    const std::string outFile = PathOf("out.txt");
    const std::string command =
        Quoted(KT41CTL_PROGRAM) + " archive --port " + Quoted(line.PortName()) +
        " --address 1 --no-store --from $(date -d '-8 days' +%F) --to $(date -d "
        "'-1 day' +%F) >" +
        Quoted(outFile) + " 2>" + Quoted(PathOf("err.txt")) + " & pid=$!; while [ ! -s " +
        Quoted(outFile) +
        " ] && kill -0 $pid 2>/dev/null; do sleep 0.05; done; "
        "kill -INT $pid; wait $pid";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    out = ReadText(outFile);
    err = ReadText(PathOf("err.txt"));
    const auto lines = Split(out, "\n");
    EXPECT_GE(lines.size(), 2u);
    EXPECT_LT(lines.size(), 100u);
    EXPECT_TRUE(lines.back().empty()) << "every record line is whole";
    EXPECT_NE(err.find("kt41ctl: чтение архива прервано (Ctrl+C)"), std::string::npos) << err;
}

// Without --template the workbook is filled into the user's copy of the
// template, which the program's first start made and the user may have
// edited; without that copy, into the delivered template.
TEST_F(ArchiveEndToEnd, TheDefaultTemplateIsTheUsersCopy) {
    const std::string home = PathOf("home");
    const std::string environment = "export HOME=" + Quoted(home) + "; unset XDG_CONFIG_HOME";
    const auto archive =
        Archive({"--from", "2020-03-05", "--to", "2020-03-05", "-o", PathOf("archive.xlsx")});
    ASSERT_EQ(Kt41ctl(archive, environment), 0) << err;
    EXPECT_EQ(kt41::testing::ReadWithOpenpyxl(PathOf("archive.xlsx")).At("K2").Value, "12345");

    const fs::path copy = fs::path(home) / "Documents" / "Orvald" / u8"Конфигурация KT-41" /
                          u8"Шаблоны_Архива" / u8"Архив KT-41.xltx";
    fs::create_directories(copy.parent_path());
    std::ofstream(copy) << "the user's own template, damaged";
    EXPECT_EQ(Kt41ctl(archive, environment), 1);
    EXPECT_NE(err.find("по шаблону «" + kt41::files::Utf8FromPath(copy) + "»"), std::string::npos)
        << err;
}

// --timeout gives every exchange another deadline, the scan's probes
// included: an answer 300 ms late is taken with the default second and
// refused with 150 ms.
TEST_F(EndToEnd, TimeoutSetsTheResponseDeadline) {
    namespace sim = kt41::sim;
    sim::Fault late{sim::FaultKind::LateReply, sim::ReadOf(sim::Block::Current), 0, 0};
    late.Delay = std::chrono::milliseconds(300);
    controller.AddFault(late);
    EXPECT_EQ(Kt41ctl(Line("current")), 0) << err;
    auto hurried = Line("current");
    hurried.insert(hurried.end(), {"--timeout", "150"});
    EXPECT_EQ(Kt41ctl(hurried), 1);
    EXPECT_EQ(err, "kt41ctl: не удалось прочитать текущие показания: нет ответа\n");

    controller.ClearFaults();
    late.Requests = sim::ReadOf(sim::Block::Identity, 4); // the probe
    controller.AddFault(late);
    const std::vector<std::string> scan{"scan", "--port", tcp.PortName(), "--last", "1"};
    EXPECT_EQ(Kt41ctl(scan), 0) << err;
    EXPECT_EQ(out, "1\t12345\t41\t3.2\n");
    auto hurriedScan = scan;
    hurriedScan.insert(hurriedScan.end(), {"--timeout", "150"});
    EXPECT_EQ(Kt41ctl(hurriedScan), 0) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "Найдено приборов: 0\n");
}

// The files of `archive -o` over existing ones: a read that stops part-way
// leaves the file whole and keeps its records beside it; a save that does
// not fit (the file-size limit stands in for a full disk) leaves it whole too.
TEST_F(ArchiveEndToEnd, AnExistingFileSurvivesAFailedReadAndAFullDisk) {
    const std::string from = "2020-03-05";
    for (const std::string name : {"archive.csv", "archive.xlsx"}) {
        SCOPED_TRACE(name);
        const std::string file = PathOf(name);
        const std::string previous = "the previous complete file";
        std::ofstream(file, std::ios::binary) << previous;
        // After 23:00 .. 07:00 (one record), 06:00 gets no answer; a short
        // deadline makes that quick.
        controller.ClearFaults();
        controller.AddFault({kt41::sim::FaultKind::NoAnswer, kt41::sim::ArchiveExchange(), 17, 0});
        const std::string templ =
            std::string(KT41_SOURCE_DATA_DIR) + "/Шаблоны_Архива/Шаблон Orvald.xltx";
        EXPECT_EQ(Kt41ctl(Archive({"--from", from, "--to", from, "-o", file, "--template", templ,
                                   "--timeout", "100"})),
                  1);
        EXPECT_EQ(ReadText(file), previous);
        const std::string partial = PathOf(name.substr(0, 7) + ".partial" + name.substr(7));
        EXPECT_TRUE(fs::exists(partial)) << err;
        EXPECT_EQ(err, "kt41ctl: чтение архива прервано: нет ответа (прочитано записей: 1)\n"
                       "kt41ctl: прочитанные записи сохранены в «" +
                           partial + "»; файл «" + file + "» не изменён\n");

        // The simulator's own archive of the last days is larger than 2 KiB.
        controller.ClearFaults();
        auto full =
            Archive({"--from", DaysAgo(2), "--to", DaysAgo(1), "-o", file, "--template", templ});
        EXPECT_EQ(Kt41ctl(full, "ulimit -f 2"), 1) << err;
        EXPECT_NE(err.find("файл больше допустимого размера)\n"), std::string::npos) << err;
        EXPECT_EQ(ReadText(file), previous);
    }
}
