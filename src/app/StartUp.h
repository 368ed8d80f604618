#pragma once

#include "TForm_Config.h"
#include "TForm_Main.h"
#include "service/OpenArchiveHistory.h"

#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>

namespace kt41::driver {
class Kt41Driver;
}

namespace kt41::service {
class HistoryStore;
class Session;
} // namespace kt41::service

namespace kt41::app {

// The composition root of the program's windows: it holds the driver it is
// given, builds the session over it (the port object ComPort1 and the one
// device model) and the archive history (opened at its first use), and
// creates the windows over the session. Each window is
// created once, in the fixed start-up order, and lives until the program
// ends; the main window comes first and is the parent of every dialog, so
// that dialogs never appear on the task bar and are destroyed with it.
// Dialogs are shown modally and hidden again.
class ProgramWindows {
public:
    struct Options {
        std::unique_ptr<driver::Kt41Driver> Driver;
        // Where the archive history is; the user's own when nothing is named.
        service::HistoryLocation History;
        QStringList CommandLine;      // the arguments after the program name
        TForm_Config::Options Config; // where the settings dialog lists ports
    };

    // Creates every window in start-up order. An error raised by a window's
    // FormCreate is shown by the general error display and start-up goes on.
    explicit ProgramWindows(Options options);
    // The windows go first, then the session (which closes the port), then
    // the driver.
    ~ProgramWindows();

    TForm_Main& Main() { return *main_; }
    service::Session& Session() { return *session_; }

private:
    std::unique_ptr<driver::Kt41Driver> driver_;
    std::unique_ptr<service::HistoryStore> history_;
    std::unique_ptr<service::Session> session_;
    std::unique_ptr<TForm_Main> main_;
};

} // namespace kt41::app
