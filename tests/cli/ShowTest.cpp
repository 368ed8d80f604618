/*
 * Runs the command-line tool's show command on configuration files saved from a model and checks
 * its output line by line. SaveModel writes the model through SaveToFile under a name with a
 * non-ASCII sign and a space. ShownLines runs show on that file and splits standard output into
 * lines, and OfPage keeps one page's lines in their order. The tests check the rows each page
 * lists, how codes missing from the lists print, and the single error line an unreadable file
 * gives.
 */
#include "CliFixture.h"

#include "config_file/ConfigFile.h"
#include "device/TKT41.h"

#include <algorithm>
#include <fstream>

#include <sys/stat.h>

using namespace kt41::cli;
using namespace kt41::device;

class Show : public kt41::testing::CliTest {
protected:
    std::string SaveModel(const TKT41& model) {
        const std::string path = PathOf("R50_№ 00042.c50");
        EXPECT_TRUE(kt41::config_file::SaveToFile(model, path));
        return path;
    }
    // A run that does not end with kExitOk fails the test but still returns the lines, with
    // standard error printed to explain it.
    std::vector<std::string> ShownLines(const std::string& path) {
        EXPECT_EQ(Run({"show", path}), kExitOk) << err.str();
        return Lines(out.str());
    }
    static std::vector<std::string> OfPage(const std::vector<std::string>& lines,
                                           const std::string& page) {
        std::vector<std::string> of;
        for (const auto& line : lines) {
            // rfind from position 0 is a prefix test; the tab after the page name keeps the page
            // from also taking lines of a longer page name that begins with the same text.
            if (line.rfind(page + "\t", 0) == 0) {
                of.push_back(line);
            }
        }
        return of;
    }
};

TEST_F(Show, ListsWhatThePagesShow) {
    TKT41 model{driver};
    model.ParamDevice.SerialNumber = 42;
    // Version 0x0203 is expected as "3.2 ", low byte first, then high byte; the date 0x1509 as
    // "09.2021", month from the low byte and year from the high byte 0x15, that is 21.
    model.ParamDevice.Version = 0x0203;
    model.ParamDevice.Manufact_date = 0x1509;
    model.ParamDevice.ID_Device = 17;
    model.ParamDevice.MBS_speed = 1;
    model.SetContourType(1, 4);
    // PK and dBC_High are kept in tenths, so 12 shows as 1.2 and -3 as -0.3; DavHigh_Feed1 is in
    // hundredths, so 29 shows as 0.29.
    model.Contour1.PK = 12;
    model.Contour1.dBC_High = -3;
    model.SetContourType(2, 5);
    model.SetContourType(3, 2);
    model.Contour3.DavHigh_Feed1 = 29;
    model.SetInputParam(1, ioFunc, 1);
    model.SetInputParam(2, ioFunc, 0);
    // The unit of the 20 mA row follows the function code: P2 with function 7 shows m3/h, P4 with
    // function 3 shows MPa, and 2550 hundredths prints as 25.50.
    model.SetAnalogInputParam(2, ioFunc, 7);
    model.SetAnalogInputParam(4, ioFunc, 3);
    model.SetAnalogInputParam(4, ioMaxValAnalog, 2550);
    model.CalibrTemperatureAndPressure.Type_T = 1;

    const auto lines = ShownLines(SaveModel(model));
    EXPECT_TRUE(err.str().empty()) << err.str();
    for (const auto& line : lines) {
        // Every line must have exactly three tab-separated columns (page, parameter, value), so no
        // page, parameter or value may hold a tab.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
    }

    const auto device = OfPage(lines, "Настройки");
    ASSERT_EQ(device.size(), 24u);
    EXPECT_EQ(device[0], "Настройки\tСерийный номер\t00042");
    EXPECT_EQ(device[1], "Настройки\tМодель контроллера\t------------------");
    // The expected texts keep their trailing spaces, as after "3.2" and after the contour type
    // names; trimming the output would fail these checks.
    EXPECT_EQ(device[2], "Настройки\tВерсия ПО\t3.2 ");
    EXPECT_EQ(device[3], "Настройки\tДата производства\t09.2021");
    EXPECT_EQ(device[4], "Настройки\tСетевой адрес\t17");
    EXPECT_EQ(device[5], "Настройки\tCкорости связи, бит/сек \t19200");

    // Each contour: its type first, then exactly the rows of the type.
    const auto c1 = OfPage(lines, "Контур 1");
    // Type 4 gives 17 rows, type 5 gives 19, type 2 gives 8, and the untouched contour 4 only its
    // type row; beyond the first rows only the presence of a row is checked.
    ASSERT_EQ(c1.size(), 17u);
    EXPECT_EQ(c1[0], "Контур 1\tТип контура\tОтопление ");
    EXPECT_EQ(c1[1], "Контур 1\tСпособ управления контуром\tДискретный (реле)");
    EXPECT_NE(
        std::find(c1.begin(), c1.end(), "Контур 1\tПропорциональный коэф. регулирования\t1.2"),
        c1.end());
    EXPECT_NE(std::find(c1.begin(), c1.end(),
                        "Контур 1\tВерхняя допустимая дельта темп-ры обратн. тепло-ля, град\t-0.3"),
              c1.end());
    EXPECT_EQ(OfPage(lines, "Контур 2").size(), 19u);
    const auto c3 = OfPage(lines, "Контур 3");
    ASSERT_EQ(c3.size(), 8u);
    EXPECT_EQ(c3[0], "Контур 3\tТип контура\tОдна подпитка ");
    EXPECT_EQ(c3[6], "Контур 3\tВерхнее давления 1-го канала подпитки (вход 4-20мА), МПа\t0.29");
    EXPECT_EQ(OfPage(lines, "Контур 4"),
              std::vector<std::string>{"Контур 4\tТип контура\tВыключен "});

    const auto inputs = OfPage(lines, "Входы");
    // One thermometer-type row, then three rows for each of six thermometer inputs and four for
    // each of four 4-20 mA inputs: 1 + 18 + 16 = 35, so P1 starts at index 19, P2 at 23 and P4 at
    // 31.
    ASSERT_EQ(inputs.size(), 1u + 6 * 3 + 4 * 4);
    EXPECT_EQ(inputs[0], "Входы\tТермометры сопротивления\tPt100 W = 1.3910");
    EXPECT_EQ(inputs[1], "Входы\tT1 Назначение\tНет");
    EXPECT_EQ(inputs[2], "Входы\tT1 Функция\tНаружный (ОТП)");
    EXPECT_EQ(inputs[3], "Входы\tT1 «Аварийный»\tНет");
    EXPECT_EQ(inputs[6], "Входы\tT2 «Аварийный»\t---");
    EXPECT_EQ(inputs[19], "Входы\tP1 Назначение\tНет");
    EXPECT_EQ(inputs[25], "Входы\tP2 «Аварийный»\t---");
    EXPECT_EQ(inputs[26], "Входы\tP2 Значение, соответ-щее 20 мА.\t0.00 м3/ч");
    EXPECT_EQ(inputs[34], "Входы\tP4 Значение, соответ-щее 20 мА.\t25.50 МПа");
    // The page counts add up to 104, the whole output, so show prints no rows outside these pages.
    EXPECT_EQ(lines.size(), 24u + 17 + 19 + 8 + 1 + 35);
}

// A reduced contour holding the heating type (only possible in data written
// elsewhere) lists the rows of that type its record has.
TEST_F(Show, ReducedContourWithAFullContourType) {
    TKT41 model{driver};
    model.Contour4.ContourType = 4;
    const auto c4 = OfPage(ShownLines(SaveModel(model)), "Контур 4");
    // Setting ContourType directly bypasses SetContourType; PK, never set, prints with one decimal
    // as 0.0.
    ASSERT_EQ(c4.size(), 7u);
    EXPECT_EQ(c4[0], "Контур 4\tТип контура\tОтопление ");
    EXPECT_EQ(c4[2], "Контур 4\tПропорциональный коэф. регулирования\t0.0");
}

// A code the file holds that no list has is shown as the number it is.
TEST_F(Show, CodesOutsideTheTablesAreTheNumbersTheFileHolds) {
    struct Row {
        std::uint8_t ControlMode;
        std::uint8_t RegulateMode;
        std::string ControlText;
        std::string RegulateText;
    };
    // 0x85 is 133 in decimal, which is what its row prints; only 0x81 and 0x80 have names in the
    // lists.
    const Row rows[] = {
        {255, 2, "255", "2"},
        {0x81, 0x80, "Аналоговый выход (4-20 мА) №1", "по обратному теплоносителю"},
        {0x85, 77, "133", "77"},
    };
    for (const Row& row : rows) {
        // The code is a uint8_t; converting it to int makes the trace print a number rather than a
        // character.
        SCOPED_TRACE(int(row.ControlMode));
        TKT41 model{driver};
        model.SetContourType(1, 4);
        model.Contour1.ConturCtrlMode = row.ControlMode;
        model.Contour1.RegulateMode = row.RegulateMode;
        const auto c1 = OfPage(ShownLines(SaveModel(model)), "Контур 1");
        // Stops this case before indexing if the contour printed fewer than three rows.
        ASSERT_GE(c1.size(), 3u);
        EXPECT_EQ(c1[1], "Контур 1\tСпособ управления контуром\t" + row.ControlText);
        EXPECT_EQ(c1[2], "Контур 1\tРежим регулирования\t" + row.RegulateText);
    }
}

// A file that cannot be shown is one line that names the file and why.
TEST_F(Show, FileProblems) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // its path is returned.
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(PathOf(name)) << text;
        return PathOf(name);
    };
    const std::string fifo = PathOf("pipe.c50");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string File;
        std::string Why;
    };
    // The XML case is 24 bytes long (14 for the root tag, 10 for Contour1), so parsing fails at
    // byte 24, the end of input, with elements still open; an empty Tout3 is reported with the
    // empty value «» rather than read as zero.
    for (const Case& c : {
             Case{PathOf("missing.c50"), "нет такого файла"},
             Case{dir.string(), "это папка, а не файл"},
             Case{fifo, "это не обычный файл"}, // not opened for reading: no wait
             Case{"/dev/zero", "это не обычный файл"},
             Case{write("empty.c50", ""), "файл пуст"},
             Case{write("text.c50", "<Config_KT-41><Contour1>"),
                  "файл не является документом XML (ошибка в байте 24)"},
             Case{write("wrong.c50", "<Other/>"),
                  "это не файл настройки: корневой элемент «Other» вместо «Config_KT-41»"},
             Case{write("value.c50", "<Config_KT-41><Contour2><Tnorm>5x</Tnorm></Contour2>"
                                     "</Config_KT-41>"),
                  "значение «5x» ключа Contour2/Tnorm не является целым числом"},
             Case{write("deep.c50", "<Config_KT-41><Contour1><Array_Tout><Tout3></Tout3>"
                                    "</Array_Tout></Contour1></Config_KT-41>"),
                  "значение «» ключа Contour1/Array_Tout/Tout3 не является целым числом"},
         }) {
        SCOPED_TRACE(c.File);
        // Each bad file must give kExitFailure, exactly one standard-error line naming the
        // program, the quoted path and the reason, and nothing on standard output.
        EXPECT_EQ(Run({"show", c.File}), kExitFailure);
        EXPECT_EQ(err.str(),
                  "kt41ctl: файл настройки «" + c.File + "» не прочитан: " + c.Why + "\n");
        EXPECT_TRUE(out.str().empty());
    }

    // Warnings go to standard error; the file is shown all the same.
    const std::string sparse =
        write("sparse.c50", "<Config_KT-41><Contour1/><Contour2/><Contour3/><Contour4/>"
                            "<ParamDevice/></Config_KT-41>");
    // Missing calibration is only a warning: show still exits with kExitOk and prints the pages
    // from the sparse file.
    EXPECT_EQ(Run({"show", sparse}), kExitOk);
    EXPECT_EQ(err.str(),
              "kt41ctl: предупреждение: Калибровки температуры и давления отсутствуют!\n");
    EXPECT_NE(out.str().find("Настройки\tСетевой адрес\t239\n"), std::string::npos);
}
