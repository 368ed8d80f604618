/*
 * Scans a range of bus addresses at the chosen speeds and lists the controllers that answered.
 * RunScan drives a service::TBusScan one step at a time on the GUI thread and calls processEvents
 * before each step, so the button's stop click and reject, which both set stopRequested_, are
 * turned into scan.Cancel before the next step. scanning_ guards the nested calls that
 * processEvents allows: a click during a scan only asks for a stop, and double clicks are ignored.
 * The findings are copied into found_ and the grid is rebuilt when their count changes; a double
 * click closes the dialog and passes the address and speed to ConnectRequested.
 */
#include "TForm_Scan.h"

#include "catalogue/ConnectionTexts.h"
#include "catalogue/LineFaultTexts.h"
#include "catalogue/ModelTexts.h"
#include "device/Addresses.h"
#include "gui/GridEditing.h"
#include "gui/ParamGrid.h"
#include "gui/Prompt.h"
#include "service/Session.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace kt41::dialogs {

namespace {

const QString kStart = "Начать поиск";
const QString kStop = "Остановить";
const QString kViaGateway = "шлюз";

} // namespace

TForm_Scan::TForm_Scan(service::Session& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setObjectName("Form_Scan");
    setWindowTitle("Поиск приборов на линии");
    Label_Port = new QLabel(this);
    Label_Port->setObjectName("Label_Port");
    SpinEdit_First = new QSpinBox(this);
    SpinEdit_First->setObjectName("SpinEdit_First");
    SpinEdit_Last = new QSpinBox(this);
    SpinEdit_Last->setObjectName("SpinEdit_Last");
    for (QSpinBox* box : {SpinEdit_First, SpinEdit_Last}) {
        // Both boxes allow only the device's address range, and start out covering all of it.
        box->setRange(device::kFirstAddress, device::kLastAddress);
    }
    SpinEdit_First->setValue(device::kFirstAddress);
    SpinEdit_Last->setValue(device::kLastAddress);
    CheckBox_9600 = new QCheckBox("9600", this);
    CheckBox_9600->setObjectName("CheckBox_9600");
    CheckBox_19200 = new QCheckBox("19200", this);
    CheckBox_19200->setObjectName("CheckBox_19200");
    CheckBox_9600->setChecked(true);
    CheckBox_19200->setChecked(true);
    Button_Scan = new QPushButton(kStart, this);
    Button_Scan->setObjectName("Button_Scan");
    ProgressBar_Scan = new QProgressBar(this);
    ProgressBar_Scan->setObjectName("ProgressBar_Scan");
    ProgressBar_Scan->setRange(0, 1);
    ProgressBar_Scan->setValue(0);
    Label_State = new QLabel(this);
    Label_State->setObjectName("Label_State");
    Grid_Found = new gui::ParamGrid(this);
    Grid_Found->setObjectName("Grid_Found");
    Grid_Found->SetHeadings({"Адрес", "Серийный номер", "Модель", "Версия ПО", "Скорость, бит/с"});
    constexpr int kWidths[] = {60, 125, 80, 90, 125};
    for (int column = 0; column < 5; ++column) {
        Grid_Found->SetColumnReadOnly(column, true);
        Grid_Found->setColumnWidth(column, kWidths[column]);
    }
    Grid_Found->setToolTip("Двойной щелчок: соединиться с прибором");
    Button_Close = new QPushButton("Закрыть", this);
    Button_Close->setObjectName("Button_Close");

    auto* range = new QGridLayout;
    range->addWidget(new QLabel("Адреса с", this), 0, 0);
    range->addWidget(SpinEdit_First, 0, 1);
    range->addWidget(new QLabel("по", this), 0, 2);
    range->addWidget(SpinEdit_Last, 0, 3);
    range->addWidget(new QLabel("Скорости, бит/с", this), 1, 0);
    range->addWidget(CheckBox_9600, 1, 1);
    range->addWidget(CheckBox_19200, 1, 3);
    range->setColumnStretch(4, 1);
    range->addWidget(Button_Scan, 0, 5, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel("Двойной щелчок по строке соединяет с прибором.", this), 1);
    buttons->addWidget(Button_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label_Port);
    layout->addLayout(range);
    layout->addWidget(ProgressBar_Scan);
    layout->addWidget(Label_State);
    layout->addWidget(Grid_Found, 1);
    layout->addLayout(buttons);
    resize(560, 400);

    connect(Button_Scan, &QPushButton::clicked, this, &TForm_Scan::Button_ScanClick);
    connect(Button_Close, &QPushButton::clicked, this, &TForm_Scan::reject);
    // The double-clicked column does not matter; only the row picks a finding.
    connect(Grid_Found, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { Grid_FoundDblClick(row); });
}

void TForm_Scan::showEvent(QShowEvent* event) {
    Label_Port->setText("Порт: " + QString::fromStdString(session_.Port().PortName));
    // A gateway is asked once, at its own speed.
    const bool gateway = session_.Gateway();
    CheckBox_9600->setEnabled(!gateway);
    CheckBox_19200->setEnabled(!gateway);
    QDialog::showEvent(event);
}

void TForm_Scan::reject() {
    // The flag reaches a running RunScan once processEvents returns; the scan loop then cancels
    // and runs on until the scan reports Finished.
    stopRequested_ = true;
    QDialog::reject();
}

void TForm_Scan::Button_ScanClick() {
    // This click is delivered through processEvents inside the running RunScan, so it must not
    // start a second scan.
    if (scanning_) {
        stopRequested_ = true;
        return;
    }
    RunScan();
}

void TForm_Scan::RunScan() {
    std::vector<std::uint32_t> bauds;
    if (CheckBox_9600->isChecked()) {
        bauds.push_back(9600);
    }
    if (CheckBox_19200->isChecked()) {
        bauds.push_back(19200);
    }
    // A reversed range is scanned the right way round: First 20 and Last 5 scan 5 to 20.
    const int first = std::min(SpinEdit_First->value(), SpinEdit_Last->value());
    const int last = std::max(SpinEdit_First->value(), SpinEdit_Last->value());
    // The previous scan's findings are dropped and the grid emptied before the new one starts.
    found_.clear();
    ShowFound();
    scanning_ = true;
    stopRequested_ = false;
    Button_Scan->setText(kStop);
    {
        service::TBusScan scan(session_, first, last, bauds);
        // The bar's maximum is at least 1, because a range of 0..0 would make QProgressBar show a
        // busy indicator instead of progress.
        ProgressBar_Scan->setRange(0, std::max(1, scan.Total()));
        ProgressBar_Scan->setValue(0);
        while (!scan.Finished()) {
            Label_State->setText((scan.Gateway() ? QString("Через шлюз")
                                                 : QString("%1 бит/с").arg(scan.CurrentBaud())) +
                                 QString(", адрес %1").arg(scan.CurrentAddress()));
            // The stop click and the close button get through between two
            // addresses; the exchange itself is short.
            QCoreApplication::processEvents();
            if (stopRequested_) {
                // The stop is handed to the scan before its next Step; the loop still ends only
                // when the scan says it is finished.
                scan.Cancel();
            }
            scan.Step();
            ProgressBar_Scan->setValue(scan.Done());
            // The grid is rebuilt only when the number of findings changed, not on every step.
            if (scan.Found().size() != found_.size()) {
                found_ = scan.Found();
                ShowFound();
            }
        }
        // Findings whose identity could not be read are counted for the closing message.
        const auto unread = std::count_if(found_.begin(), found_.end(),
                                          [](const auto& f) { return !f.IdentityRead; });
        // A port error replaces the summary: a message box, then the port's fault text in the
        // state line.
        if (const auto& error = scan.PortError()) {
            gui::ShowErrorBox(this, gui::ToQString(catalogue::kPortBusyText));
            Label_State->setText(
                QString::fromStdString(catalogue::PortFaultText(error->Fault(), error->Port())));
        } else {
            Label_State->setText(
                (scan.Cancelled() ? QString("Поиск остановлен. ") : QString()) +
                QString("Найдено приборов: %1").arg(found_.size()) +
                (unread > 0 ? QString(". Серийный номер не прочитан у приборов: %1").arg(unread)
                            : QString()));
        }
    }
    // The scan object is gone by here, and the button offers a new scan again.
    scanning_ = false;
    Button_Scan->setText(kStart);
}

void TForm_Scan::ShowFound() {
    Grid_Found->ResetRows();
    for (const service::TScanFinding& f : found_) {
        // A serial number that could not be read is said so, never shown as 0.
        Grid_Found->InsertRowBeforeTrailing(
            {QString::number(f.Address),
             QString::fromStdString(catalogue::FoundSerialText(f.IdentityRead, f.SerialNumber)),
             f.IdentityRead ? QString::number(f.Model) : QString("-"),
             QString::fromStdString(catalogue::FirmwareVersionText(f.Version)),
             f.Baud != 0 ? QString::number(f.Baud) : kViaGateway});
    }
    Grid_Found->RemoveTrailingEmptyRow();
    // No row is selected after a rebuild.
    Grid_Found->setCurrentItem(nullptr);
}

void TForm_Scan::Grid_FoundDblClick(int row) {
    const int index = row - 1; // row 0 is the heading
    if (scanning_ || index < 0 || index >= int(found_.size())) {
        return;
    }
    const service::TScanFinding finding = found_[std::size_t(index)];
    // The dialog closes before the callback runs, so the main window connects with the scan window
    // already closed.
    accept();
    if (ConnectRequested) {
        // A finding reached through a gateway carries a speed of 0, shown in the grid as "шлюз".
        ConnectRequested(finding.Address, finding.Baud);
    }
}

} // namespace kt41::dialogs
