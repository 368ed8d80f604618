/*
 * A modal tool window that shows the controller's date and time, read again on each timer tick.
 * FormShow takes a clock hold on the session when the line is free, starts the timer and reads at
 * once. Each tick reads again until Countdown runs out, and the tick after that closes the window.
 * Every way out, whether Enter, Return or Esc, the countdown, or closing, goes through done, which
 * stops the timer and releases the hold.
 */
#include "TForm_Data_Time.h"

#include "catalogue/ClockTexts.h"
#include "device/TKT41.h"
#include "gui/BlockingOperation.h"
#include "gui/DialogFrame.h"
#include "gui/GeneralError.h"
#include "gui/GridEditing.h"
#include "gui/WindowPlacement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kt41::dialogs {

namespace {

QLabel* Caption(const QString& text, QWidget* parent, double scale, bool bold) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

TForm_Data_Time::TForm_Data_Time(service::Session& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setObjectName("Form_Data_Time");
    setWindowTitle("Текущая дата и время");
    // A tool window's frame with the close button only.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* title = Caption("Сегодня", this, 1.4, true);
    title->setObjectName("Label_Today");
    title->setAlignment(Qt::AlignCenter);
    Label_Date = Caption(QString(), this, 1.15, true);
    Label_Date->setObjectName("Label_Date");
    Label_Date->setAlignment(Qt::AlignCenter);
    Label_Time = Caption(QString(), this, 2.0, true);
    Label_Time->setObjectName("Label_Time");
    Label_Time->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(18, 12, 18, 16);
    layout->setSpacing(6);
    layout->addWidget(title);
    layout->addSpacing(6);
    layout->addWidget(new QLabel("Дата:", this));
    layout->addWidget(Label_Date);
    layout->addSpacing(6);
    layout->addWidget(new QLabel("Время:", this));
    layout->addWidget(Label_Time);
    // Room for the longest date line and for the caption in the title bar.
    const QString longest = "30 сентября 2025 года, Воскресенье";
    // The strut is the wider of the longest date line in the bold, enlarged date font plus 8
    // pixels, and the caption's title-bar width, so the fixed-size window never clips either.
    layout->addStrut(std::max(Label_Date->fontMetrics().horizontalAdvance(longest) + 8,
                              gui::TitleBarWidth(windowTitle(), font())));

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // The clock is read a second apart: a coarse timer may run 5 % slow.
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TForm_Data_Time::FormCreate() {
    // Only sets the count and the interval; the timer stays stopped until the window is shown.
    Countdown = kRefreshes;
    Timer1->setInterval(kRefreshInterval);
    Timer1->stop();
}

int TForm_Data_Time::ShowModal() {
    gui::CenterWindow(*this, parentWidget());
    return exec();
}

void TForm_Data_Time::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored, so they do not restart the countdown or take a second hold. FormShow runs under
    // RunGuarded.
    if (!event->spontaneous()) {
        gui::RunGuarded([this] { FormShow(); });
    }
}

void TForm_Data_Time::FormShow() {
    // The timer runs before the first read: events delivered at the end of a
    // read may close the window, and closing stops the timer.
    Countdown = kRefreshes;
    // When the session is already busy no hold is taken, and the reads still go through
    // QuietExchange.
    if (!session_.Busy()) {
        hold_.emplace(session_, service::LineJob::Clock);
    }
    Timer1->start();
    ShowTime();
}

void TForm_Data_Time::Timer1Timer() {
    // A tick that comes after the window is hidden only stops the timer.
    if (!isVisible()) {
        Timer1->stop();
        return;
    }
    // With kRefreshes at 3 there are reads at showing and at ticks 1, 2 and 3, and the window
    // closes at tick 4.
    if (Countdown > 0) {
        ShowTime();
        --Countdown;
    } else {
        done(QDialog::Rejected);
    }
}

void TForm_Data_Time::ShowTime() {
    const gui::BlockingOperation busy;
    double dateTime = 0.0;
    bool read = false;
    // A line that fails is a clock that does not answer.
    session_.QuietExchange([&] { read = session_.Model().ReadDateTime(dateTime); });
    const catalogue::TClockLines lines = catalogue::ClockLines(read, dateTime);
    Label_Time->setText(gui::ToQString(lines.Time));
    Label_Date->setText(gui::ToQString(lines.Date));
}

void TForm_Data_Time::done(int result) {
    // Stopping the timer and releasing the hold here covers every path that ends the dialog, so
    // none leaves the clock hold taken.
    Timer1->stop();
    hold_.reset();
    QDialog::done(result);
}

bool TForm_Data_Time::FormKeyPress(int key) {
    // Enter, Return and Esc all close the window with Rejected, the same result as the countdown
    // gives; any other key is passed on to QDialog.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        done(QDialog::Rejected);
        return true;
    default:
        return false;
    }
}

void TForm_Data_Time::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyPress(event->key())) {
        QDialog::keyPressEvent(event);
    }
}

} // namespace kt41::dialogs
