/*
 * Exports an archive listing into a spreadsheet workbook filled from a template.
 * ExportArchiveToWorkbook builds the sheet first, then derives the template path and, through
 * ArchiveYearFolder, the folder of the export's year. It creates that folder and uses
 * WorkbookToSave to settle the target path, asking before it replaces a file or offering a new
 * name. It then writes the workbook. Any failure along the way is kept as one reason string; at
 * the end either the failure code, the log entry and a warning follow, or the success code and an
 * attempt to open the workbook on the desktop.
 */
#include "ArchiveExport.h"

#include "device/ProgressCodes.h"
#include "files/Utf8Path.h"
#include "gui/DesktopServices.h"
#include "gui/Prompt.h"
#include "service/ArchiveExport.h"
#include "spreadsheet/ArchiveWorkbook.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace kt41::app {

namespace {

// Appended to the template name: name N in folder F gives the template path F/N.xltx.
constexpr const char* kTemplateExtension = ".xltx";

// Every warning of the export shares one caption, a warning icon, topmost placement and
// context.Owner as its owner; the box's answer is not used.
void ShowWarning(const ArchiveExportContext& context, const QString& text) {
    gui::MessageRequest request;
    request.Caption = kExportCaption;
    request.Text = text;
    request.Icon = gui::PromptIcon::Warning;
    request.Topmost = true;
    request.Owner = context.Owner;
    context.Ask.Message(request);
}

// The workbook's path: the proposed one, unless an earlier export has that
// name and the user does not want it replaced; then the save dialog offers
// another name. Nothing when that dialog is cancelled.
std::optional<QString> WorkbookToSave(const QString& proposed,
                                      const ArchiveExportContext& context) {
    // The replace question is asked only when the proposed file already exists, because the ||
    // stops at the first true operand; agreeing keeps the proposed path.
    if (!QFileInfo::exists(proposed) || gui::AskToReplace(context.Ask, proposed, context.Owner)) {
        return proposed;
    }
    // The save dialog opens in the proposed file's folder with its name filled in, so the user
    // only needs to change the name.
    const QFileInfo file(proposed);
    gui::FileRequest request;
    request.Caption = kSaveWorkbookCaption;
    request.Folder = QDir::toNativeSeparators(file.absolutePath());
    request.FileName = file.fileName();
    request.Filter = "Книга MS Excel (*.xlsx)|*.xlsx";
    request.DefaultSuffix = "xlsx";
    request.MustExist = false;
    request.Owner = context.Owner;
    // The dialog's answer is returned as it is; no replace question is asked again for a name
    // picked here.
    return context.Ask.SaveFile(request);
}

} // namespace

// With an empty archiveFolder, documents folder D and year Y this gives D/<product
// subfolder>/Год_Y/. A non-empty setting S gives S/Год_Y/.
QString ArchiveYearFolder(const QString& archiveFolder, const QString& documentsFolder, int year) {
    const QString folder = archiveFolder.isEmpty()
                               ? QDir(documentsFolder).filePath("Конфигурация KT-41/Архивы")
                               : archiveFolder;
    // The trailing "/" is added before the conversion so it too becomes the native separator;
    // callers append a file name straight onto the result.
    return QDir::toNativeSeparators(QDir(folder).filePath("Год_" + QString::number(year)) + "/");
}

QString ExportArchiveToWorkbook(const ArchiveListing& listing, const QString& templateFolder,
                                const QString& templateName, const ArchiveExportContext& context) {
    // A valid context.Today fixes the export's day, so the sheet's date text and the year folder
    // always come from the same date.
    const QDate today = context.Today.isValid() ? context.Today : QDate::currentDate();
    // The table is taken from the listing before anything else happens.
    const spreadsheet::ArchiveSheet sheet =
        service::ArchiveSheetOf(listing.Records, listing.Types, listing.SerialNumber.toStdString(),
                                QLocale().toString(today, QLocale::ShortFormat).toStdString());
    // The sheet is already built when this check runs; an empty template name then posts no
    // progress code and leaves no log entry, only the warning.
    if (templateName.isEmpty()) {
        ShowWarning(context, kNoTemplateText);
        return {};
    }
    // Example: template folder T and name N give T/N.xltx; the template's existence is not checked
    // here, so a missing template surfaces as an exception from the writer.
    const QString templatePath = QDir(templateFolder).filePath(templateName + kTemplateExtension);
    const QString yearFolder =
        ArchiveYearFolder(context.Settings.ArchiveFolder, context.DocumentsFolder, today.year());
    // The year folder ends in a separator, so plain concatenation with the service's file name
    // forms the full path.
    QString workbook = QDir::toNativeSeparators(
        yearFolder +
        QString::fromStdString(service::ArchiveWorkbookName(
            templateName.toStdString(), listing.SerialNumber.toStdString(), listing.Records)));
    // Stays empty on success; any non-empty value marks the export as failed, whether set by
    // folder creation or by the writer's exception.
    QString reason;
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // counts as a failure.
    if (!QDir().mkpath(yearFolder)) {
        reason = "папка " + yearFolder + " не создаётся";
    } else if (const std::optional<QString> chosen = WorkbookToSave(workbook, context); !chosen) {
        // A cancelled save dialog ends the export quietly: no progress code, no log entry and no
        // warning.
        return {};
    } else {
        // The chosen path replaces the proposed one; it is the path that is written, opened and
        // returned.
        workbook = QDir::toNativeSeparators(*chosen);
        try {
            spreadsheet::WriteArchiveWorkbook(files::PathFromUtf8(templatePath.toStdString()),
                                              files::PathFromUtf8(workbook.toStdString()), sheet);
        } catch (const std::exception& error) {
            // Only std::exception is caught; its message becomes the logged reason.
            reason = QString::fromStdString(error.what());
        }
    }
    if (!reason.isEmpty()) {
        // The failure outcome (1) is posted before the reason is logged and before the warning box
        // blocks.
        context.PostProgress(device::progress::ExportDone, 1);
        context.LogMessage("Причина: " + reason + ".");
        ShowWarning(context, kExportFailedText);
        return {};
    }
    // Success (0) is posted before the open attempt, so a workbook that cannot be opened still
    // counts as exported.
    context.PostProgress(device::progress::ExportDone, 0);
    // A failed open is only logged; the saved path is still returned.
    if (!gui::OpenOnDesktop(QUrl::fromLocalFile(workbook))) {
        context.LogMessage("Книга " + workbook +
                           " сохранена, но не открыта: для файлов .xlsx "
                           "не назначена программа.");
    }
    return workbook;
}

} // namespace kt41::app
