#pragma once

#include "MainWindowPage.h"
#include "PageHost.h"
#include "catalogue/ArchiveTexts.h"
#include "device/Records.h"
#include "hours/Hours.h"
#include "service/ArchiveJob.h"
#include "service/ArchivePageRules.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QVBoxLayout;

namespace kt41::gui {
class ParamGrid;
}

namespace kt41::pages {

class EventEpisodeList;
class SnapshotPanel;
class TrendPlot;

// The page "Архив" (tab 6) with two sources of records.
//
// "Прибор": a range of at most eight calendar days, read hour by hour from the
// newest hour back and listed in AdvColumnGrid_Arx, one row per record found.
// The read is a service::ArchiveJob, which holds the session's line; the page
// runs its steps one at a time from Timer_ArchiveStep, a single-shot timer, so
// the window repaints and the same button's second click ("Отмена") is seen
// between two steps, and never inside an exchange. The row texts are
// catalogue::ArchiveRecordTexts. With storing on (RunTimeSettings::
// StoreArchive) the read is a stored one: the controller's identity first,
// then every hour kept in the archive history as it is listed.
//
// "История": the history's records of a controller over any range, listed by
// the same rows, notes, colours, plot and export as a read's; the status line
// names the hours never read. "Дочитать с прибора" reads the hours after the
// newest stored one from the connected controller, in eight-day windows.
// Which control is usable when is service::ControlsOf's.
class ArchivePage : public QWidget, public MainWindowPage, private service::ArchiveJobObserver {
    Q_OBJECT
public:
    explicit ArchivePage(PageHost& host, QWidget* parent = nullptr);
    ~ArchivePage() override;

    // An archive read or catch-up is in progress.
    bool Reading() const { return job_ != nullptr; }

    // The local time the page takes as now: the latest end date and "end date
    // today means now". Tests put a fixed time here.
    std::function<QDateTime()> CurrentTime = [] { return QDateTime::currentDateTime(); };

    // The records of the latest read or listing in grid order (newest first).
    const std::vector<device::TArxRecord>& Records() const { return records_; }
    // The input types that scale them.
    const device::AnalogTypes& RecordTypes() const { return types_; }
    // The values at 20 mA of the 4-20 mA inputs each listed record was read
    // with (MaxVal; 0 where the history does not know them), as long as
    // Records() for a listing of the history; empty after a read, whose
    // records the inputs of the model scale.
    const std::vector<std::array<std::uint16_t, 4>>& RecordScales() const { return recordScales_; }
    // The controller whose records are listed, when known otherwise than by
    // the model (a listing of the history, a stored read).
    std::optional<std::uint32_t> ListedSerial() const { return listedSerial_; }
    // The serial number (five digits) of the controller they came from: the
    // listed controller, the controller a stored read identified, or else the
    // model's.
    std::string ListedSerialText() const;

    service::ArchiveSource Source() const { return source_; }
    // The hours of the dates picked, up to now's hour.
    hours::HourSpan ChosenHours() const;

    // --- handlers --------------------------------------------------------------
    // The start date follows the end date: its range becomes [end - 7, end]
    // and it moves to end - 7.
    void AdvDateTimePickerArx_EndChange();
    // Starts a read (caption "Отмена"), or cancels the read in progress; the
    // read's end posts progress code 1.
    void AdvGlowButton_ReadArxClick();
    void AdvGlowButton_ExportExcelClick();
    // The source switch: "История" lists the picked controller's records of the
    // range at once; "Прибор" limits the range to eight days again.
    void ArchiveSourceChange();
    // "Показать": the picked controller's stored records of the range.
    void Button_ShowHistoryClick();
    // "Дочитать с прибора", or its cancel while it reads.
    void Button_CatchUpClick();
    // "Отправить в общий журнал" and "Получить из общего журнала" (every
    // controller), or the cancel of the one running: a push or pull between
    // the history and the company history of the settings, one step at a time
    // from Timer_TransferStep, with its progress in AdvProgressBarArx.
    void Button_PushHistoryClick();
    void Button_PullHistoryClick();
    // A push or pull is under way.
    bool Transferring() const { return transfer_ != nullptr; }
    // "Объект...": the picked controller's site, edited in a form and stored
    // in the history.
    void Button_SiteClick();

    // MainWindowPage: column widths, the export button's caption and the dates
    // at start; widths saved and a read ended at close. StopUsingLine ends a
    // read at once (between two steps: the hour read last is stored).
    void PrepareAtStart() override;
    void PrepareClose() override;
    void StopUsingLine() override;
    void ConnectionClosed() override;
    // The connect and disconnect enable "Дочитать с прибора". Records read
    // from a controller are checked once a connection against the connected
    // one, and taken off the page when it has another serial number.
    void LineStateChanged() override;
    // After a configuration read of another controller the records go too
    // (ArchivePage_Controller.cpp); the configurations listed beside the
    // history may have grown (ModelShown).
    void ShowModel() override;

    // --- controls ----------------------------------------------------------------
    QGroupBox* GroupBox_Arx = nullptr; // " Выбор архива "
    QDateEdit* AdvDateTimePickerArx_Start = nullptr;
    QDateEdit* AdvDateTimePickerArx_End = nullptr;
    QPushButton* AdvGlowButton_ReadArx = nullptr;
    QProgressBar* AdvProgressBarArx = nullptr;
    QPushButton* AdvGlowButton_ExportExcel = nullptr;
    gui::ParamGrid* AdvColumnGrid_Arx = nullptr;
    // The layout that holds the grid alone, so that another view of the
    // records can be put beside it.
    QVBoxLayout* GridLayout_Arx = nullptr;
    // The records as a trend plot, on the "График" tab beside the grid.
    TrendPlot* TrendPlot_Arx = nullptr;
    QGroupBox* GroupBox_ArxSource = nullptr;        // " Источник "
    QRadioButton* RadioButton_ArxDevice = nullptr;  // "Прибор"
    QRadioButton* RadioButton_ArxHistory = nullptr; // "История"
    QLabel* Label_ArxController = nullptr;
    QPushButton* Button_PushHistory = nullptr; // "Отправить в общий журнал"
    QPushButton* Button_PullHistory = nullptr; // "Получить из общего журнала"
    QListWidget* List_ArxController = nullptr; // the controllers in the history
    QPushButton* Button_ShowHistory = nullptr; // "Показать"
    QPushButton* Button_CatchUp = nullptr;     // "Дочитать с прибора"
    QPushButton* Button_Site = nullptr;        // "Объект...": the picked controller's site
    // Beside the grid with "История": the events of the listed period and the
    // listed controller's stored configurations.
    EventEpisodeList* List_ArxEvents = nullptr;
    SnapshotPanel* Panel_ArxSnapshots = nullptr;
    QLabel* Label_ArxStatus = nullptr; // the listing's status line
    // Runs the next step of the archive job, once the events that waited ran.
    QTimer* Timer_ArchiveStep = nullptr;
    // Runs the next step of a push or pull.
    QTimer* Timer_TransferStep = nullptr;

signals:
    // A record was listed in grid row `row` (1 for the newest).
    void RecordListed(const kt41::device::TArxRecord& record, int row);
    // The records listed were replaced all at once (a listing of the history).
    void RecordsShown();
    // A read or catch-up has ended.
    void ReadEnded();
    // A push or pull has ended.
    void TransferEnded();
    // The controls were enabled and shown anew (the source, the line, a read).
    void ControlsApplied();
    // The model holds a configuration read or loaded just now.
    void ModelShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Starts the archive job of the request; `catchUp`: "Дочитать с прибора".
    void StartJob(service::ArchiveJobRequest request, bool catchUp);
    // One step of the job (Timer_ArchiveStep); the job's end when it is done.
    void RunJobStep();
    // Cancels the job and ends it now (the hour read last is stored).
    void StopJob();
    // The job has ended: the page is idle again, and says how it went.
    void FinishJob();
    void FinishRead(const service::ArchiveJobOutcome& outcome);
    void FinishCatchUp(const service::ArchiveJobOutcome& outcome);
    // service::ArchiveJobObserver: the log lines of a stored read.
    void StoringBegun(const std::string& location) override;
    void NotStored(const std::string& why) override;
    // Lists one record, scaled by `types`, in a new row before the trailing
    // empty row; announced: RecordListed is emitted for it.
    void AddRecordRow(const device::TArxRecord& record, const device::AnalogTypes& types,
                      bool announced = true);
    // The end of a stored read: the log's count of new hours, or the
    // history's failure, shown once.
    void ReportStoring(const service::ArchiveJobOutcome& outcome);
    void ShowAnalogHeadings();
    void ShowReading(bool reading);
    // Enables and shows the controls as service::ControlsOf decides.
    void ApplyControls();
    // The program's history, opened at its first use; null when it cannot be
    // used (the reason was shown).
    history::ArchiveHistory* History();
    // Shows a failure of the history once: the box and the log line.
    void ReportHistoryError(const std::string& text);
    // Fills the controller picker from the history; the connected controller,
    // else the one picked before, stays picked.
    void RefreshControllers();
    std::optional<std::uint32_t> PickedController() const;
    // Picks `serial` in the controller list (else its first entry), without
    // listing; true when it is there.
    bool PickController(std::optional<std::uint32_t> serial);
    // There is no store yet: the history is empty, and looking at it makes
    // no file.
    bool NoStoreYet() const;
    // The history opened for listing (read-only unless it is open for
    // storing); null when it cannot be used (the reason was shown).
    history::ArchiveHistory* ListingStore();
    // Sizes the controller list to its entries.
    void FitControllerList();
    // Lists the history's records of `serial` over `hours`.
    void ListHistory(std::uint32_t serial, hours::HourSpan hours);
    // The serial number of the connected controller, as it told it (the
    // identity read of the last stored read, or one read now), remembered
    // until the connection closes; nothing without a connection or answer.
    std::optional<std::uint32_t> ConnectedSerial();
    // The hours a catch-up reads for the controller `serial`, whose newest
    // stored record is `newest`: after more than eight missing days the user
    // is asked whether to read only the last eight; nothing when declined.
    std::optional<service::CatchUpPlan> AskCatchUpPlan(std::optional<hours::HourNumber> newest,
                                                       const driver::CivilDateTime& now);
    // Starts a push or pull, or cancels the one running (ArchivePage_Transfer.cpp).
    void StartOrCancelTransfer(service::TransferDirection direction);
    static QString TransferCaption(service::TransferDirection direction);
    void RunTransferStep();
    void FinishTransfer();

    PageHost& host_;
    std::vector<device::TArxRecord> records_;
    std::vector<std::array<std::uint16_t, 4>> recordScales_;
    catalogue::AnalogTypes types_{};
    bool closing_ = false;
    service::ArchiveSource source_ = service::ArchiveSource::Device;
    std::unique_ptr<service::ArchiveJob> job_;
    std::unique_ptr<service::HistoryTransfer> transfer_;
    service::TransferDirection transferDirection_ = service::TransferDirection::Push;
    bool catchingUp_ = false;
    bool rangeShown_ = false; // the progress bar has the job's range
    qint64 lastPaint_ = 0;    // when the grid last repainted during a read
    // The controller whose records are listed, when known otherwise than by
    // the model (a listing, a stored read).
    std::optional<std::uint32_t> listedSerial_;
    // The serial number of the connected controller, as its last stored read
    // identified it.
    std::optional<std::uint32_t> connectedSerial_;
    // The controller whose archive read the grid shows (not set for a
    // listing of the history, which the user picked), and whether the
    // present connection's controller was compared with it.
    std::optional<std::uint32_t> recordsSerial_;
    bool recordsChecked_ = false;
    void CheckRecordsAgainstConnectedController();
    // Clears the grid and hides the export when the records are of another
    // controller than `serial`.
    void ForgetRecordsOfAnotherController(std::uint32_t serial);
};

} // namespace kt41::pages
