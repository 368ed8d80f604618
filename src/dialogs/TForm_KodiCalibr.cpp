/*
 * Samples the controller's two converter codes once a second and hands them to
 * service::CodeMonitor, which decides the phase; the dialog only shows it. showEvent calls
 * FormShow, which starts the monitor, lays out the stabilising view and starts Timer_Calibr. Each
 * tick reads the codes under a blocking operation. A failed read ends the showing; otherwise
 * StepHandler compares the monitor state before and after its Tick to update the countdown, switch
 * to the measuring view, advance the progress bar or close. Every close goes through done, which
 * stops the timer and takes the modal result from the monitor's final state. FormCreate fills the
 * row headers that LayOutCommon reads, so it must run before the first showing.
 */
#include "TForm_KodiCalibr.h"

#include "device/TKT41.h"
#include "gui/BlockingOperation.h"
#include "gui/DialogFrame.h"
#include "gui/GeneralError.h"
#include "gui/RunTimeSettings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kt41::dialogs {

namespace {

constexpr int kRows = 4;
constexpr int kColumns = 2;
constexpr int kMargin = 8;
const QString kSizingText = "   Стабилизация   ";
const QString kStabilising = "   Стабилизация показаний";
const QString kMeasuring = "Калибровка";
const QString kCode = "Код";

} // namespace

TForm_KodiCalibr::TForm_KodiCalibr(device::TKT41& model, const gui::RunTimeSettings& settings,
                                   QWidget* parent)
    : QDialog(parent), model_(model), settings_(settings) {
    setObjectName("Form_KodiCalibr");
    gui::SetFixedDialogFrame(*this);
    setModal(true);

    AdvStringGrid1 = new QTableWidget(kRows, kColumns);
    AdvStringGrid1->setObjectName("AdvStringGrid1");
    AdvStringGrid1->setAccessibleName("Коды АЦП");
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AdvStringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    AdvStringGrid1->setFocusPolicy(Qt::NoFocus);
    AdvStringGrid1->setWordWrap(false);
    // The left column's rows 0 to 2 form one cell for the point label; row 3 keeps its own header
    // ("T1 = " or "P1 = ").
    AdvStringGrid1->setSpan(0, 0, 3, 1);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            AdvStringGrid1->setItem(row, column, item);
        }
    }
    AdvProgressBar1 = new QProgressBar;
    AdvProgressBar1->setObjectName("AdvProgressBar1");
    AdvProgressBar1->setTextVisible(false);
    auto* barCell = new QWidget;
    auto* barLayout = new QVBoxLayout(barCell);
    barLayout->setContentsMargins(6, 6, 6, 6);
    barLayout->addWidget(AdvProgressBar1);
    // The progress bar sits in row 1 of the value column, inside a padded container so that it
    // does not fill the cell edge to edge.
    AdvStringGrid1->setCellWidget(1, 1, barCell);

    AdvGlowButton3 = new QPushButton("Отмена");
    AdvGlowButton3->setObjectName("AdvGlowButton3");
    AdvGlowButton3->setAutoDefault(false);

    Timer_Calibr = new QTimer(this);
    Timer_Calibr->setObjectName("Timer_Calibr");
    // One sample a second, as the engineer reads the countdown: a coarse
    // timer may run 5 % slow.
    Timer_Calibr->setTimerType(Qt::PreciseTimer);
    Timer_Calibr->setInterval(kTimerInterval);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AdvGlowButton3);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);
    layout->addWidget(AdvStringGrid1);
    layout->addLayout(buttons);

    connect(AdvGlowButton3, &QPushButton::clicked, this, &TForm_KodiCalibr::AdvGlowButton3Click);
    connect(Timer_Calibr, &QTimer::timeout, this, &TForm_KodiCalibr::Timer_CalibrTimer);
}

void TForm_KodiCalibr::FormCreate() {
    termHeaders_ = {"", "", "", "T1 = "};
    pressHeaders_ = termHeaders_;
    pressHeaders_.back() = "P1 = ";
}

void TForm_KodiCalibr::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm_KodiCalibr::FormShow() {
    // The tick reaches the step handler by a direct call: Qt needs no window
    // handle for it, so there is no "window not found" case.
    Monitor.Start(Channel, std::clamp<int>(settings_.AmountMeasure, 1, 100));
    LayOutStabilisingView();
    Timer_Calibr->start();
}

void TForm_KodiCalibr::Timer_CalibrTimer() {
    // A tick that comes after the monitor left both active phases reads nothing, so no exchange
    // follows a finished or cancelled showing.
    if (Monitor.CurrentState() != service::CodeMonitor::Stabilising &&
        Monitor.CurrentState() != service::CodeMonitor::Measuring) {
        return;
    }
    bool ok = false;
    {
        // The braces limit the blocking operation to the read; the grid updates below run outside
        // it.
        gui::BlockingOperation blocking;
        ok = model_.ReadAdcCodes(TemperatureCode, PressureCode);
    }
    if (!ok) {
        // The monitor is told of the failed read before the window closes; done then also cancels
        // it, because the result is not kModalResultOk.
        Monitor.Tick(std::nullopt);
        done(kModalResultCancel);
        return;
    }
    gui::RunGuarded([this] { StepHandler(); });
}

void TForm_KodiCalibr::StepHandler() {
    // The state is taken before Tick so that the tick on which a phase changes can be told apart
    // from an ordinary one.
    const auto before = Monitor.CurrentState();
    const auto after = Monitor.Tick(std::array<std::uint16_t, 2>{TemperatureCode, PressureCode});
    if (before == service::CodeMonitor::Stabilising) {
        // On the tick that ends the countdown the measuring view replaces the stabilising text
        // instead of showing one more countdown value.
        if (after == service::CodeMonitor::Measuring) {
            LayOutMeasuringView();
        } else {
            SetCell(0, 1, StabilisingText(Monitor.Countdown()));
        }
        return;
    }
    if (before == service::CodeMonitor::Measuring) {
        // One step per measuring tick; the bar's maximum is the size of Monitor.Samples() when the
        // measuring view was laid out.
        AdvProgressBar1->setValue(AdvProgressBar1->value() + 1);
        // Shows 0 when the monitor holds no latest sample.
        SetCell(3, 1, QString::number(Monitor.LatestSample().value_or(0)));
        if (after == service::CodeMonitor::Finished) {
            done(kModalResultOk);
        }
    }
}

void TForm_KodiCalibr::AdvGlowButton3Click() {
    done(kModalResultCancel);
}

void TForm_KodiCalibr::FormClose() {
    Timer_Calibr->stop();
}

// The argument only decides whether the monitor is cancelled; the result passed on is
// kModalResultOk only when the monitor reached Finished. The close button arrives here through
// reject with QDialog::Rejected, which is not kModalResultOk, so the monitor is cancelled and the
// result is kModalResultCancel.
void TForm_KodiCalibr::done(int result) {
    FormClose();
    if (result != kModalResultOk) {
        Monitor.Cancel();
    }
    QDialog::done(Monitor.CurrentState() == service::CodeMonitor::Finished ? kModalResultOk
                                                                           : kModalResultCancel);
}

QString TForm_KodiCalibr::PointLabel() const {
    return QString(11, ' ') + "\r\n" + QString::number(PointNumber) + " точка";
}

QString TForm_KodiCalibr::StabilisingText(int countdown) {
    return kStabilising + "\r\n" + QString::number(countdown);
}

void TForm_KodiCalibr::SetCell(int row, int column, const QString& text) {
    AdvStringGrid1->item(row, column)->setText(text);
}

void TForm_KodiCalibr::LayOutCommon(int fixedRows) {
    // The pressure channel uses the "P1 = " headers; any other channel uses "T1 = ".
    const QStringList& headers =
        Monitor.ChannelNumber() == service::CodeMonitor::Pressure ? pressHeaders_ : termHeaders_;
    for (int row = 0; row < kRows; ++row) {
        SetCell(row, 0, headers.value(row));
        SetCell(row, 1, "");
    }
    // Row 0's left cell spans rows 0 to 2, so the point label covers the top of the left column.
    SetCell(0, 0, PointLabel());
    // Fixed cells: the left column and the first fixedRows rows.
    const QBrush fixed = palette().button();
    const QBrush normal = palette().base();
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // With 1 fixed row (stabilising) only the value column below row 0 stays normal; with
            // 3 (measuring) only row 3, the latest code, does.
            const bool isFixed = column == 0 || row < fixedRows;
            AdvStringGrid1->item(row, column)->setBackground(isFixed ? fixed : normal);
        }
    }

    const QFontMetrics metrics(AdvStringGrid1->font());
    const int textHeight = metrics.boundingRect(kSizingText).height();
    // At least 1.6 text heights; two lines for the countdown and the point.
    const int rowHeight = std::max(int(std::ceil(1.6 * textHeight)), 2 * metrics.lineSpacing() + 6);
    const int rightWidth = std::max(metrics.horizontalAdvance(kSizingText),
                                    metrics.horizontalAdvance(kStabilising) + 16);
    const int leftWidth =
        std::max(int(std::ceil(1.5 * metrics.horizontalAdvance(headers.back()))),
                 metrics.horizontalAdvance(QString::number(PointNumber) + " точка") + 16);
    for (int row = 0; row < kRows; ++row) {
        AdvStringGrid1->setRowHeight(row, rowHeight);
    }
    AdvStringGrid1->setColumnWidth(0, leftWidth);
    AdvStringGrid1->setColumnWidth(1, rightWidth);
    // The grid is sized to its cells plus a few pixels, so its scroll bars, which are off, are
    // never needed.
    AdvStringGrid1->setFixedSize(leftWidth + rightWidth + 4, rowHeight * kRows + 5);
}

void TForm_KodiCalibr::LayOutStabilisingView() {
    LayOutCommon(1);
    SetCell(0, 1, StabilisingText(Monitor.Countdown()));
    // The bar shows only in the measuring view.
    AdvProgressBar1->setVisible(false);
}

void TForm_KodiCalibr::LayOutMeasuringView() {
    LayOutCommon(3);
    SetCell(0, 1, kMeasuring);
    AdvProgressBar1->setRange(0, int(Monitor.Samples().size()));
    AdvProgressBar1->setValue(0);
    AdvProgressBar1->setVisible(true);
    SetCell(2, 1, kCode);
    SetCell(3, 1, "0");
}

} // namespace kt41::dialogs
