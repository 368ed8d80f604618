/*
 * Implements the prompt with Qt's own widgets: QMessageBox for messages, with each button given a
 * Russian caption and a role, and Qt's non-native QFileDialog for opening, saving and choosing
 * folders. A proxy model and an icon provider put the dialog's type, size and date columns in
 * Russian. The pipe-separated filter of a FileRequest becomes Qt's name filters, and returned
 * paths use native separators. The dialog's own overwrite confirmation is off, because
 * Prompt::SaveFile asks that itself.
 */
#include "QtPrompt.h"

#include "FieldsDialog.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <map>

namespace kt41::gui {

namespace {

QMessageBox::Icon BoxIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonLook {
    QString Text;
    QMessageBox::ButtonRole Role;
};

ButtonLook LookOf(PromptButton button) {
    switch (button) {
    case PromptButton::Ok:
        return {"OK", QMessageBox::AcceptRole};
    case PromptButton::Cancel:
        return {"Отмена", QMessageBox::RejectRole};
    case PromptButton::Yes:
        return {"Да", QMessageBox::YesRole};
    case PromptButton::No:
        return {"Нет", QMessageBox::NoRole};
    }
    // Reached only for a value outside the four enumerators, such as one cast from an int; it
    // shows as OK.
    return {"OK", QMessageBox::AcceptRole};
}

// The file dialog's "Type" column in Russian whatever the system's language:
// Qt takes a file's type from the desktop's description of its MIME type, in
// the system's language ("XML document"); here it is the file's extension.
class RussianFileTypes : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) {
            return QFileIconProvider::type(info); // "Папка", "Диск" (QtTranslations.h)
        }
        const QString suffix = info.suffix();
        // "report.xml" gives "Файл XML", "a.tar.gz" gives "Файл GZ", and "Makefile" gives just
        // "Файл".
        return suffix.isEmpty() ? QString("Файл") : "Файл " + suffix.toUpper();
    }
};

// The file dialog's sizes and dates in Russian whatever the system's
// language: Qt's file model writes them in the system's locale ("0 bytes",
// "13 Dec 2026").
class RussianSizesAndDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Only the displayed text of the size and date columns is replaced; other roles and
        // columns pass through unchanged, and so does everything when the source is not a
        // QFileSystemModel.
        if (role != Qt::DisplayRole || files == nullptr ||
            (index.column() != kSizeColumn && index.column() != kDateColumn)) {
            return QIdentityProxyModel::data(index, role);
        }
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == kSizeColumn) {
            // Folders show no size; a file's number and unit are written by the Russian locale.
            return info.isFile() ? russian_.formattedDataSize(info.size()) : QString();
        }
        return russian_.toString(info.lastModified(), QLocale::ShortFormat);
    }

private:
    // The columns of QFileSystemModel: name, size, type, date modified.
    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;
    const QLocale russian_{QLocale::Russian, QLocale::Russia};
};

QString StartFolder(const QString& folder) {
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

std::optional<QString> RunFileDialog(const FileRequest& request, QFileDialog::AcceptMode mode) {
    // Declared before the dialog, so it is destroyed after it and outlives every use the dialog
    // makes of it.
    RussianFileTypes types;
    QFileDialog dialog(request.Owner, request.Caption, StartFolder(request.Folder));
    dialog.setIconProvider(&types);
    dialog.setProxyModel(new RussianSizesAndDates(&dialog));
    dialog.setAcceptMode(mode);
    // Qt's own dialog speaks the program's language (a desktop's native one
    // speaks the desktop's); the prompt asks before replacing a file itself.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Without this the dialog would ask as well, and the user would answer the same question
    // twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Only an open with MustExist is limited to existing files; a save, or an open that may name a
    // new file, accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen && request.MustExist
                           ? QFileDialog::ExistingFile
                           : QFileDialog::AnyFile);
    const QStringList filters = QtNameFilters(request.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // An index outside the list falls back to the first filter; for example, FilterIndex 5
        // with two filters selects the first.
        dialog.selectNameFilter(filters.value(request.FilterIndex, filters.front()));
    }
    if (!request.DefaultSuffix.isEmpty()) {
        QString suffix = request.DefaultSuffix;
        // "*.c50", ".c50" and "c50" all become "c50".
        suffix.remove(QRegularExpression("^\\*?\\."));
        dialog.setDefaultSuffix(suffix);
    }
    if (!request.FileName.isEmpty()) {
        dialog.selectFile(request.FileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(dialog.selectedFiles().front());
}

} // namespace

void KeepLinesWhole(QMessageBox& box) {
    // The box's text label, found by its object name; if it is not found, Qt's own layout stays.
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    if (label == nullptr) {
        return;
    }
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : box.text().split(QRegularExpression("\\r?\\n"))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // Not wider than most of the screen; a longer line wraps after all.
    const QScreen* screen =
        box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
    // A screen 1920 pixels wide gives a limit of 1440; with no screen at all, the widest line is
    // its own limit.
    const int limit = screen != nullptr ? screen->availableGeometry().width() * 3 / 4 : widest;
    // A widest line of 500 px asks for 502; one of 2000 px on that screen gets 1440 and wraps.
    label->setMinimumWidth(std::min(widest + 2, limit));
}

PromptButton QtPrompt::Message(const MessageRequest& request) {
    QMessageBox box(BoxIcon(request.Icon), request.Caption, request.Text, QMessageBox::NoButton,
                    request.Owner);
    if (!request.Detail.isEmpty()) {
        box.setInformativeText(request.Detail);
    }
    KeepLinesWhole(box);
    if (request.Topmost) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    const QList<PromptButton> buttons =
        request.Buttons.isEmpty() ? QList<PromptButton>{PromptButton::Ok} : request.Buttons;
    std::map<QAbstractButton*, PromptButton> answers;
    QAbstractButton* escape = nullptr;
    for (PromptButton button : buttons) {
        const ButtonLook look = LookOf(button);
        QPushButton* pushButton = box.addButton(look.Text, look.Role);
        answers[pushButton] = button;
        // The last Cancel or No in the list becomes the Escape button; with neither, the first
        // button does, such as a lone OK.
        if (button == PromptButton::Cancel || button == PromptButton::No) {
            escape = pushButton;
        }
        // An unset Default never equals a button, so Qt's own choice stands.
        if (request.Default == button) {
            box.setDefaultButton(pushButton);
        }
    }
    box.setEscapeButton(escape != nullptr ? escape : box.buttons().front());
    box.exec();
    // A close that cannot be traced to one of the added buttons falls to the rule below.
    const auto it = answers.find(box.clickedButton());
    if (it != answers.end()) {
        return it->second;
    }
    // For example, Yes and No with no known click answer Yes, the first.
    return buttons.contains(PromptButton::Cancel) ? PromptButton::Cancel : buttons.front();
}

std::optional<QString> QtPrompt::OpenFile(const FileRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtPrompt::AskSaveFileName(const FileRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptSave);
}

std::optional<QStringList> QtPrompt::AskFields(const FieldsRequest& request) {
    return RunFieldsDialog(request);
}

std::optional<QString> QtPrompt::ChooseFolder(const FolderRequest& request) {
    const QString folder = QFileDialog::getExistingDirectory(
        request.Owner, request.Caption, request.StartFolder,
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // An empty string from the dialog means it was cancelled.
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(folder);
}

QStringList QtNameFilters(const QString& pipeFilter) {
    QStringList filters;
    const QStringList parts = pipeFilter.split('|');
    // Entries are read two at a time; a last description without patterns is dropped, so "A|*.a|B"
    // gives a single filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        // "*.txt;;*.log" becomes "*.txt *.log": Qt's patterns are separated by spaces, and the
        // empty piece is skipped.
        const QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ');
        // A description ending in ")" is taken to list its own patterns already; "Text" with
        // "*.txt;*.log" becomes "Text (*.txt *.log)".
        if (!name.trimmed().endsWith(')')) {
            name += " (" + patterns + ")";
        }
        filters << name;
    }
    return filters;
}

} // namespace kt41::gui
