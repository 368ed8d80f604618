/*
 * The archive page chooses a date range and a source, either the connected device or the stored
 * history, and lists archive records in a grid. Export, storing and history transfers are handed
 * to the host. ApplyControls derives every control's visibility and enabled state from one
 * service::ArchivePageState through service::ControlsOf. It ends by emitting ControlsApplied,
 * which the attached history panels follow. A read runs as StartJob, then RunJobStep repeated on a
 * zero-interval single-shot timer, then FinishJob. catchingUp_ chooses which button shows the
 * cancel caption and whether FinishRead or FinishCatchUp runs. closing_, set by the destructor and
 * PrepareClose, keeps message boxes from opening.
 */
#include "ArchivePage.h"

#include "ArchiveDates.h"
#include "ArchiveHistoryPanels.h"
#include "ArchivePlot.h"
#include "GridLayouts.h"
#include "catalogue/HistoryTexts.h"
#include "catalogue/ModelTexts.h"
#include "device/ProgressCodes.h"
#include "device/TKT41.h"
#include "gui/GridEditing.h"
#include "gui/Labelled.h"
#include "gui/ParamGrid.h"
#include "gui/Prompt.h"
#include "service/ArchiveHours.h"
#include "service/HistoryStore.h"
#include "service/Session.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kt41::pages {

using namespace kt41::catalogue;
using gui::ToQString;

namespace {

const QString kReadCaption = "Прочитать";
const QString kReadHint = "Прочитать архив за указанный период";
const QString kCancelCaption = "Отмена";
const QString kCancelHint = "Остановить чтение архива";
const QString kExportCaption = "Передать  Архив\nв  MS Excel";
const QString kNothingFoundCaption = "Сообщение ... ";
const QString kShowCaption = "Показать";
const QString kShowHint = "Показать сохранённые записи за указанный период";
const QString kCatchUpCaption = "Дочитать с прибора";
const QString kCatchUpHint = "Прочитать с прибора часы после последней сохранённой записи";
const QString kHistoryErrorCaption = "Журнал архивов";
const QString kPushHint = "Отправить в общий журнал все часы журнала, которых в нём нет";
const QString kPullHint = "Получить из общего журнала все часы, которых нет в журнале";

// A row with notes is painted in this colour.
const QColor kEventRowColour(243, 172, 101);

constexpr int kHeadingHeight = 40;
// The grid repaints at most this often during a read, in milliseconds.
constexpr qint64 kRepaintInterval = 250;
// Default widths; a stored layout replaces them.
constexpr int kColumnWidths[kArchiveColumnCount] = {34, 92, 36, 48, 48, 48, 48, 48,
                                                    48, 58, 58, 62, 62, 62, 62, 400};

QPushButton* Button(const QString& caption, const QString& hint, const char* name,
                    QWidget* parent) {
    // Shared by the history and transfer buttons so their widths match the read button's 110
    // minimum.
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    // As wide as the read button, and never narrower than its caption.
    button->setMinimumWidth(std::max(110, button->sizeHint().width()));
    return button;
}

QDateEdit* DatePicker(const char* name, QWidget* parent) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat("dd.MM.yyyy");
    // The calendar names its months and days in Russian whatever the
    // system's language.
    picker->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    return picker;
}

} // namespace

ArchivePage::ArchivePage(PageHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    GroupBox_Arx = new QGroupBox(" Выбор архива ", this);
    // Both pickers are children of the group box, so disabling the box's contents goes through
    // ApplyControls per picker.
    AdvDateTimePickerArx_Start = DatePicker("AdvDateTimePickerArx_Start", GroupBox_Arx);
    AdvDateTimePickerArx_End = DatePicker("AdvDateTimePickerArx_End", GroupBox_Arx);
    auto* dates = new QGridLayout(GroupBox_Arx);
    // Each picker is named by its own label, not by the group around both.
    dates->addWidget(
        gui::Labelled(new QLabel("Начальная дата", GroupBox_Arx), AdvDateTimePickerArx_Start), 0,
        0);
    dates->addWidget(AdvDateTimePickerArx_Start, 1, 0);
    dates->addWidget(
        gui::Labelled(new QLabel("Конечная дата", GroupBox_Arx), AdvDateTimePickerArx_End), 0, 1);
    dates->addWidget(AdvDateTimePickerArx_End, 1, 1);
    // "История" only: whose records. A list, not a drop-down one, so that a
    // screen reader names it by its label whatever entry is picked.
    List_ArxController = new QListWidget(this);
    List_ArxController->setObjectName("List_ArxController");
    List_ArxController->setSelectionMode(QAbstractItemView::SingleSelection);
    List_ArxController->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    List_ArxController->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    Label_ArxController = gui::Labelled(new QLabel("Приборы в истории", this), List_ArxController);

    GroupBox_ArxSource = new QGroupBox(" Источник ", this);
    GroupBox_ArxSource->setObjectName("GroupBox_ArxSource");
    RadioButton_ArxDevice = new QRadioButton("Прибор", GroupBox_ArxSource);
    RadioButton_ArxDevice->setObjectName("RadioButton_ArxDevice");
    RadioButton_ArxDevice->setToolTip("Читать архив с подключённого прибора");
    RadioButton_ArxDevice->setChecked(true);
    RadioButton_ArxHistory = new QRadioButton("История", GroupBox_ArxSource);
    RadioButton_ArxHistory->setObjectName("RadioButton_ArxHistory");
    RadioButton_ArxHistory->setToolTip("Показать архив, сохранённый при прежних чтениях");
    auto* sources = new QVBoxLayout(GroupBox_ArxSource);
    sources->addWidget(RadioButton_ArxDevice);
    sources->addWidget(RadioButton_ArxHistory);

    // Built directly rather than through Button; its fixed minimum of 110 is the width Button
    // matches.
    AdvGlowButton_ReadArx = new QPushButton(kReadCaption, this);
    AdvGlowButton_ReadArx->setObjectName("AdvGlowButton_ReadArx");
    AdvGlowButton_ReadArx->setToolTip(kReadHint);
    AdvGlowButton_ReadArx->setMinimumWidth(110);
    Button_ShowHistory = Button(kShowCaption, kShowHint, "Button_ShowHistory", this);
    Button_CatchUp = Button(kCatchUpCaption, kCatchUpHint, "Button_CatchUp", this);
    Button_PushHistory = Button(TransferCaption(service::TransferDirection::Push), kPushHint,
                                "Button_PushHistory", this);
    Button_PullHistory = Button(TransferCaption(service::TransferDirection::Pull), kPullHint,
                                "Button_PullHistory", this);
    Button_Site = new QPushButton("Объект...", this);
    Button_Site->setObjectName("Button_Site");
    Button_Site->setToolTip("Название, адрес и организация объекта выбранного прибора");
    Label_ArxStatus = new QLabel(this);
    Label_ArxStatus->setObjectName("Label_ArxStatus");
    Label_ArxStatus->setWordWrap(true);
    Label_ArxStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AdvProgressBarArx = new QProgressBar(this);
    AdvProgressBarArx->setObjectName("AdvProgressBarArx");
    AdvProgressBarArx->setTextVisible(false);
    // Shown once the job starts reading hours, in RunJobStep.
    AdvProgressBarArx->hide();
    AdvGlowButton_ExportExcel = new QPushButton(this);
    AdvGlowButton_ExportExcel->setObjectName("AdvGlowButton_ExportExcel");
    // Shown by FinishRead only when the grid holds records.
    AdvGlowButton_ExportExcel->hide();

    AdvColumnGrid_Arx = new gui::ParamGrid(this);
    AdvColumnGrid_Arx->setObjectName("AdvColumnGrid_Arx");
    AdvColumnGrid_Arx->setAccessibleName("Записи архива");
    AdvColumnGrid_Arx->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headings;
    for (int column = 0; column < kArchiveColumnCount; ++column) {
        // The analog column headings depend on types_; ShowAnalogHeadings rewrites them after each
        // read fetches the input types.
        headings << ToQString(ArchiveHeading(column, types_));
    }
    AdvColumnGrid_Arx->SetHeadings(headings);
    for (int column = 0; column < kArchiveColumnCount; ++column) {
        AdvColumnGrid_Arx->SetColumnReadOnly(column, true);
        // The notes column keeps the default alignment.
        if (column != kArchiveNotesColumn) {
            AdvColumnGrid_Arx->SetColumnAlignment(column, Qt::AlignHCenter);
        }
        AdvColumnGrid_Arx->setColumnWidth(column, kColumnWidths[column]);
    }
    AdvColumnGrid_Arx->SetHeadingHeight(kHeadingHeight);
    AdvColumnGrid_Arx->SetHeadingWordWrap(true);
    AdvColumnGrid_Arx->ResetRows();

    // Only the end date is watched; the start's allowed range is always derived from the end.
    connect(AdvDateTimePickerArx_End, &QDateEdit::dateChanged, this,
            [this] { AdvDateTimePickerArx_EndChange(); });
    connect(AdvGlowButton_ReadArx, &QPushButton::clicked, this,
            [this] { AdvGlowButton_ReadArxClick(); });
    connect(AdvGlowButton_ExportExcel, &QPushButton::clicked, this,
            [this] { AdvGlowButton_ExportExcelClick(); });
    // toggled fires both when History is checked and when it is unchecked, so one connection
    // covers every change of source.
    connect(RadioButton_ArxHistory, &QRadioButton::toggled, this,
            [this] { ArchiveSourceChange(); });
    connect(Button_ShowHistory, &QPushButton::clicked, this, [this] { Button_ShowHistoryClick(); });
    // Another controller picked: its records of the same range at once.
    connect(List_ArxController, &QListWidget::currentRowChanged, this,
            [this] { Button_ShowHistoryClick(); });
    connect(Button_CatchUp, &QPushButton::clicked, this, [this] { Button_CatchUpClick(); });
    connect(Button_PushHistory, &QPushButton::clicked, this, [this] { Button_PushHistoryClick(); });
    connect(Button_PullHistory, &QPushButton::clicked, this, [this] { Button_PullHistoryClick(); });
    connect(Button_Site, &QPushButton::clicked, this, [this] { Button_SiteClick(); });
    connect(List_ArxController, &QListWidget::itemDoubleClicked, this,
            [this] { Button_SiteClick(); });

    auto* controls = new QHBoxLayout;
    controls->addWidget(GroupBox_ArxSource);
    controls->addWidget(GroupBox_Arx);
    auto* controllers = new QVBoxLayout;
    controllers->addWidget(Label_ArxController);
    controllers->addWidget(List_ArxController, 1);
    controllers->addWidget(Button_Site, 0, Qt::AlignLeft);
    controls->addLayout(controllers);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button_ShowHistory);
    buttons->addWidget(Button_CatchUp);
    controls->addLayout(buttons);
    auto* company = new QVBoxLayout;
    company->addStretch(1);
    company->addWidget(Button_PushHistory);
    company->addWidget(Button_PullHistory);
    controls->addLayout(company);
    controls->addWidget(AdvGlowButton_ReadArx, 0, Qt::AlignBottom);
    controls->addWidget(AdvProgressBarArx, 1, Qt::AlignBottom);
    controls->addStretch(0);
    controls->addWidget(AdvGlowButton_ExportExcel, 0, Qt::AlignBottom);
    // The grid must be the first item here: AttachArchiveHistoryPanels takes item 0 out and wraps
    // it in a splitter.
    GridLayout_Arx = new QVBoxLayout;
    GridLayout_Arx->addWidget(AdvColumnGrid_Arx);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->addLayout(controls);
    page->addWidget(Label_ArxStatus);
    page->addLayout(GridLayout_Arx, 1);
    // A zero-interval single-shot timer posts each step to the event loop; RunJobStep restarts it
    // after each step until the job is done.
    Timer_ArchiveStep = new QTimer(this);
    Timer_ArchiveStep->setObjectName("Timer_ArchiveStep");
    Timer_ArchiveStep->setSingleShot(true);
    Timer_ArchiveStep->setInterval(0);
    connect(Timer_ArchiveStep, &QTimer::timeout, this, [this] { RunJobStep(); });
    Timer_TransferStep = new QTimer(this);
    Timer_TransferStep->setObjectName("Timer_TransferStep");
    Timer_TransferStep->setSingleShot(true);
    Timer_TransferStep->setInterval(0);
    connect(Timer_TransferStep, &QTimer::timeout, this, [this] { RunTransferStep(); });
    // The plot is attached before the panels, which then take over whatever the first item of
    // GridLayout_Arx holds.
    TrendPlot_Arx = AttachArchivePlot(*this, host_);
    const ArchiveHistoryPanels panels = AttachArchiveHistoryPanels(*this, host_);
    List_ArxEvents = panels.Events;
    Panel_ArxSnapshots = panels.Snapshots;
    // Runs after the panels are connected, so the ControlsApplied it emits sets their visibility
    // at once.
    ApplyControls();
}

ArchivePage::~ArchivePage() {
    // A read still running ends as stopped; nothing more is shown.
    closing_ = true;
    // Cancel and Finish are called directly rather than through FinishJob: no widget is updated,
    // the outcome is dropped, and ReadEnded is not emitted.
    if (job_) {
        job_->Cancel();
        job_->Finish();
    }
}

void ArchivePage::PrepareAtStart() {
    AdvColumnGrid_Arx->ResetRows();
    records_.clear();
    LoadPageGridWidths(*AdvColumnGrid_Arx);
    AdvGlowButton_ExportExcel->setText(kExportCaption);
    // Row 0 holds the headings; ShowAnalogHeadings writes there too.
    AdvColumnGrid_Arx->SetCellText(0, 0, ToQString(ArchiveHeading(0, types_)));
    const QDate today = CurrentTime().date();
    {
        // The date is set with signals blocked and the change handler is called once below, so the
        // start range is recomputed even when today was already the end date and dateChanged would
        // not fire.
        const QSignalBlocker quiet(AdvDateTimePickerArx_End);
        AdvDateTimePickerArx_End->setMaximumDate(today);
        AdvDateTimePickerArx_End->setDate(today);
    }
    AdvDateTimePickerArx_EndChange();
    ApplyControls();
}

void ArchivePage::PrepareClose() {
    // Widths are saved first; setting closing_ before StopJob keeps FinishRead from opening a
    // message box.
    SavePageGridWidths(*AdvColumnGrid_Arx);
    // A read ends here, before the port closes; nothing more is shown.
    closing_ = true;
    StopJob();
    // A transfer is cancelled and finished here as well, unlike in StopUsingLine.
    if (transfer_) {
        transfer_->Cancel();
        FinishTransfer();
    }
}

void ArchivePage::StopUsingLine() {
    // Only the archive job is stopped; a transfer in progress is left running.
    StopJob();
}

void ArchivePage::ConnectionClosed() {
    // With the serial forgotten and recordsChecked_ cleared, the listed records are no longer tied
    // to a connected controller.
    connectedSerial_.reset();
    recordsChecked_ = false;
    LineStateChanged();
}

void ArchivePage::LineStateChanged() {
    service::ArchivePageState state;
    state.Source = source_;
    state.PagesShown = service::CommandsOf(host_.Session().State()).PagesShown;
    // When the current source cannot be shown, History is checked; its toggled signal runs
    // ArchiveSourceChange before the lines below.
    if (service::SourceShown(state) != source_) {
        RadioButton_ArxHistory->setChecked(true); // lists the history
        // Listed for want of the configuration pages, not picked by the user:
        // it leaves the page like a read's records when another controller
        // is connected.
        recordsSerial_ = listedSerial_;
    }
    ApplyControls();
    CheckRecordsAgainstConnectedController();
}

void ArchivePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reapplied so the controls reflect the session and settings as they are when the page
    // appears.
    ApplyControls();
}

void ArchivePage::AdvDateTimePickerArx_EndChange() {
    // The history range is bounded only so the start stays on or before the end.
    if (source_ == service::ArchiveSource::History) {
        // Any range, the start not after the end.
        AdvDateTimePickerArx_Start->setMaximumDate(AdvDateTimePickerArx_End->date());
        return;
    }
    const QDate end = AdvDateTimePickerArx_End->date();
    // Both bounds are cleared first so the new maximum cannot clash with a minimum left over from
    // an earlier end date.
    AdvDateTimePickerArx_Start->clearMinimumDate();
    AdvDateTimePickerArx_Start->clearMaximumDate();
    AdvDateTimePickerArx_Start->setMaximumDate(end);
    AdvDateTimePickerArx_Start->setMinimumDate(end.addDays(-service::kArchiveMaxDaysBack));
    // Changing the end moves the start to the earliest date allowed, which gives the longest range
    // the device read accepts.
    AdvDateTimePickerArx_Start->setDate(AdvDateTimePickerArx_Start->minimumDate());
}

void ArchivePage::ApplyControls() {
    service::ArchivePageState state;
    state.Source = source_;
    state.Connected = host_.Session().Connected();
    state.LineHeld = host_.Session().Busy();
    state.ServerSet = !host_.CurrentSettings().CompanyHistory.isEmpty();
    // Transferring is set only while a transfer object exists; otherwise it keeps its default.
    if (transfer_) {
        state.Transferring = transferDirection_;
    }
    // Whether the history has data is judged by the controller list having any entry.
    state.HistoryHasData = List_ArxController->count() > 0;
    state.PagesShown = service::CommandsOf(host_.Session().State()).PagesShown;
    const service::ArchivePageControls c = service::ControlsOf(state);
    GroupBox_ArxSource->setEnabled(c.SourceEnabled);
    RadioButton_ArxDevice->setVisible(c.DeviceSourceShown);
    AdvDateTimePickerArx_Start->setEnabled(c.DatesEnabled);
    AdvDateTimePickerArx_End->setEnabled(c.DatesEnabled);
    AdvGlowButton_ReadArx->setVisible(c.ReadShown);
    AdvGlowButton_ReadArx->setEnabled(c.ReadEnabled);
    Label_ArxController->setVisible(c.ControllerShown);
    List_ArxController->setVisible(c.ControllerShown);
    List_ArxController->setEnabled(c.ControllerEnabled);
    Button_Site->setVisible(c.ControllerShown);
    Button_Site->setEnabled(c.ControllerEnabled);
    Button_ShowHistory->setVisible(c.ShowShown);
    Button_ShowHistory->setEnabled(c.ShowEnabled);
    Button_CatchUp->setVisible(c.CatchUpShown);
    Button_CatchUp->setEnabled(c.CatchUpEnabled);
    Label_ArxStatus->setVisible(c.StatusShown);
    Button_PushHistory->setVisible(c.TransferShown);
    Button_PushHistory->setEnabled(c.PushEnabled);
    Button_PullHistory->setVisible(c.TransferShown);
    Button_PullHistory->setEnabled(c.PullEnabled);
    emit ControlsApplied();
}

void ArchivePage::ShowReading(bool reading) {
    // Only the button that started the job toggles between its own caption and Отмена.
    if (catchingUp_) {
        Button_CatchUp->setText(reading ? kCancelCaption : kCatchUpCaption);
        Button_CatchUp->setToolTip(reading ? kCancelHint : kCatchUpHint);
    } else {
        AdvGlowButton_ReadArx->setText(reading ? kCancelCaption : kReadCaption);
        AdvGlowButton_ReadArx->setToolTip(reading ? kCancelHint : kReadHint);
    }
    ApplyControls();
}

void ArchivePage::AdvGlowButton_ReadArxClick() {
    // While a read runs, the same button cancels it.
    if (Reading()) {
        StopJob();
        return;
    }
    host_.PostProgress(device::progress::ReadArchiveStart, 0);
    AdvColumnGrid_Arx->ResetRows();
    records_.clear();
    recordScales_.clear();
    // Both serials are cleared, so until FinishRead sets them, the grid's records belong to no
    // controller.
    listedSerial_.reset();
    recordsSerial_.reset();
    service::ArchiveJobRequest request;
    request.Windows = {
        {DateOf(AdvDateTimePickerArx_Start->date()), DateOf(AdvDateTimePickerArx_End->date())}};
    request.Now = CivilOf(CurrentTime());
    // History() returns nullptr after reporting its fault, so a store that fails to open leaves
    // the read running without storing.
    if (host_.CurrentSettings().StoreArchive) {
        request.History = History();
    }
    // The input types are fetched before the headings are redrawn, and every row of this read is
    // formatted with them.
    types_ = host_.Model().GetAnalogInputTypes();
    ShowAnalogHeadings();
    StartJob(std::move(request), false);
}

hours::HourSpan ArchivePage::ChosenHours() const {
    return service::HoursOfDays(DateOf(AdvDateTimePickerArx_Start->date()),
                                DateOf(AdvDateTimePickerArx_End->date()), CivilOf(CurrentTime()));
}

void ArchivePage::AdvGlowButton_ExportExcelClick() {
    host_.ExportArchive(records_, types_, ListedSerialText());
}

std::string ArchivePage::ListedSerialText() const {
    // With nothing listed from the history, the serial number of the device model is used.
    return catalogue::SerialNumberText(
        listedSerial_.value_or(host_.Model().ParamDevice.SerialNumber));
}

void ArchivePage::ShowAnalogHeadings() {
    for (int column = kArchiveFirstAnalogColumn; column < kArchiveNotesColumn; ++column) {
        AdvColumnGrid_Arx->SetCellText(0, column, ToQString(ArchiveHeading(column, types_)));
    }
}

void ArchivePage::ReportHistoryError(const std::string& text) {
    const QString shown = ToQString(text);
    host_.LogMessage(shown);
    // The log and the status line always get the text; the message box is skipped while the page
    // is closing.
    Label_ArxStatus->setText(shown); // what "История" cannot show, and why
    if (closing_) {
        return;
    }
    gui::MessageRequest box;
    box.Caption = kHistoryErrorCaption;
    box.Text = shown;
    box.Icon = gui::PromptIcon::Warning;
    box.Topmost = true;
    box.Owner = window();
    gui::CurrentPrompt().Message(box);
}

history::ArchiveHistory* ArchivePage::History() {
    service::HistoryStore& store = host_.History();
    // A null result has already been reported through ReportHistoryError, so callers only need to
    // skip storing.
    history::ArchiveHistory* history = store.Open();
    if (history == nullptr) {
        ReportHistoryError(store.Fault());
    }
    return history;
}

// --- the archive job -----------------------------------------------------------------

void ArchivePage::StartJob(service::ArchiveJobRequest request, bool catchUp) {
    catchingUp_ = catchUp;
    // The page is the job's observer and receives StoringBegun and NotStored through it.
    service::ArchiveJobObserver* observer = this;
    job_ = std::make_unique<service::ArchiveJob>(host_.Session(), std::move(request), observer);
    rangeShown_ = false;
    AdvGlowButton_ExportExcel->hide();
    // A range of 0 to 0 shows a busy bar until the job knows how many reads it needs.
    AdvProgressBarArx->setRange(0, 0);
    ShowReading(true);
    // The grid repaints at most every kRepaintInterval while the job runs,
    // since painting it costs more than listing a row.
    AdvColumnGrid_Arx->setUpdatesEnabled(false);
    lastPaint_ = QDateTime::currentMSecsSinceEpoch();
    Timer_ArchiveStep->start();
}

void ArchivePage::RunJobStep() {
    if (!job_) {
        return;
    }
    const std::optional<service::ArchiveStep> step = job_->Step();
    // Runs once per job, on the first step where hours are being read; a catch-up posts its start
    // progress only here, while a read already posted it on the click.
    if (job_->ReadingHours() && !rangeShown_) {
        rangeShown_ = true;
        if (catchingUp_) {
            host_.PostProgress(device::progress::ReadArchiveStart, 0);
        }
        // Values run from 0 to TotalReads() - 1: with 24 reads the bar spans 0 to 23, and after
        // the first read its value is 0.
        AdvProgressBarArx->setRange(0, std::max(0, job_->TotalReads() - 1));
        AdvProgressBarArx->setValue(0);
        AdvProgressBarArx->show();
    }
    if (step) {
        // Records found during a catch-up are not added to the grid.
        if (step->Found && !catchingUp_) {
            AddRecordRow(step->Record, types_);
        }
        AdvProgressBarArx->setValue(job_->ReadsDone() - 1);
    }
    if (job_->Done()) {
        FinishJob();
        return;
    }
    // The window repaints and a cancel click arrives between two steps,
    // never inside a driver call.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Painting is enabled only when at least kRepaintInterval has passed: with steps at 100, 200
    // and 260 ms after a paint, the first two stay hidden, and the third paints and resets
    // lastPaint_.
    AdvColumnGrid_Arx->setUpdatesEnabled(now - lastPaint_ >= kRepaintInterval);
    if (AdvColumnGrid_Arx->updatesEnabled()) {
        lastPaint_ = now;
    }
    Timer_ArchiveStep->start();
}

void ArchivePage::StopJob() {
    if (job_) {
        job_->Cancel();
        // The job finishes immediately rather than at the next timer step.
        FinishJob();
    }
}

void ArchivePage::FinishJob() {
    // The timer stops first so no queued step runs after the job is gone.
    Timer_ArchiveStep->stop();
    const service::ArchiveJobOutcome outcome = job_->Finish();
    job_.reset();
    AdvColumnGrid_Arx->setUpdatesEnabled(true);
    AdvProgressBarArx->hide();
    // ShowReading runs while catchingUp_ still holds, so the button that started the job gets its
    // caption back.
    ShowReading(false);
    // The flag is cleared before the finish handler runs, and its old value decides which handler
    // that is.
    const bool catchUp = std::exchange(catchingUp_, false);
    if (catchUp) {
        FinishCatchUp(outcome);
    } else {
        FinishRead(outcome);
    }
    emit ReadEnded();
}

void ArchivePage::FinishRead(const service::ArchiveJobOutcome& outcome) {
    // A serial is taken from the outcome only when the read was stored and the controller's
    // identity is known.
    if (outcome.Stored && outcome.Identity) {
        listedSerial_ = outcome.Identity->SerialNumber;
        connectedSerial_ = outcome.Identity->SerialNumber;
    }
    // The records are the connected controller's, as far as it is known.
    recordsSerial_ = connectedSerial_;
    // Without a known connected serial, the session's controller serial is used, if it has one.
    if (!recordsSerial_) {
        if (const auto serial = host_.Session().ControllerSerial()) {
            recordsSerial_ = *serial;
        }
    }
    recordsChecked_ = recordsSerial_.has_value();
    const bool failed = outcome.Failed();
    // Three rows or more means records were inserted before the trailing empty row; that row is
    // dropped and export is offered.
    if (AdvColumnGrid_Arx->rowCount() >= 3) {
        AdvColumnGrid_Arx->RemoveTrailingEmptyRow();
        AdvGlowButton_ExportExcel->show();
    } else if (!failed && !closing_) {
        gui::MessageRequest box;
        box.Caption = kNothingFoundCaption;
        box.Text = ToQString(kNoArchiveRecordsText);
        box.Icon = gui::PromptIcon::Warning;
        box.Topmost = true;
        box.Owner = window();
        gui::CurrentPrompt().Message(box);
    }
    ReportStoring(outcome);
    if (outcome.PortError) {
        host_.ReportPortError(*outcome.PortError);
    }
    host_.PostProgress(device::progress::ReadArchiveDone, device::OutcomeParam(!failed));
    host_.PostProgress(device::progress::Idle, 0);
}

void ArchivePage::ReportStoring(const service::ArchiveJobOutcome& outcome) {
    // A history fault is reported instead of the stored message, never both.
    if (outcome.HistoryFault) {
        ReportHistoryError(*outcome.HistoryFault);
    } else if (outcome.Stored) {
        host_.LogMessage(ToQString(catalogue::StoredText(outcome.Location, outcome.NewHours)));
    }
}

void ArchivePage::StoringBegun(const std::string& location) {
    host_.LogMessage(ToQString(catalogue::StoringText(location)));
}

void ArchivePage::NotStored(const std::string& why) {
    host_.LogMessage(ToQString(catalogue::StoringSkippedText(why)));
}

void ArchivePage::AddRecordRow(const device::TArxRecord& record, const device::AnalogTypes& types,
                               bool announced) {
    const auto texts = ArchiveRecordTexts(record, types, gui::DecimalSeparator(), "\n");
    gui::ParamGrid& grid = *AdvColumnGrid_Arx;
    QStringList cells;
    cells.reserve(kArchiveColumnCount);
    // The row number is rowCount() - 1 before the insert, so the heading and trailing rows are not
    // counted.
    cells << QString::number(grid.rowCount() - 1);
    for (const std::string& text : texts) {
        cells << ToQString(text);
    }
    const int row = grid.InsertRowBeforeTrailing(cells, host_.MeasuredTextHeight());
    // The last text is the notes column; a record with notes gets a tooltip, a taller row and the
    // highlight colour.
    if (!texts.back().empty()) {
        QTableWidgetItem* notes = grid.item(row, kArchiveNotesColumn);
        notes->setToolTip(notes->text()); // a long note is cut at the column's end
        const QFontMetrics metrics(notes->font());
        // The height is measured in a 10000-pixel box so the note's own line breaks decide it; the
        // row grows to that height plus 5 and never shrinks.
        const int height =
            metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft, notes->text()).height();
        if (grid.rowHeight(row) < height + 5) {
            grid.setRowHeight(row, height + 5);
        }
        for (int column = 0; column < kArchiveColumnCount; ++column) {
            grid.item(row, column)->setBackground(kEventRowColour);
        }
    }
    // records_ grows in step with the grid's rows and is what export receives.
    records_.push_back(record);
    // RecordListed is emitted only when the caller asks, with the row the record landed in.
    if (announced) {
        emit RecordListed(record, row);
    }
}

} // namespace kt41::pages
