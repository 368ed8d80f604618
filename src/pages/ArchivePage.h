#pragma once

#include "MainWindowPage.h"
#include "PageHost.h"
#include "catalogue/ArchiveTexts.h"
#include "device/Records.h"
#include "history/Hours.h"
#include "service/ArchivePageRules.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace kt41::history {
class ArchiveHistory;
}

namespace kt41::service {
class CatchUpPlan;
class StoredArchiveRead;
struct ArchiveStep;
enum class ArchiveEnd;
} // namespace kt41::service

namespace kt41::gui {
class ParamGrid;
}

namespace kt41::pages {

class TrendPlot;

// The page "Архив" (tab 6) with two sources of records.
//
// "Прибор": a range of at most eight calendar days, read hour by hour from the
// newest hour back and listed in AdvColumnGrid_Arx, one row per record found.
// The read runs inside the click of AdvGlowButton_ReadArx and lets pending
// events run between two records, so that the window repaints and the same
// button's second click ("Отмена") is seen; it holds no
// gui::BlockingOperation for that reason. The arithmetic of the range is
// service::ArchiveReader's; the row texts are catalogue::ArchiveRecordTexts.
// With storing on (RunTimeSettings::StoreArchive) the read is a stored one:
// the controller's identity first, then every hour kept in the archive
// history as it is listed.
//
// "Журнал": the history's records of a controller over any range, listed by
// the same rows, notes, colours, plot and export as a read's; the status line
// names the hours never read. "Дочитать с прибора" reads the hours after the
// newest stored one from the connected controller, in eight-day windows.
// Which control is usable when is service::ControlsOf's.
class ArchivePage : public QWidget, public MainWindowPage {
    Q_OBJECT
public:
    explicit ArchivePage(PageHost& host, QWidget* parent = nullptr);
    ~ArchivePage() override;

    // An archive read is in progress. Clearing it ends the read after the
    // record being read.
    bool ReadingFlag = false;

    // The local time the page takes as now: the latest end date and "end date
    // today means now". Tests put a fixed time here.
    std::function<QDateTime()> CurrentTime = [] { return QDateTime::currentDateTime(); };

    // The records of the latest read or listing in grid order (newest first).
    const std::vector<device::TArxRecord>& Records() const { return records_; }
    // The input types that scale them.
    const device::AnalogTypes& RecordTypes() const { return types_; }
    // The serial number (five digits) of the controller they came from: the
    // listed controller, the controller a stored read identified, or else the
    // model's.
    std::string ListedSerialText() const;

    service::ArchiveSource Source() const { return source_; }

    // --- handlers --------------------------------------------------------------
    // The start date follows the end date: its range becomes [end - 7, end]
    // and it moves to end - 7.
    void AdvDateTimePickerArx_EndChange();
    // Starts a read (caption "Отмена"), or cancels the read in progress;
    // posts progress code 1 at the end in both cases.
    void AdvGlowButton_ReadArxClick();
    void AdvGlowButton_ExportExcelClick();
    // The source switch: "Журнал" lists the picked controller's records of the
    // range at once; "Прибор" limits the range to eight days again.
    void ArchiveSourceChange();
    // "Показать": the picked controller's stored records of the range.
    void Button_ShowHistoryClick();
    // "Дочитать с прибора", or its cancel while it reads.
    void Button_CatchUpClick();

    // MainWindowPage: column widths, the export button's caption and the dates
    // at start; widths saved and a read ended at close. The page uses the line
    // while it is shown or reading (no calibration may start then);
    // StopUsingLine cancels a read and lets the record under way finish.
    void PrepareAtStart() override;
    void PrepareClose() override;
    bool UsesLine() const override;
    void StopUsingLine() override;
    void ConnectionClosed() override;
    // The connect and disconnect enable "Дочитать с прибора".
    void LineStateChanged() override;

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
    QRadioButton* RadioButton_ArxHistory = nullptr; // "Журнал"
    QLabel* Label_ArxController = nullptr;
    QComboBox* ComboBox_ArxController = nullptr; // serial numbers in the history
    QPushButton* Button_ShowHistory = nullptr;   // "Показать"
    QPushButton* Button_CatchUp = nullptr;       // "Дочитать с прибора"
    QLabel* Label_ArxStatus = nullptr;           // the listing's status line

signals:
    // A record was listed in grid row `row` (1 for the newest).
    void RecordListed(const kt41::device::TArxRecord& record, int row);
    // The records listed were replaced all at once (a listing of the history).
    void RecordsShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The read loop of a started read.
    void ReadArchive();
    // Lists one record, scaled by `types`, in a new row before the trailing
    // empty row; announced: RecordListed is emitted for it.
    void AddRecordRow(const device::TArxRecord& record, const device::AnalogTypes& types,
                      bool announced = true);
    // Begins storing a read of `hours` (the identity read first) and logs
    // it; the controller's serial number when it answered. A SerialPortError
    // of the identity read passes on.
    std::optional<std::uint32_t> BeginStoring(service::StoredArchiveRead& stored,
                                              history::HourSpan hours);
    // The input types of the controller itself, read into a model of its own
    // on the session's line; nothing when it did not answer. A
    // SerialPortError passes on.
    std::optional<device::AnalogTypes> ControllerInputTypes();
    // Ends the stored read: the log's count of new hours, or the history's
    // failure, shown once.
    void EndStoring(service::StoredArchiveRead& stored, service::ArchiveEnd end);
    void ShowAnalogHeadings();
    void ShowReading(bool reading);
    // Enables and shows the controls as service::ControlsOf decides.
    void ApplyControls();
    // The history, opened at first use; null when it cannot be opened (the
    // error was shown).
    history::ArchiveHistory* History();
    // Shows a failure of the history once: the box and the log line.
    void ReportHistoryError(const std::string& text);
    // Fills the controller picker from the history; the connected controller,
    // else the one picked before, stays picked.
    void RefreshControllers();
    std::optional<std::uint32_t> PickedController() const;
    // Lists the history's records of `serial` over `hours`.
    void ListHistory(std::uint32_t serial, history::HourSpan hours);
    // The serial number of the connected controller, as it told it (the
    // identity read of the last stored read, or one read now), remembered
    // until the connection closes; nothing without a connection or answer.
    std::optional<std::uint32_t> ConnectedSerial();
    // The hours a catch-up reads for the controller `serial`: after more than
    // eight missing days the user is asked whether to read only the last
    // eight; nothing when declined or the history failed.
    std::optional<service::CatchUpPlan> AskCatchUpPlan(history::ArchiveHistory& history,
                                                       std::uint32_t serial);
    // The catch-up read's loop: the windows oldest first, one stored read.
    void CatchUp(history::ArchiveHistory& history);

    PageHost& host_;
    std::vector<device::TArxRecord> records_;
    catalogue::AnalogTypes types_{};
    bool closing_ = false;
    service::ArchiveSource source_ = service::ArchiveSource::Device;
    std::unique_ptr<history::ArchiveHistory> history_;
    // The controller whose records are listed, when known otherwise than by
    // the model (a listing, a stored read).
    std::optional<std::uint32_t> listedSerial_;
    // The serial number of the connected controller, as its last stored read
    // identified it.
    std::optional<std::uint32_t> connectedSerial_;
    bool catchingUp_ = false;
};

} // namespace kt41::pages
