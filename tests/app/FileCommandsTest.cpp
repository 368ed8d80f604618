// The configuration file commands of the main window: the dialogs they ask
// for, what they do with the model, and what they log.
#include "app/StartUp.h"
#include "app/TForm_Main.h"
#include "config_file/ConfigFile.h"
#include "support/FakeControllerDriver.h"
#include "support/GuiTest.h"
#include "support/PageMoves.h"
#include "support/SimulatedProgram.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kt41::app {
namespace {

using testing::GuiTest;
using testing::LogTexts;
using testing::ScriptedPrompt;
using testing::SimulatedProgram;

// Fixture for the file command tests. Its helpers read what the window logged, which dialogs the
// scripted prompt recorded, and what a configuration file holds, using the Documents() folder and
// the Prompt recorder from GuiTest.
class FileCommandsTest : public GuiTest {
protected:
    // The first test asserts that the window's ConfigFolder setting is this path with native
    // separators, so both file dialogs start here.
    QString ConfigFolder() const { return Documents() + "/Orvald/Конфигурация KT-41/CNF"; }
    // value() on an out-of-range index gives an empty QString, so an empty log fails the
    // comparison instead of crashing.
    static QString LastLog(TForm_Main& main) {
        return LogTexts(main).value(LogTexts(main).size() - 1);
    }
    // Walks the history from newest to oldest and skips message boxes, so the first remaining
    // entry is the latest open or save dialog. Without one it records a non-fatal failure and
    // returns an empty request, and the test goes on.
    static gui::FileRequest LastFileDialog(const ScriptedPrompt& prompt) {
        for (auto it = prompt.History.rbegin(); it != prompt.History.rend(); ++it) {
            if (it->What != ScriptedPrompt::Kind::Message) {
                return it->File;
            }
        }
        ADD_FAILURE() << "no file dialog was shown";
        return {};
    }
    // The file's configuration, read into a model of its own.
    struct FileImage {
        // A failed load is only an EXPECT, so the test carries on with whatever the model holds.
        explicit FileImage(const QString& path) {
            EXPECT_TRUE(config_file::LoadFromFile(Model, path.toStdString()));
        }
        // Members are built in declaration order, so this driver exists before Model is
        // constructed with a reference to it.
        testing::FakeControllerDriver Unused;
        device::TKT41 Model{Unused};
    };
    // A file that cannot be opened reads as empty bytes, so a missing file compares equal only to
    // empty contents.
    static QByteArray Contents(const QString& path) {
        QFile file(path);
        return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The controller's serial number 1234 appears in the proposed name zero-padded to five digits, as
// "01234". Before any read the model holds 0, which gives "00000".
TEST_F(FileCommandsTest, DialogsStartInTheConfigurationFolderWithTheSerialNumberAsName) {
    SimulatedProgram::Options options;
    options.Controller.SerialNumber = 1234;
    SimulatedProgram program(options);
    TForm_Main& main = program.Main();
    const QString folder = QDir::toNativeSeparators(ConfigFolder());
    ASSERT_EQ(main.Settings.ConfigFolder, folder);

    // Before any read the serial number is 0.
    main.FileOpen1->trigger();
    // Checking that the newest history entry is an OpenFile request confirms that this command,
    // and not an older one, produced the dialog.
    gui::FileRequest open = LastFileDialog(Prompt);
    // Opening offers two filters and requires an existing file. Saving, checked below, offers only
    // *.c50, adds the suffix, and asks before overwriting.
    EXPECT_EQ(Prompt.History.back().What, ScriptedPrompt::Kind::OpenFile);
    EXPECT_EQ(open.FileName, "R50_№ 00000.c50");
    EXPECT_EQ(open.Folder, folder);
    EXPECT_EQ(open.Filter, "R50_№ Config files (*.c50)|*.c50|All files (*.*)|*.*");
    EXPECT_EQ(open.FilterIndex, 0);
    EXPECT_TRUE(open.MustExist);

    // Queues the answer "1" for the address dialog that connecting asks for.
    program.AnswerAddressDialog("1");
    main.Connect_Device->trigger();
    main.Read_Config->trigger();
    ASSERT_EQ(main.Model().ParamDevice.SerialNumber, 1234);

    main.FileOpen1->trigger();
    EXPECT_EQ(LastFileDialog(Prompt).FileName, "R50_№ 01234.c50");
    EXPECT_EQ(LastFileDialog(Prompt).Folder, folder);
    main.FileSaveAs1->trigger();
    const gui::FileRequest save = LastFileDialog(Prompt);
    EXPECT_EQ(Prompt.History.back().What, ScriptedPrompt::Kind::SaveFile);
    EXPECT_EQ(save.FileName, "R50_№ 01234.c50");
    EXPECT_EQ(save.Folder, folder);
    EXPECT_EQ(save.Filter, "R50_№ Config files (*.c50)|*.c50");
    EXPECT_EQ(save.DefaultSuffix, "*.c50");
    EXPECT_TRUE(save.OverwritePrompt);
}

TEST_F(FileCommandsTest, SaveChangeAndOpenAgain) {
    SimulatedProgram program;
    TForm_Main& main = program.Main();
    program.AnswerAddressDialog("1");
    main.Connect_Device->trigger();
    main.Read_Config->trigger();
    const device::TParamContur read = main.Model().Contour1;
    // Uses the same name the dialogs propose, so the file lands where a user would save it.
    const QString path = ConfigFolder() + "/" + main.ProposedFileName();

    Prompt.FileAnswers = {path};
    main.FileSaveAs1->trigger();
    EXPECT_EQ(LastLog(main), "Настройка сохранена в файл ...");
    ASSERT_TRUE(QFileInfo::exists(path));
    // The saved bytes are kept so the refused overwrite can be shown to leave the file untouched.
    const QByteArray saved = Contents(path);

    gui::ParamGrid& grid = *testing::ContourPageOf(main, 1).AdvColumnGrid_Contour;
    // The contour parameter grid must have a PK row at a positive index before a cell can be typed
    // into.
    const int pk = testing::RowOf(grid, device::coPK);
    ASSERT_GT(pk, 0);
    // The text depends on the value that was read, so the typed value always differs from it. The
    // assertion below confirms that the model changed.
    testing::TypeIntoCell(main, grid, pk, 1, read.PK == 17 ? "1.6" : "1.7");
    ASSERT_NE(main.Model().Contour1, read);
    // Saving onto the file asks first; "Нет" keeps the file as it was.
    Prompt.FileAnswers = {path};
    // "Нет" answers the overwrite question, so nothing is written and the file keeps its earlier
    // bytes.
    Prompt.MessageAnswers = {gui::PromptButton::No};
    main.FileSaveAs1->trigger();
    EXPECT_EQ(Prompt.Messages().back().Caption, gui::OverwriteCaption());
    EXPECT_EQ(LastLog(main), "Настройка в файл не сохранена ...");
    EXPECT_EQ(Contents(path), saved);

    // The edit was kept nowhere: the caption says so, and opening asks.
    main.ShowEditedMark();
    EXPECT_TRUE(main.windowTitle().startsWith("* ")) << main.windowTitle().toStdString();
    Prompt.FileAnswers = {path};
    // "Нет" to "Сохранить изменения?" drops the edit and lets the open go ahead.
    Prompt.MessageAnswers = {gui::PromptButton::No};
    main.FileOpen1->trigger();
    EXPECT_EQ(Prompt.Messages().back().Text, "Сохранить изменения?");
    EXPECT_EQ(LastLog(main), "Файл настройки загружен");
    EXPECT_FALSE(main.windowTitle().startsWith("* "));
    // The file was saved before the edit, so after opening it contour 1 is back to the values that
    // were read.
    EXPECT_EQ(main.Model().Contour1, read);
    // The pages are compared with an independent load of the same file into a separate model.
    testing::ExpectPagesShow(main, FileImage(path).Model);
    EXPECT_EQ(program.Controller.CallCount(sim::WriteOf(sim::Block::Contour1)), 0)
        << "opening a file writes nothing to the controller";
}

// A file that lacks keys fills them with zeros and defaults nobody chose:
// writing it asks first, naming them, with "Отмена" as the default; a read
// from the controller or a complete file ends the question.
TEST_F(FileCommandsTest, WritingAFileThatLackedKeysAsksFirstNamingThem) {
    SimulatedProgram program;
    TForm_Main& main = program.Main();
    // Switches off the window's backup-before-write setting for this test.
    main.Settings.BackupBeforeWrite = false;
    program.AnswerAddressDialog("1");
    main.Connect_Device->trigger();
    main.Read_Config->trigger();
    const QString complete = ConfigFolder() + "/complete.c50";
    // A complete file is produced from the model just read; the partial file is cut from its text.
    ASSERT_TRUE(config_file::SaveToFile(main.Model(), complete.toStdString()));
    // Contour 1 keeps its type only; input T3 is missing.
    QString text = QString::fromUtf8(Contents(complete));
    // Removes everything from the first "<ConturCtrlMode>" up to "</Contour1>". The closing tag
    // stays, so the XML remains well formed while only the contour's type is left.
    const qsizetype keys = text.indexOf("<ConturCtrlMode>");
    text.remove(keys, text.indexOf("</Contour1>") - keys);
    const qsizetype input = text.indexOf("<Input_T3>");
    // 11 is the length of "</Input_T3>", so the whole element, closing tag included, is removed.
    text.remove(input, text.indexOf("</Input_T3>") + 11 - input);
    const QString partial = ConfigFolder() + "/partial.c50";
    QFile file(partial);
    ASSERT_TRUE(file.open(QFile::WriteOnly));
    file.write(text.toUtf8());
    file.close();

    const auto writes = sim::WriteOf(sim::Block::Contour1);
    struct Case {
        const char* Name;
        QString Open; // empty: read from the controller instead
        bool Asks;
        gui::PromptButton Answer;
        bool Written;
    };
    // The cases run in order on the same window. Each one first opens a file, which replaces the
    // state the previous case left.
    for (const Case& c : {
             Case{"partial, cancelled", partial, true, gui::PromptButton::Cancel, false},
             Case{"partial, written", partial, true, gui::PromptButton::Yes, true},
             Case{"complete", complete, false, gui::PromptButton::Cancel, true},
             Case{"partial, then read", partial, false, gui::PromptButton::Cancel, true},
         }) {
        SCOPED_TRACE(c.Name);
        Prompt.FileAnswers = {c.Open};
        main.FileOpen1->trigger();
        ASSERT_EQ(LastLog(main), "Файл настройки загружен");
        // The last case opens the partial file and then reads from the controller, and the read is
        // what drops the question.
        if (QString(c.Name).endsWith("read")) {
            main.Read_Config->trigger();
        }
        // Clearing the prompt and the call log makes the counts below cover this write alone.
        Prompt.Clear();
        Prompt.MessageAnswers = {c.Answer};
        program.Controller.ClearCalls();
        main.Write_Config->trigger();
        ASSERT_EQ(Prompt.Messages().size(), c.Asks ? 1u : 0u);
        EXPECT_EQ(program.Controller.CallCount(writes), c.Written ? 1 : 0);
        if (!c.Asks) {
            continue;
        }
        const gui::MessageRequest& asked = Prompt.Messages().front();
        EXPECT_EQ(asked.Buttons,
                  (QList<gui::PromptButton>{gui::PromptButton::Yes, gui::PromptButton::Cancel}));
        EXPECT_EQ(asked.Default, gui::PromptButton::Cancel);
        // The question names the first six missing keys of contour 1 and counts the rest, so 124
        // keys are missing in all (6 named + 118).
        EXPECT_TRUE(asked.Text.contains(
            "«контур 1»: ConturCtrlMode, dT_low, RegulateMode, Array_Tout/Tout1, "
            "Array_Tout/Tout2, Array_Tout/Tout3 и ещё 118"))
            << asked.Text.toStdString();
        EXPECT_TRUE(asked.Text.contains("«вход T3» - нет в файле: Contour, Func, Alarm"))
            << asked.Text.toStdString();
        // A cancelled question logs a cancellation, and no contour write goes out.
        EXPECT_EQ(LastLog(main),
                  c.Written ? "Запись настройки ... Ok." : "Запись настройки отменена.");
    }
}

TEST_F(FileCommandsTest, AFileOpenedBeforeAnyConnectionFillsThePages) {
    // The window is started without a simulated controller, so nothing has been read or connected.
    auto started = StartProgram();
    TForm_Main& main = started->Main();
    main.show();
    const QString rescue = ConfigFolder() + "/R50_№ Rescue.c50";
    // The rescue file must already be in the configuration folder before anything is opened.
    ASSERT_TRUE(QFileInfo::exists(rescue));
    ASSERT_TRUE(main.FileOpen1->isEnabled());
    Prompt.FileAnswers = {rescue};
    main.FileOpen1->trigger();
    EXPECT_EQ(LastLog(main), "Файл настройки загружен");
    const FileImage file(rescue);
    // The file's contour differs from a default one, so the equality below shows it was loaded and
    // not merely left at defaults on both sides.
    EXPECT_NE(file.Model.Contour1, device::TParamContur{});
    EXPECT_EQ(main.Model().Contour1, file.Model.Contour1);
    testing::ExpectPagesShow(main, file.Model);
}

TEST_F(FileCommandsTest, EveryOtherOutcomeIsLoggedAndLeavesTheModelAlone) {
    auto started = StartProgram();
    TForm_Main& main = started->Main();
    // The odd value makes any reset or partial load of contour 2 visible.
    main.Model().Contour2.Tnorm = 61;
    main.KeepConfiguration(); // as if loaded: opening asks nothing
    const device::TParamContur before = main.Model().Contour2;
    // Truncated XML with unclosed tags, so the load fails on parsing rather than on a missing
    // file.
    const QString notXml = Home() + "/broken.c50";
    {
        QFile file(notXml);
        ASSERT_TRUE(file.open(QFile::WriteOnly));
        file.write("<Config_KT-41><Contour1>");
    }
    const struct {
        const char* Case;
        QAction* Command;
        std::optional<QString> Answer;
        QString Logged;
    } cases[] = {
        {"open cancelled", main.FileOpen1, std::nullopt, "Файл настройки не загружен ..."},
        {"open of a broken file", main.FileOpen1, notXml, "Файл настройки не загружен ..."},
        {"open of a missing file", main.FileOpen1, Home() + "/none.c50",
         "Файл настройки не загружен ..."},
        {"save cancelled", main.FileSaveAs1, std::nullopt, "Настройка в файл не сохранена ..."},
        // A failed save says why, on the line after.
        {"save into a missing folder", main.FileSaveAs1, Home() + "/no/such/folder/x.c50",
         "Причина: нет такой папки."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Case);
        Prompt.Clear();
        // The nullopt answers belong to the cases named "cancelled". A path answer goes to the
        // dialog as the chosen file.
        Prompt.FileAnswers = {row.Answer};
        row.Command->trigger();
        EXPECT_EQ(LastLog(main), row.Logged);
        EXPECT_EQ(main.Model().Contour2, before);
        // Every one of these outcomes is only logged; none shows a message box.
        EXPECT_TRUE(Prompt.Messages().empty());
    }
}

} // namespace
} // namespace kt41::app
