/*
 * Tests the prompt layer against the scripted prompt of the GUI test fixture: each test queues
 * file-dialog and message-box answers in Prompt, calls the code that asks, then reads back the
 * messages and history the scripted prompt recorded. Prompt.Clear() between cases empties the
 * queues and the record, so each case starts fresh. One test shows a real QMessageBox and measures
 * its label. The last shows that a ScriptedPrompt built in a scope is the current prompt until it
 * goes.
 */
#include "gui/Prompt.h"
#include "gui/QtPrompt.h"
#include "support/GuiTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>

namespace kt41::gui {
namespace {

using testing::GuiTest;

class PromptTest : public GuiTest {
protected:
    // Creates an empty file in the test home so that SaveFile finds the chosen name taken; a
    // failed create is reported without stopping the test.
    QString ExistingFile() {
        const QString path = Home() + "/R50_№ 00042.c50";
        QFile file(path);
        EXPECT_TRUE(file.open(QFile::WriteOnly));
        return path;
    }
};

TEST_F(PromptTest, SavingOverAnExistingFileAsksFirst) {
    const QString existing = ExistingFile();
    const QString fresh = Home() + "/new.c50";
    FileRequest request;
    request.Caption = "Сохранить";

    // After "No" the dialog opens again, and with no second file answer queued it is cancelled, so
    // SaveFile returns no value.
    Prompt.FileAnswers = {existing};
    Prompt.MessageAnswers = {PromptButton::No};
    EXPECT_FALSE(CurrentPrompt().SaveFile(request).has_value());
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_EQ(Prompt.Messages()[0].Caption, OverwriteCaption());
    EXPECT_EQ(Prompt.Messages()[0].Text, OverwriteText(existing));
    EXPECT_TRUE(Prompt.Messages()[0].Text.contains("R50_№ 00042.c50"));
    EXPECT_EQ(Prompt.Messages()[0].Buttons,
              (QList<PromptButton>{PromptButton::Yes, PromptButton::No}));

    Prompt.Clear();
    Prompt.FileAnswers = {existing};
    Prompt.MessageAnswers = {PromptButton::Yes};
    EXPECT_EQ(CurrentPrompt().SaveFile(request), existing);

    // "Нет" goes back to the dialog, on the name just chosen, for another name.
    Prompt.Clear();
    Prompt.FileAnswers = {existing, fresh};
    Prompt.MessageAnswers = {PromptButton::No};
    EXPECT_EQ(CurrentPrompt().SaveFile(request), fresh);
    // The three entries are the first dialog, the overwrite question and the reopened dialog; that
    // third one starts on the refused name and its folder, in native separators.
    ASSERT_EQ(Prompt.History.size(), 3u);
    EXPECT_EQ(Prompt.History[2].What, testing::ScriptedPrompt::Kind::SaveFile);
    EXPECT_EQ(Prompt.History[2].File.FileName, "R50_№ 00042.c50");
    EXPECT_EQ(Prompt.History[2].File.Folder, QDir::toNativeSeparators(Home()));

    Prompt.Clear();
    // A name that does not exist yet is returned with no question asked.
    Prompt.FileAnswers = {fresh};
    EXPECT_EQ(CurrentPrompt().SaveFile(request), fresh);
    EXPECT_TRUE(Prompt.Messages().empty());

    Prompt.Clear();
    // With OverwritePrompt off, even an existing file is taken without a question.
    request.OverwritePrompt = false;
    Prompt.FileAnswers = {existing};
    EXPECT_EQ(CurrentPrompt().SaveFile(request), existing);
    EXPECT_TRUE(Prompt.Messages().empty());

    Prompt.Clear();
    EXPECT_FALSE(CurrentPrompt().SaveFile(request).has_value()) << "cancelled";
}

TEST_F(PromptTest, ErrorAndWarningBoxesAreTopmostWithOneButton) {
    ShowErrorBox(nullptr, "Нет свободных последовательных портов...");
    ShowWarningBox(nullptr, "Не задан сетевой адрес прибора");
    const auto messages = Prompt.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].Caption, "Ошибка");
    EXPECT_EQ(messages[0].Icon, PromptIcon::Error);
    EXPECT_EQ(messages[1].Icon, PromptIcon::Warning);
    for (const auto& message : messages) {
        EXPECT_TRUE(message.Topmost);
        EXPECT_EQ(message.Buttons, QList<PromptButton>{PromptButton::Ok});
    }
}

// A box's text shows the lines it breaks itself, no more: the long first line
// of the faulty-channel box stays one line.
TEST_F(PromptTest, AMessageBoxKeepsEveryLineOfItsTextWhole) {
    const QString text = "    Неисправен канал температуры, дальнейшая калибровка канала     \r\n"
                         "температуры не возможна!!!\r\n\r\n"
                         "   Проверьте подключение сопротивлений  или отремонтируйте регулятор.";
    QMessageBox box(QMessageBox::Warning, "Неисправность канала температуры …", text);
    KeepLinesWhole(box);
    box.show();
    QApplication::processEvents();
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    // The text has four lines (two, a blank, one more), so a label shorter than five line spacings
    // proves the long first line did not wrap.
    const int lines = 4;
    const QFontMetrics metrics(label->font());
    EXPECT_LT(label->heightForWidth(label->width()), (lines + 1) * metrics.lineSpacing());
    box.hide();
}

TEST_F(PromptTest, PipeFiltersBecomeQtNameFilters) {
    EXPECT_EQ(QtNameFilters("R50_№ Config files (*.c50)|*.c50|All files (*.*)|*.*"),
              (QStringList{"R50_№ Config files (*.c50)", "All files (*.*)"}));
    // Patterns after one pipe, split at semicolons, become one Qt filter with the patterns in
    // parentheses, separated by blanks.
    EXPECT_EQ(QtNameFilters("Журналы|*.txt;*.log"), QStringList{"Журналы (*.txt *.log)"});
    EXPECT_TRUE(QtNameFilters("").isEmpty());
}

TEST_F(PromptTest, InstallingReturnsThePreviousPrompt) {
    EXPECT_EQ(&CurrentPrompt(), &Prompt);
    {
        // Constructing it installs it; its destructor puts the fixture's prompt back.
        testing::ScriptedPrompt inner;
        EXPECT_EQ(&CurrentPrompt(), &inner);
    }
    EXPECT_EQ(&CurrentPrompt(), &Prompt);
}

} // namespace
} // namespace kt41::gui
