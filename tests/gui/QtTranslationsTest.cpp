#include "gui/Prompt.h"
#include "support/GuiTest.h"

#include <QAbstractFileIconProvider>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

namespace kt41::gui {
namespace {

using testing::GuiTest;

class QtTranslationsTest : public GuiTest {};

// Qt's own file dialog, as the prompt shows it, speaks Russian: the program's
// application object (the one the GUI tests run under) loads Qt's Russian
// texts, which the setup script installs.
TEST_F(QtTranslationsTest, QtsOwnFileDialogSpeaksRussian) {
    QFileDialog dialog(nullptr, "Открыть файл настройки");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Отмена");
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        labels << label->text();
    }
    for (const char* english : {"Look in:", "File &name:", "Files of type:"}) {
        EXPECT_FALSE(labels.contains(english)) << labels.join(" | ").toStdString();
    }
}

// The file dialog's "Type" column names a folder through the file icon
// provider, whose texts Qt's Russian translation lacks; the program's own
// supplies them.
TEST_F(QtTranslationsTest, TheFileDialogNamesAFolderInRussian) {
    const QString folder = Home() + "/CNF";
    QDir().mkpath(folder);
    const QAbstractFileIconProvider provider;
    EXPECT_EQ(provider.type(QFileInfo(folder)), "Папка");
    EXPECT_EQ(provider.type(QFileInfo("/")), "Диск");
    // The rest still comes from Qt's translation.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), "&Открыть");
}

// A file's type, size and date in the prompt's file dialog are Russian in an
// English system too: the type is not the desktop's description of the
// file's MIME type, and sizes and dates are not the system locale's.
TEST_F(QtTranslationsTest, ThePromptsFileDialogNamesFileTypesSizesAndDatesInRussian) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString file = Home() + "/R50_№ 12345.c50";
    QFile(file).open(QIODevice::WriteOnly);
    kt41::gui::Prompt* scripted = InstallPrompt(nullptr);
    QStringList types;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            types << dialog->iconProvider()->type(QFileInfo(file))
                  << dialog->iconProvider()->type(QFileInfo(Home()));
            QAbstractProxyModel* proxy = dialog->proxyModel();
            auto* model = qobject_cast<QFileSystemModel*>(proxy ? proxy->sourceModel() : nullptr);
            if (model != nullptr) {
                const QModelIndex row = proxy->mapFromSource(model->index(file));
                types << proxy->index(row.row(), 1, row.parent()).data().toString()
                      << proxy->index(row.row(), 3, row.parent()).data().toString();
            }
            dialog->reject();
        }
    });
    FileRequest request;
    request.Folder = Home();
    CurrentPrompt().OpenFile(request);
    InstallPrompt(scripted);
    QLocale::setDefault(QLocale::c());
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    EXPECT_EQ(types, (QStringList{
                         "Файл C50", "Папка", russian.formattedDataSize(0),
                         russian.toString(QFileInfo(file).lastModified(), QLocale::ShortFormat)}));
}

} // namespace
} // namespace kt41::gui
