// The archive page with the archive history: the stored read, the "История"
// source and "Дочитать с прибора", over the in-process simulator. The history
// file is the user's default one, below the test's own home.
#include "ArchivePageFixture.h"
#include "config_file/ConfigFile.h"
#include "dialogs/TForm_Compare.h"
#include "dialogs/TForm_SelPattern.h"
#include "files/Utf8Path.h"
#include "history/ArchiveHistory.h"
#include "history/PostgresHistory.h"
#include "history/SqliteConnection.h"
#include "history/StorePath.h"
#include "history/StoreSchema.h"
#include "pages/EventEpisodeList.h"
#include "pages/SnapshotPanel.h"
#include "pages/TrendChartView.h"
#include "pages/TrendPlot.h"
#include "service/ArchiveHours.h"
#include "service/ArchiveJob.h"
#include "service/ArchiveReader.h"
#include "service/OpenArchiveHistory.h"
#include "support/OpenpyxlReader.h"
#include "support/PostgresServer.h"

#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

namespace kt41::testing {
namespace {

constexpr history::SerialNumber kSerial = 12345; // the simulator's

service::ArchiveDate DateOf(const QDate& date) {
    return {date.year(), date.month(), date.day()};
}

QString HourText(const QDate& date, int hour) {
    return date.toString("dd.MM.yyyy") + QString(" %1:00").arg(hour, 2, 10, QChar('0'));
}

class ArchiveHistoryPageTest : public ArchivePageTest {
protected:
    void SetUp() override {
        ArchivePageTest::SetUp();
        Sim().SetCallObserver([this](const sim::CallRecord& call) {
            std::lock_guard lock(callsMutex_);
            if (sim::ArchiveExchange().Matches(call)) {
                const auto w = Sim().Words(sim::Block::ArchiveRequest);
                calls_.push_back(QDateTime(QDate(w[0], w[1], w[2]), QTime(w[3], 0)));
            } else if (sim::ReadOf(sim::Block::Identity).Matches(call)) {
                calls_.push_back(QDateTime()); // the identity read
            }
        });
    }

    // The archive hours asked for since the last call, and identity reads as
    // invalid times.
    std::vector<QDateTime> TakeCalls() {
        std::lock_guard lock(callsMutex_);
        return std::exchange(calls_, {});
    }
    std::vector<QDateTime> TakeArchiveCalls() {
        std::vector<QDateTime> asked;
        for (const QDateTime& call : TakeCalls()) {
            if (call.isValid()) {
                asked.push_back(call);
            }
        }
        return asked;
    }

    void PutDays(const QDate& first, const QDate& last) {
        for (QDate date = first; date <= last; date = date.addDays(1)) {
            for (int hour = 0; hour < 24; ++hour) {
                Put(date, hour);
            }
        }
    }
    // The user switches to "История", picks the range and presses "Показать".
    void ShowHistory(const QDate& start, const QDate& end) {
        Page().RadioButton_ArxHistory->click();
        Page().AdvDateTimePickerArx_End->setDate(end);
        Page().AdvDateTimePickerArx_Start->setDate(start);
        Page().Button_ShowHistory->click();
    }
    // The hours the history holds for the simulator's controller.
    std::vector<history::StoredHour> Stored(const QDate& first, const QDate& last) {
        auto history = service::OpenArchiveHistory();
        return history->Records(kSerial, {service::FirstHourOf(DateOf(first)),
                                          service::FirstHourOf(DateOf(last)) + 23});
    }
    static std::filesystem::path StoreFile() { return history::DefaultStorePath(); }
    static std::string IntegrityCheck() {
        history::SqliteConnection connection(StoreFile(),
                                             history::SqliteConnection::Mode::ReadOnly);
        return connection.QueryText("PRAGMA integrity_check");
    }
    QString Status() { return Page().Label_ArxStatus->text(); }

private:
    std::mutex callsMutex_;
    std::vector<QDateTime> calls_;
};

// Two reads with a day between them, then "История" over all eleven days:
// the grid, the status line, the plot and the workbook show the union, the
// day never read as a gap.
TEST_F(ArchiveHistoryPageTest, TheHistoryShowsARangeLongerThanEightDaysWithItsHole) {
    const QDate first = today.addDays(-12);
    const QDate last = first.addDays(10);
    const QDate hole = first.addDays(4);
    PutDays(first, last);
    Read(first, hole.addDays(-1));
    Read(hole.addDays(1), last);
    TakeCalls();

    EXPECT_FALSE(Page().List_ArxController->isVisible());
    EXPECT_FALSE(Page().Button_CatchUp->isVisible());
    ShowHistory(first, last);
    EXPECT_EQ(Page().AdvDateTimePickerArx_Start->date(), first) << "any range, not eight days";
    EXPECT_TRUE(TakeCalls().empty()) << "the history is listed without the line";
    EXPECT_FALSE(Page().AdvGlowButton_ReadArx->isVisible());
    EXPECT_TRUE(Page().Button_ShowHistory->isVisible());
    EXPECT_TRUE(Page().Button_CatchUp->isEnabled());
    ASSERT_EQ(Page().List_ArxController->count(), 1);
    EXPECT_EQ(Page().List_ArxController->currentItem()->text(),
              "№ 12345, адрес 1, " + today.toString("dd.MM.yyyy"));

    ASSERT_EQ(Page().Records().size(), 240u);
    EXPECT_EQ(Grid().rowCount(), 241) << "no trailing empty row";
    EXPECT_EQ(Column(0).first(), "1");
    EXPECT_EQ(Column(1).first(), last.toString("dd.MM.yy"));
    EXPECT_EQ(Column(2).first(), "23");
    EXPECT_EQ(Column(1).last(), first.toString("dd.MM.yy"));
    EXPECT_EQ(Column(2).last(), "00");
    EXPECT_EQ(Status(), "Записей: 240. Не прочитано из прибора часов: 24 (" + HourText(hole, 0) +
                            " - " + HourText(hole, 23) + ").");
    EXPECT_TRUE(Page().Label_ArxStatus->isVisible());
    // T1 is drawn in two runs, around the day never read.
    EXPECT_EQ(Page().TrendPlot_Arx->SegmentsOf(0).size(), 2u);

    // The workbook holds the whole range under the listed controller's number.
    ASSERT_TRUE(Page().AdvGlowButton_ExportExcel->isVisible());
    dialogs::TForm_SelPattern& choice = *Main().Form_SelPattern;
    QTimer::singleShot(0, &choice, [&choice] { QTest::keyClick(choice.ListBox1, Qt::Key_Return); });
    Page().AdvGlowButton_ExportExcel->click();
    ASSERT_EQ(Desktop.Opened.size(), 1) << LastLog().toStdString();
    const QString workbook = Desktop.Opened[0].toLocalFile();
    // Named by the days of the records it holds.
    EXPECT_TRUE(workbook.contains(
        QRegularExpression(" № 12345 \\d{4}-\\d\\d-\\d\\d\\.\\.\\d{4}-\\d\\d-\\d\\d\\.xlsx$")))
        << workbook.toStdString();
    const ReadWorkbook sheet = ReadWithOpenpyxl(files::PathFromUtf8(workbook.toStdString()));
    ASSERT_EQ(sheet.ExitCode, 0);
    EXPECT_EQ(sheet.At("B12").Value, "1");
    EXPECT_EQ(sheet.At("B251").Value, "240"); // rows 12 .. 251
    EXPECT_TRUE(sheet.At("B252").Value.empty());

    // Back to "Прибор": the page of before, eight days at most.
    Page().RadioButton_ArxDevice->click();
    EXPECT_TRUE(Page().AdvGlowButton_ReadArx->isVisible());
    EXPECT_FALSE(Page().Button_CatchUp->isVisible());
    EXPECT_FALSE(Page().Label_ArxStatus->isVisible());
    EXPECT_EQ(Page().AdvDateTimePickerArx_Start->date(), last.addDays(-7));
}

// Two controllers in the history: the connected one (as it tells its number,
// not as the model holds it) is picked first; picking the other lists its
// records, exported under its number.
TEST_F(ArchiveHistoryPageTest, TheConnectedControllerIsPickedFirst) {
    PutDays(day, day.addDays(1));
    Read(day, day);
    Sim().SetField("identity.SerialNumber", 54321); // another controller on the line
    Read(day.addDays(1), day.addDays(1));
    ASSERT_EQ(Main().Model().ParamDevice.SerialNumber, 12345u);

    Page().RadioButton_ArxHistory->click();
    QListWidget& picker = *Page().List_ArxController;
    ASSERT_EQ(picker.count(), 2);
    EXPECT_EQ(picker.currentItem()->data(Qt::UserRole).toUInt(), 54321u);
    EXPECT_EQ(Page().Records().size(), 24u);
    EXPECT_EQ(Page().ListedSerialText(), "54321");

    ASSERT_EQ(picker.item(0)->data(Qt::UserRole).toUInt(), kSerial) << "rising numbers";
    picker.setCurrentRow(0);
    EXPECT_EQ(Page().Records().size(), 0u) << "12345 was not read on that day";
    Page().AdvDateTimePickerArx_Start->setDate(day);
    Page().Button_ShowHistory->click();
    EXPECT_EQ(Page().Records().size(), 24u);
    EXPECT_EQ(Page().ListedSerialText(), "12345");
}

TEST_F(ArchiveHistoryPageTest, AnEmptyHistorySaysSo) {
    ShowHistory(day, day);
    EXPECT_EQ(Page().List_ArxController->count(), 0);
    EXPECT_FALSE(Page().Button_ShowHistory->isEnabled());
    EXPECT_TRUE(Page().Button_CatchUp->isEnabled()) << "connected";
    EXPECT_TRUE(Status().startsWith("История пуста")) << Status().toStdString();
    EXPECT_EQ(Grid().rowCount(), 2);
    EXPECT_FALSE(Page().AdvGlowButton_ExportExcel->isVisible());
    EXPECT_TRUE(Prompt.Messages().empty());
}

// Storing on, the identity read comes first and every listed record is kept
// with the controller's own input settings (the model's may have been edited,
// or loaded from a file); off, the page reads as it always did and the
// history is not even made.
TEST_F(ArchiveHistoryPageTest, StoringOnReadsTheIdentityFirstAndOffChangesNothing) {
    const device::AnalogTypes controllerTypes = Main().Model().GetAnalogInputTypes();
    Main().Model().Input_P[0].InputType = std::uint8_t((controllerTypes[0] + 1) % 3);
    const device::AnalogTypes modelTypes = Main().Model().GetAnalogInputTypes();
    for (const bool storing : {false, true}) {
        SCOPED_TRACE(storing ? "storing" : "not storing");
        Main().Settings.StoreArchive = storing;
        Put(day, 7);
        Put(day, 3);
        const int logLines = LogTexts(Main()).size();
        Read(day, day);

        std::vector<QDateTime> calls = TakeCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(!calls.front().isValid(), storing) << "the identity read first";
        EXPECT_EQ(calls.size(), storing ? 25u : 24u);
        EXPECT_EQ(Page().RecordTypes(), modelTypes) << "the grid as without the history";
        EXPECT_EQ(Column(2), QStringList({"07", "03"}));
        EXPECT_EQ(std::filesystem::exists(StoreFile()), storing);
        const QStringList log = LogTexts(Main()).mid(logLines);
        const QString location = QString::fromStdString(files::Utf8FromPath(StoreFile()));
        const QStringList expected =
            storing ? QStringList{"Архив сохраняется в журнал «" + location + "»",
                                  "В журнал «" + location + "» добавлено новых часов: 24",
                                  "Чтение архива ... Ok."}
                    : QStringList{"Чтение архива ... Ok."};
        EXPECT_EQ(log, expected);
        EXPECT_TRUE(Prompt.Messages().empty());
        if (!storing) { // looking at the history makes none either
            Page().RadioButton_ArxHistory->click();
            EXPECT_TRUE(Status().startsWith("История пуста")) << Status().toStdString();
            EXPECT_FALSE(std::filesystem::exists(StoreFile()));
            Page().RadioButton_ArxDevice->click();
            TakeCalls(); // the identity read that picks the connected controller
        }
    }
    const auto stored = Stored(day, day);
    ASSERT_EQ(stored.size(), 24u) << "records and \"no record\" hours";
    EXPECT_EQ(
        std::count_if(stored.begin(), stored.end(),
                      [](const history::StoredHour& h) { return h.Entry.Record.has_value(); }),
        2);
    EXPECT_EQ(stored[7].Entry.Record->Types, controllerTypes);
    EXPECT_EQ(IntegrityCheck(), "ok");
}

// A read that stops after its first record (the user's cancel, a line
// lost, a disconnect, the window closed) has stored every record it listed,
// and the history says it stopped.
TEST_F(ArchiveHistoryPageTest, AStoppedReadKeepsEveryListedRecord) {
    const std::vector<std::function<void()>> stops{
        [this] { Page().AdvGlowButton_ReadArx->click(); },
        [this] { program_->Unplug(); },
        [this] { Main().Connect_Device->trigger(); },
        [this] { Main().close(); },
    };
    for (std::size_t k = 0; k < stops.size(); ++k) {
        SCOPED_TRACE(k);
        if (k > 0) {
            TearDown();
            SetUp();
        }
        PutDays(day, day);
        AtFirstRecord(stops[k]);
        Read(day, day);
        ASSERT_EQ(Page().Records().size(), 1u);
        const auto stored = Stored(day, day);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].Entry.Hour, service::FirstHourOf(DateOf(day)) + 23);
        auto history = service::OpenArchiveHistory();
        ASSERT_EQ(history->Reads(kSerial).size(), 1u);
        EXPECT_EQ(history->Reads(kSerial)[0].State, history::ReadState::Stopped);
        EXPECT_EQ(IntegrityCheck(), "ok");
    }
}

// A file at the history's place that is not a history: the read lists all it
// reads, the failure is shown once, and the file is left as it was.
TEST_F(ArchiveHistoryPageTest, AHistoryThatCannotBeUsedNeverCostsTheRead) {
    std::filesystem::create_directories(StoreFile().parent_path());
    { std::ofstream(StoreFile()) << "not a history"; }
    Put(day, 7);
    Put(day, 3);
    Read(day, day);
    EXPECT_EQ(Column(2), QStringList({"07", "03"}));
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_EQ(Prompt.Messages()[0].Caption, "Журнал архивов");
    EXPECT_FALSE(Prompt.Messages()[0].Text.isEmpty());
    EXPECT_TRUE(LogTexts(Main()).contains(Prompt.Messages()[0].Text));
    EXPECT_EQ(LastLog(), "Чтение архива ... Ok.");
    ExpectIdle();
    // "История" says it once too, and keeps saying why in its status line.
    Prompt.Clear();
    Page().RadioButton_ArxHistory->click();
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_EQ(Status(), Prompt.Messages()[0].Text);
    EXPECT_EQ(Page().List_ArxController->count(), 0);
    std::ifstream in(StoreFile());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a history");
}

// An older history is brought up to date when it is first opened; events do
// not run meanwhile, so the window says so before, with the wait cursor, and
// is idle again after.
TEST_F(ArchiveHistoryPageTest, AnOlderHistoryIsBroughtUpToDateAndTheWindowSaysSo) {
    std::filesystem::create_directories(StoreFile().parent_path());
    {
        history::SqliteConnection old(StoreFile(), history::SqliteConnection::Mode::Create);
        old.QueryText("PRAGMA journal_mode = WAL");
        history::MakeSchemaOfVersion(old, 2);
    }
    Put(day, 3);
    Read(day, day); // the first store into it; looking at it leaves it as it is
    const QStringList log = LogTexts(Main());
    ASSERT_FALSE(log.filter("обновляется с версии 2 до версии 4").isEmpty())
        << log.join('\n').toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Main().StatusPanel1->text(), "Простой ...");
    EXPECT_TRUE(Prompt.Messages().empty());
}

// The page's read and a read by the service as kt41ctl runs it overlap by a
// day: one history, each hour once, listed by the page as their union.
TEST_F(ArchiveHistoryPageTest, OverlappingReadsOfThePageAndTheServiceGiveOneHistory) {
    const QDate first = day.addDays(-2);
    PutDays(first, day);
    Read(first, first.addDays(1));
    {
        // The same job kt41ctl runs, on a store of its own.
        auto history = service::OpenArchiveHistory();
        service::ArchiveJobRequest request;
        request.Windows = {{DateOf(first.addDays(1)), DateOf(day)}};
        request.Now = {today.year(), today.month(), today.day(), 12, 0, 0};
        request.History = history.get();
        request.ReadInputTypes = true;
        service::ArchiveJob job(Main().Session(), request);
        while (!job.Done()) {
            job.Step();
        }
        EXPECT_EQ(job.Finish().NewHours, 24);

        EXPECT_EQ(history->Reads(kSerial).size(), 2u);
        EXPECT_TRUE(history->Conflicts(std::nullopt).empty());
    }
    const auto stored = Stored(first, day);
    ASSERT_EQ(stored.size(), 72u);
    for (std::size_t i = 1; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].Entry.Hour, stored[i - 1].Entry.Hour + 1);
    }
    EXPECT_EQ(IntegrityCheck(), "ok");

    ShowHistory(first, day);
    EXPECT_EQ(Page().Records().size(), 72u);
    EXPECT_EQ(Status(), "Записей: 72.");
}

// "Дочитать с прибора" reads from the day after the newest stored record up
// to now; after more than eight days it asks first and may read only the last
// eight, or nothing.
TEST_F(ArchiveHistoryPageTest, CatchUpReadsOnlyWhatIsMissing) {
    struct Row {
        int StoredDaysBack; // the day read before
        std::optional<gui::PromptButton> Answer;
        int FirstDayBack; // the oldest day the catch-up asks for; -1: none
    };
    const Row rows[] = {
        {3, std::nullopt, 2},
        {20, gui::PromptButton::Yes, 7},
        {20, gui::PromptButton::Cancel, -1},
    };
    bool fresh = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.StoredDaysBack);
        if (!fresh) { // a program and a history of its own for each row
            TearDown();
            SetUp();
        }
        fresh = false;
        Page().CurrentTime = [this] { return QDateTime(today, QTime(14, 20, 0)); };
        const QDate stored = today.addDays(-row.StoredDaysBack);
        PutDays(today.addDays(-21), today);
        Read(stored, stored);
        Page().RadioButton_ArxHistory->click();
        TakeCalls();
        Prompt.Clear();
        if (row.Answer) {
            Prompt.MessageAnswers.push_back(*row.Answer);
        }

        Page().Button_CatchUp->click();
        WaitForTheReadsEnd();

        ASSERT_EQ(Prompt.Messages().size(), row.Answer ? 1u : 0u);
        if (row.Answer) {
            const QString text = Prompt.Messages()[0].Text;
            EXPECT_TRUE(text.contains("за 20 дн. (с " + HourText(stored.addDays(1), 0) + ")"))
                << text.toStdString();
            EXPECT_TRUE(text.contains("Чтение займёт около")) << text.toStdString();
        }
        const std::vector<QDateTime> asked = TakeArchiveCalls();
        if (row.FirstDayBack < 0) {
            EXPECT_TRUE(asked.empty());
            continue;
        }
        const QDate firstDay = today.addDays(-row.FirstDayBack);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), QDateTime(firstDay, QTime(0, 0)));
        EXPECT_EQ(asked.size(), std::size_t(firstDay.daysTo(today) * 24 + 15));
        EXPECT_EQ(std::count(asked.begin(), asked.end(), QDateTime(today, QTime(14, 0))), 1);
        // The page then lists the hours read, as the history holds them.
        EXPECT_EQ(Page().AdvDateTimePickerArx_Start->date(), firstDay);
        EXPECT_EQ(Page().AdvDateTimePickerArx_End->date(), today);
        EXPECT_EQ(Page().Records().size(), asked.size());
        EXPECT_EQ(Page().Button_CatchUp->text(), "Дочитать с прибора");
        EXPECT_EQ(LastLog(), "Чтение архива ... Ok.");
        EXPECT_TRUE(LogTexts(Main()).contains(
            QString("В журнал «%1» добавлено новых часов: %2")
                .arg(QString::fromStdString(files::Utf8FromPath(StoreFile())))
                .arg(asked.size())));
    }
    // Without a line there is nothing to read from.
    Main().Connect_Device->trigger();
    ASSERT_FALSE(Main().Session().Connected());
    EXPECT_FALSE(Page().Button_CatchUp->isEnabled());
}

// With a company history set, "Журнал" offers to push to it and pull from
// it: the read day goes to the server; a second push moves nothing; another
// computer's day comes back with a pull and is listed.
TEST_F(ArchiveHistoryPageTest, ThePageSendsToAndGetsFromTheCompanyHistory) {
    Put(day, 7);
    Read(day, day);
    ShowHistory(day, day);
    EXPECT_FALSE(Page().Button_PushHistory->isVisible()) << "no server set";

    const std::string server = PostgresServer::Shared().NewDatabase();
    Main().Settings.CompanyHistory = QString::fromStdString(server);
    Page().hide();
    Page().show(); // the settings dialog closed: the page shows the buttons
    ASSERT_TRUE(Page().Button_PushHistory->isVisible());
    ASSERT_TRUE(Page().Button_PullHistory->isEnabled());
    const auto transfer = [&](QPushButton* button) -> QString {
        button->click();
        EXPECT_EQ(button->text(), "Отмена");
        EXPECT_FALSE(Page().Button_ShowHistory->isEnabled()) << "nothing else meanwhile";
        QElapsedTimer clock;
        clock.start();
        while (Page().Transferring() && clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        EXPECT_FALSE(Page().Transferring()) << "not ended in a minute";
        EXPECT_FALSE(Page().AdvProgressBarArx->isVisible());
        EXPECT_TRUE(Page().Button_ShowHistory->isEnabled());
        return LastLog();
    };
    const QString location = QString::fromStdString(server);
    EXPECT_EQ(transfer(Page().Button_PushHistory),
              "В общий журнал «" + location + "» отправлено часов: 24 (приборов: 1).");
    EXPECT_EQ(Page().Button_PushHistory->text(), "Отправить в общий журнал");
    EXPECT_TRUE(transfer(Page().Button_PushHistory).endsWith("отправлять нечего."));

    {
        // Another computer stored the day before.
        history::PostgresHistory company(server);
        const history::HourNumber first = service::FirstHourOf(DateOf(day.addDays(-1)));
        const history::ReadId read =
            company.BeginRead({kSerial, 41, 0x0203, "/dev/ttyS1", 1}, {first, first}, 1700000000);
        company.StoreHour(read, {first, history::RecordContent{}}, 1700000000);
        company.EndRead(read, history::ReadEnd::Finished, 1700000000);
    }
    EXPECT_TRUE(transfer(Page().Button_PullHistory).contains("получено часов: 1"));
    EXPECT_EQ(Stored(day.addDays(-1), day.addDays(-1)).size(), 1u);
    EXPECT_TRUE(Prompt.Messages().empty());

    // A server that refuses: said in a box and the log, and nothing moves.
    Main().Settings.CompanyHistory = QString::fromStdString(
        PostgresServer::Shared().Uri(PostgresServer::DatabaseOf(server), "kt41_wrong"));
    EXPECT_TRUE(transfer(Page().Button_PullHistory).contains("не принял"));
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_TRUE(Prompt.Messages()[0].Text.contains("не принял"));
}

// After Alt+C only the archive page stays, with its history alone: it lists
// and plots a stored season without the line, until a read brings the
// configuration pages and "Прибор" back.
TEST_F(ArchiveHistoryPageTest, TheHistoryStaysAfterADisconnect) {
    PutDays(day, day);
    Read(day, day);
    Main().Connect_Device->trigger(); // disconnects
    ASSERT_FALSE(Main().Session().Connected());
    QTabWidget& tabs = *Main().PageControl1;
    EXPECT_TRUE(tabs.isVisible());
    EXPECT_EQ(tabs.currentIndex(), app::TForm_Main::kPageArchive);
    for (int tab = 0; tab < app::TForm_Main::kPageCount; ++tab) {
        EXPECT_EQ(tabs.isTabVisible(tab), tab == app::TForm_Main::kPageArchive) << tab;
    }
    EXPECT_EQ(Page().Source(), service::ArchiveSource::History);
    EXPECT_FALSE(Page().RadioButton_ArxDevice->isVisible());
    EXPECT_FALSE(Page().Button_CatchUp->isEnabled());
    ASSERT_EQ(Page().List_ArxController->count(), 1);
    EXPECT_EQ(Page().List_ArxController->accessibleName(), "Приборы в истории");
    ShowHistory(day, day);
    EXPECT_EQ(Page().Records().size(), 24u);
    EXPECT_EQ(Page().TrendPlot_Arx->SegmentsOf(0).size(), 1u);
    EXPECT_TRUE(Prompt.Messages().empty());

    program_->AnswerAddressDialog("1");
    Main().Connect_Device->trigger();
    Main().Read_Config->trigger();
    EXPECT_TRUE(tabs.isTabVisible(app::TForm_Main::kPageDevice));
    Main().PageControl1->setCurrentIndex(app::TForm_Main::kPageArchive);
    EXPECT_TRUE(Page().RadioButton_ArxDevice->isVisible());
    EXPECT_TRUE(Page().Button_CatchUp->isEnabled());
}

// The plot's time axis covers the whole range picked: the days never read
// before and after the one stored are gaps at both ends, not cut away.
TEST_F(ArchiveHistoryPageTest, ThePlotCoversTheRangeWithGapsAtBothEnds) {
    PutDays(day, day);
    Read(day, day);
    ShowHistory(day.addDays(-2), day.addDays(2));
    ASSERT_EQ(Page().Records().size(), 24u);
    const pages::TrendPlot& plot = *Page().TrendPlot_Arx;
    EXPECT_EQ(plot.SegmentsOf(0).size(), 1u);
    const auto axes = plot.Chart()->axes(Qt::Horizontal);
    ASSERT_FALSE(axes.isEmpty());
    const auto* time = qobject_cast<QDateTimeAxis*>(axes.front());
    ASSERT_NE(time, nullptr);
    EXPECT_LE(time->min(), QDateTime(day.addDays(-2), QTime(0, 0)));
    EXPECT_GE(time->max(), QDateTime(day.addDays(2), QTime(23, 0)));
}

// The percentage of a stored 4-20 mA value, on the curve and in the tooltip,
// comes from what was stored with the hour: the same with the window's model
// emptied, read from the controller again, or loaded from another
// controller's file with other settings.
TEST_F(ArchiveHistoryPageTest, AStoredHourScalesAlikeWhateverTheModelHolds) {
    Sim().SetField("analog.Func1", 3);     // a pressure, МПа
    Sim().SetField("analog.MaxVal1", 160); // 1,60 МПа at 20 mA
    Main().Read_Config->trigger();
    Put(day, 10, Words(day, 10, {45, 0, 0, 0})); // 0,45 МПа: 28 %
    Read(day, day);
    const QTemporaryDir folder;
    const std::filesystem::path other =
        std::filesystem::path(folder.path().toStdString()) / "other.c50";
    { // another controller, another value at 20 mA
        device::TKT41& model = Main().Model();
        const auto serial = model.ParamDevice.SerialNumber;
        model.ParamDevice.SerialNumber = 54321;
        model.Input_P[0].MaxVal = 1000;
        ASSERT_TRUE(config_file::SaveToFile(model, other.string()));
        model.ParamDevice.SerialNumber = serial;
        model.Input_P[0].MaxVal = 160;
    }
    const QLocale locale;
    const QString expected = "P 1, МПа: " + locale.toString(0.45, 'f', 2) + " МПа (28 %)";
    const std::pair<const char*, std::function<void()>> models[] = {
        {"model emptied", [&] { Main().Model().Input_P = {}; }},
        {"read from the controller", [&] { Main().Read_Config->trigger(); }},
        {"another controller's file",
         [&] { Main().FileOpen1Accept(QString::fromStdString(other.string())); }},
    };
    Page().findChild<QTabWidget*>("TabControl_ArxView")->setCurrentIndex(1);
    for (const auto& [name, change] : models) {
        SCOPED_TRACE(name);
        change();
        Main().PageControl1->setCurrentIndex(app::TForm_Main::kPageArchive);
        ShowHistory(day, day);
        ASSERT_EQ(Page().Records().size(), 1u);
        pages::TrendPlot& plot = *Page().TrendPlot_Arx;
        QApplication::processEvents();
        const auto segments = plot.SegmentsOf(service::tcAnalog1);
        ASSERT_EQ(segments.size(), 1u);
        ASSERT_EQ(segments.front()->count(), 1);
        const QPointF point = segments.front()->at(0);
        EXPECT_NEAR(point.y(), 45.0 / 160.0 * 100.0, 1e-4);
        const QPointF scene =
            plot.Chart()->mapToScene(plot.Chart()->mapToPosition(point, segments.front()));
        const QString hover = plot.HoverText(plot.View()->mapFromScene(scene));
        EXPECT_TRUE(hover.endsWith(expected)) << hover.toStdString();
    }
}

// The configurations the window read are listed beside the grid; the one
// picked is compared with the model in the compare window, or loaded into it
// like a file, which only while "Открыть" is enabled.
TEST_F(ArchiveHistoryPageTest, StoredConfigurationsAreListedComparedAndLoaded) {
    Main().Read_Config->trigger(); // kept in the history
    Main().PageControl1->setCurrentIndex(app::TForm_Main::kPageArchive);
    PutDays(day, day);
    Read(day, day);
    ShowHistory(day, day);
    pages::SnapshotPanel& panel = *Page().Panel_ArxSnapshots;
    EXPECT_TRUE(panel.isVisible());
    ASSERT_EQ(panel.Tree_Snapshots->topLevelItemCount(), 1);
    const QTreeWidgetItem& newest = *panel.Tree_Snapshots->topLevelItem(0);
    EXPECT_TRUE(newest.text(0).startsWith("#"));
    EXPECT_EQ(newest.text(4), "1") << "the address";
    ASSERT_TRUE(panel.Button_CompareSnapshot->isEnabled());
    ASSERT_TRUE(panel.Button_LoadSnapshot->isEnabled());

    const std::uint16_t read = Main().Model().Input_P[0].MaxVal;
    Main().Model().Input_P[0].MaxVal = std::uint16_t(read + 1);
    panel.Button_CompareSnapshot->click();
    ASSERT_NE(Main().Form_Compare, nullptr);
    EXPECT_TRUE(Main().Form_Compare->isVisible());
    EXPECT_TRUE(LastLog().startsWith("Сравнение настройки: различий 1")) << LastLog().toStdString();
    Main().Form_Compare->close();
    panel.Button_LoadSnapshot->click();
    EXPECT_EQ(Main().Model().Input_P[0].MaxVal, read);
    EXPECT_TRUE(LastLog().startsWith("Конфигурация из истории загружена: #"))
        << LastLog().toStdString();
    EXPECT_TRUE(Main().Session().Connected()) << "nothing went to the controller";

    Main().Connect_Device->trigger(); // disconnects: "Открыть" is off
    ASSERT_FALSE(Main().FileOpen1->isEnabled());
    ShowHistory(day, day);
    EXPECT_GE(panel.Tree_Snapshots->topLevelItemCount(), 1);
    EXPECT_FALSE(panel.Button_LoadSnapshot->isEnabled());
    EXPECT_FALSE(panel.Button_CompareSnapshot->isEnabled());
}

// A site is given from the controller list, shown in its entry, and offered
// again, cleaned, the next time; empty fields remove it.
TEST_F(ArchiveHistoryPageTest, ASiteIsEditedFromTheControllerList) {
    PutDays(day, day);
    Read(day, day);
    ShowHistory(day, day);
    QListWidget& list = *Page().List_ArxController;
    const QString entry = list.item(0)->text();
    Prompt.FieldsAnswers = {QStringList{" Котельная 3 ", "ул. Лесная\t5", ""}};
    Page().Button_Site->click();
    ASSERT_EQ(Prompt.History.size(), 1u);
    EXPECT_EQ(Prompt.History[0].Fields.Caption, "Объект прибора № 12345");
    EXPECT_EQ(Prompt.History[0].Fields.Values, QStringList({"", "", ""}));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), entry + " — Котельная 3, ул. Лесная 5");
    EXPECT_EQ(list.accessibleName(), "Приборы в истории");

    Prompt.FieldsAnswers = {std::nullopt}; // cancelled: as it was
    Page().Button_Site->click();
    EXPECT_EQ(Prompt.History[1].Fields.Values, QStringList({"Котельная 3", "ул. Лесная 5", ""}));
    EXPECT_EQ(list.item(0)->text(), entry + " — Котельная 3, ул. Лесная 5");
    Prompt.FieldsAnswers = {QStringList{"", " ", ""}};
    Page().Button_Site->click();
    EXPECT_EQ(list.item(0)->text(), entry);
    EXPECT_TRUE(Prompt.Messages().empty());
}

// An event the records report over consecutive hours is one row beside the
// grid, with its first and last hour.
TEST_F(ArchiveHistoryPageTest, TheEventsOfThePeriodAreListedAsEpisodes) {
    for (int hour = 0; hour < 24; ++hour) {
        const bool event = hour >= 5 && hour <= 7;
        Put(day, hour, Words(day, hour, {}, {std::uint16_t(event ? 1 : 0), 0, 0, 0}));
    }
    Read(day, day);
    ShowHistory(day, day);
    const QTreeWidget& events = *Page().List_ArxEvents->Tree_Events;
    ASSERT_EQ(events.topLevelItemCount(), 1);
    const QTreeWidgetItem& row = *events.topLevelItem(0);
    EXPECT_EQ(row.text(0), day.toString("dd.MM.yyyy") + " 05:00");
    EXPECT_EQ(row.text(1), day.toString("dd.MM.yyyy") + " 07:00");
    EXPECT_EQ(row.text(2), "3");
    EXPECT_FALSE(row.text(3).isEmpty());
}

} // namespace
} // namespace kt41::testing
