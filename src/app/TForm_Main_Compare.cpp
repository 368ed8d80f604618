// Файл / Сравнить с файлом..., Сравнить с прибором: the pages' configuration
// against a file or the controller, in the comparison window.
#include "TForm_Main.h"
#include "config_file/ConfigComparison.h"
#include "config_file/ConfigFile.h"
#include "device/ProgressCodes.h"
#include "dialogs/TForm_Compare.h"
#include "driver/SerialPortError.h"
#include "gui/BlockingOperation.h"
#include "gui/GridEditing.h"
#include "gui/Prompt.h"
#include "gui/WindowPlacement.h"

#include <QFileInfo>

namespace kt41::app {

void TForm_Main::ShowComparison(const device::TKT41& other, const QString& heading,
                                const QString& source) {
    const config_file::TComparison comparison =
        config_file::CompareConfigurations(Model(), other, gui::DecimalSeparator());
    if (Form_Compare == nullptr) {
        Form_Compare = new dialogs::TForm_Compare(this);
    }
    Form_Compare->ShowComparison(comparison, heading, source);
    LogMessage(comparison.SameSettings()
                   ? "Сравнение настройки: нет различий."
                   : QString("Сравнение настройки: различий %1.").arg(comparison.Settings.size()));
    gui::CenterWindow(*Form_Compare, this);
    Form_Compare->show();
    Form_Compare->raise();
}

void TForm_Main::Compare_FileExecute() {
    gui::FileRequest request = FileOpen1BeforeExecute();
    request.Caption = "Сравнить с файлом";
    const auto path = gui::CurrentPrompt().OpenFile(request);
    if (!path) {
        return;
    }
    // A model of its own, with this window for the reader's format messages.
    const std::unique_ptr<device::TKT41> file = session_.ModelOfItsOwn();
    if (!config_file::LoadFromFile(*file, path->toStdString())) {
        LogMessage("Файл для сравнения не загружен ...");
        return;
    }
    ShowComparison(*file, "В файле", "Файл: " + QFileInfo(*path).fileName());
}

void TForm_Main::Compare_DeviceExecute() {
    if (!session_.Connected()) {
        return;
    }
    const gui::BlockingOperation busy;
    // A model of its own: the pages and the model behind them stay as they are.
    std::unique_ptr<device::TKT41> controller;
    try {
        controller = session_.ReadControllerConfiguration();
    } catch (const driver::SerialPortError& error) {
        ReportPortError(error);
    }
    PostProgress(device::progress::IdleAfter, 0);
    if (controller) {
        ShowComparison(*controller, "В приборе",
                       QString("Прибор с адресом %1").arg(int(controller->Address)));
    }
}

} // namespace kt41::app
