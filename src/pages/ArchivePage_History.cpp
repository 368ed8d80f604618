// The archive page's "Журнал" source and "Дочитать с прибора": what it
// shows and reads of the archive history.
#include "ArchiveDates.h"
#include "ArchivePage.h"
#include "catalogue/HistoryTexts.h"
#include "device/ProgressCodes.h"
#include "device/TKT41.h"
#include "gui/GridEditing.h"
#include "gui/ParamGrid.h"
#include "gui/Prompt.h"
#include "history/ArchiveHistory.h"
#include "history/HistoryError.h"
#include "service/ArchiveHours.h"
#include "service/CatchUpPlan.h"
#include "service/Session.h"
#include "service/StoredArchiveRead.h"
#include "service/StoredListing.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace kt41::pages {

using gui::ToQString;

// --- "Журнал" ----------------------------------------------------------------------

void ArchivePage::ArchiveSourceChange() {
    const auto source = RadioButton_ArxHistory->isChecked() ? service::ArchiveSource::History
                                                            : service::ArchiveSource::Device;
    if (source == source_) {
        return;
    }
    source_ = source;
    if (source_ == service::ArchiveSource::Device) {
        AdvDateTimePickerArx_EndChange(); // eight days at most again
        ApplyControls();
        return;
    }
    AdvDateTimePickerArx_Start->clearMinimumDate();
    AdvDateTimePickerArx_Start->setMaximumDate(AdvDateTimePickerArx_End->date());
    RefreshControllers();
    ApplyControls();
    if (history_) { // else the status line says why not
        Button_ShowHistoryClick();
    }
}

std::optional<std::uint32_t> ArchivePage::PickedController() const {
    const QVariant data = ComboBox_ArxController->currentData();
    if (!data.isValid()) {
        return std::nullopt;
    }
    return std::uint32_t(data.toUInt());
}

std::optional<std::uint32_t> ArchivePage::ConnectedSerial() {
    service::Session& session = host_.Session();
    if (!session.Connected()) {
        return std::nullopt;
    }
    if (!connectedSerial_) {
        // Not the model's number: it may hold a configuration loaded from a
        // file, even after a read. The controller says who it is.
        try {
            if (auto identity = session.ReadControllerIdentity()) {
                connectedSerial_ = identity->SerialNumber;
            }
        } catch (const driver::SerialPortError&) {
            // The next exchange that needs the line reports it.
        }
    }
    return connectedSerial_;
}

void ArchivePage::RefreshControllers() {
    std::optional<std::uint32_t> keep = ConnectedSerial();
    if (!keep) {
        keep = PickedController();
    }
    const QSignalBlocker quiet(ComboBox_ArxController);
    ComboBox_ArxController->clear();
    history::ArchiveHistory* history = History();
    if (history == nullptr) {
        return;
    }
    std::vector<history::ControllerSummary> controllers;
    try {
        controllers = history->Controllers();
    } catch (const history::HistoryError& error) {
        ReportHistoryError(error.what());
        return;
    }
    for (const history::ControllerSummary& controller : controllers) {
        const QDate seen = QDateTime::fromSecsSinceEpoch(controller.LastSeen).toLocalTime().date();
        const service::ArchiveDate date = DateOf(seen);
        const std::string text =
            catalogue::ControllerEntryText(controller.Identity.Serial, controller.Identity.Address,
                                           date.Year, date.Month, date.Day);
        ComboBox_ArxController->addItem(ToQString(text),
                                        QVariant(uint(controller.Identity.Serial)));
    }
    const int index = keep ? ComboBox_ArxController->findData(QVariant(uint(*keep))) : -1;
    ComboBox_ArxController->setCurrentIndex(index >= 0 ? index : 0);
}

void ArchivePage::Button_ShowHistoryClick() {
    const std::optional<std::uint32_t> serial = PickedController();
    if (!serial && History() != nullptr) {
        AdvColumnGrid_Arx->ResetRows();
        records_.clear();
        listedSerial_.reset();
        AdvGlowButton_ExportExcel->hide();
        Label_ArxStatus->setText(ToQString(catalogue::EmptyHistoryText()));
        emit RecordsShown();
        return;
    }
    if (!serial) {
        return;
    }
    ListHistory(*serial, service::HoursOfDays(DateOf(AdvDateTimePickerArx_Start->date()),
                                              DateOf(AdvDateTimePickerArx_End->date()),
                                              CivilOf(CurrentTime())));
}

void ArchivePage::ListHistory(std::uint32_t serial, history::HourSpan hours) {
    history::ArchiveHistory* history = History();
    if (history == nullptr) {
        return;
    }
    service::StoredListing listing;
    try {
        listing = service::ListStoredRecords(*history, serial, hours);
    } catch (const history::HistoryError& error) {
        ReportHistoryError(error.what());
        return;
    }
    AdvColumnGrid_Arx->ResetRows();
    records_.clear();
    listedSerial_ = serial;
    types_ = listing.HeadingTypes(host_.Model().GetAnalogInputTypes());
    ShowAnalogHeadings();
    AdvColumnGrid_Arx->setUpdatesEnabled(false);
    for (std::size_t i = 0; i < listing.Records.size(); ++i) {
        AddRecordRow(listing.Records[i], listing.Types[i], false);
    }
    AdvColumnGrid_Arx->setUpdatesEnabled(true);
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
    if (ReadingFlag) {
        ReadingFlag = false; // the loop ends after the record under way
        ShowReading(false);
        return;
    }
    if (!host_.Session().Connected()) {
        return;
    }
    history::ArchiveHistory* history = History();
    if (history == nullptr) {
        return;
    }
    CatchUp(*history);
}

std::optional<service::CatchUpPlan> ArchivePage::AskCatchUpPlan(history::ArchiveHistory& history,
                                                                history::SerialNumber serial) {
    const driver::CivilDateTime now = CivilOf(CurrentTime());
    std::optional<history::HourNumber> newest;
    try {
        newest = history.NewestRecordHour(serial);
    } catch (const history::HistoryError& error) {
        ReportHistoryError(error.what());
        return std::nullopt;
    }
    constexpr int kWindowDays = service::kArchiveMaxDaysBack + 1;
    service::CatchUpPlan plan(newest, now);
    if (plan.NeedsLimit()) {
        // Nothing stored of this controller yet: the page's usual eight days.
        return service::CatchUpPlan(newest, now, kWindowDays);
    }
    if (plan.UpToDate() || plan.DaysToRead() <= kWindowDays) {
        return plan;
    }
    const catalogue::CatchUpQuestion question =
        catalogue::CatchUpQuestionOf(plan.MissingDays().value_or(plan.DaysToRead()), *newest + 1,
                                     plan.EstimatedSeconds(host_.Session().Port().BaudRate));
    gui::MessageRequest box;
    box.Caption = ToQString(question.Caption);
    box.Text = ToQString(question.Text);
    box.Icon = gui::PromptIcon::Question;
    box.Buttons = {gui::PromptButton::Yes, gui::PromptButton::No, gui::PromptButton::Cancel};
    box.Owner = window();
    switch (gui::CurrentPrompt().Message(box)) {
    case gui::PromptButton::Yes:
        return service::CatchUpPlan(newest, now, kWindowDays);
    case gui::PromptButton::No:
        return plan;
    default:
        return std::nullopt;
    }
}

void ArchivePage::CatchUp(history::ArchiveHistory& history) {
    service::Session& session = host_.Session();
    std::optional<device::TParamDevice> identity;
    try {
        identity = session.ReadControllerIdentity();
    } catch (const driver::SerialPortError& error) {
        host_.ReportPortError(error);
        return;
    }
    if (!identity) {
        host_.LogMessage(ToQString(catalogue::CatchUpWithoutIdentityText()));
        return;
    }
    connectedSerial_ = identity->SerialNumber;
    const std::optional<service::CatchUpPlan> plan =
        AskCatchUpPlan(history, identity->SerialNumber);
    if (!plan) {
        return;
    }
    if (plan->UpToDate()) {
        host_.LogMessage(ToQString(catalogue::UpToDateText()));
        RefreshControllers();
        ApplyControls();
        return;
    }

    std::optional<device::AnalogTypes> controllerTypes;
    try {
        controllerTypes = ControllerInputTypes();
    } catch (const driver::SerialPortError& error) {
        host_.ReportPortError(error);
        return;
    }

    service::StoredArchiveRead stored(history);
    stored.Begin(identity, session.Port().PortName, session.Model().Address, plan->Hours());
    if (!stored.Storing()) {
        // Reading what the history cannot keep would be for nothing.
        ReportHistoryError(stored.TakeFault().value_or(std::string()));
        return;
    }
    if (controllerTypes) {
        stored.UseControllerTypes(*controllerTypes);
    }
    host_.LogMessage(ToQString(catalogue::StoringText(stored.Location())));

    catchingUp_ = true;
    ReadingFlag = true;
    AdvGlowButton_ExportExcel->hide();
    ShowReading(true);
    host_.PostProgress(device::progress::ReadArchiveStart, 0);
    const driver::CivilDateTime now = CivilOf(CurrentTime());
    AdvProgressBarArx->setRange(0, int(plan->Hours().Count()));
    AdvProgressBarArx->setValue(0);
    AdvProgressBarArx->show();
    int done = 0;
    bool failed = false;
    service::ArchiveEnd end = service::ArchiveEnd::Complete;
    std::optional<driver::SerialPortError> portError;
    for (const service::ArchiveWindow& window : plan->Windows()) {
        service::ArchiveReader reader(host_.Model(), window.From, window.To, now);
        end = reader.ReadAll([&](const service::ArchiveStep& step) {
            stored.Store(step);
            AdvProgressBarArx->setValue(++done);
            QCoreApplication::processEvents();
            if (!ReadingFlag) {
                reader.Cancel();
            }
        });
        failed = reader.Failed();
        portError = reader.PortError();
        if (end != service::ArchiveEnd::Complete) {
            break;
        }
    }
    AdvProgressBarArx->hide();
    if (ReadingFlag) {
        ReadingFlag = false;
        ShowReading(false);
    }
    catchingUp_ = false;
    EndStoring(stored, end);
    if (portError) {
        host_.ReportPortError(*portError);
    }
    host_.PostProgress(device::progress::ReadArchiveDone, device::OutcomeParam(!failed));
    host_.PostProgress(device::progress::Idle, 0);
    if (closing_) {
        return;
    }
    // The hours read, as the history now holds them.
    const QDate first = QDateOf(plan->Windows().front().From);
    const QDate last = CurrentTime().date();
    AdvDateTimePickerArx_End->setDate(last);
    AdvDateTimePickerArx_Start->setDate(first);
    RefreshControllers();
    ApplyControls();
    const int index = ComboBox_ArxController->findData(QVariant(uint(identity->SerialNumber)));
    if (index >= 0) {
        ComboBox_ArxController->setCurrentIndex(index);
        ListHistory(identity->SerialNumber, service::HoursOfDays(DateOf(first), DateOf(last), now));
    }
}

} // namespace kt41::pages
