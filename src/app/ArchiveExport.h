#pragma once

#include "device/BlockCodec.h"
#include "device/Records.h"
#include "gui/RunTimeSettings.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace kt41::gui {
class Prompt;
}

namespace kt41::app {

// What the archive page listed: the records of its read, newest first, and
// the input types that scaled them; the main window adds the serial number
// (five digits).
struct ArchiveListing {
    std::vector<device::TArxRecord> Records;
    device::AnalogTypes Types{};
    QString SerialNumber;
};

// What the export needs of the window that runs it.
struct ArchiveExportContext {
    const gui::RunTimeSettings& Settings; // ArchiveFolder
    QString DocumentsFolder;              // used when ArchiveFolder is empty
    gui::Prompt& Ask;
    std::function<void(int code, std::uint32_t lParam)> PostProgress;
    std::function<void(const QString& text)> LogMessage;
    QWidget* Owner = nullptr; // the message boxes are centred on it
    QDate Today;              // the export's date; invalid: the current date
};

// The folder of the year's workbooks: the archive folder (or, when that
// setting is empty, documents + "/Конфигурация KT-41/Архивы") + "/Год_" + year
// and a final separator.
QString ArchiveYearFolder(const QString& archiveFolder, const QString& documentsFolder, int year);

// Fills templateFolder + templateName + ".xltx" with the listing (the sheet
// service::ArchiveSheetOf makes of it) and saves the workbook in the year
// folder under service::ArchiveWorkbookName, then opens it on the desktop.
// An existing workbook of that name is replaced only when the user agrees;
// "Нет" shows the save dialog, whose cancel saves nothing. Progress code 17 tells the
// outcome (0 saved, 1 failed); a failure shows "Архив не передан !!!" and
// logs its reason, and leaves an existing workbook as it was. An empty
// template name shows "Не выбран шаблон архива ...  " and does nothing else.
// Returns the workbook's path, empty when none was saved.
QString ExportArchiveToWorkbook(const ArchiveListing& listing, const QString& templateFolder,
                                const QString& templateName, const ArchiveExportContext& context);

// The captions and texts of the export's boxes.
inline const QString kExportCaption = "Ошибка передачи данных в MS Excel";
inline const QString kNoTemplateText = "Не выбран шаблон архива ...  ";
inline const QString kExportFailedText = "Архив не передан !!!";
inline const QString kSaveWorkbookCaption = "Сохранить архив как";

} // namespace kt41::app
