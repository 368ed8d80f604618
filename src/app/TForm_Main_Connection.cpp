// The connection workflow of the main window: connecting and disconnecting
// and reading the whole configuration, as session calls with the window's
// dialogs and log lines around them.
#include "ActionIcons.h"
#include "TForm_Main.h"
#include "catalogue/ConnectionTexts.h"
#include "catalogue/LineFaultTexts.h"
#include "catalogue/ModelTexts.h"
#include "catalogue/ProgressTexts.h"
#include "device/ProgressCodes.h"
#include "dialogs/TNew_DeviceForm.h"
#include "driver/SerialPortError.h"
#include "gui/BlockingOperation.h"
#include "gui/GridEditing.h"
#include "gui/Prompt.h"
#include "gui/WindowPlacement.h"
#include "pages/DevicePage.h"

#include <QAction>
#include <QTabWidget>

namespace kt41::app {

namespace {

const QString kNoPorts = "Нет свободных последовательных портов...";
const QString kConnectHint = "Подключить|Установить связь с прибором";
const QString kDisconnectHint = "Отключить|Завершить связь с прибором";
constexpr int kAddressWithoutDialog = 1;

} // namespace

// One box for every port error, then the log line that says what happened.
void TForm_Main::ReportPortError(const driver::SerialPortError& error) {
    lineLost_ = true;
    gui::ShowErrorBox(this, gui::ToQString(catalogue::kPortBusyText));
    LogMessage(QString::fromStdString(catalogue::PortFaultText(error.Fault(), error.Port())));
}

void TForm_Main::ShowConnectAction(bool connected) {
    Connect_Device->setIcon(connected ? DisconnectIcon() : ConnectIcon());
    const HintParts hint = SplitHint(connected ? kDisconnectHint : kConnectHint);
    Connect_Device->setToolTip(hint.Short);
    Connect_Device->setStatusTip(hint.Long);
}

void TForm_Main::SetVersionText(const QString& text) {
    if (devicePage_ != nullptr) {
        devicePage_->ShowVersion(text);
    }
}

void TForm_Main::Connect_DeviceExecute() {
    const gui::BlockingOperation busy;
    try {
        if (session_.Connected()) {
            if (LeaveManualControl()) {
                CloseConnection();
                PostProgress(device::progress::Idle, 0);
            }
            return;
        }
        lineLost_ = manualHoldWarned_ = false;
        if (EstablishConnection()) {
            ShowSessionState();
            LogMessage("Есть соединение с прибором.");
            if (Settings.ReadConfig) {
                Read_ConfigExecute();
            }
        } else {
            CloseConnection();
        }
    } catch (const driver::SerialPortError& error) {
        ReportPortError(error);
        PostProgress(device::progress::Idle, 0);
        // A line that failed after the driver had opened it, before the
        // controller answered, is closed again, so that the window, which
        // still shows "Не подключено", and the port agree.
        if (session_.Line().Current() == service::LineStatus::State::Closed &&
            session_.Connected()) {
            CloseConnection();
        }
    }
}

bool TForm_Main::EstablishConnection() {
    if (!Settings.PortsPresent) {
        gui::ShowErrorBox(this, kNoPorts);
        PostProgress(device::progress::Idle, 0);
        return false;
    }
    int address = kAddressWithoutDialog;
    if (foundAddress_) {
        address = *foundAddress_; // picked in the scan window
        foundAddress_.reset();
    } else if (!Settings.ZeroNumID) {
        LogMessage("Ввод сетевого адреса прибора ...");
        bool accepted = false;
        if (New_DeviceForm != nullptr) {
            gui::CenterWindow(*New_DeviceForm, this);
            accepted = New_DeviceForm->exec() == dialogs::TNew_DeviceForm::kModalResultYes;
        }
        if (!accepted) {
            LogMessage(gui::ToQString(catalogue::kIdleText));
            return false;
        }
        address = New_DeviceForm->Address();
    }
    repaint();
    LogMessage("Установление связи ...");
    const std::optional<std::uint16_t> version = session_.Connect(address);
    if (!version) {
        LogMessage("Связь не установлена ...");
        return false;
    }
    SetVersionText(QString::fromStdString(catalogue::FirmwareVersionText(*version)) + " ");
    return true;
}

void TForm_Main::CloseConnection() {
    if (session_.Connected()) {
        // The archive read and the page timers end before the port closes.
        ForEachPage([](pages::MainWindowPage& page) { page.StopUsingLine(); });
        LogContoursLeftInManualMode();
        session_.Disconnect();
        LogMessage("Сеанс связи завершен.");
    } else {
        session_.Disconnect();
    }
    lineLost_ = manualHoldWarned_ = false;
    ForEachPage([](pages::MainWindowPage& page) { page.ConnectionClosed(); });
    SetVersionText("");
    ShowSessionState();
}

void TForm_Main::LogContoursLeftInManualMode() {
    // Manual mode stays on the controller on purpose; the engineer is told.
    if (const std::string left = catalogue::ManualModeLeftText(Model()); !left.empty()) {
        LogMessage(QString::fromStdString(left));
    }
}

void TForm_Main::Read_ConfigExecute() {
    const gui::BlockingOperation busy;
    try {
        // A read that fails, or that the line ends, leaves a model reset
        // half-way: the session says it is stale, so that nothing writes or
        // saves it and the pages are hidden.
        if (session_.ReadConfiguration()) {
            fileGaps_.clear(); // the controller's configuration is whole
            ShowModelOnPages();
            ShowSessionState();
            PageControl1->setCurrentIndex(kPageManual);
        } else {
            ShowSessionState();
        }
    } catch (const driver::SerialPortError& error) {
        ReportPortError(error);
        ShowSessionState();
    }
    PostProgress(device::progress::IdleAfter, 0);
}

} // namespace kt41::app
