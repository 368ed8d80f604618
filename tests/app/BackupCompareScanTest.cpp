// The backup before a write, the two comparisons and the scan window, over
// the real driver and simulated controllers.
#include "app/TForm_Main.h"
#include "config_file/ConfigFile.h"
#include "device/TKT41.h"
#include "dialogs/TForm_Compare.h"
#include "dialogs/TForm_Scan.h"
#include "gui/ParamGrid.h"
#include "simulator/PtyServer.h"
#include "support/FakeControllerDriver.h"
#include "support/GuiTest.h"
#include "support/SimulatedProgram.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>

namespace kt41::app {
namespace {

using testing::GuiTest;
using testing::LogTexts;
using testing::SimulatedProgram;

// Fixture whose helpers start a simulated program with one controller, connect to it and read it,
// then inspect the backup folder and the comparison window's grid.
class BackupCompareScanTest : public GuiTest {
protected:
    // Address 1 is what ConnectedAndRead answers in the address dialog. Serial number 4321 comes
    // back zero-padded as "04321" in backup file names and in the scan grid.
    static SimulatedProgram::Options Options() {
        SimulatedProgram::Options options;
        options.Controller.Address = 1;
        options.Controller.SerialNumber = 4321;
        return options;
    }

    // The answer is queued before Connect_Device fires so the connect finds it. The read comes
    // after the connect, so the pages then hold the controller's configuration, which the tests
    // edit and compare against.
    static TForm_Main& ConnectedAndRead(SimulatedProgram& program) {
        TForm_Main& main = program.Main();
        main.show();
        program.AnswerAddressDialog("1");
        main.Connect_Device->trigger();
        main.Read_Config->trigger();
        return main;
    }

    // Only regular files matching *.c50 are counted, so other entries in the folder never change
    // the expected number of backups.
    static QStringList Backups(TForm_Main& main) {
        return QDir(main.BackupFolder()).entryList({"*.c50"}, QDir::Files);
    }

    // The comparison table's rows: page, parameter, on the pages, in the other.
    static std::vector<QStringList> Rows(TForm_Main& main) {
        std::vector<QStringList> rows;
        gui::ParamGrid* grid = main.Form_Compare->Grid_Compare;
        // Row 0 is the header, whose column 3 names the other side ("В приборе" or "В файле"), so
        // data rows start at 1. A grid with no differences gives an empty vector.
        for (int row = 1; row < grid->rowCount(); ++row) {
            rows.push_back({grid->CellText(row, 0), grid->CellText(row, 1), grid->CellText(row, 2),
                            grid->CellText(row, 3)});
        }
        return rows;
    }
};

TEST_F(BackupCompareScanTest, EveryWriteLeavesTheReplacedConfigurationInTheBackupFolder) {
    SimulatedProgram program(Options());
    TForm_Main& main = ConnectedAndRead(program);
    ASSERT_TRUE(main.Settings.BackupBeforeWrite); // on by default
    EXPECT_EQ(main.BackupFolder(), QDir(main.Settings.ConfigFolder).filePath("Резервные копии"));
    // The cycle is raised by 7 on the pages only. Until the write, the controller still holds
    // oldCycle, which is the value the backup must capture.
    const std::int32_t oldCycle = program.Controller.Field("contour1.Cycle");
    main.Model().Contour1.Cycle = std::uint16_t(oldCycle + 7);

    // The backup is taken from the controller before the new values go out, so the file found
    // below holds oldCycle while the controller ends with oldCycle + 7.
    main.Write_Config->trigger();
    const QStringList files = Backups(main);
    ASSERT_EQ(files.size(), 1);
    // The name starts with a fixed prefix and the serial number padded to five digits (4321
    // becomes "04321"). Only the start is checked, leaving the rest of the name free.
    EXPECT_TRUE(files[0].startsWith("R50_№ 04321 ")) << files[0].toStdString();
    // A driver that answers nothing is enough here: the TKT41 only receives the file's contents
    // and never talks to a line.
    testing::FakeControllerDriver none;
    device::TKT41 saved(none);
    ASSERT_TRUE(config_file::LoadFromFile(
        saved, QDir(main.BackupFolder()).filePath(files[0]).toStdString()));
    EXPECT_EQ(saved.Contour1.Cycle, oldCycle); // what the write replaced
    EXPECT_EQ(program.Controller.Field("contour1.Cycle"), oldCycle + 7);
    EXPECT_TRUE(LogTexts(main).contains("Настройка прибора сохранена в файл " +
                                        QDir(main.BackupFolder()).filePath(files[0])));
    // A successful backup raises no message box; it only logs the saved path.
    EXPECT_TRUE(Prompt.Messages().empty());
}

TEST_F(BackupCompareScanTest, AFailingBackupAsksAndNoWritesNothing) {
    SimulatedProgram program(Options());
    TForm_Main& main = ConnectedAndRead(program);
    main.Model().Contour2.Cycle = 77;
    // The backup's read fails (the fault twice: no answer, then no answer to
    // the retry).
    program.Controller.AddFault(
        {sim::FaultKind::Exception, sim::ReadOf(sim::Block::Calibration), 0, 1});
    // Clearing the call log makes the write count below cover only this attempt.
    program.Controller.ClearCalls();
    // The single queued "No" declines the question about writing without a backup.
    Prompt.MessageAnswers = {gui::PromptButton::No};
    main.Write_Config->trigger();
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_EQ(Prompt.Messages()[0].Buttons,
              (QList<gui::PromptButton>{gui::PromptButton::Yes, gui::PromptButton::No}));
    EXPECT_TRUE(Prompt.Messages()[0].Text.contains("без резервной копии"));
    // No thermometer-block write at all shows that the refused write stopped before touching the
    // controller.
    EXPECT_EQ(program.Controller.CallCount(sim::WriteOf(sim::Block::Thermometers)), 0);
    EXPECT_NE(program.Controller.Field("contour2.Cycle"), 77);
    EXPECT_TRUE(LogTexts(main).contains("Запись настройки отменена."));
    // A backup whose read failed leaves no file behind.
    EXPECT_TRUE(Backups(main).isEmpty());

    // "Да" writes without one; with the setting off nothing is asked.
    program.Controller.AddFault(
        {sim::FaultKind::Exception, sim::ReadOf(sim::Block::Calibration), 0, 1});
    // The fault is added again for this write, and the prompt log is cleared so that only this
    // write's question is counted.
    Prompt.Clear();
    Prompt.MessageAnswers = {gui::PromptButton::Yes};
    main.Write_Config->trigger();
    EXPECT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_EQ(program.Controller.Field("contour2.Cycle"), 77);

    // With the setting off, the calibration read (counted from the ClearCalls just below) never
    // happens, which shows that this read belongs to the backup and not to the write.
    main.Settings.BackupBeforeWrite = false;
    Prompt.Clear();
    program.Controller.ClearCalls();
    main.Write_Config->trigger();
    EXPECT_TRUE(Prompt.Messages().empty());
    EXPECT_EQ(program.Controller.CallCount(sim::ReadOf(sim::Block::Calibration)), 0);
}

TEST_F(BackupCompareScanTest, ComparesThePagesWithTheControllerAndWithAFile) {
    SimulatedProgram program(Options());
    TForm_Main& main = ConnectedAndRead(program);
    ASSERT_TRUE(main.Compare_Device->isEnabled());

    // Right after a read, the pages and the controller agree, so the first comparison finds
    // nothing.
    main.Compare_Device->trigger();
    ASSERT_NE(main.Form_Compare, nullptr);
    EXPECT_TRUE(main.Form_Compare->isVisible());
    EXPECT_EQ(main.Form_Compare->Label_Summary->text(), "Нет различий");

    const std::int32_t held = program.Controller.Field("contour1.Tnorm");
    // The hot-water norm is raised by 3 on the pages. The one row then shows held + 3 on the pages
    // and held in the controller.
    main.Model().SetContourParam(1, device::coT_water_NR, held + 3); // an edit on the pages
    // Copied before comparing so the test can show that the comparison only reads the model and
    // never loads the controller's values into it.
    const device::TParamContur before = main.Model().Contour1;
    main.Compare_Device->trigger();
    EXPECT_EQ(main.Form_Compare->Label_Summary->text(), "Различий: 1");
    EXPECT_EQ(Rows(main),
              (std::vector<QStringList>{{"Контур 1", "Нормальная темп-ра горячей воды, град",
                                         QString::number(held + 3), QString::number(held)}}));
    EXPECT_EQ(main.Form_Compare->Grid_Compare->CellText(0, 3), "В приборе");
    EXPECT_EQ(main.Model().Contour1, before); // the pages' model is left alone

    // A file with another calibration code.
    testing::FakeControllerDriver none;
    // The file is built from every part of the model, and only K_P2 is raised by 1, so exactly one
    // difference is expected, on the calibration page.
    device::TKT41 file(none);
    file.Contour1 = before;
    file.Contour2 = main.Model().Contour2;
    file.Contour3 = main.Model().Contour3;
    file.Contour4 = main.Model().Contour4;
    file.Input_T = main.Model().Input_T;
    file.Input_P = main.Model().Input_P;
    file.ParamDevice = main.Model().ParamDevice;
    file.CalibrTemperatureAndPressure = main.Model().CalibrTemperatureAndPressure;
    file.CalibrTemperatureAndPressure.K_P2 += 1;
    const QString path = QDir(Home()).filePath("other.c50");
    ASSERT_TRUE(config_file::SaveToFile(file, path.toStdString()));
    // The queued answer stands in for the user's choice in the open-file dialog.
    Prompt.FileAnswers = {path};
    main.Compare_File->trigger();
    const std::vector<QStringList> rows = Rows(main);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "Калибровка");
    EXPECT_EQ(rows[0][1], "Калибровка входов 4-20 мА: код точки 20 мА");
    EXPECT_EQ(main.Form_Compare->Grid_Compare->CellText(0, 3), "В файле");
    EXPECT_EQ(main.Form_Compare->Label_Source->text(), "Файл: other.c50");
}

// An input set to "Нет" has no alarm role ("---"); its file keeps Alarm=2, and
// a read of the controller it was written to gives the same: a comparison
// lists no difference the user never made.
TEST_F(BackupCompareScanTest, AnInputWithoutAFunctionReadsBackAsItWasSaved) {
    SimulatedProgram program(Options());
    TForm_Main& main = ConnectedAndRead(program);
    // Input 6 is index 5 of Input_T. Setting its function to 0 leaves Alarm at 2, as the assert
    // shows.
    main.Model().SetInputParam(6, device::ioFunc, 0);
    ASSERT_EQ(main.Model().Input_T[5].Alarm, 2);
    // The backup is turned off so that this write adds no backup read or file, and only the write
    // itself is exercised.
    main.Settings.BackupBeforeWrite = false;
    main.Write_Config->trigger();
    const QString path = QDir(Home()).filePath("saved.c50");
    // Saved after the write, so the file and the controller are meant to hold the same
    // configuration.
    ASSERT_TRUE(config_file::SaveToFile(main.Model(), path.toStdString()));

    // Reading back replaces the model with what the controller returns; Alarm must still be 2 for
    // the file comparison to find nothing.
    main.Read_Config->trigger();
    EXPECT_EQ(main.Model().Input_T[5].Alarm, 2);
    Prompt.FileAnswers = {path};
    main.Compare_File->trigger();
    EXPECT_EQ(main.Form_Compare->Label_Summary->text(), "Нет различий");
}

TEST_F(BackupCompareScanTest, ScanWindowFindsTheControllersAndConnectsOnDoubleClick) {
    SimulatedProgram::Options options = Options();
    // The main controller moves to address 3, inside the first scan's range 1..4. The second
    // controller at 239 lies outside it.
    options.Controller.Address = 3;
    SimulatedProgram program(options);
    sim::ControllerOptions at239 = options.Controller;
    at239.Address = 239; // beyond the address dialog's range, the last a controller may have
    at239.SerialNumber = 4545;
    sim::Controller second(at239);
    // Both simulated controllers answer on one line, so a scan over an address range reaches
    // either one.
    program.Controller.ShareLine(second);

    TForm_Main& main = program.Main();
    main.show();
    ASSERT_TRUE(main.Scan_Line->isEnabled());
    main.Scan_Line->trigger();
    dialogs::TForm_Scan& scan = *main.Form_Scan;
    ASSERT_TRUE(scan.isVisible());
    // The controller addresses, as everywhere.
    EXPECT_EQ(scan.SpinEdit_Last->maximum(), 239);
    EXPECT_EQ(scan.SpinEdit_Last->value(), 239);
    scan.CheckBox_19200->setChecked(false);
    scan.SpinEdit_First->setValue(1);
    scan.SpinEdit_Last->setValue(4);
    // Scanning addresses 1..4 finds only address 3. The bar ends full, and the line is closed
    // again afterwards.
    scan.Button_ScanClick();
    ASSERT_EQ(scan.Found().size(), 1u);
    EXPECT_EQ(scan.Found()[0].Address, 3);
    EXPECT_EQ(scan.Grid_Found->CellText(1, 1), "04321");
    EXPECT_EQ(scan.ProgressBar_Scan->value(), scan.ProgressBar_Scan->maximum());
    EXPECT_FALSE(main.Session().Connected()); // the scan closed the line again

    // A controller that answers but whose identity cannot be read is listed
    // without a serial number.
    program.Controller.AddFault(
        {sim::FaultKind::NoAnswer, sim::ReadOf(sim::Block::Identity), 0, 2});
    scan.Button_ScanClick();
    ASSERT_EQ(scan.Found().size(), 1u);
    EXPECT_EQ(scan.Grid_Found->CellText(1, 1), "не прочитан");
    EXPECT_TRUE(scan.Label_State->text().contains("Серийный номер не прочитан у приборов: 1"))
        << scan.Label_State->text().toStdString();

    // A stop click during the scan ends it at once.
    scan.SpinEdit_First->setValue(1);
    scan.SpinEdit_Last->setValue(239);
    // The zero-delay click is queued before the scan starts and runs from the scan's own event
    // processing. This second click acts as the stop, so the 1..239 scan ends with the bar below
    // 10.
    QTimer::singleShot(0, &scan, [&scan] { scan.Button_ScanClick(); });
    scan.Button_ScanClick();
    EXPECT_FALSE(scan.Scanning());
    EXPECT_LT(scan.ProgressBar_Scan->value(), 10);
    EXPECT_TRUE(scan.Label_State->text().startsWith("Поиск остановлен"));

    // A range of just 238..239 finds only the controller sharing the line, identified by its
    // serial 4545.
    scan.SpinEdit_First->setValue(238);
    scan.SpinEdit_Last->setValue(239);
    scan.Button_ScanClick();
    ASSERT_EQ(scan.Found().size(), 1u);
    EXPECT_EQ(scan.Found()[0].SerialNumber, 4545);

    // The double click connects to 239 without the address dialog.
    const int dialogsBefore = program.AddressDialogShown();
    scan.Grid_FoundDblClick(1);
    EXPECT_FALSE(scan.isVisible());
    EXPECT_TRUE(main.Session().Connected());
    EXPECT_EQ(main.Model().Address, 239);
    EXPECT_EQ(program.AddressDialogShown(), dialogsBefore);
    // While connected, the scan command is unavailable.
    EXPECT_FALSE(main.Scan_Line->isEnabled());
}

} // namespace
} // namespace kt41::app
