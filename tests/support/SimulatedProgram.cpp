/*
 * Runs the whole program against a controller simulated in-process. The constructor starts a
 * pseudo-terminal or TCP server over Controller, then builds ProgramWindows with a real Modbus
 * driver set to short timeouts. The settings dialog is given a port list and a preferred port.
 * Address-dialog answers are deferred: a callback is stored and a 1 ms timer polls until the
 * dialog is visible, so the callback runs inside the dialog's own modal loop. A Show-event filter
 * counts how often that dialog appeared.
 */
#include "SimulatedProgram.h"

#include "app/StartUp.h"
#include "app/TForm_Main.h"
#include "device/TKT41.h"
#include "dialogs/TNew_DeviceForm.h"
#include "driver/ComPort.h"
#include "driver/ModbusDriver.h"
#include "simulator/PtyServer.h"
#include "simulator/TcpServer.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kt41::testing {

using namespace std::chrono_literals;

// Counts the Show events of the window it watches.
class SimulatedProgram::ShowCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            ++Count;
        }
        // The base filter returns false, so the Show event still reaches the dialog.
        return QObject::eventFilter(watched, event);
    }
};

// Reads through its own controller, line, port and driver, so `into` is only copied to and never
// connected. If either ASSERT_TRUE fails, the function returns early and leaves `into` unchanged.
void ReadSimulatedPlant(device::TKT41& into, sim::DemoPlant plant) {
    sim::ControllerOptions options;
    options.Plant = plant;
    sim::Controller controller(options);
    sim::PtyServer line(controller);
    driver::ComPort port;
    port.PortName = line.SlavePath();
    driver::ModbusDriver driver;
    device::TKT41 reader(driver);
    reader.AttachPort(&port, nullptr);
    std::array<std::uint8_t, 2> version{};
    ASSERT_TRUE(reader.ConnectDevice(1, version));
    ASSERT_TRUE(reader.ReadConfiguration()) << driver.LastError();
    port.Close();
    // Only these configuration members are copied from the reader.
    into.Contour1 = reader.Contour1;
    into.Contour2 = reader.Contour2;
    into.Contour3 = reader.Contour3;
    into.Contour4 = reader.Contour4;
    into.Input_T = reader.Input_T;
    into.Input_P = reader.Input_P;
    into.ParamDevice = reader.ParamDevice;
    into.CalibrTemperatureAndPressure = reader.CalibrTemperatureAndPressure;
}

QStringList LogTexts(app::TForm_Main& main) {
    // The hour has no leading zero and runs from 0 to 23. For "9:05:03.120  Connected" the match
    // is 13 characters long, so "Connected" is kept. A line that fails to match has a
    // capturedLength of 0 and is kept whole.
    static const QRegularExpression stamp(
        "^([0-9]|1[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}  ");
    const QString log = main.Memo1->toPlainText();
    QStringList texts;
    // An empty log would split into one empty line; the check turns that into an empty list
    // instead. A trailing newline would still produce an empty last line that fails the stamp
    // check.
    for (const QString& line : log.isEmpty() ? QStringList{} : log.split('\n')) {
        const auto match = stamp.match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        texts << line.mid(match.capturedLength());
    }
    return texts;
}

driver::LineTimeouts SimulatedProgram::ShortTimeouts() {
    return {100ms, 20ms, 100ms, 50ms, true, 200ms};
}

SimulatedProgram::SimulatedProgram(Options options) : Controller(options.Controller) {
    if (options.Transport == Line::Pty) {
        Pty = std::make_unique<sim::PtyServer>(Controller);
    } else {
        Tcp = std::make_unique<sim::TcpServer>(Controller);
    }
    // Read only after the server exists, because the name comes from Pty or Tcp.
    const QString line = PortName();
    auto driver = std::make_unique<driver::ModbusDriver>();
    driver->SetTimeouts(ShortTimeouts());

    app::ProgramWindows::Options windows;
    windows.Driver = std::move(driver);
    windows.CommandLine = options.CommandLine;
    // The line becomes the preferred port only if it appears in the list. Custom Ports that leave
    // it out mean no port is preselected.
    const QStringList ports = options.Ports.value_or(QStringList{line});
    windows.Config.ListPorts = [ports] { return ports; };
    if (ports.contains(line)) {
        windows.Config.PreferredPort = line;
    }
    Windows = std::make_unique<app::ProgramWindows>(std::move(windows));

    // Installed once the windows exist, so the count covers every showing after construction.
    showCounter_ = std::make_unique<ShowCounter>();
    AddressDialog().installEventFilter(showCounter_.get());
    // The timer is only started by WhenAddressDialogShows; it does not run while nothing is
    // pending.
    dialogWatch_.setInterval(1);
    QObject::connect(&dialogWatch_, &QTimer::timeout, [this] { AnswerIfShown(); });
}

SimulatedProgram::~SimulatedProgram() {
    dialogWatch_.stop();
    Windows.reset(); // the port closes before the line goes
}

int SimulatedProgram::AddressDialogShown() const {
    return showCounter_->Count;
}

app::TForm_Main& SimulatedProgram::Main() {
    return Windows->Main();
}

dialogs::TNew_DeviceForm& SimulatedProgram::AddressDialog() {
    return *Main().New_DeviceForm;
}

QString SimulatedProgram::PortName() const {
    return QString::fromStdString(Pty ? Pty->SlavePath() : Tcp->PortName());
}

void SimulatedProgram::WhenAddressDialogShows(
    std::function<void(dialogs::TNew_DeviceForm&)> answer) {
    // The dialog runs its own event loop; the answer comes from inside it.
    pendingAnswer_ = std::move(answer);
    dialogWatch_.start();
}

void SimulatedProgram::AnswerIfShown() {
    dialogs::TNew_DeviceForm& dialog = AddressDialog();
    if (!pendingAnswer_ || !dialog.isVisible()) {
        return;
    }
    // The callback is moved out and the timer stopped before the call. A callback that schedules
    // the next answer through WhenAddressDialogShows is therefore not overwritten or run twice.
    dialogWatch_.stop();
    auto answer = std::move(pendingAnswer_);
    pendingAnswer_ = nullptr;
    answer(dialog);
}

void SimulatedProgram::AnswerAddressDialog(const QString& typed) {
    WhenAddressDialogShows([typed](dialogs::TNew_DeviceForm& dialog) {
        // selectAll makes the typed text replace the whole entry. With an empty `typed`, only
        // Enter is pressed, which keeps the current entry.
        if (!typed.isEmpty()) {
            dialog.MaskEdit1->selectAll();
            QTest::keyClicks(dialog.MaskEdit1, typed);
        }
        QTest::keyClick(dialog.MaskEdit1, Qt::Key_Return);
        EXPECT_EQ(dialog.focusWidget(), dialog.Button1) << "Enter moves the focus on to Есть";
        QTest::keyClick(dialog.Button1, Qt::Key_Return);
        // A dialog that is still visible did not accept the entry. Rejecting it ends its modal
        // loop, so the test can continue and report the failure.
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the address dialog refused "
                          << dialog.MaskEdit1->displayText().toStdString();
            dialog.reject();
        }
    });
}

void SimulatedProgram::CancelAddressDialog() {
    WhenAddressDialogShows([](dialogs::TNew_DeviceForm& dialog) {
        // Escape goes to the entry field, and the dialog closes on its own.
        QTest::keyClick(dialog.MaskEdit1, Qt::Key_Escape);
    });
}

// Only the servers go; Controller and Windows remain, so the program sees its line disappear.
void SimulatedProgram::Unplug() {
    Pty.reset();
    Tcp.reset();
}

} // namespace kt41::testing
