/*
 * Tests the template choice dialog and the About window through the main window that DialogTest
 * builds. SelPatternTest makes a templates folder under Home for each test and fills it with empty
 * files. It then runs ChooseTemplate inside RunModal: the first callback presses keys or clicks on
 * the list while the dialog is shown, and the second starts the modal choice and records what it
 * returns. Prompt collects message boxes and Desktop collects opened URLs, so tests read both back
 * instead of seeing windows. AboutTest checks the version line, the release date taken from a
 * file's modification time, and the address labels whose clicks land in Desktop.Opened.
 */
#include "DialogTest.h"
#include "app/Folders.h"
#include "app/TForm_Main.h"
#include "dialogs/TForm_About.h"
#include "dialogs/TForm_SelPattern.h"
#include "support/OpenpyxlReader.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>

namespace kt41::dialogs {
namespace {

class SelPatternTest : public testing::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The folder path ends in a slash, because Touch and the expected message text join file
        // names straight onto it.
        folder = Home() + "/templates/";
        QDir().mkpath(folder);
    }
    void Touch(const QString& name) { QFile(folder + name).open(QIODevice::WriteOnly); }
    TForm_SelPattern& Dialog() { return *Main().Form_SelPattern; }
    QStringList Entries() {
        QStringList names;
        for (int i = 0; i < Dialog().ListBox1->count(); ++i) {
            names << Dialog().ListBox1->item(i)->text();
        }
        return names;
    }
    // Runs the choice with the keys given to the list inside its window.
    std::optional<QString> ChooseWith(std::function<void(QListWidget&)> keys) {
        std::optional<QString> chosen;
        RunModal(
            Dialog(), [&] { keys(*Dialog().ListBox1); },
            [&] {
                chosen = Dialog().ChooseTemplate(folder);
                return 0;
            });
        return chosen;
    }

    QString folder;
};

TEST_F(SelPatternTest, ListsTheXltxTemplatesSortedWithTheFirstSelected) {
    // Only four of these files count: x.xls has another extension, y.XLTX differs in case, and
    // folder.xltx is made as a directory. The order a, b, B2 shows a case-insensitive sort,
    // entries lose their ".xltx", and the first entry is selected.
    for (const char* name : {"b.xltx", "a.xltx", "x.xls", "Водоканал.xltx", "B2.xltx", "y.XLTX"}) {
        Touch(name);
    }
    QDir().mkpath(folder + "folder.xltx");
    EXPECT_EQ(Dialog().FillList(folder), 4);
    EXPECT_EQ(Entries(), (QStringList{"a", "b", "B2", "Водоканал"}));
    EXPECT_EQ(Dialog().SelectedTemplate(), "a");
}

TEST_F(SelPatternTest, TheArrowsRunOnFromTheEndToTheStartAndBack) {
    for (const char* name : {"a.xltx", "b.xltx", "c.xltx"}) {
        Touch(name);
    }
    struct Case {
        const char* What;
        std::vector<Qt::Key> Keys;
        std::optional<QString> Chosen;
    };
    // Each case runs the whole modal choice again, so the list starts on "a". Three Downs go
    // a→b→c→a, and Up on "a" wraps to "c". Esc gives nullopt whatever was selected.
    const Case cases[] = {
        {"Enter takes the first", {Qt::Key_Return}, "a"},
        {"Up on the first goes to the last", {Qt::Key_Up, Qt::Key_Enter}, "c"},
        {"Down moves as usual", {Qt::Key_Down, Qt::Key_Return}, "b"},
        {"Down on the last goes to the first",
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
         "a"},
        {"Up and back down", {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return}, "a"},
        {"Esc cancels", {Qt::Key_Down, Qt::Key_Escape}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QString> chosen = ChooseWith([&](QListWidget& list) {
            for (Qt::Key key : c.Keys) {
                QTest::keyClick(&list, key);
            }
        });
        EXPECT_EQ(chosen, c.Chosen) << c.What;
    }
}

TEST_F(SelPatternTest, ADoubleClickChoosesAndTheWindowShowsTheWholeList) {
    for (const char* name : {"a.xltx", "b.xltx", "c.xltx", "d.xltx", "e.xltx"}) {
        Touch(name);
    }
    const std::optional<QString> chosen = ChooseWith([&](QListWidget& list) {
        EXPECT_TRUE(Dialog().isVisible());
        // All five entries must fit: the fifth item's bottom edge lies within the viewport and no
        // vertical scroll bar shows.
        const QRect last = list.visualItemRect(list.item(4));
        EXPECT_LE(last.bottom(), list.viewport()->height()) << "the last entry is cut off";
        EXPECT_FALSE(list.verticalScrollBar()->isVisible());
        // The keys are told below the list, whole.
        const QLabel& keys = *Dialog().Label_Keys;
        EXPECT_TRUE(keys.isVisible());
        EXPECT_EQ(keys.text(), "Enter или двойной щелчок — выбрать, Esc — отмена");
        // A width of at least the size hint means the key help text is shown whole, not cut.
        EXPECT_GE(keys.width(), keys.sizeHint().width());
        const QPoint third = list.visualItemRect(list.item(2)).center();
        // The single click selects the third entry and the double click on the same spot chooses
        // it, so the result is "c".
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, third);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, third);
    });
    EXPECT_EQ(chosen, "c");
}

TEST_F(SelPatternTest, AnEmptyFolderShowsTheMessageAndNoWindow) {
    // The "none/" folder does not exist yet. The assertions show that ChooseTemplate warns once
    // with the native path and six trailing spaces, never shows its own window, and creates the
    // folder.
    const QString missing = folder + "none/";
    bool shown = false;
    Prompt.WhileMessageShown = [&](const gui::MessageRequest&) { shown = Dialog().isVisible(); };
    EXPECT_EQ(Dialog().ChooseTemplate(missing), std::nullopt);
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_EQ(Prompt.Messages()[0].Text, "Нет ни одного шаблона архива в папке: \n" +
                                             QDir::toNativeSeparators(missing) + "      ");
    EXPECT_EQ(Prompt.Messages()[0].Caption, "Ошибка");
    EXPECT_EQ(Prompt.Messages()[0].Icon, gui::PromptIcon::Warning);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(QDir(missing).exists()) << "the template folder is made";
}

// The export button's way through the main window: the template choice, the
// workbook named after the template and the serial number, the desktop.
TEST_F(SelPatternTest, TheMainWindowExportsWithTheChosenTemplate) {
    Model().ParamDevice.SerialNumber = 12345;
    device::TArxRecord record;
    record.Day = 5;
    record.Month = 3;
    record.Year = 22;
    record.Hour = 7;
    // No templates are touched here, so Return takes the first entry the list offers. The expected
    // name shows the record year 22 read as 2022.
    RunModal(
        Dialog(), [&] { QTest::keyClick(Dialog().ListBox1, Qt::Key_Return); },
        [&] {
            Main().ExportArchive({record}, {1, 1, 1, 1}, "12345");
            return 0;
        });
    // The year folder follows the current date, not the record's date. The file name joins the
    // template name, the serial number and the first and last record dates.
    const QString workbook = QDir::toNativeSeparators(
        Main().Settings.ArchiveFolder + "/Год_" + QString::number(QDate::currentDate().year()) +
        "/Архив KT-41 № 12345 2022-03-05..2022-03-05.xlsx");
    ASSERT_TRUE(QFile::exists(workbook));
    ASSERT_EQ(Desktop.Opened.size(), 1);
    EXPECT_EQ(Desktop.Opened[0], QUrl::fromLocalFile(workbook));
    // The workbook is read back with openpyxl: K2 holds the serial number and C12 holds a real
    // date cell, not text.
    const testing::ReadWorkbook book = testing::ReadWithOpenpyxl(workbook.toStdString());
    EXPECT_EQ(book.At("K2").Value, "12345");
    EXPECT_EQ(book.At("C12").Type, "date");
    EXPECT_EQ(book.At("K16").Value, "Подпись   __________________________");
}

class AboutTest : public testing::DialogTest {};

TEST_F(AboutTest, ShowsTheVersionLineOrNothingWithoutAVersion) {
    TForm_About with(&Main(), [] { return gui::ProgramVersion{1, 1, 4, 54}; });
    with.FormCreate();
    with.FormShow();
    EXPECT_EQ(with.StaticText_VerNumb->text(), "Version 1.1  Release 4 Build 54");
    EXPECT_EQ(std::vector<int>({with.Major(), with.Minor(), with.Release()}),
              std::vector<int>({1, 1, 4}));

    // Without a version, the line is empty, the numbers are zero and the caption text falls back
    // to "0.0".
    TForm_About without(&Main(), [] { return std::optional<gui::ProgramVersion>(); });
    without.FormCreate();
    without.FormShow();
    EXPECT_EQ(without.StaticText_VerNumb->text(), "");
    EXPECT_EQ(without.Major() + without.Minor() + without.Release(), 0);
    EXPECT_EQ(gui::CaptionVersionText(std::nullopt), "0.0");

    // The compiled-in version: the main window's caption carries its numbers.
    const auto compiled = gui::CompiledVersion();
    ASSERT_TRUE(compiled.has_value());
    EXPECT_TRUE(app::MainWindowCaption().endsWith(
        QString(" %1.%2").arg(compiled->Major).arg(compiled->Minor)))
        << app::MainWindowCaption().toStdString();
    EXPECT_EQ(Main().Form_About->StaticText_VerNumb->text(), gui::VersionLine(compiled));
}

TEST_F(AboutTest, TheReleaseDateIsTheProgramFilesLastWriteTime) {
    const QString file = Home() + "/program";
    QFile program(file);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // ReleaseDateText gives the file's modification time as a two-digit day, a two-digit month and
    // the year, separated by dots. For a file that does not exist it gives an empty string.
    ASSERT_TRUE(program.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(12, 0)),
                                    QFileDevice::FileModificationTime));
    program.close();
    EXPECT_EQ(TForm_About::ReleaseDateText(file), "05.03.2024");
    EXPECT_EQ(TForm_About::ReleaseDateText(Home() + "/missing"), "");
}

TEST_F(AboutTest, TheAboutActionShowsTheWindowWhoseLabelsOpenTheAddresses) {
    TForm_About& about = *Main().Form_About;
    // A click on the site label opens the site URL as given, and a click on the mail label opens a
    // mailto: URL. Both land in Desktop.Opened in click order.
    about.SetAddresses("https://www.example.com/kt41", "service@example.com");
    Main().show();
    RunModal(
        about,
        [&] {
            EXPECT_TRUE(about.isVisible());
            EXPECT_EQ(about.windowTitle(), "О программе...");
            EXPECT_EQ(about.Label_URL->text(), "https://www.example.com/kt41");
            EXPECT_EQ(about.Label_URL->cursor().shape(), Qt::PointingHandCursor);
            QTest::mouseClick(about.Label_URL, Qt::LeftButton);
            QTest::mouseClick(about.Label_Mail, Qt::LeftButton);
            QTest::keyClick(&about, Qt::Key_Escape);
        },
        [&] {
            Main().About->trigger();
            return 0;
        });
    EXPECT_EQ(about.result(), TForm_About::kModalResultOk) << "Esc answers as OK";
    ASSERT_EQ(Desktop.Opened.size(), 2);
    EXPECT_EQ(Desktop.Opened[0], QUrl("https://www.example.com/kt41"));
    EXPECT_EQ(Desktop.Opened[1], QUrl("mailto:service@example.com"));
}

// An address the build was not given is left out, not shown as a placeholder.
TEST_F(AboutTest, AnAddressNotGivenIsLeftOut) {
    TForm_About& about = *Main().Form_About;
    about.SetAddresses("https://www.example.com/kt41", "");
    // show() is needed because isVisible() only holds for a shown window. An empty mail address
    // hides both mail labels, and an empty site address hides both site labels.
    about.show();
    EXPECT_TRUE(about.Label_URL->isVisible());
    EXPECT_FALSE(about.Label_Mail->isVisible());
    EXPECT_FALSE(about.Label_EMail->isVisible());
    about.hide();
    about.SetAddresses("", "");
    about.show();
    EXPECT_FALSE(about.Label_Site->isVisible());
    EXPECT_FALSE(about.Label_URL->isVisible());
    about.hide();
}

} // namespace
} // namespace kt41::dialogs
