// Message log, status bar and the progress handler of the main window.
#include "FollowingLogView.h"
#include "TForm_Main.h"
#include "catalogue/HistoryTexts.h"
#include "catalogue/LineFaultTexts.h"
#include "catalogue/ProgressTexts.h"
#include "device/ProgressCodes.h"
#include "gui/GeneralError.h"
#include "gui/GridEditing.h"
#include "gui/Prompt.h"
#include "service/HistoryStore.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTime>

namespace kt41::app {

namespace {

// Tooltip for status panel 2, set only while the line is in the Silent state.
const QString kSilentHint = "Прибор не ответил на последний обмен. Программа продолжает "
                            "попытки; «Подключено» вернётся со следующим удачным обменом.";

// The time a log line starts with, and the two blanks after it.
QString Stamp() {
    // Hours have no leading zero and milliseconds always have three digits, e.g. "9:05:03.042  ".
    return QTime::currentTime().toString("h:mm:ss.zzz") + "  ";
}

// A sunken label for the status bar; vertical centring is always added to the horizontal alignment
// the caller passes.
QLabel* Panel(const QString& name, Qt::Alignment alignment) {
    auto* panel = new QLabel;
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(alignment | Qt::AlignVCenter);
    panel->setContentsMargins(4, 0, 4, 0);
    panel->setMinimumWidth(0);
    return panel;
}

// Information, and any value the switch does not list, fall through to the Information icon.
gui::PromptIcon IconOf(driver::MessageIcon icon) {
    switch (icon) {
    case driver::MessageIcon::Error:
        return gui::PromptIcon::Error;
    case driver::MessageIcon::Warning:
        return gui::PromptIcon::Warning;
    case driver::MessageIcon::Information:
        break;
    }
    return gui::PromptIcon::Information;
}

} // namespace

// Panel 0 takes status tips, panel 1 the activity text and panel 2 the line state. Panels 0 and 2
// keep fixed widths. Panel 1 has stretch 1 and an Ignored horizontal policy, so it takes whatever
// width is left and a long activity text cannot widen the bar.
void TForm_Main::BuildStatusBar() {
    auto* bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(false);
    StatusPanel0 = Panel("StatusPanel0", Qt::AlignLeft);
    StatusPanel1 = Panel("StatusPanel1", Qt::AlignHCenter);
    StatusPanel2 = Panel("StatusPanel2", Qt::AlignHCenter);
    StatusPanel0->setFixedWidth(kPanel0Width);
    StatusPanel2->setFixedWidth(kPanel2Width);
    StatusPanel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusPanel0->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    StatusPanel2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* panels = new QWidget;
    panels->setObjectName("StatusPanels");
    auto* layout = new QHBoxLayout(panels);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(StatusPanel0);
    layout->addWidget(StatusPanel1, 1);
    layout->addWidget(StatusPanel2);
    bar->addWidget(panels, 1);
}

// QMainWindow would show a status tip as a temporary message across the status bar. Taking the
// event here and returning true keeps it in panel 0 and leaves the other panels in view.
bool TForm_Main::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // The long part of the hint under the mouse goes into panel 0.
        StatusPanel0->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TForm_Main::LogMessage(const QString& text) {
    AppendLogLine(text, false);
}

// Any nonzero error selects the failed wording of the result text.
void TForm_Main::LogResult(const QString& text, int error) {
    LogMessage(QString::fromStdString(catalogue::ResultText(text.toStdString(), error != 0)));
}

// With HideRepeatedLines off, every line is appended with its stamp and the periodic flag is
// unused. With it on, the folding state decides whether the line is new or replaces the previous
// one.
void TForm_Main::AppendLogLine(const QString& text, bool periodic) {
    if (!HideRepeatedLines->isChecked()) {
        Memo1->appendPlainText(Stamp() + text);
        return;
    }
    // A repeated poll line takes the place of the one before, with the time
    // of the latest and the count of the run.
    ShowFoldedLine(logFolding_.Add(text.toStdString(), periodic));
}

// The stamp is taken now, so a replaced line shows the time of the latest repeat.
void TForm_Main::ShowFoldedLine(const service::LogFolding::Step& step) {
    const QString line = Stamp() + QString::fromStdString(step.Text);
    if (step.ReplacesLast) {
        log_->ReplaceLastLine(line);
    } else {
        Memo1->appendPlainText(line);
    }
}

// The cause comes from the driver's last failure. With no cause the line is logged like any other.
// Unfolded, the cause follows as a separate non-periodic line. Folded, the folding state returns
// the steps, and they are shown in the order given.
void TForm_Main::AppendFailedLine(const QString& text, bool periodic) {
    const std::string cause = catalogue::FailureCauseLine(session_.Driver().LastFailure());
    if (cause.empty()) {
        AppendLogLine(text, periodic);
    } else if (!HideRepeatedLines->isChecked()) {
        AppendLogLine(text, periodic);
        AppendLogLine(QString::fromStdString(cause), false);
    } else {
        for (const service::LogFolding::Step& step :
             logFolding_.AddFailure(text.toStdString(), cause, periodic)) {
            ShowFoldedLine(step);
        }
    }
}

// repaint() paints at once instead of waiting for the event loop, so the text appears even while
// an operation keeps the loop busy.
void TForm_Main::SetActivityText(const QString& text) {
    StatusPanel1->setText(text);
    statusBar()->repaint();
}

// Every enabled state and every visible tab is derived from the session state's commands. The
// status panel is updated before the pages are told the line state changed.
void TForm_Main::ShowSessionState() {
    const service::SessionCommands commands = service::CommandsOf(session_.State());
    // Without a configuration to show, the archive page stays alone, for
    // what the history holds.
    for (int index = 0; index < kPageCount; ++index) {
        PageControl1->setTabVisible(index, commands.PagesShown || index == kPageArchive);
    }
    if (!commands.PagesShown) {
        // The current tab may be one just hidden, so the archive page, the only one left visible,
        // is selected.
        PageControl1->setCurrentIndex(kPageArchive);
    }
    Read_Config->setEnabled(commands.Read);
    Write_Config->setEnabled(commands.Write);
    FileOpen1->setEnabled(commands.OpenFile);
    FileSaveAs1->setEnabled(commands.SaveFile);
    Compare_Device->setEnabled(commands.CompareWithController);
    Scan_Line->setEnabled(commands.Scan); // the scan needs the line to itself
    Calibr_TermUpdate();
    Calibr_PressUpdate();
    ShowConnectAction(commands.Disconnects);
    const service::LineStatus& line = session_.Line();
    StatusPanel2->setText(gui::ToQString(line.Text()));
    // Any state other than Silent clears the tooltip.
    StatusPanel2->setToolTip(line.Current() == service::LineStatus::State::Silent ? kSilentHint
                                                                                  : QString());
    statusBar()->repaint();
    ForEachPage([](pages::MainWindowPage& page) { page.LineStateChanged(); });
}

// Done == 0 starts the work: the upgrade or integrity-check text is logged and a wait cursor is
// pushed. Done >= 1 ends it: the cursor is restored and panel 1 returns to the idle text. Any
// value in between only updates panel 1.
void TForm_Main::ShowStoreProgress(const history::StoreEvent& event) {
    const std::string location = session_.History()->Location();
    if (event.Done == 0) {
        const std::string text =
            event.What == history::StoreEvent::Kind::Upgrade
                ? catalogue::UpgradeText(location, event.FromVersion, event.ToVersion,
                                         event.FileBytes, event.EstimatedSeconds)
                : catalogue::IntegrityCheckText(location, event.FileBytes, event.EstimatedSeconds);
        LogMessage(gui::ToQString(text));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    SetActivityText(gui::ToQString(catalogue::StoreProgressText(event.Done)));
    if (event.Done >= 1) {
        QApplication::restoreOverrideCursor();
        SetActivityText(gui::ToQString(catalogue::kIdleText));
    }
}

void TForm_Main::PostProgress(int code, std::uint32_t lParam) {
    // A page's code reaches the window as the model's do: through the session.
    session_.Progress(code, lParam);
}

void TForm_Main::Progress(int code, std::uint32_t lParam) {
    // The sender is in the middle of an operation: nothing thrown here may reach it.
    gui::RunGuarded([&] { HandleProgress(code, lParam); });
}

// The catalogue's reaction decides three things: whether the code is logged, whether a success or
// failure wording is added, and whether panel 1 shows it. Only a failed result goes through
// AppendFailedLine, which adds the driver's cause line. Panel 1 always gets the bare text without
// the result wording.
void TForm_Main::HandleProgress(int code, std::uint32_t lParam) {
    const catalogue::ProgressReaction reaction = catalogue::DescribeProgress(code, lParam);
    const QString text = QString::fromStdString(reaction.Text);
    if (reaction.Logs) {
        const bool periodic = service::RepeatsPeriodically(code);
        const QString line =
            reaction.WithResult
                ? QString::fromStdString(catalogue::ResultText(reaction.Text, reaction.Failed))
                : text;
        if (reaction.WithResult && reaction.Failed) {
            AppendFailedLine(line, periodic);
        } else {
            AppendLogLine(line, periodic);
        }
    }
    if (reaction.SetsStatus) {
        SetActivityText(text);
    }
}

// The message is shown above other windows and owned by the main window. Its icon is mapped from
// the driver's kind.
void TForm_Main::ShowMessage(const std::string& caption, const std::string& text,
                             driver::MessageIcon icon) {
    gui::MessageRequest request;
    request.Caption = QString::fromStdString(caption);
    request.Text = QString::fromStdString(text);
    request.Icon = IconOf(icon);
    request.Topmost = true;
    request.Owner = this;
    gui::CurrentPrompt().Message(request);
}

} // namespace kt41::app
