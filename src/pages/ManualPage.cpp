/*
 * Drives the controller by hand: four valve contours with a manual-mode box and close/open
 * buttons, two pump groups of two pumps each, two 4-20 mA output sliders, and a hidden register
 * read/write panel. All device work goes through a ManualControl and a RegisterPanel, created on
 * first use from the host's model. Each exchange with the device runs inside
 * host_.Session().Exchange and under a BlockingOperation. Showing the page reads the device state
 * and starts a one-second timer whose tick sends both slider positions. Hiding the page, closing,
 * stopping the line, or a failed tick stops the timer.
 */
#include "ManualPage.h"

#include "CaptionCheckFrame.h"
#include "IndicatorShape.h"
#include "device/ProgressCodes.h"
#include "device/TKT41.h"
#include "gui/BlockingOperation.h"
#include "gui/Labelled.h"
#include "service/Session.h"

#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <climits>

namespace kt41::pages {

namespace {

// Period of the manual tick. Valve drive commands depend on it being renewed in time.
constexpr int kTimerInterval = 1000; // ms
// Names of the drive buttons of contours 1..4: "<<", ">>".
constexpr const char* kCloseButtons[] = {"SpeedButton5", "SpeedButton1", "SpeedButton4",
                                         "SpeedButton7"};
// Indexed by contour-1, e.g. contour 3 uses SpeedButton4 to close and SpeedButton6 to open.
constexpr const char* kOpenButtons[] = {"SpeedButton3", "SpeedButton2", "SpeedButton6",
                                        "SpeedButton8"};

// The three hint texts of one pump: its off button, its on button and its state indicator.
struct PumpTexts {
    const char* Off;
    const char* On;
    const char* State;
};
// The double blanks are part of the hints.
constexpr PumpTexts kPumpHints[] = {
    {"Выключение 1 насоса 1 контура.", "Включение 1 насоса 1 контура.",
     "Состояние 1 насоса  1 контура"},
    {"Выключение 2 насоса 1 контура.", "Включение 2 насоса  1 контура.",
     "Состояние 2 насоса 1 контура"},
    {"Выключение 1 насоса  2 контура.", "Включение 1 насоса  2 контура.",
     "Состояние 1 насоса  2 контура"},
    {"Выключение 2 насоса  2 контура.", "Включение 2 насоса  2 контура.",
     "Состояние 2 насоса  2 контура"},
};

// All drive and pump buttons are checkable tool buttons, so their down state carries the chosen
// direction or switch.
QToolButton* ToggleButton(const QString& name, const QString& text, const QString& hint,
                          QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setCheckable(true);
    button->setMinimumWidth(40);
    return button;
}

// Slider positions are tenths of a milliamp, formatted in the current locale, e.g. position 125
// with 1 decimal gives 12.5 мА.
QString Milliamps(int position, int decimals) {
    return QLocale().toString(position / 10.0, 'f', decimals) + " мА";
}

} // namespace

// Row 0 holds the four contours; row 1 holds the two pump groups in columns 0 and 1 and the two
// outputs stacked over columns 2 and 3; row 2 holds the register panel; row 3 takes the spare
// height.
ManualPage::ManualPage(PageHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    auto* grid = new QGridLayout(this);
    for (int contour = 1; contour <= kContours; ++contour) {
        grid->addWidget(BuildContourGroup(contour), 0, contour - 1);
    }
    grid->addWidget(BuildPumpGroup(1), 1, 0);
    grid->addWidget(BuildPumpGroup(2), 1, 1);
    auto* outputs = new QVBoxLayout;
    outputs->addWidget(BuildOutputGroup(1));
    outputs->addWidget(BuildOutputGroup(2));
    grid->addLayout(outputs, 1, 2, 1, 2);
    grid->addWidget(BuildRegisterPanel(), 2, 0, 1, 4);
    grid->setRowStretch(3, 1);

    Timer_Manual = new QTimer(this);
    Timer_Manual->setObjectName("Timer_Manual");
    // A valve drive is renewed every second; a coarse timer may run 5 % slow
    // and let the controller's hold time run out between two commands.
    Timer_Manual->setTimerType(Qt::PreciseTimer);
    Timer_Manual->setInterval(kTimerInterval);
    connect(Timer_Manual, &QTimer::timeout, this, &ManualPage::Timer_ManualTimer);
}

ManualPage::~ManualPage() = default;

// Created on first use, so the control is built against the model that exists at that time.
service::ManualControl& ManualPage::Control() {
    if (!control_) {
        control_ = std::make_unique<service::ManualControl>(host_.Model());
    }
    return *control_;
}

// Also created on first use, over the model's driver.
service::RegisterPanel& ManualPage::Registers() {
    if (!registers_) {
        registers_ = std::make_unique<service::RegisterPanel>(host_.Model().Driver());
    }
    return *registers_;
}

// Fills the contour's slot in Contours; contour runs from 1 to kContours and indexes the slot at
// contour-1.
QGroupBox* ManualPage::BuildContourGroup(int contour) {
    ContourControls& c = Contours[std::size_t(contour - 1)];
    const QString n = QString::number(contour);
    auto* frame =
        new CaptionCheckFrame("        Контур " + n + " ", "CheckBox_ManualContur" + n, this);
    c.Group = frame;
    c.ManualMode = frame->CheckBox();
    c.CloseLabel = new QLabel("Закр.", frame);
    c.OpenLabel = new QLabel("Откр.", frame);
    c.Close = ToggleButton(kCloseButtons[contour - 1], "<<",
                           "Направление движения \"обратное\" " + n + " контура.", frame);
    c.Open = ToggleButton(kOpenButtons[contour - 1], ">>",
                          "Направление движения \"прямое\" " + n + " контура.", frame);
    c.Closing = new IndicatorShape("Shape_Closing" + n,
                                   "Движение привода " + n + " контура на закрытие", frame);
    c.Opening = new IndicatorShape("Shape_Opening" + n,
                                   "Движение привода " + n + " контура на открытие", frame);
    auto* layout = new QGridLayout(frame);
    layout->addWidget(c.CloseLabel, 0, 0, Qt::AlignCenter);
    layout->addWidget(c.OpenLabel, 0, 1, Qt::AlignCenter);
    layout->addWidget(c.Close, 1, 0, Qt::AlignCenter);
    layout->addWidget(c.Open, 1, 1, Qt::AlignCenter);
    layout->addWidget(c.Closing, 2, 0, Qt::AlignCenter);
    layout->addWidget(c.Opening, 2, 1, Qt::AlignCenter);

    // The box's handler runs only while boxHandlersAttached_ is set, so the show routine can clear
    // boxes without sending a mode change.
    connect(c.ManualMode, &QCheckBox::toggled, this, [this, contour] {
        if (boxHandlersAttached_) {
            CheckBox_ManualConturClick(contour);
        }
    });
    // A toggle pair: at most one button is down; a click on the down one
    // releases it.
    auto pair = [this, contour](QToolButton* clicked, QToolButton* other) {
        connect(clicked, &QToolButton::clicked, this, [this, contour, clicked, other] {
            if (clicked->isChecked()) {
                other->setChecked(false);
            }
            DriveButtonClick(contour);
        });
    };
    pair(c.Close, c.Open);
    pair(c.Open, c.Close);
    return frame;
}

// Pumps are numbered 1 to 4 across the groups: group g, row k gives pump 2*(g-1)+k+1, e.g. group
// 2, row 1 gives pump 4.
QGroupBox* ManualPage::BuildPumpGroup(int group) {
    auto* frame = new QGroupBox(" Насосы контур " + QString::number(group) + " ", this);
    PumpGroups[std::size_t(group - 1)] = frame;
    auto* layout = new QGridLayout(frame);
    for (int k = 0; k < 2; ++k) {
        const int pump = 2 * (group - 1) + k + 1;
        PumpControls& p = Pumps[std::size_t(pump - 1)];
        const PumpTexts& hints = kPumpHints[pump - 1];
        p.Label = new QLabel("Насос " + QString::number(k + 1), frame);
        p.Off =
            ToggleButton("SpeedButton" + QString::number(8 + 2 * pump), "Выкл.", hints.Off, frame);
        p.On = ToggleButton("SpeedButton" + QString::number(7 + 2 * pump), "Вкл.", hints.On, frame);
        // Every pump starts with its off button down and the off colour until ShowPump shows the
        // real state.
        p.Off->setChecked(true);
        p.State = new IndicatorShape("Shape_Pump" + QString::number(pump), hints.State, frame);
        p.State->SetColor(PumpOffColor());
        layout->addWidget(p.Label, k, 0);
        layout->addWidget(p.Off, k, 1);
        layout->addWidget(p.On, k, 2);
        layout->addWidget(p.State, k, 3);
        // A radio pair: one button is always down.
        auto pick = [this, pump](QToolButton* clicked, QToolButton* other) {
            connect(clicked, &QToolButton::clicked, this, [this, pump, clicked, other] {
                clicked->setChecked(true);
                other->setChecked(false);
                PumpButtonClick(pump);
            });
        };
        pick(p.Off, p.On);
        pick(p.On, p.Off);
    }
    return frame;
}

// The slider covers the ManualControl output range and starts at its minimum.
QGroupBox* ManualPage::BuildOutputGroup(int output) {
    const QString n = QString::number(output);
    auto* frame = new QGroupBox(" Аналоговый выход (4-20 мА) № " + n + " ", this);
    auto* slider = new QSlider(Qt::Horizontal, frame);
    slider->setObjectName("AdvTrackBar_AnalogOut" + n);
    slider->setRange(service::ManualControl::kOutputMin, service::ManualControl::kOutputMax);
    slider->setValue(service::ManualControl::kOutputMin);
    slider->setPageStep(10);
    auto* label = new QLabel(frame);
    label->setObjectName("Label_AnalogOut" + n);
    label->setAlignment(Qt::AlignCenter);
    AdvTrackBar_AnalogOut[std::size_t(output - 1)] = slider;
    AnalogOutLabels[std::size_t(output - 1)] = label;
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(slider);
    layout->addWidget(label);
    // Called before the signals are connected, so the label shows the starting value without
    // treating it as a move.
    ShowSliderLabel(output);
    // Any value change (drag, keys, page step) updates the label and marks the output as moved;
    // model-driven changes are blocked in ShowReportedOutput.
    connect(slider, &QSlider::valueChanged, this, [this, output] {
        ShowSliderLabel(output);
        AdvTrackBar_AnalogOut2Change(output);
    });
    // While dragging, a tooltip at the cursor shows the position in milliamps with one decimal.
    connect(slider, &QSlider::sliderMoved, this, [slider](int position) {
        QToolTip::showText(QCursor::pos(), AdvTrackBar_AnalogOut1GetTrackHint(position), slider);
    });
    return frame;
}

QWidget* ManualPage::BuildRegisterPanel() {
    // Present but not shown: a service tool of the controller's makers.
    auto* panel = new QWidget(this);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    SpinEditAddr = new QSpinBox(panel);
    SpinEditAddr->setObjectName("SpinEditAddr");
    SpinEditAddr->setRange(INT_MIN, INT_MAX);
    SpinEditAddr->setValue(10);
    SpinEditCount = new QSpinBox(panel);
    SpinEditCount->setObjectName("SpinEditCount");
    SpinEditCount->setRange(1, service::RegisterPanel::kMaxCount);
    SpinEditCount->setValue(20);
    ButtonRead = new QPushButton("Чтение", panel);
    ButtonRead->setObjectName("ButtonRead");
    ButtonWrite = new QPushButton("Запись", panel);
    ButtonWrite->setObjectName("ButtonWrite");
    ButtonWrite->setEnabled(false);
    layout->addWidget(gui::Labelled(new QLabel("Адрес регистров", panel), SpinEditAddr));
    layout->addWidget(SpinEditAddr);
    layout->addWidget(gui::Labelled(new QLabel("Кол-во регистров", panel), SpinEditCount));
    layout->addWidget(SpinEditCount);
    layout->addWidget(ButtonRead);
    layout->addWidget(ButtonWrite);
    // Changing the address or count disables writing until a new read succeeds, so a write only
    // follows a read of the same registers.
    connect(SpinEditAddr, &QSpinBox::valueChanged, this, &ManualPage::SpinEditAddrChange);
    connect(SpinEditCount, &QSpinBox::valueChanged, this, &ManualPage::SpinEditAddrChange);
    connect(ButtonRead, &QPushButton::clicked, this, &ManualPage::ButtonReadClick);
    connect(ButtonWrite, &QPushButton::clicked, this, &ManualPage::ButtonWriteClick);
    panel->setVisible(false);
    return panel;
}

// --- showing and hiding ------------------------------------------------------------

void ManualPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        TabSheet_ManualShow();
    }
}

void ManualPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        TabSheet_ManualHide();
    }
}

void ManualPage::TabSheet_ManualShow() {
    // Held over the whole show, so that a tick cannot come between its steps.
    const gui::BlockingOperation busy;
    service::ManualControl& control = Control();
    // On a line that failed the page shows the reset values, and the timer
    // does not start.
    const bool lineFailed = !host_.Session().Exchange([&] { control.ReadState(); });
    for (int pump = 1; pump <= kPumps; ++pump) {
        ShowPump(pump);
    }
    // Setting a slider from the model is no movement: nothing is sent.
    for (int output = 1; output <= service::ManualControl::kOutputs; ++output) {
        ShowReportedOutput(output);
    }
    // Both drive buttons of every contour are released, so no direction is left down from an
    // earlier visit.
    for (ContourControls& c : Contours) {
        c.Close->setChecked(false);
        c.Open->setChecked(false);
    }
    // While the flag is cleared, the unticking below runs no box handler and sends no mode change.
    boxHandlersAttached_ = false;
    for (int contour = 1; contour <= kContours; ++contour) {
        Contours[std::size_t(contour - 1)].ManualMode->setChecked(false);
        EnableContourControls(contour, false);
        ShowDriveIndicators(contour, service::valve::Stop);
    }
    // Drive requests are cleared after all buttons are released, so the first tick sends no stale
    // direction.
    control.ClearDriveRequests();
    boxHandlersAttached_ = true;
    // A box that becomes ticked runs its handler, which enables the
    // contour's controls; the mode it writes is already in force, so nothing
    // is sent.
    for (int contour = 1; contour <= kContours; ++contour) {
        Contours[std::size_t(contour - 1)].ManualMode->setChecked(control.ManualMode(contour));
    }
    if (!lineFailed) {
        // The interval is set again before starting.
        Timer_Manual->setInterval(kTimerInterval);
        Timer_Manual->start();
    }
}

void ManualPage::TabSheet_ManualHide() {
    Timer_Manual->stop();
}

// --- handlers ------------------------------------------------------------------------

void ManualPage::CheckBox_ManualConturClick(int contour) {
    // Held over the whole handler, so that a tick cannot come between its steps.
    const gui::BlockingOperation busy;
    // The box's new state is what the user asked for; inForce becomes what the controller
    // accepted.
    ContourControls& c = Contours[std::size_t(contour - 1)];
    bool inForce = false;
    if (!host_.Session().Exchange(
            [&] { inForce = Control().ChangeManualMode(contour, c.ManualMode->isChecked()); })) {
        // When the exchange fails, the control's own mode is shown instead of the requested one.
        inForce = Control().ManualMode(contour);
    }
    {
        // Blocking signals keeps this correction of the box from running the handler again.
        const QSignalBlocker quiet(c.ManualMode);
        c.ManualMode->setChecked(inForce);
    }
    EnableContourControls(contour, inForce);
    // Leaving manual mode releases both direction buttons and passes the resulting command on, so
    // the drive does not keep moving.
    if (!inForce) {
        c.Close->setChecked(false);
        c.Open->setChecked(false);
        DriveButtonClick(contour);
    }
}

// The command is built from both button states, handed to the control, and shown on the
// indicators; this handler runs no exchange itself.
void ManualPage::DriveButtonClick(int contour) {
    const ContourControls& c = Contours[std::size_t(contour - 1)];
    const std::uint8_t command =
        service::ManualControl::DriveCommand(c.Close->isChecked(), c.Open->isChecked());
    Control().RequestDrive(contour, command);
    ShowDriveIndicators(contour, command);
}

void ManualPage::PumpButtonClick(int pump) {
    const gui::BlockingOperation busy;
    const PumpControls& p = Pumps[std::size_t(pump - 1)];
    // Whether or not the exchange succeeds, ShowPump then shows the switch the control holds, so
    // the buttons never show a state the control does not have.
    host_.Session().Exchange([&] { Control().ChangePumpSwitch(pump, p.On->isChecked()); });
    ShowPump(pump);
}

void ManualPage::AdvTrackBar_AnalogOut2Change(int output) {
    Control().AnalogOutMoved(output);
    // The slider now shows what will be sent.
    AdvTrackBar_AnalogOut[std::size_t(output - 1)]->setToolTip({});
}

QString ManualPage::AdvTrackBar_AnalogOut1GetTrackHint(int position) {
    return Milliamps(position, 1);
}

QString ManualPage::AdvTrackBar_AnalogOut1GetTrackLabelText(int position) {
    return Milliamps(position, 2);
}

void ManualPage::Timer_ManualTimer() {
    const gui::BlockingOperation busy;
    if (!host_.Session().Exchange([&] {
            // Each tick passes both slider positions, in tenths of a milliamp, to the control.
            Control().Tick(AdvTrackBar_AnalogOut[0]->value(), AdvTrackBar_AnalogOut[1]->value());
        })) {
        Timer_Manual->stop(); // the line is gone: one box, not one a second
    }
    // Posted after every tick, whether or not the exchange succeeded.
    host_.PostProgress(device::progress::IdleAfter, 0);
}

void ManualPage::SpinEditAddrChange() {
    ButtonWrite->setEnabled(false);
}

void ManualPage::ButtonReadClick() {
    const gui::BlockingOperation busy;
    ButtonWrite->setEnabled(false);
    // Writing is disabled first and enabled again only if the read reports success.
    host_.Session().Exchange([&] {
        const auto outcome =
            Registers().Read(std::uint16_t(SpinEditAddr->value()), SpinEditCount->value());
        ButtonWrite->setEnabled(outcome.Ok);
        LogLines(outcome.Lines);
    });
}

void ManualPage::ButtonWriteClick() {
    const gui::BlockingOperation busy;
    host_.Session().Exchange([&] {
        LogLines(
            Registers().Write(std::uint16_t(SpinEditAddr->value()), SpinEditCount->value()).Lines);
    });
}

// --- main window steps ---------------------------------------------------------------

void ManualPage::PrepareAtStart() {
    // Ensures no tick runs before the page is first shown.
    Timer_Manual->stop();
}

void ManualPage::PrepareClose() {
    Timer_Manual->stop();
}

void ManualPage::ShowModel() {
    // Only a visible page reloads at once; a hidden one reloads when it is next shown.
    if (isVisible()) {
        TabSheet_ManualShow();
    }
}

void ManualPage::StopUsingLine() {
    Timer_Manual->stop();
}

// --- showing the model ---------------------------------------------------------------

void ManualPage::EnableContourControls(int contour, bool on) {
    const ContourControls& c = Contours[std::size_t(contour - 1)];
    for (QWidget* w : std::initializer_list<QWidget*>{c.CloseLabel, c.OpenLabel, c.Close, c.Open,
                                                      c.Closing, c.Opening}) {
        w->setEnabled(on);
    }
    if (contour <= 2) {
        PumpGroups[std::size_t(contour - 1)]->setEnabled(on);
    }
}

// Only an open or close command lights the matching indicator; any other command leaves both
// inactive.
void ManualPage::ShowDriveIndicators(int contour, std::uint8_t command) {
    const ContourControls& c = Contours[std::size_t(contour - 1)];
    c.Opening->SetColor(command == service::valve::Open ? DriveActiveColor()
                                                        : DriveInactiveColor());
    c.Closing->SetColor(command == service::valve::Close ? DriveActiveColor()
                                                         : DriveInactiveColor());
}

void ManualPage::ShowPump(int pump) {
    const PumpControls& p = Pumps[std::size_t(pump - 1)];
    // The buttons and the colour come from the control's switch state, not from the button that
    // was clicked.
    const bool on = Control().PumpSwitch(pump);
    p.On->setChecked(on);
    p.Off->setChecked(!on);
    p.State->SetColor(on ? PumpOnColor() : PumpOffColor());
}

void ManualPage::ShowReportedOutput(int output) {
    QSlider* slider = AdvTrackBar_AnalogOut[std::size_t(output - 1)];
    const int reported = host_.Model().GetAnalogOutput(output);
    {
        // With signals blocked, setting the slider from the model does not mark the output as
        // moved.
        const QSignalBlocker quiet(slider);
        slider->setValue(reported); // clamped to the slider's range
    }
    ShowSliderLabel(output);
    // A value the slider cannot show (a controller never given the output may
    // report 0) is left as it is until the user moves the slider.
    slider->setToolTip(reported == slider->value()
                           ? QString()
                           : "Прибор сообщил " + Milliamps(reported, 1) +
                                 "; выход записывается с этим значением, пока ползунок не "
                                 "сдвинут.");
}

void ManualPage::ShowSliderLabel(int output) {
    AnalogOutLabels[std::size_t(output - 1)]->setText(AdvTrackBar_AnalogOut1GetTrackLabelText(
        AdvTrackBar_AnalogOut[std::size_t(output - 1)]->value()));
}

// Each line of a register read or write goes to the host's log as its own message.
void ManualPage::LogLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        host_.LogMessage(QString::fromStdString(line));
    }
}

} // namespace kt41::pages
