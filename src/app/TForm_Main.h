#pragma once

#include "device/TKT41.h"
#include "driver/ComPort.h"
#include "gui/RunTimeSettings.h"
#include "pages/MainWindowPage.h"
#include "pages/PageHost.h"
#include "service/ConfigurationBaseline.h"
#include "service/LogFolding.h"
#include "service/Session.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QToolBar;

namespace kt41::dialogs {
class TForm_About;
class TForm_Calendar_Pump;
class TForm_Calendar_Tlow;
class TForm_Dialog;
class TForm_KodiCalibr;
class TForm_Data_Time;
class TForm_Pumps_Conf;
class TForm_Compare;
class TForm_Scan;
class TForm_Schedule_Tnorm;
class TForm_Sel;
class TForm_SelPattern;
class TNew_DeviceForm;
} // namespace kt41::dialogs

namespace kt41::service {
struct CalibrationReference;
struct ManualHold;
struct WriteOutcome;
} // namespace kt41::service

namespace kt41::driver {
class SerialPortError;
}

namespace kt41::history {
struct SnapshotHeader;
struct StoreEvent;
} // namespace kt41::history

namespace kt41::gui {
struct FileRequest;
}

namespace kt41::pages {
class DevicePage;
}

namespace kt41::app {

class FollowingLogView;
class TForm_Config;

// The main window: tool bar, menus, the page control with its nine pages, the
// message log and the three-panel status bar. It is given the session (the one
// serial port object ComPort1, the one device model and the driver) by the
// composition root (ProgramWindows) and shows its state in one place
// (ShowSessionState); its commands are session calls with the questions and
// log lines of the window around them. It is the receiver of every progress
// notification, through the session, which notes each one first. Its pages
// reach it as their PageHost only.
class TForm_Main : public QMainWindow, public service::SessionObserver, public pages::PageHost {
    Q_OBJECT
public:
    // Tab indexes of PageControl1.
    enum Page {
        kPageDevice = 0,
        kPageContour1 = 1,
        kPageContour2 = 2,
        kPageContour3 = 3,
        kPageContour4 = 4,
        kPageInputs = 5,
        kPageArchive = 6,
        kPageManual = 7,
        kPageCurrent = 8,
        kPageCount = 9
    };

    // commandLine: the program's arguments after its name, as ApplyCommandLine
    // reads them.
    TForm_Main(service::Session& session, QStringList commandLine, QWidget* parent = nullptr);
    ~TForm_Main() override;

    // The session, its model and port, and the run-time settings every page
    // and dialog uses.
    service::Session& Session() override { return session_; }
    service::HistoryStore& History() override { return *session_.History(); }
    // TForm_Main_Snapshots.cpp.
    void CompareWithStoredConfiguration(std::int64_t snapshot) override;
    void LoadStoredConfiguration(std::int64_t snapshot) override;
    device::TKT41& Model() override { return session_.Model(); }
    driver::ComPort& ComPort1;
    gui::RunTimeSettings Settings;
    // The HTML user guide "Вызов справки" opens (UserGuidePath()).
    QString UserGuideFile;
    // The web page "Домашняя страница" opens (the one given at build time);
    // empty: the user guide instead.
    QString HomePageAddress;

    // The dialogs of the start-up list, set when each is created (StartUp.cpp);
    // null until then.
    dialogs::TForm_About* Form_About = nullptr;
    TForm_Config* Form_Config = nullptr;
    dialogs::TForm_Pumps_Conf* Form_Pumps_Conf = nullptr;
    dialogs::TForm_Schedule_Tnorm* Form_Schedule_Tnorm = nullptr;
    dialogs::TForm_Calendar_Pump* Form_Calendar_Pump = nullptr;
    dialogs::TForm_Calendar_Tlow* Form_Calendar_Tlow = nullptr;
    dialogs::TNew_DeviceForm* New_DeviceForm = nullptr;
    dialogs::TForm_Sel* Form_Sel = nullptr;
    dialogs::TForm_Dialog* Form_Dialog = nullptr;
    dialogs::TForm_KodiCalibr* Form_KodiCalibr = nullptr;
    dialogs::TForm_Data_Time* Form_Data_Time = nullptr;
    // The comparison and scan windows, made when first used.
    dialogs::TForm_Compare* Form_Compare = nullptr;
    dialogs::TForm_Scan* Form_Scan = nullptr;

    // Called when the engineer confirms a calibration prompt, with the
    // reference that prompt asked for (--demo sets its simulated controller's
    // reference sources by it); empty for a real controller.
    std::function<void(const service::CalibrationReference&)> ReferenceConfirmed;
    dialogs::TForm_SelPattern* Form_SelPattern = nullptr;

    // Puts a page in place of the placeholder of tab index. A page that also
    // implements MainWindowPage takes part in the window's steps: FormCreate,
    // FormClose, ShowModelOnPages, CloseConnection and the calibration
    // commands' state.
    template <class Page>
    void SetPage(int index, Page* page) {
        if constexpr (std::is_base_of_v<pages::MainWindowPage, Page>) {
            InstallPage(index, page, page);
        } else {
            InstallPage(index, page, nullptr);
        }
    }
    QWidget* PageAt(int index) const;
    // The window steps of the page at tab index; null for a placeholder.
    pages::MainWindowPage* PageStepsAt(int index) const {
        return index >= 0 && index < kPageCount ? pages_[std::size_t(index)] : nullptr;
    }

    // --- operations used by the pages and dialogs ---------------------------------
    // Appends "h:mm:ss.zzz", two spaces and text to the log.
    void LogMessage(const QString& text) override;
    // The port-busy box and the port's fault in the log (TForm_Main_Connection.cpp).
    void ReportPortError(const driver::SerialPortError& error) override;
    // LogMessage of text followed by " Ok." (error 0) or " Ошибка.".
    void LogResult(const QString& text, int error);
    // Shows text in status panel 1 and repaints the status bar at once.
    void SetActivityText(const QString& text);
    // Handles a progress code synchronously, as the model's notifications are.
    void PostProgress(int code, std::uint32_t lParam) override;
    // Shows the session's state: the pages and the commands as
    // service::CommandsOf decides, the connect command's look, and status
    // panel 2: "Не подключено", "Подключено", or "Нет ответа" while the
    // controller's exchanges go unanswered.
    void ShowSessionState();
    // The archive history opening takes long (an older store brought up to
    // date, or checked after a read that never ended): what happens, in the
    // log and the status bar, with the wait cursor, since events do not run
    // meanwhile.
    void ShowStoreProgress(const history::StoreEvent& event);

    // service::SessionObserver: every progress code after the session noted
    // it, the model's message boxes, the session's new state, and a line
    // that failed under an exchange the session ran for a page.
    void Progress(int code, std::uint32_t lParam) override;
    void ShowMessage(const std::string& caption, const std::string& text,
                     driver::MessageIcon icon) override;
    void SessionStateChanged() override { ShowSessionState(); }
    // The port-busy box, then, when the controller is left doing something
    // by hand, the warning that names it (TForm_Main_Leaving.cpp).
    void PortFailed(const driver::SerialPortError& error) override;
    void SnapshotNotStored(const std::string& why) override {
        LogMessage(QString::fromStdString("Настройка не сохранена в журнал: " + why));
    }

    // --- form handlers ----------------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormResize();
    void ApplyCommandLine();
    void ShowCalibrationMenu(bool visible);
    void RestoreWindowLayout();
    void SaveWindowLayout();
    void N5Click(); // Сервис / Настройка ...
    // Справка / Вызов справки: the user guide (UserGuideFile) on the desktop,
    // or a box that says it is missing.
    void HelpExecute();
    // The address given at build time, or the user guide when there is none.
    void Home_pageExecute();
    void AboutExecute();
    void Exit_ProgExecute();

    // --- the connection workflow --------------------------------------------------
    // Connects, or disconnects when the port is open.
    void Connect_DeviceExecute();
    // Asks for the address (unless ZeroNumID) and connects (Session::Connect,
    // two attempts at most); true when a controller answered.
    bool EstablishConnection();
    void Read_ConfigExecute();
    // The session's configuration write with the window's questions and log
    // lines (TForm_Main_Write.cpp): behind a gateway a speed change is asked
    // first; the configuration the write replaces is kept in the backup folder
    // unless the settings turn that off, and a failed backup is asked about;
    // a speed change the controller takes is followed and kept in the settings.
    // Before all that, what is wrong with the model (WriteConcerns) is asked
    // about in one box, "Отмена" its default button.
    void Write_ConfigExecute();
    // What the window asks about before a write, a paragraph each: a
    // configuration that is not the connected controller's (another serial
    // number, a blank one), and the keys a configuration file loaded into
    // the model lacked. Asking sends nothing.
    QStringList WriteConcerns() const;
    // The backup folder: "Резервные копии" inside the configuration folder.
    QString BackupFolder() const;

    // --- comparison and bus scan (TForm_Main_Compare.cpp, TForm_Main_Scan.cpp) ----
    // Файл / Сравнить с файлом...: the pages' configuration against a chosen file.
    void Compare_FileExecute();
    // Файл / Сравнить с прибором: reads the controller into a model of its own
    // and compares the pages' configuration with it; the pages stay as they are.
    void Compare_DeviceExecute();
    // Сервис / Поиск приборов на линии...: the scan window; a double click on a
    // found controller connects to it (ConnectToFound).
    void Scan_LineExecute();
    // Connects to the address at the speed through the connect workflow,
    // without the address dialog; disconnects first when connected.
    void ConnectToFound(int address, std::uint32_t baud);
    // The comparison window over the pages' model and other.
    void ShowComparison(const device::TKT41& other, const QString& heading, const QString& source);

    // --- the configuration file commands ---------------------------------------------
    void FileOpen1Execute();
    gui::FileRequest FileOpen1BeforeExecute() const;
    void FileOpen1Accept(const QString& path);
    void FileOpen1Cancel();
    void FileSaveAs1Execute();
    gui::FileRequest FileSaveAs1BeforeExecute() const;
    void FileSaveAs1Accept(const QString& path);
    void FileSaveAs1Cancel();
    // "R50_№ " + the serial number in five digits + ".c50".
    QString ProposedFileName() const;

    void Calibr_TermExecute();
    void Calibr_PressExecute();
    // The calibration commands are available exactly while the "Калибровка"
    // menu is shown and nothing uses the line (service::LineUseOf).
    void Calibr_TermUpdate();
    void Calibr_PressUpdate();
    // Ends the connection: the pages stop what they run on the line (the
    // archive read, the page timers), then the session closes the port and
    // the configuration commands are switched off.
    void CloseConnection();
    // The log line naming the contours still in manual mode, when the
    // connection ends with some left in it.
    void LogContoursLeftInManualMode();
    // Before the connection ends (disconnect, quit): when the controller
    // does something by hand (service::ManualHold), asks "Вернуть контуры в
    // автоматический режим?" naming each contour, pump and output. "Да"
    // returns them and logs each, "Нет" leaves them and logs each, and
    // false ("Отмена") keeps the connection. On a lost line nothing can be
    // sent: a warning names what stays (TForm_Main_Leaving.cpp).
    bool LeaveManualControl();

    // --- edits not kept yet (TForm_Main_Edits.cpp) ---------------------------------
    // The configuration differs from what was last read, written, loaded or
    // saved, and could be saved.
    bool ConfigurationEdited() const;
    // The caption with "* " in front while ConfigurationEdited().
    void ShowEditedMark();
    // What the model holds now is what was read, written, loaded or saved.
    void KeepConfiguration();
    // Before the configuration is left (quitting, opening another file):
    // "Сохранить изменения?"; "Да" saves, "Нет" drops them. False when the
    // user cancels, or the save did not happen.
    bool KeepEditsBeforeLeaving();

    // --- parameter pages (TForm_Main_Pages.cpp) -----------------------------------
    // Refills the four contour pages (selector set to the model's type, then
    // its change handler), the inputs page and the device page from the model.
    void ShowModelOnPages();
    // A snapshot of the history put into `model`; its header, or nothing
    // with the reason logged.
    std::optional<history::SnapshotHeader> LoadSnapshotInto(std::int64_t snapshot,
                                                            device::TKT41& model);

    // pages::PageHost
    const gui::RunTimeSettings& CurrentSettings() const override { return Settings; }
    // The text height H the device page measured when it was last shown, by
    // which parameter grids size their rows; 0 before it was first shown.
    int MeasuredTextHeight() const override;
    // The pump-group, schedule and calendar dialogs of a contour page
    // (TForm_Main_DialogHandlers.cpp).
    void OpenContourDialog(pages::ContourDialog dialog, int contour) override;
    // The archive export (TForm_Main_Export.cpp, app/ArchiveExport.h): the
    // template choice, then the workbook of the records with the serial
    // number of their controller.
    void ExportArchive(const std::vector<device::TArxRecord>& records,
                       const device::AnalogTypes& types, const std::string& serialNumber) override;

    // Status bar panel widths.
    static constexpr int kPanel0Width = 300;
    static constexpr int kPanel2Width = 160;

    // Controls, by their object names.
    QAction* Connect_Device = nullptr;
    QAction* Read_Config = nullptr;
    QAction* Write_Config = nullptr;
    QAction* FileOpen1 = nullptr;
    QAction* FileSaveAs1 = nullptr;
    QAction* Exit_Prog = nullptr;
    QAction* About = nullptr;
    QAction* Help = nullptr;
    QAction* Home_page = nullptr;
    QAction* Calibr_Term = nullptr;
    QAction* Calibr_Press = nullptr;
    QAction* N5 = nullptr; // "Настройка ..."
    QAction* Compare_File = nullptr;
    QAction* Compare_Device = nullptr; // enabled while connected
    QAction* Scan_Line = nullptr;
    QAction* N_FileOpen = nullptr; // "&Открыть": FileOpen1 in the file menu
    QMenu* Menu_File = nullptr;
    QMenu* Menu_Calibr = nullptr;
    QMenu* Menu_Service = nullptr;
    QMenu* Menu_Help = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel_Bottom = nullptr;
    QPlainTextEdit* Memo1 = nullptr; // a FollowingLogView
    // The log's context menu: "Скрывать повторяющиеся строки опроса", off
    // at start; on, runs of one periodic line fold into one line with a count.
    QAction* HideRepeatedLines = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QLabel* StatusPanel2 = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildWindow();
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void BuildPages();
    void BuildParameterPages(); // TForm_Main_Pages.cpp
    void InstallPage(int index, QWidget* widget, pages::MainWindowPage* page);
    // The pages that take part in the window's steps, by tab index.
    template <class Step>
    void ForEachPage(Step&& step) {
        for (pages::MainWindowPage* page : pages_) {
            if (page != nullptr) {
                step(*page);
            }
        }
    }
    QString CalibrationBlockedBy() const;
    void HandleProgress(int code, std::uint32_t lParam);
    void ApplyLogHeight(int height);
    // The connect action's picture and hint for the connected or the
    // disconnected state.
    void ShowConnectAction(bool connected);
    // The window's questions and log lines around the session's
    // configuration write, and what it logs after it (TForm_Main_Write.cpp).
    service::WriteSteps WriteStepsOfWindow();
    void ReportWrite(const service::WriteOutcome& outcome);
    // True when the write may go on: no concern, or "Да" to the question.
    bool ConfirmWrite();
    void LogManualHoldStays(const service::ManualHold& hold);
    void LogManualHoldReturned(const service::ManualHold& hold, const service::ManualHold& left);
    // The firmware version on the device page.
    void SetVersionText(const QString& text);

    std::array<pages::MainWindowPage*, kPageCount> pages_{};
    pages::DevicePage* devicePage_ = nullptr;
    service::Session& session_;
    QStringList commandLine_;
    // The keys the configuration file loaded last lacked, a line per element,
    // until the model is read from the controller or another file is loaded.
    QStringList fileGaps_;
    std::optional<int> pendingLogHeight_;
    // The address the next EstablishConnection uses instead of asking for one
    // (a controller picked in the scan window).
    std::optional<int> foundAddress_;
    service::LogFolding logFolding_;
    FollowingLogView* log_ = nullptr; // Memo1
    // Appends a log line, folded into the last one when it repeats it.
    void AppendLogLine(const QString& text, bool periodic);
    // A failed line, then the line that says why the driver's last call
    // failed (when it tells).
    void AppendFailedLine(const QString& text, bool periodic);
    void ShowFoldedLine(const service::LogFolding::Step& step);
    bool closed_ = false;
    service::ConfigurationBaseline baseline_;
    // Whether the caption carries the mark; nothing before it was first set.
    std::optional<bool> captionMarked_;
    // Starts the glance at the model that keeps the mark up to date.
    void WatchEdits();
    // A port error was reported since the connection was made: nothing more
    // reaches the controller.
    bool lineLost_ = false;
    // The warning about what the controller does by hand was shown for the
    // line lost.
    bool manualHoldWarned_ = false;
    // On a lost line: the warning naming what stays by hand, once.
    void WarnOfManualHoldOnLostLine();
};

// The caption of the main window with the version appended.
QString MainWindowCaption();

// Splits a hint "short|long" into its two parts; without "|" both are the hint.
struct HintParts {
    QString Short;
    QString Long;
};
HintParts SplitHint(const QString& hint);
// The hint ("short|long") an action of the main window was made with.
QString OwnHint(const QAction& action);

} // namespace kt41::app
