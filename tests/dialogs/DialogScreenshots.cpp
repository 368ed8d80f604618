// Grabs the schedule, calendar and pump-group dialogs, filled with the
// simulator's demo plant, the clock, calibration, comparison and scan windows,
// the template choice and About to PNG files, for looking at the layout. Not a
// test: it is built with the tests but not registered with CTest. Run it as
//   KT41_SCREENSHOT_DIR=$PWD/docs/screenshots xvfb-run -a build/tests/dialogs/dialog_screenshots
// (or with QT_QPA_PLATFORM=offscreen).
#include "app/StartUp.h"
#include "app/TForm_Config.h"
#include "app/TForm_Main.h"
#include "catalogue/CalibrationTexts.h"
#include "dialogs/TForm_About.h"
#include "dialogs/TForm_Calendar.h"
#include "dialogs/TForm_Compare.h"
#include "dialogs/TForm_Data_Time.h"
#include "dialogs/TForm_Dialog.h"
#include "dialogs/TForm_KodiCalibr.h"
#include "dialogs/TForm_Pumps_Conf.h"
#include "dialogs/TForm_Scan.h"
#include "dialogs/TForm_Schedule_Tnorm.h"
#include "dialogs/TForm_Sel.h"
#include "dialogs/TForm_SelPattern.h"
#include "driver/ModbusDriver.h"
#include "service/Calibration.h"
#include "service/Session.h"
#include "simulator/Controller.h"
#include "simulator/PtyServer.h"
#include "support/FakeControllerDriver.h"
#include "support/ScreenshotTest.h"
#include "support/SimulatedProgram.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTimer>

namespace kt41::testing {
namespace {

class DialogScreenshots : public ScreenshotTest {};

TEST_F(DialogScreenshots, EveryWorkingCopyDialog) {
    // The plant is read into the main window's model before show(), so each dialog opens on filled
    // contours rather than on an empty model.
    auto program = StartProgram();
    app::TForm_Main& main = program->Main();
    ReadSimulatedPlant(main.Model()); // contour 1 heating, contour 2 hot water
    main.show();
    QApplication::processEvents();

    // Each entry is a dialog, the contour number passed to EditContour and the PNG file stem; the
    // pump calendar takes contour 2, the others contour 1.
    const std::tuple<dialogs::WorkingCopyDialog*, int, const char*> shots[] = {
        {main.Form_Schedule_Tnorm, 1, "dialog-schedule"},
        {main.Form_Calendar_Tlow, 1, "dialog-calendar-tlow"},
        {main.Form_Calendar_Pump, 2, "dialog-calendar-pump"},
        {main.Form_Pumps_Conf, 1, "dialog-pumps"},
    };
    // The single shot is queued before EditContour, so it can only fire once an event loop runs.
    // Its reject() lets EditContour return, and the next entry's shot is then queued.
    for (const auto& [dialog, contour, name] : shots) {
        const QString path = QDir(folder).absoluteFilePath(QString(name) + ".png");
        // The dialog is the timer's context object, so the shot is dropped if the dialog is gone.
        // The extra processEvents lets pending layout and paint events finish before grab().
        QTimer::singleShot(0, dialog, [dialog, path] {
            QApplication::processEvents();
            EXPECT_TRUE(dialog->grab().save(path)) << path.toStdString();
            dialog->reject();
        });
        dialog->EditContour(contour);
    }
}

TEST_F(DialogScreenshots, TheCalibrationWindows) {
    SimulatedProgram::Options options;
    // The program is started with the "-C" command line and connected to address 1.
    // AnswerAddressDialog has to come before the trigger so the address dialog is answered when it
    // appears.
    options.CommandLine = {"-C"};
    SimulatedProgram program(options);
    app::TForm_Main& main = program.Main();
    main.show();
    program.AnswerAddressDialog("1");
    main.Connect_Device->trigger();
    program.Controller.References().SetResistance(92.16);
    // Each shot first lets events run, because the window was opened with open(), which returns at
    // once and leaves layout and painting still pending.
    const auto save = [this](QWidget& window, const char* name) {
        QApplication::processEvents();
        const QString path = QDir(folder).absoluteFilePath(QString(name) + ".png");
        EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    };

    // The monitor in its measuring phase, seven samples taken.
    dialogs::TForm_KodiCalibr& monitor = *main.Form_KodiCalibr;
    monitor.setWindowTitle("Калиб-ка термометра");
    monitor.PointNumber = 1;
    monitor.Channel = service::CodeMonitor::Temperature;
    monitor.open();
    // Stopping the calibration timer leaves sampling to the twelve direct ticks below, so the
    // state is the same on every run. By the comment above, that is the measuring phase with seven
    // samples.
    monitor.Timer_Calibr->stop();
    for (int tick = 0; tick < 12; ++tick) {
        monitor.Timer_CalibrTimer();
    }
    save(monitor, "dialog-calibration-monitor");
    monitor.reject();

    dialogs::TForm_Sel& type = *main.Form_Sel;
    QStringList choices;
    // The choice texts are copied from the catalogue's std::string list into the QStringList that
    // PrepareChoices takes.
    for (const std::string& text : catalogue::ThermometerChoiceTexts()) {
        choices << QString::fromStdString(text);
    }
    type.setWindowTitle("Выбор типа термометра");
    type.PrepareChoices(choices, 1);
    type.open();
    save(type, "dialog-thermometer-type");
    type.reject();

    dialogs::TForm_Dialog& prompt = *main.Form_Dialog;
    prompt.SetLines(catalogue::TermPromptLines(0, 1));
    prompt.open();
    save(prompt, "dialog-calibration-prompt");
    prompt.reject();
}

TEST_F(DialogScreenshots, ClockWindow) {
    SimulatedProgram program;
    app::TForm_Main& main = program.Main();
    main.show();
    program.AnswerAddressDialog("1");
    main.Connect_Device->trigger();
    // The clock is set after the connection, so the window's first read returns this fixed time on
    // every run.
    program.Controller.SetClock({2025, 1, 1, 14, 5, 9});
    dialogs::TForm_Data_Time& window = *main.Form_Data_Time;
    const QString path = QDir(folder).absoluteFilePath("dialog-clock.png");
    // The shot waits 300 ms instead of 0 so the window's first clock read has shown its labels
    // before the grab. Escape then closes the window, and ShowModal returns.
    QTimer::singleShot(300, &window, [&window, path] {
        EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
        window.FormKeyPress(Qt::Key_Escape);
    });
    window.ShowModal();
}

// The comparison window after edits on the pages, and the scan window after a
// scan of its whole default range on a simulated line with three controllers.
TEST_F(DialogScreenshots, ComparisonAndScanWindows) {
    auto program = StartProgram();
    app::TForm_Main& main = program->Main();
    // The second model works over a FakeControllerDriver and is filled by ReadSimulatedPlant, so
    // both models start from the same plant. The edits below make them differ in serial number and
    // several fields, which the comparison window then lists.
    FakeControllerDriver none;
    device::TKT41 controller(none);
    for (device::TKT41* m : {&main.Model(), &controller}) {
        ReadSimulatedPlant(*m);
    }
    main.Model().ParamDevice.SerialNumber = 12345;
    controller.ParamDevice.SerialNumber = 12346;
    main.Model().Contour1.Tnorm = 60;
    main.Model().Contour1.PK = 25;
    main.Model().Contour2.Tout[2] = -12;
    main.Model().Contour4.DavHigh_Feed1 = 150;
    main.Model().Input_T[2].Func = 3;
    main.Model().ParamDevice.MBS_speed = 1;
    main.Model().CalibrTemperatureAndPressure.K_P1 += 4;
    main.show();
    main.ShowComparison(controller, "В приборе", "Прибор с адресом 1");
    QApplication::processEvents();
    EXPECT_TRUE(
        main.Form_Compare->grab().save(QDir(folder).absoluteFilePath("dialog-compare.png")));
    main.Form_Compare->close();

    // Three simulated controllers share one line: the first at its default address, the others at
    // 5 and 9 with their own serial numbers. The pty serves the first, and the other two answer on
    // the same shared line.
    sim::ControllerOptions options;
    options.ArchiveDays = 0;
    sim::Controller first(options);
    options.Address = 5;
    options.SerialNumber = 12346;
    sim::Controller second(options);
    options.Address = 9;
    options.SerialNumber = 12347;
    sim::Controller third(options);
    first.ShareLine(second);
    first.ShareLine(third);
    sim::PtyServer pty(first);
    driver::ModbusDriver driver;
    // The simulated controllers answer at once: short waits let the window's
    // whole default range be asked in seconds.
    driver.SetTimeouts({std::chrono::milliseconds(15), std::chrono::milliseconds(10),
                        std::chrono::milliseconds(100), std::chrono::milliseconds(50)});
    service::Session session(driver);
    session.Port().PortName = pty.SlavePath();
    dialogs::TForm_Scan scan(session, &main);
    scan.show();
    // The scan runs inside the click, and processEvents lets the window show the results. Three
    // found controllers confirm that all three addresses answered before the picture is taken.
    scan.Button_ScanClick();
    QApplication::processEvents();
    EXPECT_EQ(scan.Found().size(), 3u);
    EXPECT_TRUE(scan.grab().save(QDir(folder).absoluteFilePath("dialog-scan.png")));
}

// The template choice over three templates beside the delivered one, and the
// About window.
TEST_F(DialogScreenshots, TemplateChoiceAndAbout) {
    auto program = StartProgram();
    app::TForm_Main& main = program->Main();
    main.show();
    QApplication::processEvents();

    const QString templates = Home() + "/templates/";
    QDir().mkpath(templates);
    // Opening a QFile for writing creates an empty file, and the temporary closes it at the end of
    // the statement, so each name appears in the list.
    for (const char* name :
         {"Архив KT-41.xltx", "Котельная №2.xltx", "Шаблон Orvald.xltx", "ЦТП ул. Садовая.xltx"}) {
        QFile(templates + name).open(QIODevice::WriteOnly);
    }
    dialogs::TForm_SelPattern& choice = *main.Form_SelPattern;
    const QString choicePath = QDir(folder).absoluteFilePath("dialog-template.png");
    QTimer::singleShot(0, &choice, [&choice, choicePath] {
        QApplication::processEvents();
        EXPECT_TRUE(choice.grab().save(choicePath)) << choicePath.toStdString();
        choice.reject();
    });
    choice.ChooseTemplate(templates);

    dialogs::TForm_About& about = *main.Form_About;
    const QString aboutPath = QDir(folder).absoluteFilePath("dialog-about.png");
    QTimer::singleShot(0, &about, [&about, aboutPath] {
        QApplication::processEvents();
        EXPECT_TRUE(about.grab().save(aboutPath)) << aboutPath.toStdString();
        about.reject();
    });
    main.AboutExecute();
}

// The settings dialog of a fresh install on a machine without serial ports.
TEST_F(DialogScreenshots, SettingsWithoutPorts) {
    // StartProgram gets two empty arguments, which by the comment above give a fresh install with
    // no serial ports. N5Click opens the settings dialog, which the queued shot grabs and rejects.
    auto program = StartProgram({}, {});
    app::TForm_Main& main = program->Main();
    main.show();
    QApplication::processEvents();
    const QString path = QDir(folder).absoluteFilePath("settings-no-ports.png");
    QTimer::singleShot(0, main.Form_Config, [&main, path] {
        QApplication::processEvents();
        EXPECT_TRUE(main.Form_Config->grab().save(path)) << path.toStdString();
        main.Form_Config->reject();
    });
    main.N5Click();
}

} // namespace
} // namespace kt41::testing
