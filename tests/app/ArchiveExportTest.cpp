/*
 * Tests ExportArchiveToWorkbook, which turns archive records into a workbook filled from a
 * template. The fixture builds three records of one day under a Russian locale, and Export passes
 * a context whose callbacks record every progress report and log line. The tests then check where
 * the workbook is saved and what a reader finds in it. They check how an existing file of the same
 * name is replaced only after the scripted prompt agrees, and what a failure or an empty template
 * name shows, logs and leaves on disk.
 */
#include "app/ArchiveExport.h"
#include "support/GuiTest.h"
#include "support/OpenpyxlReader.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <deque>

namespace kt41::app {
namespace {

using gui::PromptIcon;
using gui::RunTimeSettings;

using testing::ReadWithOpenpyxl;

// Exports three records under a Russian locale (the grid shows a comma
// before the decimals) and records what the window is told.
class ArchiveExportTest : public testing::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The grid then shows decimals with a comma. TearDown restores C so that the locale does
        // not carry into other tests.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Settings.ArchiveFolder = Home() + "/Архивы";
        for (int r = 1; r <= 3; ++r) {
            device::TArxRecord record;
            record.Day = 5;
            record.Month = 3;
            // The records fall on 2022-03-05, which is the period in Named.
            record.Year = 22;
            // The hours are 7, 6 and 5. The first record's 7 is read back as "07:00" in D12.
            record.Hour = static_cast<std::uint16_t>(8 - r);
            record.Temp = {21.5F, 20.0F, 19.5F, 55.0F, 45.0F, -3.5F, 60.0F, 50.0F};
            record.Analog = {57.0F, 0.45F, 0.0F, 100.0F};
            Listing.Records.push_back(record);
        }
        Listing.Types = {0, 1, 0, 0}; // position, pressure, position, position
        Listing.SerialNumber = "00123";
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        GuiTest::TearDown();
    }

    // The progress callback stores each code with its lParam as an int pair, and the log callback
    // stores each line. Today is left null unless a test sets it.
    QString Export(const QString& templateName = "Шаблон Orvald") {
        const ArchiveExportContext context{Settings,
                                           Documents(),
                                           Prompt,
                                           [this](int code, std::uint32_t lParam) {
                                               Progress.append({code, int(lParam)});
                                           },
                                           [this](const QString& text) { Log.append(text); },
                                           nullptr,
                                           Today};
        return ExportArchiveToWorkbook(Listing, TemplateFolder(), templateName, context);
    }
    QString TemplateFolder() const { return ProgramDir() + "/Шаблоны_Архива/"; }
    // The name of the three records' export: the template, the serial number
    // and the period.
    static QString Named() { return "Шаблон Orvald № 00123 2022-03-05..2022-03-05.xlsx"; }
    // Puts a placeholder under the exported name, so the export finds an existing file.
    void PutEarlierExport() {
        QDir().mkpath(YearFolder());
        QFile old(YearFolder() + Named());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("the previous export");
    }
    // Returns an empty array when the file is missing, so a comparison with the placeholder text
    // tells whether the file was kept.
    QByteArray EarlierExport() const {
        QFile kept(YearFolder() + Named());
        return kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray();
    }
    // Uses the current year, as expected when Today is left unset. The test that sets Today to
    // 2024 expects Год_2024 instead.
    QString YearFolder() const {
        return Settings.ArchiveFolder + "/Год_" + QString::number(QDate::currentDate().year()) +
               "/";
    }

    RunTimeSettings Settings;
    ArchiveListing Listing;
    QDate Today;
    QList<QPair<int, int>> Progress;
    QStringList Log;
};

TEST_F(ArchiveExportTest, SavesTheWorkbookInTheYearFolderAndOpensIt) {
    const QString workbook = Export();

    EXPECT_EQ(workbook, YearFolder() + Named());
    // A single progress report whose second value is 0; the failure test expects 1.
    EXPECT_EQ(Progress, (QList<QPair<int, int>>{{17, 0}}));
    EXPECT_TRUE(Prompt.Messages().empty());
    ASSERT_EQ(Desktop.Opened.size(), 1);
    EXPECT_EQ(Desktop.Opened[0], QUrl::fromLocalFile(workbook));

    // The workbook is read back by a separate reader; ExitCode 0 means that reader ran without
    // error.
    const testing::ReadWorkbook book = ReadWithOpenpyxl(workbook.toStdString());
    ASSERT_EQ(book.ExitCode, 0);
    EXPECT_EQ(book.At("K2").Value, "00123");
    EXPECT_EQ(book.At("C12").Type, "date");
    EXPECT_EQ(book.At("D12").Value, "07:00");
    EXPECT_EQ(book.At("E12").Value, "21.5"); // "21,5" read with the user's separator
    EXPECT_EQ(book.At("P14").Value, "100");
    EXPECT_EQ(book.At("Q12").Type, "") << "the notes column is not exported";
    // The sheet shows the day of export in the locale's short date format.
    EXPECT_EQ(book.At("C18").Value,
              QLocale().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString());
}

TEST_F(ArchiveExportTest, WithoutAnArchiveFolderTheWorkbookGoesBelowTheDocumentsFolder) {
    Settings.ArchiveFolder.clear();
    Today = QDate(2024, 3, 5);
    // An empty archive folder falls back to a folder below the documents folder.
    EXPECT_EQ(ArchiveYearFolder("", Documents(), 2024),
              Documents() + "/Конфигурация KT-41/Архивы/Год_2024/");
    EXPECT_EQ(Export(), Documents() + "/Конфигурация KT-41/Архивы/Год_2024/" + Named());
    EXPECT_TRUE(QFile::exists(Documents() + "/Конфигурация KT-41/Архивы/Год_2024/" + Named()));
}

// Records of other days get a name of their own; one of the same name is
// replaced only after a question, and "Нет" offers the save dialog.
TEST_F(ArchiveExportTest, AnEarlierExportIsReplacedOnlyWhenTheUserSaysSo) {
    // With days 12 March, 5 March and 28 February, the name runs from the earliest to the latest
    // date, 2022-02-28..2022-03-12, whatever the records' order.
    const std::vector<device::TArxRecord> threeOfOneDay = Listing.Records;
    Listing.Records.front().Day = 12;
    Listing.Records.back().Day = 28;
    Listing.Records.back().Month = 2;
    EXPECT_EQ(Export(), YearFolder() + "Шаблон Orvald № 00123 2022-02-28..2022-03-12.xlsx");
    // No question is asked because no file of that name exists yet.
    EXPECT_TRUE(Prompt.History.empty());
    Listing.Records = threeOfOneDay;

    const QString other = YearFolder() + "другое имя.xlsx";
    const struct {
        const char* What;
        std::deque<gui::PromptButton> Answers;
        std::optional<QString> Dialog; // the save dialog's answer after "Нет"
        QString Saved;                 // empty: nothing saved
    } cases[] = {
        {"yes", {gui::PromptButton::Yes}, std::nullopt, YearFolder() + Named()},
        {"no, then cancel", {gui::PromptButton::No}, std::nullopt, ""},
        {"no, then another name", {gui::PromptButton::No}, other, other},
    };
    // Each case starts over: the placeholder is written again and the other name removed, so no
    // case sees another's result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        PutEarlierExport();
        QFile::remove(other);
        Prompt.Clear();
        Progress.clear();
        Prompt.MessageAnswers = c.Answers;
        // A nullopt answer from the save dialog stands for cancelling it.
        Prompt.FileAnswers = {c.Dialog};

        EXPECT_EQ(Export(), c.Saved);
        ASSERT_FALSE(Prompt.History.empty());
        const gui::MessageRequest& question = Prompt.History[0].Message;
        EXPECT_EQ(question.Caption, gui::OverwriteCaption());
        EXPECT_EQ(question.Text, "Файл " + Named() + " уже существует.\nЗаменить его?");
        EXPECT_EQ(question.Buttons, (QList{gui::PromptButton::Yes, gui::PromptButton::No}));
        if (c.Answers.front() == gui::PromptButton::No) {
            ASSERT_EQ(Prompt.History.size(), 2u);
            EXPECT_EQ(Prompt.History[1].What, testing::ScriptedPrompt::Kind::SaveFile);
            EXPECT_EQ(Prompt.History[1].File.FileName, Named());
        }
        // The placeholder survives unless the workbook was saved over that very name.
        EXPECT_EQ(EarlierExport() == "the previous export", c.Saved != YearFolder() + Named());
        // Progress is reported only when a workbook is saved.
        EXPECT_EQ(Progress.isEmpty(), c.Saved.isEmpty());
        if (!c.Saved.isEmpty()) {
            EXPECT_EQ(ReadWithOpenpyxl(c.Saved.toStdString()).At("K2").Value, "00123");
        }
    }
}

TEST_F(ArchiveExportTest, AFailureShowsTheBoxLogsTheReasonAndKeepsTheOldWorkbook) {
    struct Case {
        const char* What;
        std::function<void()> Arrange;
    };
    const Case cases[] = {
        {"a year folder that cannot be made",
         [&] {
             // A plain file at the archive folder's path stops the year folder from being made
             // below it.
             Settings.ArchiveFolder = Home() + "/a-file";
             QFile file(Settings.ArchiveFolder);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
        {"a template that is not a workbook",
         [&] {
             QFile bad(TemplateFolder() + "Шаблон Orvald.xltx");
             ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
             bad.write("not a workbook");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Reset first so the placeholder goes to the usual folder; Arrange may then point
        // elsewhere.
        Settings.ArchiveFolder = Home() + "/Архивы";
        PutEarlierExport();
        Prompt.Clear();
        // Agreeing to replace means the failure comes from the arrangement, not from a refusal.
        Prompt.MessageAnswers = {gui::PromptButton::Yes}; // replace it, if asked
        Progress.clear();
        Log.clear();
        c.Arrange();

        EXPECT_TRUE(Export().isEmpty());
        EXPECT_EQ(Progress, (QList<QPair<int, int>>{{17, 1}}));
        ASSERT_FALSE(Prompt.Messages().empty());
        const gui::MessageRequest box = Prompt.Messages().back();
        EXPECT_EQ(box.Text, "Архив не передан !!!");
        EXPECT_EQ(box.Caption, "Ошибка передачи данных в MS Excel");
        EXPECT_EQ(box.Icon, PromptIcon::Warning);
        EXPECT_TRUE(box.Topmost);
        ASSERT_EQ(Log.size(), 1);
        EXPECT_TRUE(Log[0].startsWith("Причина: ")) << Log[0].toStdString();
        EXPECT_TRUE(Desktop.Opened.isEmpty());
        // Back in the usual folder, the earlier export must be unchanged.
        Settings.ArchiveFolder = Home() + "/Архивы";
        EXPECT_EQ(EarlierExport(), "the previous export");
    }
}

// With no template named, only the box appears: there is no progress report and no archive folder
// is made.
TEST_F(ArchiveExportTest, AnEmptyTemplateNameOnlyShowsTheBox) {
    EXPECT_TRUE(Export("").isEmpty());
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_EQ(Prompt.Messages()[0].Text, "Не выбран шаблон архива ...  ");
    EXPECT_EQ(Prompt.Messages()[0].Caption, "Ошибка передачи данных в MS Excel");
    EXPECT_TRUE(Progress.isEmpty());
    EXPECT_FALSE(QDir(Settings.ArchiveFolder).exists());
}

} // namespace
} // namespace kt41::app
