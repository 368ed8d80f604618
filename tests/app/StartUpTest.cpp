/*
 * Checks how the program starts and survives its first errors. An exception thrown from inside
 * Qt's event delivery becomes one topmost error prompt, and later events are still delivered. A
 * settings failure during creation is shown, and start-up still builds the main window and its
 * dialogs. With --demo, a simulated line of controllers is prepared, and its port is listed first
 * and selected. The command line is checked for unknown options before Qt starts.
 */
#include "app/StartUp.h"
#include "app/DemoController.h"
#include "app/Program.h"
#include "app/ProgramHelp.h"
#include "driver/ModbusDriver.h"
#include "gui/GeneralError.h"
#include "service/BusScan.h"
#include "service/Calibration.h"
#include "service/Session.h"
#include "support/GuiTest.h"
#include "support/SimulatedProgram.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

#include <stdexcept>

namespace kt41::app {
namespace {

using testing::GuiTest;

// The fixture is GuiTest unchanged, so the tests below share its Prompt recorder and settings
// helpers.
class StartUpTest : public GuiTest {};

// Throws from inside Qt's event delivery.
class Thrower : public QObject {
public:
    // Counts the User + 1 events that arrive after the throw, showing that delivery still works.
    int Handled = 0;
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            // The tests expect this exact text to appear as the prompt's text.
            throw std::runtime_error("Cell does not contain a float value");
        }
        if (event->type() == QEvent::User + 1) {
            ++Handled;
            return true;
        }
        // Every other event takes QObject's normal path.
        return QObject::event(event);
    }
};

TEST_F(StartUpTest, AnErrorLeavingAnEventHandlerIsShownAndTheProgramGoesOn) {
    Thrower receiver;
    QEvent boom(QEvent::User);
    // sendEvent delivers synchronously, so the throw leaves event() during this call. The single
    // prompt checked below shows that the exception was caught and turned into a message.
    QApplication::sendEvent(&receiver, &boom);

    const auto messages = Prompt.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Caption, "Ошибка");
    EXPECT_EQ(messages[0].Text, "Cell does not contain a float value");
    EXPECT_EQ(messages[0].Icon, gui::PromptIcon::Error);
    EXPECT_TRUE(messages[0].Topmost);

    QEvent next(QEvent::Type(QEvent::User + 1));
    // A second event sent after the failure must reach the receiver and be handled exactly once.
    QApplication::sendEvent(&receiver, &next);
    EXPECT_EQ(receiver.Handled, 1);
}

TEST_F(StartUpTest, ARegistryErrorDuringCreationIsShownAndStartUpGoesOn) {
    auto machine = MachineSettings();
    // Writes machine data for Table_Contur, so start-up tries to install defaults into the user
    // settings.
    machine->setValue("Install Data/Table_Contur/Col0", 100);
    machine->sync();
    // The user's settings cannot be written: installing the defaults fails.
    const QString userFile = UserSettings()->fileName();
    QFile::remove(userFile);
    // A directory at the settings file's path makes the user settings unwritable, so installing
    // the defaults fails.
    QDir().mkpath(userFile);

    auto program = StartProgram();
    // Removes the directory after start-up, so later tests get a writable settings file again.
    QDir(userFile).removeRecursively();

    const auto messages = Prompt.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The key named in the error is the group written to the machine settings above.
    EXPECT_EQ(messages[0].Text, "Failed to create key Table_Contur");
    ASSERT_NE(program->Main().Form_Config, nullptr);
    // Start-up carries on past the error: the configuration dialog exists and the calibration menu
    // stays hidden.
    EXPECT_FALSE(program->Main().Menu_Calibr->menuAction()->isVisible());
}

TEST_F(StartUpTest, DialogsBelongToTheMainWindow) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    ASSERT_NE(main.Form_Config, nullptr);
    // The dialog is parented to the main window yet is its own top-level window, hidden until
    // opened.
    EXPECT_EQ(main.Form_Config->parentWidget(), &main);
    EXPECT_TRUE(main.Form_Config->isWindow());
    EXPECT_FALSE(main.Form_Config->isVisible());
    EXPECT_EQ(main.Form_Config->windowTitle(), "Настройка");
}

TEST_F(StartUpTest, DemoStartsASimulatedControllerOnTheFirstAndSelectedPort) {
    // PrepareProgram takes --demo out and hands only -C on to the windows.
    ProgramStart start = PrepareProgram({"--demo", "-C"});
    ASSERT_NE(start.Demo, nullptr);
    const QString demoPort = start.Demo->PortName();
    EXPECT_EQ(start.Windows.CommandLine, QStringList{"-C"});
    ProgramWindows windows(std::move(start.Windows));
    TForm_Main& main = windows.Main();

    auto* ports = main.Form_Config->findChild<QComboBox*>("ComComboBox1");
    ASSERT_GT(ports->count(), 0);
    // The demo port is first in the list, selected, and used by port 1.
    EXPECT_EQ(ports->itemText(0), demoPort);
    EXPECT_EQ(ports->currentText(), demoPort);
    EXPECT_EQ(main.ComPort1.PortName, demoPort.toStdString());
    // -C is the windows' first option once --demo is removed, and the calibration menu is expected
    // to show with it.
    EXPECT_TRUE(main.Menu_Calibr->menuAction()->isVisible()) << "--demo is not the first option";

    // A line of three controllers, each at its own address with a serial
    // number and a plant of its own.
    std::array<std::uint8_t, 2> version{};
    // Addresses 17 and 1 answer with different serial numbers and contour types, which shows that
    // each simulated controller has data of its own.
    EXPECT_TRUE(main.Model().ConnectDevice(17, version));
    EXPECT_TRUE(main.Model().ReadConfiguration());
    EXPECT_TRUE(main.Memo1->toPlainText().endsWith("Чтение настройки ... Ok."));
    EXPECT_EQ(main.Model().ParamDevice.SerialNumber, 5032);
    EXPECT_EQ(main.Model().Contour1.ContourType, 1); // differential pressure
    EXPECT_TRUE(main.Model().ConnectDevice(1, version));
    EXPECT_TRUE(main.Model().ReadConfiguration());
    EXPECT_EQ(main.Model().ParamDevice.SerialNumber, 4211);
    EXPECT_EQ(main.Model().Contour1.ContourType, 4); // heating
    // None of these reads raised a prompt.
    EXPECT_TRUE(Prompt.History.empty());

    // A confirmed calibration prompt connects its resistor: the converter code
    // settles to it.
    PlayDemoReferences(start.Demo.get(), main);
    ASSERT_TRUE(main.ReferenceConfirmed);
    main.ReferenceConfirmed(service::TermReference(0, 2));
    std::uint16_t term = 0;
    std::uint16_t press = 0;
    // Six reads give the converter code time to settle, and the last one is expected within 12 of
    // 28950.
    for (int read = 0; read < 6; ++read) {
        ASSERT_TRUE(main.Model().ReadAdcCodes(term, press));
    }
    EXPECT_NEAR(term, 28950, 12);
}

TEST_F(StartUpTest, ADemoScanListsTheThreeControllersOfTheLine) {
    DemoController demo;
    driver::ModbusDriver driver;
    driver.SetTimeouts(testing::SimulatedProgram::ShortTimeouts());
    service::Session session(driver);
    session.Port().PortName = demo.PortName().toStdString();
    // Scans addresses 1 to 18 at 9600 bit/s only. Step returns false when the scan is done, so the
    // empty loop runs it to the end.
    service::TBusScan scan(session, 1, 18, {9600});
    while (scan.Step()) {
    }
    std::vector<std::pair<int, int>> found; // address, serial number
    for (const service::TScanFinding& f : scan.Found()) {
        found.emplace_back(f.Address, f.SerialNumber);
    }
    // Only three addresses answer, and they are found in address order.
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{1, 4211}, {5, 4217}, {17, 5032}}));
}

TEST_F(StartUpTest, WithoutDemoThePortListIsTheMachinesOwn) {
    ProgramStart start = PrepareProgram({"-c"});
    // Without --demo there is no simulated controller and no preferred port. The command line is
    // passed on whole, and a driver is still created.
    EXPECT_EQ(start.Demo, nullptr);
    EXPECT_TRUE(start.Windows.Config.PreferredPort.isEmpty());
    EXPECT_EQ(start.Windows.CommandLine, QStringList{"-c"});
    EXPECT_NE(start.Windows.Driver, nullptr);
}

// The command line is checked before Qt starts: the program's options and
// Qt's own pass, anything else is named.
TEST(CommandLine, AnUnknownOptionIsNamedAndQtsOwnPass) {
    // Each case pairs an argument list with the option expected to be named, or an empty text when
    // all arguments pass. In the third case, "-" and a file name pass, and --frobnicate follows
    // -qwindowtitle, so it is taken as that Qt option's value. In the last case, -x is named even
    // though -C follows it.
    const struct {
        std::vector<const char*> Arguments;
        std::string_view Unknown;
    } cases[] = {
        {{"-C", "--demo", "-c"}, ""},
        {{"-platform", "offscreen", "-style", "Fusion", "-reverse", "--style=fusion"}, ""},
        {{"-", "file.c50", "-qwindowtitle", "--frobnicate"}, ""},
        {{"--frobnicate"}, "--frobnicate"},
        {{"-platform", "offscreen", "-x", "-C"}, "-x"},
    };
    for (const auto& c : cases) {
        // argv[0] is the program name, as main receives it.
        std::vector<const char*> argv{"kt41-config"};
        argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
        // The argument count printed on failure tells the cases apart.
        EXPECT_EQ(UnknownOption(int(argv.size()), argv.data()), c.Unknown) << argv.size();
    }
    // The message names the program and the option, points to --help, and ends with a newline.
    EXPECT_EQ(UnknownOptionText("--frobnicate"),
              "kt41-config: неизвестный параметр «--frobnicate» (справка: kt41-config --help)\n");
}

} // namespace
} // namespace kt41::app
