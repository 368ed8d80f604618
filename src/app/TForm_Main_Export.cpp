// The archive export: the template choice, then the workbook.
#include "ArchiveExport.h"
#include "Folders.h"
#include "TForm_Main.h"
#include "dialogs/TForm_SelPattern.h"
#include "gui/Prompt.h"

namespace kt41::app {

void TForm_Main::ExportArchive(const std::vector<device::TArxRecord>& records,
                               const device::AnalogTypes& types, const std::string& serialNumber) {
    // The records and types are bound with the serial number converted to a QString for the
    // export.
    const ArchiveListing listing{records, types, QString::fromStdString(serialNumber)};
    const QString folder = TemplateFolder();
    const std::optional<QString> name = Form_SelPattern->ChooseTemplate(folder);
    // Cancelling the template choice exports nothing.
    if (!name) {
        return;
    }
    // Hands the export the settings, the personal folder and the current prompt, together with
    // callbacks that post progress and log through this window. The last field is left
    // value-initialised.
    const ArchiveExportContext context{
        Settings,
        GetSpecialFolder(kFolderPersonal),
        gui::CurrentPrompt(),
        [this](int code, std::uint32_t lParam) { PostProgress(code, lParam); },
        [this](const QString& text) { LogMessage(text); },
        this,
        {}};
    ExportArchiveToWorkbook(listing, folder, *name, context);
}

} // namespace kt41::app
