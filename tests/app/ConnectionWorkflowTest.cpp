// The connection workflow of the main window against a simulated controller
// on a real line, through the real Modbus driver.
#include "app/StartUp.h"
#include "app/TForm_Main.h"
#include "dialogs/TNew_DeviceForm.h"
#include "driver/ModbusDriver.h"
#include "pages/MainWindowPage.h"
#include "simulator/PtyServer.h"
#include "simulator/TcpServer.h"
#include "support/FakeControllerDriver.h"
#include "support/GuiTest.h"
#include "support/PageMoves.h"
#include "support/SimulatedProgram.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <functional>

namespace kt41::app {
namespace {

using testing::ExpectPagesShow;
using testing::GuiTest;
using testing::LogTexts;
using testing::SimulatedProgram;

// What the tool reads from the simulated controller through a gateway of its
// own beside the program's line: what a read must bring onto the pages.
struct ControllerImage {
    // Reads through a TcpServer gateway of its own on the same simulated controller, so the result
    // never passes through the window's port or session. The gateway is local to the constructor,
    // and the port is closed before the gateway is destroyed. Connect and read failures are
    // reported through EXPECT, so the test goes on and the later comparisons show any difference.
    ControllerImage(SimulatedProgram& program, std::uint8_t address) {
        sim::TcpServer gateway(program.Controller);
        Port.PortName = gateway.PortName();
        Model.AttachPort(&Port, nullptr);
        std::array<std::uint8_t, 2> version{};
        EXPECT_TRUE(Model.ConnectDevice(address, version));
        EXPECT_TRUE(Model.ReadConfiguration()) << Driver.LastError();
        Port.Close();
    }
    // Driver is declared before Port and Model because members are built in declaration order and
    // Model is built with Driver; below Model it would be handed an unbuilt driver.
    driver::ModbusDriver Driver;
    driver::ComPort Port;
    device::TKT41 Model{Driver};
};

class ConnectionWorkflowTest : public GuiTest {
protected:
    // The serial number 1234 is what the device page later shows zero-padded as "01234".
    static SimulatedProgram::Options AtAddress(std::uint8_t address) {
        SimulatedProgram::Options options;
        options.Controller.Address = address;
        options.Controller.SerialNumber = 1234;
        return options;
    }

    // What the window shows of the connection and the configuration commands.
    struct Shown {
        // The field order must match the braced lists in StateOf and in the expected states below,
        // since they fill the fields by position.
        bool PortOpen, PagesVisible, Read, Write, Open, Save;
        QString Connection, ConnectTip, ConnectStatusTip;
        bool operator==(const Shown&) const = default;
        // The googletest printer used when an EXPECT_EQ on two Shown values fails.
        friend void PrintTo(const Shown& s, std::ostream* os) {
            *os << "port " << s.PortOpen << " pages " << s.PagesVisible << " read " << s.Read
                << " write " << s.Write << " open " << s.Open << " save " << s.Save << " "
                << s.Connection.toStdString() << " / " << s.ConnectTip.toStdString();
        }
    };
    // Reads whether the session is connected, whether the device tab is shown, the enabled state
    // of the four configuration commands, the second status panel, and the connect action's tool
    // tip and status tip.
    static Shown StateOf(TForm_Main& main) {
        return {main.Session().Connected(),
                main.PageControl1->isTabVisible(TForm_Main::kPageDevice),
                main.Read_Config->isEnabled(),
                main.Write_Config->isEnabled(),
                main.FileOpen1->isEnabled(),
                main.FileSaveAs1->isEnabled(),
                main.StatusPanel2->text(),
                main.Connect_Device->toolTip(),
                main.Connect_Device->statusTip()};
    }
    // Before any connection the pages are shown and Open and Save are enabled, while Read and
    // Write are off.
    static Shown Start() {
        return {false,           true,         false,
                false,           true,         true,
                "Не подключено", "Подключить", "Установить связь с прибором"};
    }
    // After connecting but before a read, only Read joins the enabled commands; Write waits until
    // a configuration has been read.
    static Shown ConnectedNotRead() {
        return {true,         true,        true,
                false,        true,        true,
                "Подключено", "Отключить", "Завершить связь с прибором"};
    }
    static Shown ConfigurationRead() {
        return {true,         true,        true,
                true,         true,        true,
                "Подключено", "Отключить", "Завершить связь с прибором"};
    }
    // After a failed read the line stays open but the device tab is hidden and Write, Open and
    // Save are off, so only another read is offered.
    static Shown ReadFailed() {
        return {true,         false,       true,
                false,        false,       false,
                "Подключено", "Отключить", "Завершить связь с прибором"};
    }
    // Unlike Start, a disconnect hides the pages and leaves no file command enabled.
    static Shown Disconnected() {
        return {false,           false,        false,
                false,           false,        false,
                "Не подключено", "Подключить", "Установить связь с прибором"};
    }

    // Returns an empty string when the window has no label of that name, so a missing label
    // compares equal to a cleared version text.
    static QString VersionText(TForm_Main& main) {
        auto* label = main.findChild<QLabel*>("StaticText_VerInfo");
        return label != nullptr ? label->text() : QString();
    }

    // The log lines written from now on.
    // Shows the program's window and connects through the address dialog
    // with address 1, as a user does.
    static TForm_Main& ShownAndConnected(SimulatedProgram& program) {
        TForm_Main& main = program.Main();
        main.show();
        // The answer is arranged before the trigger, because the dialog is opened from inside the
        // connect command.
        program.AnswerAddressDialog("1");
        main.Connect_Device->trigger();
        return main;
    }

    struct LogMark {
        // Counts the log lines at construction; New returns only the lines appended since then, so
        // a test can check exactly what one command wrote.
        explicit LogMark(TForm_Main& m) : Main(m), Before(LogTexts(m).size()) {}
        QStringList New() const { return LogTexts(Main).mid(Before); }
        TForm_Main& Main;
        qsizetype Before;
    };
};

TEST_F(ConnectionWorkflowTest, ConnectsThroughTheAddressDialogReadsAndDisconnects) {
    SimulatedProgram program(AtAddress(17));
    TForm_Main& main = program.Main();
    main.show();
    ASSERT_EQ(StateOf(main), Start());

    // The dialog is shown centred on the main window.
    QPoint dialogCentre;
    // The centre is taken on finished, while the dialog still has its final geometry on screen.
    QObject::connect(main.New_DeviceForm, &QDialog::finished,
                     [&] { dialogCentre = main.New_DeviceForm->frameGeometry().center(); });
    program.AnswerAddressDialog("17");
    LogMark connectLog(main);
    main.Connect_Device->trigger();
    EXPECT_EQ(program.AddressDialogShown(), 1);
    // A Manhattan distance of up to 4 pixels allows a small offset between the two frames.
    EXPECT_LE((dialogCentre - main.frameGeometry().center()).manhattanLength(), 4);
    EXPECT_EQ(connectLog.New(),
              (QStringList{"Ввод сетевого адреса прибора ...", "Установление связи ...",
                           "Есть соединение с прибором."}));
    EXPECT_EQ(StateOf(main), ConnectedNotRead());
    // The picture-only button is read as it is hinted now.
    EXPECT_EQ(main.ToolBar1->widgetForAction(main.Connect_Device)->accessibleName(), "Отключить");
    // The version the connect call returned, low byte first, before any read.
    const auto version = std::uint16_t(program.Controller.Field("identity.Version"));
    // The two bytes must differ, or a text with them swapped would pass too. For a version of
    // 0x0201 the expected text is "1.2 ".
    ASSERT_NE(version & 0xFF, version >> 8);
    EXPECT_EQ(VersionText(main), QString("%1.%2 ").arg(version & 0xFF).arg(version >> 8));
    // Connecting reads the 4-register identity block exactly once and addresses the unit that was
    // typed in the dialog.
    EXPECT_EQ(program.Controller.CallCount(sim::ReadOf(sim::Block::Identity, 4)), 1);
    EXPECT_EQ(program.Controller.Calls().back().Unit, 17);
    // No message box was raised while connecting.
    EXPECT_TRUE(Prompt.History.empty());

    LogMark readLog(main);
    main.Read_Config->trigger();
    // The manual page opens and reads the manual state.
    EXPECT_EQ(readLog.New(),
              (QStringList{"Чтение настройки ... Ok.", "Чтение ручных настроек ... Ok."}));
    EXPECT_EQ(StateOf(main), ConfigurationRead());
    // After the read the manual page is current, which is why the log's second line reads the
    // manual state.
    EXPECT_EQ(main.PageControl1->currentIndex(), TForm_Main::kPageManual);
    EXPECT_EQ(main.StatusPanel1->text(), "Простой ...");
    // Built after the window's read, so both models come from the same controller state.
    const ControllerImage held(program, 17);
    const device::TKT41& model = main.Model();
    EXPECT_EQ(model.Contour1, held.Model.Contour1);
    EXPECT_EQ(model.Contour3, held.Model.Contour3);
    EXPECT_EQ(model.Input_P, held.Model.Input_P);
    EXPECT_EQ(model.ParamDevice, held.Model.ParamDevice);
    EXPECT_EQ(model.Address, 17);
    ExpectPagesShow(main, held.Model);
    EXPECT_EQ(testing::DevicePageOf(main).StaticText_NumInfo->text(), "01234");

    LogMark closeLog(main);
    main.Connect_Device->trigger();
    EXPECT_EQ(closeLog.New(), QStringList{"Сеанс связи завершен."});
    EXPECT_EQ(StateOf(main), Disconnected());
    EXPECT_EQ(main.StatusPanel1->text(), "Простой ...");
    // Disconnecting clears the version text that the connect filled in.
    EXPECT_EQ(VersionText(main), "");

    // The file commands stay off until a configuration has been read again;
    // the dialog offers the address of the last time.
    program.AnswerAddressDialog();
    main.Connect_Device->trigger();
    EXPECT_EQ(program.Controller.Calls().back().Unit, 17);
    Shown reconnected = ConnectedNotRead();
    // Compared with the first connect, the pages and the file commands stay off after a reconnect;
    // one read brings back the full ConfigurationRead state.
    reconnected.PagesVisible = reconnected.Open = reconnected.Save = false;
    EXPECT_EQ(StateOf(main), reconnected);
    main.Read_Config->trigger();
    EXPECT_EQ(StateOf(main), ConfigurationRead());
}

TEST_F(ConnectionWorkflowTest, ReadConfigReadsAtOnceAndZeroNumIDAsksForNoAddress) {
    // Set before the program is built so that its start picks up both. With them, connecting uses
    // address 1 without the dialog and reads the configuration in the same command.
    UserSettings()->setValue("ReadConfig", 1);
    UserSettings()->setValue("ZeroNumID", 1);
    SimulatedProgram program(AtAddress(1));
    TForm_Main& main = program.Main();
    main.show();
    program.CancelAddressDialog(); // should it be shown after all

    LogMark log(main);
    main.Connect_Device->trigger();
    EXPECT_EQ(program.AddressDialogShown(), 0);
    // The very first request already goes to unit 1.
    EXPECT_EQ(program.Controller.Calls().front().Unit, 1);
    EXPECT_EQ(log.New(),
              (QStringList{"Установление связи ...", "Есть соединение с прибором.",
                           "Чтение настройки ... Ok.", "Чтение ручных настроек ... Ok."}));
    EXPECT_EQ(StateOf(main), ConfigurationRead());
    EXPECT_EQ(main.PageControl1->currentIndex(), TForm_Main::kPageManual);
    EXPECT_EQ(main.PageControl1->tabText(main.PageControl1->currentIndex()), "Ручное управление");
    ExpectPagesShow(main, ControllerImage(program, 1).Model);
}

TEST_F(ConnectionWorkflowTest, EditsOnTheContourAndInputsPagesReachTheController) {
    SimulatedProgram program(AtAddress(3));
    TForm_Main& main = program.Main();
    main.show();
    program.AnswerAddressDialog("3");
    main.Connect_Device->trigger();
    main.Read_Config->trigger();
    ASSERT_EQ(StateOf(main), ConfigurationRead());
    // Four blocks are saved before any edit, so the checks below can show that only the two edited
    // words change.
    const std::vector<std::uint16_t> contour1 = program.Controller.Words(sim::Block::Contour1);
    const std::vector<std::uint16_t> contour2 = program.Controller.Words(sim::Block::Contour2);
    const std::vector<std::uint16_t> term = program.Controller.Words(sim::Block::Thermometers);
    const std::vector<std::uint16_t> analog = program.Controller.Words(sim::Block::AnalogInputs);

    // Contour 1: the proportional factor, shown and stored in tenths.
    gui::ParamGrid& contour = *testing::ContourPageOf(main, 1).AdvColumnGrid_Contour;
    const int pk = testing::RowOf(contour, device::coPK);
    ASSERT_GT(pk, 0);
    // The stored value must not already be 13, which is what "1.3" becomes in tenths, or the write
    // would show no change.
    ASSERT_NE(program.Controller.Field("contour1.PK"), 13);
    testing::TypeIntoCell(main, contour, pk, 1, "1.3");
    // Inputs: thermometer 5 goes to another contour.
    gui::ParamGrid& inputs = *testing::InputsPageOf(main).AdvColumnGrid_Input_T;
    // Picks a contour other than the current one: 1 when thermometer 5 is on contour 2, otherwise
    // 2. This way the edit always changes the word.
    const int assignment = program.Controller.Field("thermometers.Contour5") == 2 ? 1 : 2;
    testing::PickInCell(main, inputs, 5, 1, assignment);
    // Grid row 5 maps to Input_T[4], because the rows count from one over a zero-based array.
    ASSERT_EQ(main.Model().Input_T[4].Contour, assignment);
    EXPECT_EQ(program.Controller.Words(sim::Block::Contour1), contour1)
        << "nothing reaches the controller before Write";

    // The write's own lines; the backup before it has tests of its own
    // (BackupCompareScanTest.cpp).
    main.Settings.BackupBeforeWrite = false;
    LogMark log(main);
    main.Write_Config->trigger();
    EXPECT_EQ(log.New(), QStringList{"Запись настройки ... Ok."});
    EXPECT_EQ(main.StatusPanel1->text(), "Простой ...");
    // Exactly the two edits changed the controller's words.
    std::vector<std::uint16_t> expected1 = contour1;
    // The expected words are the saved snapshot with only the edited field set, through the
    // simulator's field map.
    sim::FindPath("contour1.PK")->At.Set(expected1, 13);
    std::vector<std::uint16_t> expectedTerm = term;
    sim::FindPath("thermometers.Contour5")->At.Set(expectedTerm, assignment);
    EXPECT_EQ(program.Controller.Words(sim::Block::Contour1), expected1);
    EXPECT_EQ(program.Controller.Words(sim::Block::Contour2), contour2);
    EXPECT_EQ(program.Controller.Words(sim::Block::Thermometers), expectedTerm);
    EXPECT_EQ(program.Controller.Words(sim::Block::AnalogInputs), analog);
    EXPECT_EQ(StateOf(main), ConfigurationRead()) << "a write changes no state";
}

// The controller refuses contour 3: the log names what it already took.
TEST_F(ConnectionWorkflowTest, AWriteThatStopsHalfWayNamesTheBlocksWritten) {
    SimulatedProgram program(AtAddress(1));
    TForm_Main& main = ShownAndConnected(program);
    main.Read_Config->trigger();
    ASSERT_EQ(StateOf(main), ConfigurationRead());
    // Set on the model directly, so the write sends cycles for contours 2 and 3 that the
    // controller does not yet hold.
    main.Model().Contour2.Cycle = 123;
    main.Model().Contour3.Cycle = 321;

    // The write of contour 3 is answered with a Modbus exception. No code is set here, and the log
    // below shows code 4.
    program.Controller.AddFault(
        {sim::FaultKind::Exception, sim::WriteOf(sim::Block::Contour3), 0, 1});
    main.Settings.BackupBeforeWrite = false; // the write's own lines
    LogMark log(main);
    main.Write_Config->trigger();
    // The last line lists the blocks written before contour 3 in the order the write sends them:
    // inputs, contour 1, contour 2.
    EXPECT_EQ(log.New(), (QStringList{"Запись настройки ... Ошибка.",
                                      "Причина: отказ прибора: внутренняя ошибка прибора, код "
                                      "исключения 4.",
                                      "Записаны только: входы, контур 1, контур 2. Прибор "
                                      "содержит смесь прежней и новой настройки."}));
    EXPECT_EQ(main.StatusPanel1->text(), "Простой ...");
    // Contour 2 took the new cycle and contour 3 kept its old one, matching the log's list.
    EXPECT_EQ(program.Controller.Field("contour2.Cycle"), 123);
    EXPECT_NE(program.Controller.Field("contour3.Cycle"), 321);

    // Written in full, the configuration needs no second line.
    LogMark again(main);
    // This write is not refused at contour 3, so the log has only the success line.
    main.Write_Config->trigger();
    EXPECT_EQ(again.New(), QStringList{"Запись настройки ... Ok."});
}

TEST_F(ConnectionWorkflowTest, TwoConnectAttemptsAtMost) {
    SimulatedProgram program(AtAddress(5));
    TForm_Main& main = program.Main();
    main.show();

    // Silent twice: no connection, and the port the driver opened is closed.
    // Each attempt is a request and the driver's retry.
    program.Controller.AddFault(
        {sim::FaultKind::NoAnswer, sim::ReadOf(sim::Block::Identity, 4), 0, 4});
    program.AnswerAddressDialog("5");
    LogMark failed(main);
    main.Connect_Device->trigger();
    // Two attempts, each made of a request and the driver's retry, give 4 identity reads and no
    // fifth.
    EXPECT_EQ(program.Controller.CallCount(sim::ReadOf(sim::Block::Identity, 4)), 4);
    EXPECT_EQ(failed.New(), (QStringList{"Ввод сетевого адреса прибора ...",
                                         "Установление связи ...", "Связь не установлена ...",
                                         "Адрес 5, порт " + program.PortName() + ": нет ответа.",
                                         "Сеанс связи завершен."}));
    EXPECT_EQ(StateOf(main), Disconnected());
    EXPECT_EQ(VersionText(main), "");

    // Silent once: the second attempt connects at its first request, and no
    // third is made.
    program.Controller.ClearFaults();
    program.Controller.ClearCalls();
    program.Controller.AddFault(
        {sim::FaultKind::NoAnswer, sim::ReadOf(sim::Block::Identity, 4), 0, 2});
    program.AnswerAddressDialog();
    main.Connect_Device->trigger();
    EXPECT_EQ(program.Controller.CallCount(sim::ReadOf(sim::Block::Identity, 4)), 3);
    EXPECT_EQ(main.StatusPanel2->text(), "Подключено");
    EXPECT_TRUE(main.Read_Config->isEnabled());
    // A first attempt that fails and is followed by one that succeeds raises no message box.
    EXPECT_TRUE(Prompt.History.empty());
}

TEST_F(ConnectionWorkflowTest, AReadThatFailsAtContour3KeepsWhatItReadAndOffersAnotherTry) {
    SimulatedProgram program(AtAddress(1));
    TForm_Main& main = ShownAndConnected(program);
    ASSERT_TRUE(main.Session().Connected());

    // Only the read of contour 3 is refused; the blocks read before it succeed.
    program.Controller.AddFault(
        {sim::FaultKind::Exception, sim::ReadOf(sim::Block::Contour3), 0, 1});
    LogMark log(main);
    main.Read_Config->trigger();
    EXPECT_EQ(log.New(), (QStringList{"Чтение настройки ... Ошибка.",
                                      "Причина: отказ прибора: внутренняя ошибка прибора, код "
                                      "исключения 4."}));
    EXPECT_EQ(StateOf(main), ReadFailed());
    EXPECT_FALSE(main.PageControl1->isTabVisible(TForm_Main::kPageDevice));
    EXPECT_EQ(main.StatusPanel1->text(), "Простой ...");
    const ControllerImage held(program, 1);
    const device::TKT41& model = main.Model();
    EXPECT_EQ(model.Contour1, held.Model.Contour1);
    EXPECT_EQ(model.Contour2, held.Model.Contour2);
    // Contour 3's type and control mode match the controller although its own block failed, so
    // they are filled from blocks read earlier.
    EXPECT_EQ(model.Contour3.ContourType, held.Model.Contour3.ContourType);
    EXPECT_EQ(model.Contour3.ConturCtrlMode, held.Model.Contour3.ConturCtrlMode);
    EXPECT_EQ(model.Contour3.DavHigh_Feed1, 0) << "its own block was not read";
    // Everything after contour 3 is still default-constructed, which shows that the model was
    // reset before the read began.
    EXPECT_EQ(model.Contour4, device::TParamConturEx{});
    EXPECT_EQ(model.ParamDevice, device::TParamDevice{});
    EXPECT_EQ(model.CalibrTemperatureAndPressure, device::TCalibrTermDav{});

    // A second read, not refused this time, fills every page.
    main.Read_Config->trigger();
    EXPECT_EQ(StateOf(main), ConfigurationRead());
    ExpectPagesShow(main, ControllerImage(program, 1).Model);
}

// The line after a failed read names the driver's cause, whatever the
// controller's answer did wrong.
TEST_F(ConnectionWorkflowTest, AFailedReadIsFollowedByItsCause) {
    SimulatedProgram program(AtAddress(1));
    TForm_Main& main = ShownAndConnected(program);
    ASSERT_TRUE(main.Session().Connected());
    const struct {
        sim::FaultKind Kind;
        std::uint8_t Code;
        QString Cause;
    } cases[] = {
        {sim::FaultKind::NoAnswer, 0, "нет ответа"},
        {sim::FaultKind::BadCrc, 0, "ответ искажён (помехи на линии или другая скорость порта)"},
        {sim::FaultKind::Truncated, 0, "ответ искажён (помехи на линии или другая скорость порта)"},
        {sim::FaultKind::WrongUnit, 0, "ответ не на этот запрос (другой прибор с тем же адресом?)"},
        {sim::FaultKind::Exception, 2,
         "отказ прибора: нет таких регистров (другая модель или прошивка?), код исключения 2"},
    };
    // Faults are cleared on each pass so that only this case's fault is active. The exception code
    // is set only for the case that carries one; the other kinds keep the fault's default.
    for (const auto& c : cases) {
        // Names the fault kind in any failure from this pass.
        SCOPED_TRACE(std::string(sim::FaultKindName(c.Kind)));
        program.Controller.ClearFaults();
        sim::Fault fault{c.Kind, sim::ReadOf(sim::Block::Contour3), 0, 0};
        if (c.Code != 0) {
            fault.ExceptionCode = c.Code;
        }
        program.Controller.AddFault(fault);
        LogMark log(main);
        main.Read_Config->trigger();
        EXPECT_EQ(log.New(),
                  (QStringList{"Чтение настройки ... Ошибка.", "Причина: " + c.Cause + "."}));
    }
}

TEST_F(ConnectionWorkflowTest, APortHeldByAnotherProgramIsReportedAndChangesNothing) {
    SimulatedProgram program(AtAddress(1));
    TForm_Main& main = program.Main();
    main.show();
    // Set before the attempt, to show that a failed connect leaves the model as it was.
    main.Model().Contour1.Tnorm = 77;
    const device::TParamContur before = main.Model().Contour1;
    // Makes the simulated line busy, as if another program had it open.
    ASSERT_TRUE(program.Pty->Hold(true));

    program.AnswerAddressDialog("1");
    main.Connect_Device->trigger();
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    const gui::MessageRequest box = Prompt.Messages()[0];
    EXPECT_EQ(box.Text, "Последовательный порт занят другим приложением ...    ");
    EXPECT_EQ(box.Detail, "Порт " + program.PortName() + ": занят другой программой.");
    EXPECT_EQ(box.Caption, "Ошибка");
    EXPECT_EQ(box.Icon, gui::PromptIcon::Error);
    EXPECT_TRUE(box.Topmost);
    EXPECT_EQ(main.StatusPanel1->text(), "Простой ...");
    EXPECT_EQ(StateOf(main), Start());
    EXPECT_EQ(main.Model().Contour1, before);
    EXPECT_EQ(program.Controller.Calls().size(), 0u);
    EXPECT_TRUE(
        LogTexts(main).contains("Порт " + program.PortName() + ": занят другой программой."))
        << LogTexts(main).join("\n").toStdString();

    // Once the other program lets go, the same command connects.
    program.Pty->Hold(false);
    // With the line released, the dialog is accepted with the address it offers, and the connect
    // succeeds.
    program.AnswerAddressDialog();
    main.Connect_Device->trigger();
    EXPECT_EQ(main.StatusPanel2->text(), "Подключено");
}

// Every port error shows the one box; the log line after it says which error
// it was, so that a missing adapter is told from a refusing gateway.
TEST_F(ConnectionWorkflowTest, APortThatCannotBeOpenedIsLoggedWithItsCause) {
    SimulatedProgram program(AtAddress(1));
    TForm_Main& main = program.Main();
    main.show();
    // A device path under the test's home directory, where no such device exists.
    const QString missing = Home() + "/ttyUSB9";
    const struct {
        QString Port;
        QString Logged;
    } cases[] = {
        {missing, "Порт " + missing + ": нет такого устройства (адаптер не подключён?)."},
        // Nothing listens on port 1 of this machine.
        {"tcp://127.0.0.1:1", "Шлюз tcp://127.0.0.1:1: соединение отклонено."},
        {"tcp://gateway", "Неверное имя порта tcp://gateway (шлюз задаётся как tcp://узел:порт)."},
        {"", "Последовательный порт не выбран: в системе нет ни одного порта (адаптер не "
             "подключён?)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Port.toStdString());
        // Cleared on each pass so the count below sees only this pass's box.
        Prompt.Clear();
        // Set on the port directly, bypassing the port list.
        main.ComPort1.PortName = c.Port.toStdString();
        program.AnswerAddressDialog("1");
        LogMark log(main);
        main.Connect_Device->trigger();
        ASSERT_EQ(Prompt.Messages().size(), 1u);
        // The box text is the same for every cause; only Detail and the log line tell the causes
        // apart.
        EXPECT_EQ(Prompt.Messages()[0].Text,
                  "Последовательный порт занят другим приложением ...    ");
        EXPECT_EQ(Prompt.Messages()[0].Detail, c.Logged);
        EXPECT_TRUE(log.New().contains(c.Logged)) << log.New().join("\n").toStdString();
        EXPECT_FALSE(main.Session().Connected());
    }
}

TEST_F(ConnectionWorkflowTest, ALineThatGoesAwayIsReportedAndTheWindowGoesOn) {
    SimulatedProgram program(AtAddress(1));
    TForm_Main& main = ShownAndConnected(program);
    main.Read_Config->trigger();
    ASSERT_EQ(StateOf(main), ConfigurationRead());
    const device::TParamContur before = main.Model().Contour1;
    const QString port = program.PortName();

    // The line is cut while the session still counts as connected.
    program.Unplug();
    LogMark writeLog(main);
    main.Write_Config->trigger();
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_EQ(Prompt.Messages()[0].Text, "Последовательный порт занят другим приложением ...    ");
    // The backup before the write is on here, so the backup's request is the first to fail. The
    // log then names the lost line and returns to idle, and the model is left untouched.
    EXPECT_EQ(writeLog.New(),
              (QStringList{"Резервная копия настройки прибора ...",
                           "Порт " + port + ": связь с линией потеряна.", "Простой ..."}));
    EXPECT_EQ(main.StatusPanel1->text(), "Простой ...");
    EXPECT_EQ(main.Model().Contour1, before);

    Prompt.Clear();
    // A read on the dead line fails with the same box.
    main.Read_Config->trigger();
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_EQ(Prompt.Messages()[0].Text, "Последовательный порт занят другим приложением ...    ");
    EXPECT_EQ(main.StatusPanel1->text(), "Простой ...");
    // The interrupted read left a reset model behind: nothing may write or save it.
    EXPECT_FALSE(main.Write_Config->isEnabled());
    EXPECT_FALSE(main.FileSaveAs1->isEnabled());
    EXPECT_TRUE(main.Read_Config->isEnabled());
    EXPECT_FALSE(main.PageControl1->isTabVisible(TForm_Main::kPageDevice));

    // The session still counts as connected, so the toggle disconnects.
    main.Connect_Device->trigger(); // disconnects
    EXPECT_EQ(StateOf(main), Disconnected());
}

TEST_F(ConnectionWorkflowTest, NoSerialPortAtAll) {
    SimulatedProgram::Options options;
    // An empty port list means the system has no serial port at all.
    options.Ports = QStringList{};
    SimulatedProgram program(options);
    TForm_Main& main = program.Main();
    main.show();
    program.CancelAddressDialog(); // should it be shown after all

    LogMark log(main);
    main.Connect_Device->trigger();
    // With no port the dialog is not opened and nothing is logged; the box is the only trace.
    EXPECT_EQ(program.AddressDialogShown(), 0);
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_EQ(Prompt.Messages()[0].Text, "Нет свободных последовательных портов...");
    EXPECT_EQ(Prompt.Messages()[0].Caption, "Ошибка");
    EXPECT_EQ(Prompt.Messages()[0].Icon, gui::PromptIcon::Error);
    EXPECT_TRUE(log.New().isEmpty());
    EXPECT_EQ(main.StatusPanel1->text(), "Простой ...");
    // The window ends in the same state as after a disconnect, not in Start.
    EXPECT_EQ(StateOf(main), Disconnected());
}

TEST_F(ConnectionWorkflowTest, CancellingTheAddressDialogConnectsNothing) {
    SimulatedProgram program(AtAddress(1));
    TForm_Main& main = program.Main();
    main.show();
    program.CancelAddressDialog();
    LogMark log(main);
    main.Connect_Device->trigger();
    EXPECT_EQ(program.AddressDialogShown(), 1);
    EXPECT_EQ(log.New(), (QStringList{"Ввод сетевого адреса прибора ...", "Простой ..."}));
    EXPECT_EQ(StateOf(main), Disconnected());
    EXPECT_EQ(program.Controller.Calls().size(), 0u);
}

TEST_F(ConnectionWorkflowTest, ModbusTcpGatewayTypedIntoThePortList) {
    SimulatedProgram::Options options = AtAddress(9);
    options.Transport = SimulatedProgram::Line::Tcp;
    options.Ports = QStringList{"/dev/ttyS0"};
    SimulatedProgram program(options);
    TForm_Main& main = program.Main();
    // The list accepts typed text, so a gateway name that is not a serial port can be entered.
    auto* ports = main.Form_Config->findChild<QComboBox*>("ComComboBox1");
    ASSERT_TRUE(ports->isEditable());
    ports->setEditText(program.PortName());
    // Applying stores the typed name both in the port and under the "ComPort" user setting.
    main.Form_Config->Button3Click(); // Применить
    EXPECT_EQ(QString::fromStdString(main.ComPort1.PortName), program.PortName());
    EXPECT_EQ(UserSettings()->value("ComPort").toString(), program.PortName());

    program.AnswerAddressDialog("9");
    main.Connect_Device->trigger();
    main.Read_Config->trigger();
    EXPECT_EQ(StateOf(main).Connection, "Подключено");
    EXPECT_EQ(main.Model().Contour1, ControllerImage(program, 9).Model.Contour1);
    // Disconnects, so the next connect can use another address.
    main.Connect_Device->trigger();

    // A wrong address behind the gateway: the gateway's answer is named.
    program.AnswerAddressDialog("7");
    main.Connect_Device->trigger();
    // Unit 7 has no controller behind the gateway. The gateway answers with Modbus exception 11,
    // and the log gives that in words together with the code.
    EXPECT_TRUE(LogTexts(main).contains("Адрес 7, шлюз " + program.PortName() +
                                        ": нет ответа (прибор за шлюзом не ответил шлюзу, "
                                        "код исключения 11)."))
        << LogTexts(main).join("\n").toStdString();

    // At the next start the gateway is an entry of the list, selected, and
    // counts as a port present even without serial ports.
    SimulatedProgram::Options again = options;
    // No serial ports at the restart, so only the saved gateway can make a port present.
    again.Ports = QStringList{};
    // The first program's windows are destroyed before the second program is built.
    program.Windows.reset();
    SimulatedProgram restarted(again);
    // The restarted program takes the gateway from the "ComPort" setting saved by Apply above.
    EXPECT_EQ(QString::fromStdString(restarted.Main().ComPort1.PortName), program.PortName());
    EXPECT_TRUE(restarted.Main().Settings.PortsPresent);
}

// A page that stops what it runs on the line when asked to, and notes
// whether the port was still open then.
class LinePage : public QWidget, public pages::MainWindowPage {
public:
    // Keeps a reference to the session, so the session must outlive the page.
    explicit LinePage(service::Session& session) : session_(session) {}
    void PrepareAtStart() override {}
    void StopUsingLine() override {
        // Records whether the session was still connected when the page was asked to stop. It then
        // stops the page's first child timer, if there is one, and counts the call; the archive
        // page has no timer, hence the null check.
        PortOpenAtStop = session_.Connected();
        if (auto* timer = findChild<QTimer*>()) {
            timer->stop();
        }
        ++Stops;
    }
    bool PortOpenAtStop = false;
    int Stops = 0;

private:
    service::Session& session_;
};

// Builds a LinePage with one named timer as its child, installs it at index and returns the timer.
// That timer is the only QTimer child that StopUsingLine can find.
QTimer* TimerPage(TForm_Main& main, int index, const char* timerName) {
    auto* page = new LinePage(main.Session());
    auto* timer = new QTimer(page);
    timer->setObjectName(timerName);
    main.SetPage(index, page);
    return timer;
}

// Closing the connection stops what the pages run on the line first: the
// archive read and both page timers, before the port closes.
TEST_F(ConnectionWorkflowTest, ClosingTheConnectionStopsWhatThePagesRunFirst) {
    SimulatedProgram program(AtAddress(1));
    TForm_Main& main = program.Main();
    auto* archive = new LinePage(main.Session());
    main.SetPage(TForm_Main::kPageArchive, archive);
    QTimer* current = TimerPage(main, TForm_Main::kPageCurrent, "Timer_Current");
    QTimer* manual = TimerPage(main, TForm_Main::kPageManual, "Timer_Manual");
    main.show();

    program.AnswerAddressDialog("1");
    main.Connect_Device->trigger();
    ASSERT_TRUE(main.Session().Connected());
    // The timers are started only after connecting, so any stop must come from the disconnect.
    current->start(5000);
    manual->start(1000);
    main.Connect_Device->trigger();
    // Stopped once per disconnect, and while the port was still open.
    EXPECT_EQ(archive->Stops, 1);
    EXPECT_TRUE(archive->PortOpenAtStop) << "stopped before the port closes";
    EXPECT_FALSE(current->isActive());
    EXPECT_FALSE(manual->isActive());
    EXPECT_FALSE(main.Session().Connected());

    // Quitting while connected does the same.
    program.AnswerAddressDialog();
    main.Connect_Device->trigger();
    // Quitting while connected runs the same stop a second time, closes the port and hides the
    // window.
    main.Exit_Prog->trigger();
    EXPECT_EQ(archive->Stops, 2);
    EXPECT_TRUE(archive->PortOpenAtStop);
    EXPECT_FALSE(main.Session().Connected());
    EXPECT_FALSE(main.isVisible());
}

// The calibration commands wait while a page uses the line or a job holds
// it, and need the menu.
TEST_F(ConnectionWorkflowTest, CalibrationWaitsWhileThePageOpenOrAJobUsesTheLine) {
    SimulatedProgram program(AtAddress(1));
    TForm_Main& main = program.Main();
    main.show();
    // The commands are available only while the calibration menu is shown, as the last check
    // confirms.
    main.ShowCalibrationMenu(true);
    main.PageControl1->setCurrentIndex(TForm_Main::kPageDevice);
    EXPECT_TRUE(main.Calibr_Term->isEnabled());
    main.PageControl1->setCurrentIndex(TForm_Main::kPageCurrent);
    // The update calls recompute the enabled state for the current page, which is then checked
    // here.
    main.Calibr_TermUpdate();
    main.Calibr_PressUpdate();
    EXPECT_FALSE(main.Calibr_Term->isEnabled());
    EXPECT_FALSE(main.Calibr_Press->isEnabled());
    main.PageControl1->setCurrentIndex(TForm_Main::kPageDevice);
    main.Calibr_TermUpdate();
    main.Calibr_PressUpdate();
    EXPECT_TRUE(main.Calibr_Term->isEnabled());
    EXPECT_TRUE(main.Calibr_Press->isEnabled());
    {
        // While a LineHold exists the commands are off. Leaving its scope turns them back on
        // without any update call.
        service::LineHold scan(main.Session(), service::LineJob::Scan);
        EXPECT_FALSE(main.Calibr_Term->isEnabled());
    }
    EXPECT_TRUE(main.Calibr_Term->isEnabled());
    main.ShowCalibrationMenu(false);
    EXPECT_FALSE(main.Calibr_Term->isEnabled());
}

// A click as the window system queues it: a press and a release at the
// middle of `rect` of the widget, posted (from any thread).
void PostClick(QWidget* widget, const QRect& rect) {
    // Both events use the rect's centre in widget coordinates, with the global position mapped
    // from it.
    const QPointF at = rect.center();
    const QPointF global = widget->mapToGlobal(at);
    // postEvent takes ownership of the heap-allocated event and queues it, so delivery waits for
    // the event loop. The release carries no held buttons.
    QCoreApplication::postEvent(widget,
                                new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// Counts the controller's calls with function code 16, the Modbus write-multiple-registers
// request.
int WritesSeen(const sim::Controller& controller) {
    int writes = 0;
    for (const sim::CallRecord& call : controller.Calls()) {
        writes += call.FunctionCode == 16 ? 1 : 0;
    }
    return writes;
}

// Clicks made while the line is busy (here: on "Записать" and on the
// "Настройки" tab during a configuration read) are dropped when the read
// ends instead of being replayed: no unintended write reaches the controller.
TEST_F(ConnectionWorkflowTest, ClicksMadeDuringAReadAreDroppedNotReplayed) {
    SimulatedProgram program(AtAddress(1));
    TForm_Main& main = ShownAndConnected(program);
    ASSERT_TRUE(main.Session().Connected());
    // The write button is the toolbar widget for the Write_Config action. The clicks go to it and
    // to the device page's tab.
    QWidget* writeButton = main.ToolBar1->widgetForAction(main.Write_Config);
    QTabBar* tabs = main.PageControl1->tabBar();
    ASSERT_NE(writeButton, nullptr);

    // The user clicks while the controller is being read.
    std::atomic<bool> clicked = false;
    // The flag is atomic and the clicks are posted, so this works whichever thread calls the
    // observer. exchange makes the clicks happen only once, even if contour 1 is read more than
    // once.
    program.Controller.SetCallObserver([&](const sim::CallRecord& call) {
        if (sim::ReadOf(sim::Block::Contour1).Matches(call) && !clicked.exchange(true)) {
            PostClick(writeButton, writeButton->rect());
            PostClick(tabs, tabs->tabRect(TForm_Main::kPageDevice));
        }
    });
    main.Read_Config->trigger();
    // Cleared so that the observer, which captures locals by reference, is not called again.
    program.Controller.SetCallObserver({});
    ASSERT_TRUE(clicked);
    // Delivers anything still queued: the clicks must have been dropped, not merely delayed until
    // now.
    QCoreApplication::processEvents();
    EXPECT_EQ(WritesSeen(program.Controller), 0);
    // The read ends on the manual page, and the tab click did not move it.
    EXPECT_EQ(main.PageControl1->currentIndex(), TForm_Main::kPageManual);

    // The same clicks made while the line is free do what they say.
    PostClick(tabs, tabs->tabRect(TForm_Main::kPageDevice));
    PostClick(writeButton, writeButton->rect());
    QCoreApplication::processEvents();
    EXPECT_EQ(main.PageControl1->currentIndex(), TForm_Main::kPageDevice);
    EXPECT_GT(WritesSeen(program.Controller), 0);
}

// Closing the window is never dropped, even in the middle of a read.
TEST_F(ConnectionWorkflowTest, AWindowClosedDuringAReadCloses) {
    SimulatedProgram program(AtAddress(1));
    TForm_Main& main = ShownAndConnected(program);
    std::atomic<bool> closed = false;
    program.Controller.SetCallObserver([&](const sim::CallRecord& call) {
        // As in the previous test, the event is posted once, on the first read of contour 1, so it
        // arrives while the read is still running.
        if (sim::ReadOf(sim::Block::Contour1).Matches(call) && !closed.exchange(true)) {
            // As the window system closes a window: the event goes to its QWindow.
            QCoreApplication::postEvent(main.windowHandle(), new QCloseEvent);
        }
    });
    main.Read_Config->trigger();
    program.Controller.SetCallObserver({});
    ASSERT_TRUE(closed);
    // The window is hidden even though the close came in the middle of the read.
    EXPECT_FALSE(main.isVisible());
}

} // namespace
} // namespace kt41::app
