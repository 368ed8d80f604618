#include "StartUp.h"

#include "dialogs/TForm_About.h"
#include "dialogs/TForm_Calendar.h"
#include "dialogs/TForm_Data_Time.h"
#include "dialogs/TForm_Dialog.h"
#include "dialogs/TForm_KodiCalibr.h"
#include "dialogs/TForm_Pumps_Conf.h"
#include "dialogs/TForm_Schedule_Tnorm.h"
#include "dialogs/TForm_Sel.h"
#include "dialogs/TForm_SelPattern.h"
#include "dialogs/TNew_DeviceForm.h"
#include "driver/Kt41Driver.h"
#include "gui/GeneralError.h"
#include "service/HistoryStore.h"
#include "service/Session.h"

namespace kt41::app {

namespace {

// Creates one window and runs its FormCreate under the general error display.
template <class Window, class... Args>
Window* Create(Args&&... args) {
    auto* window = new Window(std::forward<Args>(args)...);
    gui::RunGuarded([window] { window->FormCreate(); });
    return window;
}

} // namespace

ProgramWindows::ProgramWindows(Options options)
    : driver_(std::move(options.Driver)),
      // An upgrade or a check while the history opens is shown in the window.
      history_(std::make_unique<service::HistoryStore>(std::move(options.History),
                                                       [this](const history::StoreEvent& event) {
                                                           if (main_) {
                                                               main_->ShowStoreProgress(event);
                                                           }
                                                       })),
      session_(std::make_unique<service::Session>(*driver_)) {
    session_->UseHistory(history_.get());
    // The start-up list. Each window takes its place here, in this order, when
    // it is built; the main window's FormCreate runs before the settings
    // dialog exists, and the settings dialog's FormCreate gives the port its name.
    main_.reset(Create<TForm_Main>(*session_, options.CommandLine));
    TForm_Main& main = *main_;
    // Configurations are stored in the history as the archive is: while the
    // settings say so.
    session_->SetSnapshotStoring([&main] { return main.Settings.StoreArchive; });
    main.Form_About = Create<dialogs::TForm_About>(&main);
    main.Form_Config =
        Create<TForm_Config>(main.ComPort1, main.Settings, std::move(options.Config), &main);
    main.Form_Pumps_Conf = Create<dialogs::TForm_Pumps_Conf>(main.Model(), &main);
    main.Form_Schedule_Tnorm = Create<dialogs::TForm_Schedule_Tnorm>(main.Model(), &main);
    main.Form_Calendar_Pump = Create<dialogs::TForm_Calendar_Pump>(main.Model(), &main);
    main.Form_Calendar_Tlow = Create<dialogs::TForm_Calendar_Tlow>(main.Model(), &main);
    main.Form_Data_Time = Create<dialogs::TForm_Data_Time>(*session_, &main);
    main.New_DeviceForm = Create<dialogs::TNew_DeviceForm>(&main);
    main.Form_SelPattern = Create<dialogs::TForm_SelPattern>(&main);
    main.Form_Sel = Create<dialogs::TForm_Sel>(&main);
    main.Form_Dialog = Create<dialogs::TForm_Dialog>(&main);
    main.Form_KodiCalibr = Create<dialogs::TForm_KodiCalibr>(main.Model(), main.Settings, &main);
}

ProgramWindows::~ProgramWindows() = default;

} // namespace kt41::app
