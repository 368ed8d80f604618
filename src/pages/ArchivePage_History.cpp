// The archive page's "История" source and "Дочитать с прибора": what it
// shows and reads of the archive history.
#include "ArchiveDates.h"
#include "ArchivePage.h"
#include "catalogue/HistoryTexts.h"
#include "device/ProgressCodes.h"
#include "device/TKT41.h"
#include "gui/GridEditing.h"
#include "gui/ParamGrid.h"
#include "gui/Prompt.h"
#include "service/ArchiveHours.h"
#include "service/CatchUpPlan.h"
#include "service/HistorySourceRules.h"
#include "service/HistoryStore.h"
#include "service/OpenArchiveHistory.h"
#include "service/Session.h"
#include "service/StoredListing.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

namespace kt41::pages {

using gui::ToQString;

namespace {

// The controller list shows so many entries at most before it scrolls.
constexpr int kControllerRowsShown = 4;

} // namespace

// --- "История" ----------------------------------------------------------------------

void ArchivePage::ArchiveSourceChange() {
    const auto source = RadioButton_ArxHistory->isChecked() ? service::ArchiveSource::History
                                                            : service::ArchiveSource::Device;
    if (source == source_) {
        return;
    }
    source_ = source;
    if (source_ == service::ArchiveSource::Device) {
        // Going back to "Прибор", the end-date handler narrows the start date's range to [end - 7,
        // end] again and moves the start to end - 7, so a range picked for the history never
        // reaches a device read.
        AdvDateTimePickerArx_EndChange(); // eight days at most again
        ApplyControls();
        return;
    }
    // The history keeps records over any range, so the start date loses its lower bound and is
    // held only at or before the end date.
    AdvDateTimePickerArx_Start->clearMinimumDate();
    AdvDateTimePickerArx_Start->setMaximumDate(AdvDateTimePickerArx_End->date());
    RefreshControllers();
    ApplyControls();
    // With no store yet the empty listing is shown at once; when the history cannot be opened for
    // listing, nothing is listed and the grid keeps what it had.
    if (NoStoreYet() || host_.History().OpenToList() != nullptr) { // else the status says why
        Button_ShowHistoryClick();
    }
}

// Reads back the serial that RefreshControllers stored under Qt::UserRole of each entry; nothing
// picked, or an empty list, gives nullopt.
std::optional<std::uint32_t> ArchivePage::PickedController() const {
    const QListWidgetItem* item = List_ArxController->currentItem();
    if (item == nullptr) {
        return std::nullopt;
    }
    return std::uint32_t(item->data(Qt::UserRole).toUInt());
}

std::optional<std::uint32_t> ArchivePage::ConnectedSerial() {
    service::Session& session = host_.Session();
    if (!session.Connected()) {
        return std::nullopt;
    }
    // The identity is asked for only while no serial is remembered, so at most one exchange per
    // connection succeeds; a catch-up's plan callback also fills it.
    if (!connectedSerial_) {
        // Not the model's number: it may hold a configuration loaded from a
        // file, even after a read. The controller says who it is.
        // A failing line: the next exchange that needs it reports it.
        session.QuietExchange([&] {
            // A failed identity read leaves connectedSerial_ empty, so the next call asks the
            // controller again.
            if (auto identity = session.ReadControllerIdentity()) {
                connectedSerial_ = identity->SerialNumber;
            }
        });
    }
    return connectedSerial_;
}

history::ArchiveHistory* ArchivePage::ListingStore() {
    service::HistoryStore& store = host_.History();
    // A null store means the history could not be opened; its fault is shown and the caller gets
    // null.
    history::ArchiveHistory* history = store.OpenToList();
    if (history == nullptr) {
        ReportHistoryError(store.Fault());
    }
    return history;
}

bool ArchivePage::NoStoreYet() const {
    // Looking is no reason to make a store.
    return !service::StoreExists(host_.History().Where());
}

// The list's signals are blocked, so changing the current row here lists nothing.
bool ArchivePage::PickController(std::optional<std::uint32_t> serial) {
    const QSignalBlocker quiet(List_ArxController);
    // Default: the first entry, or no current row (-1) when the list is empty; with no serial the
    // loop is skipped and false comes back.
    int row = List_ArxController->count() > 0 ? 0 : -1;
    bool found = false;
    for (int i = 0; serial && i < List_ArxController->count(); ++i) {
        if (List_ArxController->item(i)->data(Qt::UserRole).toUInt() == *serial) {
            row = i;
            found = true;
        }
    }
    List_ArxController->setCurrentRow(row);
    return found;
}

void ArchivePage::FitControllerList() {
    // As wide as its longest entry, and as high as its entries up to a few:
    // more scroll.
    QListWidget& list = *List_ArxController;
    const int frame = 2 * list.frameWidth();
    int width = 0;
    for (int i = 0; i < list.count(); ++i) {
        width = std::max(width, list.sizeHintForColumn(0));
    }
    // Between two and kControllerRowsShown rows tall: one entry still takes two rows, seven
    // entries take four and scroll.
    const int rows = std::clamp(list.count(), 2, kControllerRowsShown);
    const int rowHeight = std::max(list.sizeHintForRow(0), list.fontMetrics().height() + 2);
    // The width is at least that of 26 zero digits, plus both frames and a vertical scroll bar's
    // width, so the width stays the same whether the bar shows or not.
    list.setFixedWidth(std::max(width, list.fontMetrics().horizontalAdvance(QString(26, '0'))) +
                       frame + list.verticalScrollBar()->sizeHint().width());
    list.setFixedHeight(rows * rowHeight + frame);
}

void ArchivePage::RefreshControllers() {
    // The connected controller wins over the earlier pick, and it must be taken before the list is
    // cleared, because clearing drops the current item.
    std::optional<std::uint32_t> keep = ConnectedSerial();
    if (!keep) {
        keep = PickedController();
    }
    const QSignalBlocker quiet(List_ArxController);
    List_ArxController->clear();
    if (NoStoreYet()) {
        FitControllerList();
        return;
    }
    service::HistoryStore& store = host_.History();
    const auto controllers = store.List(
        [](history::ArchiveHistory& history) { return service::ControllersWithSites(history); });
    if (!controllers) {
        ReportHistoryError(store.Fault());
        return;
    }
    for (const service::KnownController& controller : *controllers) {
        // LastSeen is seconds since the epoch; its local calendar date is what the entry text
        // shows.
        const QDate seen =
            QDateTime::fromSecsSinceEpoch(controller.Summary.LastSeen).toLocalTime().date();
        const std::string text =
            service::ControllerListEntry(controller, seen.year(), seen.month(), seen.day());
        auto* item = new QListWidgetItem(ToQString(text), List_ArxController);
        item->setData(Qt::UserRole, QVariant(uint(controller.Summary.Identity.Serial)));
        item->setToolTip(item->text());
    }
    PickController(keep);
    FitControllerList();
}

void ArchivePage::Button_ShowHistoryClick() {
    const std::optional<std::uint32_t> serial = PickedController();
    // No controller is picked: when the history is empty, or opens for listing but has no
    // controllers, the page is cleared to the empty-history text. ListingStore is tried only when
    // a store exists; if it fails, its fault was already shown.
    if (!serial && (NoStoreYet() || ListingStore() != nullptr)) {
        AdvColumnGrid_Arx->ResetRows();
        records_.clear();
        recordScales_.clear();
        listedSerial_.reset();
        AdvGlowButton_ExportExcel->hide();
        Label_ArxStatus->setText(ToQString(catalogue::EmptyHistoryText()));
        emit RecordsShown();
        return;
    }
    if (!serial) {
        return;
    }
    ListHistory(*serial, ChosenHours());
}

void ArchivePage::ListHistory(std::uint32_t serial, hours::HourSpan hours) {
    service::HistoryStore& store = host_.History();
    // store.List runs the lambda on the history and gives an empty result on failure, whose text
    // store.Fault() then holds.
    const auto stored = store.List([&](history::ArchiveHistory& history) {
        return service::ListStoredRecords(history, serial, hours);
    });
    if (!stored) {
        ReportHistoryError(store.Fault());
        return;
    }
    const service::StoredListing& listing = *stored;
    AdvColumnGrid_Arx->ResetRows();
    records_.clear();
    recordScales_.clear();
    listedSerial_ = serial;
    // With recordsSerial_ empty, ForgetRecordsOfAnotherController leaves this listing on the page
    // even when another controller connects.
    recordsSerial_.reset(); // a listing the user picked stays
    types_ = listing.HeadingTypes(host_.Model().GetAnalogInputTypes());
    ShowAnalogHeadings();
    // Rows are added with painting off and unannounced, so a long listing repaints once and emits
    // a single RecordsShown at the end rather than one RecordListed per row.
    AdvColumnGrid_Arx->setUpdatesEnabled(false);
    for (std::size_t i = 0; i < listing.Records.size(); ++i) {
        AddRecordRow(listing.Records[i], listing.Types[i], false);
        // Scaled by what was stored with it; unknown: in its own units.
        recordScales_.push_back(listing.FullScales[i].value_or(history::FullScales{}));
    }
    AdvColumnGrid_Arx->setUpdatesEnabled(true);
    // AddRecordRow inserts before the trailing empty row; that row is dropped only when there are
    // at least three rows.
    if (AdvColumnGrid_Arx->rowCount() >= 3) {
        AdvColumnGrid_Arx->RemoveTrailingEmptyRow();
    }
    AdvGlowButton_ExportExcel->setVisible(!records_.empty());
    Label_ArxStatus->setText(ToQString(catalogue::HistoryStatusText(
        {int(listing.Records.size()), listing.NoRecordHours, listing.NeverRead})));
    emit RecordsShown();
}

// --- "Дочитать с прибора" ------------------------------------------------------------

void ArchivePage::Button_CatchUpClick() {
    // The same button cancels a running catch-up; StopJob ends it between two steps, and the hours
    // already stored stay in the history.
    if (Reading()) {
        StopJob(); // the hours read so far stay stored
        return;
    }
    if (!host_.Session().Connected()) {
        return;
    }
    history::ArchiveHistory* history = History();
    if (history == nullptr) {
        return;
    }
    service::ArchiveJobRequest request;
    request.Now = CivilOf(CurrentTime());
    request.History = history;
    // OnlyStored: the hours are kept in the history and not listed row by row in the grid.
    request.OnlyStored = true; // filling the history is all it is for
    // The job calls this once the controller has told its serial and its newest stored hour;
    // remembering the serial saves ConnectedSerial another identity exchange, and the returned
    // plan is what the job then reads.
    request.Plan = [this, now = request.Now](history::SerialNumber serial,
                                             std::optional<hours::HourNumber> newest) {
        connectedSerial_ = serial;
        return AskCatchUpPlan(newest, now);
    };
    StartJob(std::move(request), true);
}

std::optional<service::CatchUpPlan>
ArchivePage::AskCatchUpPlan(std::optional<hours::HourNumber> newest,
                            const driver::CivilDateTime& now) {
    // The same window as a device read: kArchiveMaxDaysBack days back plus the end day.
    constexpr int kWindowDays = service::kArchiveMaxDaysBack + 1;
    service::CatchUpPlan plan(newest, now);
    if (plan.NeedsLimit()) {
        // Nothing stored of this controller yet: the page's usual eight days.
        return service::CatchUpPlan(newest, now, kWindowDays);
    }
    // No question when nothing is missing or the gap fits in one window: every missing hour is
    // read.
    if (plan.UpToDate() || plan.DaysToRead() <= kWindowDays) {
        return plan;
    }
    // The question names the missing days (or the days to read), the first missing hour, newest +
    // 1, and a time estimate at the port's baud rate.
    const catalogue::CatchUpQuestion question =
        catalogue::CatchUpQuestionOf(plan.MissingDays().value_or(plan.DaysToRead()), *newest + 1,
                                     plan.EstimatedSeconds(host_.Session().Port().BaudRate));
    gui::MessageRequest box;
    box.Caption = ToQString(question.Caption);
    box.Text = ToQString(question.Text);
    box.Icon = gui::PromptIcon::Question;
    box.Buttons = {gui::PromptButton::Yes, gui::PromptButton::No, gui::PromptButton::Cancel};
    box.Owner = window();
    // Yes reads only the last window, No reads the whole gap, and Cancel or a closed box returns
    // nullopt.
    switch (gui::CurrentPrompt().Message(box)) {
    case gui::PromptButton::Yes:
        return service::CatchUpPlan(newest, now, kWindowDays);
    case gui::PromptButton::No:
        return plan;
    default:
        return std::nullopt;
    }
}

void ArchivePage::FinishCatchUp(const service::ArchiveJobOutcome& outcome) {
    switch (outcome.Start) {
    // Without the controller's identity the stored records could not be matched to a controller,
    // so nothing is read: the line's error, or else a log line, says why.
    case service::ArchiveJobStart::IdentityNotRead:
        if (outcome.PortError) {
            host_.ReportPortError(*outcome.PortError);
        } else {
            host_.LogMessage(ToQString(catalogue::CatchUpWithoutIdentityText()));
        }
        return;
    case service::ArchiveJobStart::StoreRefused:
        // Reading what the history cannot keep would be for nothing.
        ReportHistoryError(outcome.HistoryFault.value_or(std::string()));
        return;
    case service::ArchiveJobStart::Declined:
    case service::ArchiveJobStart::InputTypesNotRead:
        return;
    // Nothing to read; the picker is refreshed anyway, since the identity read may have shown a
    // controller it does not list yet.
    case service::ArchiveJobStart::UpToDate:
        host_.LogMessage(ToQString(catalogue::UpToDateText()));
        RefreshControllers();
        ApplyControls();
        return;
    case service::ArchiveJobStart::Reading:
        break;
    }
    if (!outcome.Identity) {
        // The line failed before the controller told its identity.
        if (outcome.PortError) {
            host_.ReportPortError(*outcome.PortError);
        }
        return;
    }
    // Storing is reported first, so the log's count of new hours stands before any line failure
    // that cut the read short.
    ReportStoring(outcome);
    if (outcome.PortError) {
        host_.ReportPortError(*outcome.PortError);
    }
    // rangeShown_ is set only once hours began to be read; a catch-up stopped before then posts no
    // progress and changes no dates.
    if (!rangeShown_) {
        return; // stopped before the hours: nothing was read
    }
    // Done, with success or failure, then idle, which returns the progress display to rest.
    host_.PostProgress(device::progress::ReadArchiveDone, device::OutcomeParam(!outcome.Failed()));
    host_.PostProgress(device::progress::Idle, 0);
    // While closing, or with no window read, the dates and the listing stay as they were.
    if (closing_ || outcome.Windows.empty()) {
        return;
    }
    // The hours read, as the history now holds them.
    const driver::CivilDateTime now = CivilOf(CurrentTime());
    // The dates then span from the start of the first window read to today, so the listing shows
    // exactly what the catch-up added.
    const QDate first = QDateOf(outcome.Windows.front().From);
    const QDate last = CurrentTime().date();
    AdvDateTimePickerArx_End->setDate(last);
    AdvDateTimePickerArx_Start->setDate(first);
    RefreshControllers();
    ApplyControls();
    const std::uint32_t serial = outcome.Identity->SerialNumber;
    // Lists only if the refreshed picker holds the controller; its hours run from the first day up
    // to the present hour.
    if (PickController(serial)) {
        ListHistory(serial, service::HoursOfDays(DateOf(first), DateOf(last), now));
    }
}

} // namespace kt41::pages
