#include "CurrentPage.h"

#include "GridLayouts.h"
#include "TrendPlot.h"
#include "catalogue/ChartTexts.h"
#include "catalogue/CurrentReadingTexts.h"
#include "catalogue/CurrentReadings.h"
#include "catalogue/ModelTexts.h"
#include "device/ProgressCodes.h"
#include "device/TKT41.h"
#include "gui/BlockingOperation.h"
#include "gui/ColumnFit.h"
#include "gui/GridEditing.h"
#include "service/Session.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kt41::pages {

using namespace kt41::catalogue;
using gui::ParamGrid;
using gui::ToQString;

namespace {

constexpr int kValueRow = 1;
// Room a cell leaves beside its text.
constexpr int kCellPadding = 8;
constexpr int kHeadingPadding = 8;
// The second grid's headings may break at a blank onto this many lines.
constexpr int kSensorHeadingLines = 2;
constexpr std::array<int, 2> kLogColumnWidths{150, 100}; // the description takes the rest

const QStringList kLogHeadings{"Дата и Время", "Тип события ", "Описание"};
const QString kLogCaption = "Фиксируемые ошибки и события";
// Rows of the event log that show the last known state rather than the present.
const QColor kStaleRowColour(128, 128, 128);
const QColor kStaleNoteColour(176, 0, 0);

// Lets the window's pending events run this often, 5 ms apart, when the line
// is taken from the page.

void SetUpReadingGrid(ParamGrid& grid, const QStringList& headings) {
    grid.SetHeadings(headings);
    grid.SetParamRowCount(kValueRow + 1);
    for (int column = 0; column < int(headings.size()); ++column) {
        grid.SetColumnAlignment(column, Qt::AlignCenter);
        grid.SetColumnReadOnly(column, true);
    }
    grid.SetActiveCellShow(false);
    grid.horizontalHeader()->setStretchLastSection(false);
    // At a small window size the columns keep the width of their texts and
    // the grid scrolls sideways.
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont BoldOf(const QFont& font) {
    QFont bold = font;
    bold.setBold(true);
    return bold;
}

QStringList ToQStringList(auto&& texts) {
    QStringList list;
    for (const auto& text : texts) {
        list << ToQString(text);
    }
    return list;
}

} // namespace

CurrentPage::CurrentPage(PageHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    AdvColumnGrid_CurIndicat = new ParamGrid(this);
    AdvColumnGrid_CurIndicat->setObjectName("AdvColumnGrid_CurIndicat");
    AdvColumnGrid_CurIndicat->setAccessibleName("Температуры и входы 4-20 мА");
    QStringList readingHeadings = ToQStringList(kTemperatureHeaders);
    for (int column = kFirstAnalogColumn; column < kReadingColumns; ++column) {
        readingHeadings << ToQString(kAnalogDesignHeader);
    }
    SetUpReadingGrid(*AdvColumnGrid_CurIndicat, readingHeadings);

    AdvColumnGrid_CurIndicat2 = new ParamGrid(this);
    AdvColumnGrid_CurIndicat2->setObjectName("AdvColumnGrid_CurIndicat2");
    AdvColumnGrid_CurIndicat2->setAccessibleName("Датчики и наработка насосов");
    SetUpReadingGrid(*AdvColumnGrid_CurIndicat2, ToQStringList(kSensorAndHoursHeaders));
    for (ParamGrid* grid : {AdvColumnGrid_CurIndicat, AdvColumnGrid_CurIndicat2}) {
        grid->installEventFilter(this);
        FitReadingGrid(*grid);
    }

    AdvColumnGrid_LogErr = new ParamGrid(this);
    AdvColumnGrid_LogErr->setObjectName("AdvColumnGrid_LogErr");
    AdvColumnGrid_LogErr->setAccessibleName(kLogCaption);
    AdvColumnGrid_LogErr->SetHeadings(kLogHeadings);
    AdvColumnGrid_LogErr->SetColumnAlignment(0, Qt::AlignCenter);
    AdvColumnGrid_LogErr->SetColumnAlignment(1, Qt::AlignCenter);
    AdvColumnGrid_LogErr->SetColumnAlignment(2, Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < int(kLogHeadings.size()); ++column) {
        AdvColumnGrid_LogErr->SetColumnReadOnly(column, true);
    }
    AdvColumnGrid_LogErr->setColumnWidth(0, kLogColumnWidths[0]);
    AdvColumnGrid_LogErr->setColumnWidth(1, kLogColumnWidths[1]);
    AdvColumnGrid_LogErr->horizontalHeader()->setStretchLastSection(true);
    // A description wider than its column takes as many lines as it needs.
    AdvColumnGrid_LogErr->SetWrappingColumn(2);
    AdvColumnGrid_LogErr->SetActiveCellShow(false);
    AdvColumnGrid_LogErr->ResetRows();

    Timer_Current = new QTimer(this);
    Timer_Current->setObjectName("Timer_Current");
    // A coarse timer may fire 5 % early or late; the polls keep their pace.
    Timer_Current->setTimerType(Qt::PreciseTimer);
    Timer_Current->setInterval(kPollInterval);
    connect(Timer_Current, &QTimer::timeout, this, [this] { Timer_CurrentTimer(); });

    auto* caption = new QLabel(kLogCaption, this);
    caption->setFont(BoldOf(caption->font()));
    Label_LogErrAge = new QLabel(this);
    Label_LogErrAge->setObjectName("Label_LogErrAge");
    QPalette note = Label_LogErrAge->palette();
    note.setColor(QPalette::WindowText, kStaleNoteColour);
    Label_LogErrAge->setPalette(note);
    Label_LogErrAge->hide();
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(caption);
    captionRow->addSpacing(12);
    captionRow->addWidget(Label_LogErrAge, 1);

    // The log and the trend share the room below the grids: at the window's
    // usual size neither would be readable in half of it.
    TabControl_CurView = new QTabWidget(this);
    TabControl_CurView->setObjectName("TabControl_CurView");
    TabControl_CurView->setDocumentMode(true);
    auto* logSheet = new QWidget(TabControl_CurView);
    auto* logLayout = new QVBoxLayout(logSheet);
    logLayout->setContentsMargins(0, 4, 0, 0);
    logLayout->addLayout(captionRow);
    logLayout->addWidget(AdvColumnGrid_LogErr, 1);
    TabControl_CurView->addTab(logSheet, "События");
    TrendPlot_Current = new TrendPlot(kTrendStep, TabControl_CurView);
    TrendPlot_Current->setObjectName("TrendPlot_Current");
    // The legend names the temperatures as the grid above does.
    QStringList temperatureNames;
    for (int column = 0; column < kFirstAnalogColumn; ++column) {
        temperatureNames << AdvColumnGrid_CurIndicat->CellText(0, column);
    }
    TrendPlot_Current->SetTemperatureNames(temperatureNames);
    TabControl_CurView->addTab(TrendPlot_Current, "График");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(AdvColumnGrid_CurIndicat);
    layout->addWidget(AdvColumnGrid_CurIndicat2);
    layout->addSpacing(4);
    layout->addWidget(TabControl_CurView, 1);
}

void CurrentPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window restored from the task bar is not a new showing of the page.
    if (!event->spontaneous()) {
        TabSheet_CurrentShow();
    }
}

void CurrentPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        TabSheet_CurrentHide();
    }
}

void CurrentPage::TabSheet_CurrentShow() {
    ClearPage();
    // No polls ran while the page was hidden: the trend goes on after a gap,
    // its 4-20 mA inputs as the configuration now has them.
    TrendPlot_Current->Break();
    TrendPlot_Current->SetInputs(host_.Model().Input_P);
    host_.PostProgress(device::progress::CurrentPageShown, 0);
    Timer_CurrentTag = kPollInterval;
    Timer_Current->setInterval(kFirstPollDelay);
    Timer_Current->start();
}

void CurrentPage::TabSheet_CurrentHide() {
    Timer_Current->stop();
    host_.PostProgress(device::progress::IdleAfter, 0);
}

void CurrentPage::Timer_CurrentTimer() {
    if (Timer_CurrentTag >= 0 && Timer_Current->interval() < Timer_CurrentTag) {
        Timer_Current->setInterval(Timer_CurrentTag);
    }
    PollCurrentData();
}

void CurrentPage::PollCurrentData() {
    const gui::BlockingOperation busy;
    polling_ = true;
    device::TCurrentData data{};
    bool read = false;
    // The model reports a failing port as a failed read; should one still get
    // here, the polls end and the user sees it as after any command.
    if (!host_.Session().Exchange([&] { read = host_.Model().ReadCurrentData(data); })) {
        polling_ = false;
        Timer_Current->stop();
        ShowNoReadings();
        TrendPlot_Current->Break();
        logAge_.PollFailed();
        ShowLogAge();
        return;
    }
    polling_ = false;
    if (read) {
        FillReadings(data);
        RebuildEventLog(data.EventWords());
        const service::TrendTime now = TrendTimeOf(TrendClock());
        TrendPlot_Current->AddCurrentData(now, data);
        TrendPlot_Current->DropBefore(now - kTrendSpan);
        ProposeTrendFile();
    } else {
        ShowNoReadings();
        TrendPlot_Current->Break();
        // The log keeps its rows, now as the last known state.
        logAge_.PollFailed();
        ShowLogAge();
    }
}

void CurrentPage::ProposeTrendFile() {
    const service::Trend& trend = TrendPlot_Current->Data();
    if (trend.Empty()) {
        return;
    }
    const std::string serial = catalogue::GetSerialNumberText(host_.Model());
    const TChartPeriod period{service::CivilOf(trend.FirstTime()),
                              service::CivilOf(trend.LastTime()), true};
    TrendPlot_Current->SetSaveProposal(host_.CurrentSettings().ArchiveFolder,
                                       ToQString(ChartFileName(serial, period)),
                                       ToQString(ChartTitle("Текущие показания", serial, period)));
}

void CurrentPage::FillReadings(const device::TCurrentData& data) {
    const TCurrentReadingTexts texts(host_.Model(), data, gui::DecimalSeparator());
    bool headingChanged = false;
    for (int column = 0; column < kReadingColumns; ++column) {
        if (column >= kFirstAnalogColumn) {
            const QString header = ToQString(texts.ReadingHeader(column, "\n"));
            if (!header.isEmpty() && header != AdvColumnGrid_CurIndicat->CellText(0, column)) {
                AdvColumnGrid_CurIndicat->SetCellText(0, column, header);
                headingChanged = true;
            }
        }
        AdvColumnGrid_CurIndicat->SetCellText(kValueRow, column,
                                              ToQString(texts.ReadingValue(column)));
    }
    for (int column = 0; column < kSensorAndHoursColumns; ++column) {
        AdvColumnGrid_CurIndicat2->SetCellText(kValueRow, column,
                                               ToQString(texts.SensorOrHoursValue(column)));
    }
    // A 4-20 mA input of another type has a heading of another width.
    if (headingChanged) {
        FitReadingGrid(*AdvColumnGrid_CurIndicat);
    }
}

// The widest text of a value cell of the column.
QString CurrentPage::WidestValue(const gui::ParamGrid& grid, int column) const {
    if (&grid == AdvColumnGrid_CurIndicat2) {
        return column < kSensorCount ? "Авария" : "65535";
    }
    return QString::fromStdString("-888" + gui::DecimalSeparator() + "88");
}

// Each column as wide as its heading and its widest value; the first grid's
// headings break only where their texts do, the second grid's also at a blank
// onto two lines.
void CurrentPage::FitReadingGrid(gui::ParamGrid& grid) {
    const bool breakAtBlanks = &grid == AdvColumnGrid_CurIndicat2;
    const QFont bold = BoldOf(grid.font());
    const gui::TextWidth headingWidth = gui::WidthIn(bold);
    const gui::TextWidth valueWidth = gui::WidthIn(grid.font());
    std::vector<int>& natural = naturalWidths_[&grid == AdvColumnGrid_CurIndicat ? 0 : 1];
    natural.assign(std::size_t(grid.columnCount()), 0);
    int lines = 1;
    for (int column = 0; column < grid.columnCount(); ++column) {
        const QString heading = grid.CellText(0, column);
        const int ownLines = int(heading.count('\n')) + 1;
        const int headingLines = breakAtBlanks ? std::max(ownLines, kSensorHeadingLines) : ownLines;
        lines = std::max(lines, headingLines);
        natural[std::size_t(column)] =
            std::max({gui::NarrowestWidth(heading, headingLines, headingWidth),
                      valueWidth(WidestValue(grid, column)),
                      valueWidth(ToQString(kNoReadingText))}) +
            kCellPadding;
    }
    grid.SetHeadingWordWrap(breakAtBlanks);
    grid.SetHeadingHeight(lines * QFontMetrics(bold).lineSpacing() + kHeadingPadding);
    SpreadReadingColumns(grid);
}

// The columns share the width the page gives the grid; below their natural
// widths the grid scrolls sideways and grows by the scroll bar.
void CurrentPage::SpreadReadingColumns(gui::ParamGrid& grid) {
    const std::vector<int>& natural = naturalWidths_[&grid == AdvColumnGrid_CurIndicat ? 0 : 1];
    const int available = grid.width() - 2 * grid.frameWidth();
    const std::vector<int> widths = gui::SpreadWidths(natural, available);
    int total = 0;
    for (int column = 0; column < int(widths.size()); ++column) {
        grid.setColumnWidth(column, widths[std::size_t(column)]);
        total += widths[std::size_t(column)];
    }
    const int scrollBar = total > available ? grid.horizontalScrollBar()->sizeHint().height() : 0;
    grid.setFixedHeight(grid.rowHeight(0) + grid.rowHeight(kValueRow) + 2 * grid.frameWidth() +
                        scrollBar);
}

bool CurrentPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize &&
        (watched == AdvColumnGrid_CurIndicat || watched == AdvColumnGrid_CurIndicat2)) {
        SpreadReadingColumns(*static_cast<gui::ParamGrid*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

void CurrentPage::ShowNoReadings() {
    for (ParamGrid* grid : {AdvColumnGrid_CurIndicat, AdvColumnGrid_CurIndicat2}) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            grid->SetCellText(kValueRow, column, ToQString(kNoReadingText));
        }
    }
}

void CurrentPage::ClearPage() {
    ShowNoReadings();
    AdvColumnGrid_LogErr->ResetRows();
    logAge_.Cleared();
    ShowLogAge();
}

// Rows of a poll that failed after them are greyed, under a note that gives
// the time they show.
void CurrentPage::ShowLogAge() {
    const QString note = ToQString(logAge_.Note());
    Label_LogErrAge->setText(note);
    Label_LogErrAge->setVisible(!note.isEmpty());
    ParamGrid& log = *AdvColumnGrid_LogErr;
    const QBrush text = logAge_.Stale() ? QBrush(kStaleRowColour) : QBrush();
    for (int row = 1; row < log.rowCount(); ++row) {
        for (int column = 0; column < log.columnCount(); ++column) {
            if (QTableWidgetItem* cell = log.item(row, column)) {
                cell->setForeground(text);
            }
        }
    }
}

void CurrentPage::RebuildEventLog(std::span<const std::uint16_t> words) {
    const QDateTime now = QDateTime::currentDateTime();
    const driver::CivilDateTime local{now.date().year(), now.date().month(),  now.date().day(),
                                      now.time().hour(), now.time().minute(), now.time().second()};
    const std::string stamp = EventLogStamp(local);
    ParamGrid& log = *AdvColumnGrid_LogErr;
    log.ResetRows();
    for (const TEventLogRow& row : EventLogRows(words, stamp)) {
        log.InsertRowBeforeTrailing(
            {ToQString(row.Stamp), ToQString(row.Kind), ToQString(row.Description)},
            host_.MeasuredTextHeight());
    }
    log.RemoveTrailingEmptyRow();
    logAge_.Rebuilt(stamp);
    ShowLogAge();
}

void CurrentPage::PrepareAtStart() {
    // The reading grids fit their columns to their texts and the page; their
    // widths are still written at close, for whoever reads those sections.
    LoadPageGridWidths(*AdvColumnGrid_LogErr);
    ClearPage();
}

void CurrentPage::PrepareClose() {
    Timer_Current->stop();
    for (ParamGrid* grid :
         {AdvColumnGrid_CurIndicat, AdvColumnGrid_CurIndicat2, AdvColumnGrid_LogErr}) {
        SavePageGridWidths(*grid);
    }
}

void CurrentPage::StopUsingLine() {
    Timer_Current->stop();
}

void CurrentPage::ConnectionClosed() {
    TrendPlot_Current->Clear();
}

} // namespace kt41::pages
