// The archive page over the in-process simulator, whose archive is empty but
// for the records each test puts in.
#include "ArchivePageFixture.h"
#include "catalogue/EventTable.h"
#include "device/TKT41.h"
#include "dialogs/TForm_SelPattern.h"
#include "gui/GridEditing.h"
#include "gui/ParamGrid.h"
#include "support/GuiTest.h"
#include "support/SimulatedProgram.h"

#include <QAccessible>
#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFileInfo>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <mutex>

namespace kt41::testing {
namespace {

using app::TForm_Main;

// Background that every cell of a row is expected to have when its record carries event bits in
// its status words; a row whose status words are all zero must not have it.
constexpr QColor kEventRowColour{243, 172, 101};

// Three records go in, but the range covers one day, so the next day's record at 00 h is never
// requested.
TEST_F(ArchivePageTest, OnePastDayIsReadHourByHourNewestFirst) {
    Put(day, 7);
    Put(day, 3);
    Put(day.addDays(1), 0); // outside the range
    bool readingSeen = false;
    // The checks run queued from the read loop's event processing, so they see the page mid-read:
    // the button turned into "Отмена", a disabled end picker, a visible progress bar, a hidden
    // export button, the line busy with the archive job and both configuration actions disabled.
    AtFirstRecord([&] {
        readingSeen = Page().AdvGlowButton_ReadArx->text() == "Отмена" &&
                      !Page().AdvDateTimePickerArx_End->isEnabled() &&
                      Page().AdvProgressBarArx->isVisible() &&
                      !Page().AdvGlowButton_ExportExcel->isVisible() &&
                      Main().Session().Busy() == service::LineJob::Archive &&
                      !Main().Read_Config->isEnabled() && !Main().Write_Config->isEnabled();
    });
    Read(day, day);

    // One request per hour of the day, from 23:00 down to 00:00, whether or not a record exists
    // for that hour.
    std::vector<QDateTime> expected;
    for (int hour = 23; hour >= 0; --hour) {
        expected.emplace_back(day, QTime(hour, 0));
    }
    EXPECT_EQ(Asked(), expected);
    EXPECT_TRUE(readingSeen);
    // Column skips the heading row 0, so only the two listed records remain.
    EXPECT_EQ(Column(0), QStringList({"1", "2"})) << "the trailing empty row is gone";
    EXPECT_EQ(Column(2), QStringList({"07", "03"}));
    EXPECT_EQ(Column(1).value(0), day.toString("dd.MM.yy"));
    // The bar counts from 0, so 24 requested hours give a maximum of 23.
    EXPECT_EQ(Page().AdvProgressBarArx->maximum(), 23);
    EXPECT_TRUE(Page().AdvGlowButton_ExportExcel->isVisible());
    EXPECT_EQ(LastLog(), "Чтение архива ... Ok.");
    ExpectIdle();
    EXPECT_TRUE(Prompt.Messages().empty());

    EXPECT_EQ(Page().AdvColumnGrid_Arx->CellText(0, 0), "№\nп/п");
    // 16 columns: number, date, hour, eight temperatures, four analog values and the notes.
    EXPECT_EQ(Page().AdvColumnGrid_Arx->columnCount(), 16);
    ASSERT_EQ(Page().Records().size(), 2u);
    // Records keeps the list order, newest first, so the second entry is the 03 h record.
    EXPECT_EQ(Page().Records()[1].Hour, 3);
}

// The export button hands the grid to the window: the template choice, then
// the workbook of the listed records, opened on the desktop.
TEST_F(ArchivePageTest, TheExportButtonWritesTheListedRecordsToAWorkbook) {
    Put(day, 7);
    Put(day, 3);
    Read(day, day);
    ASSERT_TRUE(Page().AdvGlowButton_ExportExcel->isVisible());
    dialogs::TForm_SelPattern& choice = *Main().Form_SelPattern;
    // Queued before the click so that it runs from the event loop the click enters while the
    // template choice is up; Return on the list takes its first entry.
    QTimer::singleShot(0, &choice, [&choice] {
        QTest::keyClick(choice.ListBox1, Qt::Key_Return); // the first template
    });
    Page().AdvGlowButton_ExportExcel->click();
    // On failure the last log line is printed, since it tells why no workbook was opened.
    ASSERT_EQ(Desktop.Opened.size(), 1) << LastLog().toStdString();
    const QString workbook = Desktop.Opened[0].toLocalFile();
    EXPECT_TRUE(QFileInfo(workbook).isFile());
    // The workbook's name ends with the controller's serial number, and it lies under a folder
    // named after the current year.
    EXPECT_TRUE(workbook.endsWith(" № 12345.xlsx")) << workbook.toStdString();
    EXPECT_TRUE(workbook.contains("/Год_" + QString::number(QDate::currentDate().year()) + "/"))
        << workbook.toStdString();
}

// Records read from one controller leave the page when a controller with
// another serial number is connected; the same controller keeps them.
TEST_F(ArchivePageTest, AnotherControllerTakesThePreviousRecordsOffThePage) {
    Put(day, 7);
    Put(day, 3);
    // The first pass reconnects the same controller, the second one with a changed serial number;
    // every pass reads the same day first.
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "another controller" : "the same controller");
        Read(day, day);
        ASSERT_EQ(Page().Records().size(), 2u);
        // While connected, this action disconnects; the second trigger below connects again.
        Main().Connect_Device->trigger(); // disconnect
        if (another) {
            // The serial number changes while disconnected, so the reconnect sees another
            // controller.
            Sim().SetField("identity.SerialNumber", 4242);
        }
        program_->AnswerAddressDialog("1");
        Main().Connect_Device->trigger();
        ASSERT_TRUE(Main().Session().Connected());
        EXPECT_EQ(Page().Records().size(), another ? 0u : 2u);
        // Cell (1, 1) holds the first record's date; it is empty once the rows are cleared.
        EXPECT_EQ(Grid().CellText(1, 1).isEmpty(), another);
        EXPECT_EQ(Page().AdvGlowButton_ExportExcel->isHidden(), another);
        // The configuration read and the page switch are repeated because the fixture did them
        // only once, before the loop.
        Main().Read_Config->trigger();
        Main().PageControl1->setCurrentIndex(app::TForm_Main::kPageArchive);
    }
}

TEST_F(ArchivePageTest, RowTextsNotesAndColourFollowTheRecord) {
    device::TKT41& model = Main().Model();
    // The input types choose each analog column's heading and scale: 57 shows as a whole number,
    // 45 as 0,45 under pressure, 1234 as 12,34 under flow.
    model.Input_P[0].InputType = 0; // position
    model.Input_P[1].InputType = 1; // pressure
    model.Input_P[2].InputType = 2; // flow
    model.Input_P[3].InputType = 0;
    // Dry-running sensor of contour 1 (word 0 bit 10) and a pump group restart
    // (word 3 bit 5); the record says 5 March 2022, 07 h.
    const QDate march5(2022, 3, 5);
    // The record sits in the 09 h slot of the past day, but the row shows the date and hour from
    // its own words, 05.03.22 and 07.
    Put(day, 9, Words(march5, 7, {57, 45, 1234, 99}, {1u << 10, 0, 0, 1u << 5}));
    // A record with no status bits gives the second row: plain colour and empty notes.
    Put(day, 8, Words(day, 8));
    Read(day, day);

    ASSERT_EQ(Grid().rowCount(), 3);
    // The expected texts are built with the page's decimal separator, so the check does not depend
    // on the system locale.
    const std::string sep = gui::DecimalSeparator();
    const QString s = QString::fromStdString(sep);
    QStringList first;
    for (int column = 0; column < Grid().columnCount(); ++column) {
        first << Grid().CellText(1, column);
    }
    // Each note is the catalogue's kind and description for one status bit, ending with ";"; two
    // events are joined by a line break.
    const auto event = [](int word, int bit) {
        const auto& e = catalogue::EventText(word, bit);
        return QString::fromUtf8(e.Kind.data(), e.Kind.size()) + ": " +
               QString::fromUtf8(e.Description.data(), e.Description.size()) + ";";
    };
    // The temperature words 203, 213, ... 273 are shown in tenths: 20,3 up to 27,3.
    const QStringList expected{"1",
                               "05.03.22",
                               "07",
                               "20" + s + "3",
                               "21" + s + "3",
                               "22" + s + "3",
                               "23" + s + "3",
                               "24" + s + "3",
                               "25" + s + "3",
                               "26" + s + "3",
                               "27" + s + "3",
                               "57",
                               "0" + s + "45",
                               "12" + s + "34",
                               "99",
                               event(0, 10) + "\n" + event(3, 5)};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(Grid().CellText(0, 11), "Поз., \n%");
    EXPECT_EQ(Grid().CellText(0, 12), "P, \nМПа");
    EXPECT_EQ(Grid().CellText(0, 13), "Расход, м3/ч");
    for (int column = 0; column < Grid().columnCount(); ++column) {
        EXPECT_EQ(Grid().item(1, column)->background().color(), kEventRowColour) << column;
        EXPECT_NE(Grid().item(2, column)->background().color(), kEventRowColour) << column;
    }
    EXPECT_EQ(Grid().CellText(2, 15), "");
    // Two lines of notes make the first row taller than the second.
    EXPECT_GT(Grid().rowHeight(1), Grid().rowHeight(2)) << "two lines of notes";
}

TEST_F(ArchivePageTest, EndDateTodayEndsNow) {
    // The clock is pinned to 14:20 today, so the hour count is fixed.
    Page().CurrentTime = [this] { return QDateTime(today, QTime(14, 20, 0)); };
    const QDate yesterday = today.addDays(-1);
    Read(yesterday, today);
    const std::vector<QDateTime> asked = Asked();
    // 38 whole hours from 00:00 yesterday to 14:20 today, plus one.
    ASSERT_EQ(asked.size(), 39u);
    // The newest request is the hour that contains the pinned time; the oldest is midnight at the
    // start of the range.
    EXPECT_EQ(asked.front(), QDateTime(today, QTime(14, 0)));
    EXPECT_EQ(asked.back(), QDateTime(yesterday, QTime(0, 0)));
    // As with a single day, the maximum is the request count minus one: 39 - 1 = 38.
    EXPECT_EQ(Page().AdvProgressBarArx->maximum(), 38);
}

// The start picker is kept within the seven days up to the end date.
TEST_F(ArchivePageTest, TheStartDateFollowsTheEndDate) {
    QDateEdit* start = Page().AdvDateTimePickerArx_Start;
    QDateEdit* end = Page().AdvDateTimePickerArx_End;
    EXPECT_EQ(end->date(), today);
    EXPECT_EQ(end->maximumDate(), today);
    EXPECT_EQ(start->date(), today.addDays(-7));

    end->setDate(QDate(2026, 3, 10));
    // An end of 10 March moves the start to 3 March and bounds it to 3..10 March.
    EXPECT_EQ(start->date(), QDate(2026, 3, 3));
    EXPECT_EQ(start->minimumDate(), QDate(2026, 3, 3));
    EXPECT_EQ(start->maximumDate(), QDate(2026, 3, 10));
    start->setDate(QDate(2026, 3, 2));
    // A start before the bound is raised to 3 March, one after it lowered to 10 March.
    EXPECT_EQ(start->date(), QDate(2026, 3, 3));
    start->setDate(QDate(2026, 3, 11));
    EXPECT_EQ(start->date(), QDate(2026, 3, 10));
    start->setDate(QDate(2026, 3, 6));
    end->setDate(QDate(2026, 3, 9)); // the start moves, whatever it was
    // The start is always reset to seven days before the new end: 9 - 7 = 2 March, although 6
    // March was within the new bounds.
    EXPECT_EQ(start->date(), QDate(2026, 3, 2));

    end->setDate(today.addDays(3));
    EXPECT_EQ(end->date(), today) << "the end is not later than today";

    // A screen reader tells the two apart by their own labels.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(start)->text(QAccessible::Name),
              "Начальная дата");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(end)->text(QAccessible::Name), "Конечная дата");
    // Their calendars name months and days in Russian whatever the system's language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (QDateEdit* picker : {start, end}) {
        EXPECT_EQ(picker->calendarWidget()->locale().monthName(3), "марта");
    }
    // The default locale goes back to C, so later tests are unaffected.
    QLocale::setDefault(QLocale::c());
}

TEST_F(ArchivePageTest, CancelAfterTheFirstRecordKeepsIt) {
    for (int hour = 23; hour >= 0; --hour) {
        Put(day, hour);
    }
    // While reading, the read button cancels; it is pressed right after the 23 h record is listed.
    AtFirstRecord([this] { Page().AdvGlowButton_ReadArx->click(); });
    Read(day, day);
    EXPECT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Column(2), QStringList({"23"}));
    EXPECT_TRUE(Page().AdvGlowButton_ExportExcel->isVisible());
    // A cancelled read still logs success and keeps the rows read so far.
    EXPECT_EQ(LastLog(), "Чтение архива ... Ok.");
    ExpectIdle();
}

TEST_F(ArchivePageTest, NoRecordAtAllShowsTheBox) {
    Read(day.addDays(-2), day);
    // An empty archive still costs one request per hour: three days are 72.
    EXPECT_EQ(Asked().size(), 72u);
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    const gui::MessageRequest box = Prompt.Messages()[0];
    EXPECT_EQ(box.Text, "Нет ни одной записи !!!");
    EXPECT_EQ(box.Caption, "Сообщение ... ");
    EXPECT_EQ(box.Icon, gui::PromptIcon::Warning);
    EXPECT_TRUE(box.Topmost);
    // With nothing read, the grid keeps its heading and one empty row.
    EXPECT_EQ(Grid().rowCount(), 2) << "the heading and the empty row";
    EXPECT_FALSE(Page().AdvGlowButton_ExportExcel->isVisible());
    EXPECT_EQ(LastLog(), "Чтение архива ... Ok.");
    ExpectIdle();
}

TEST_F(ArchivePageTest, AFailedReadEndsTheReadAndKeepsTheRows) {
    for (int hour = 23; hour >= 0; --hour) {
        Put(day, hour);
    }
    // An exception reply is not repeated by the driver: the fifth read fails.
    Sim().AddFault({sim::FaultKind::Exception, sim::ArchiveExchange(), 4, 1});
    Read(day, day);
    // The fifth request fails; the four records read before it stay, no box is shown and the log
    // reports the error.
    EXPECT_EQ(Asked().size(), 5u);
    EXPECT_EQ(Column(2), QStringList({"23", "22", "21", "20"}));
    EXPECT_TRUE(Page().AdvGlowButton_ExportExcel->isVisible());
    EXPECT_TRUE(Prompt.Messages().empty());
    EXPECT_EQ(LastLog(), "Чтение архива ... Ошибка.");
    ExpectIdle();
}

TEST_F(ArchivePageTest, ALineLostDuringTheReadIsShownAndTheRowsStay) {
    Put(day, 23);
    Put(day, 22);
    // The line is unplugged after the first record; the page keeps that row and shows the port
    // message.
    AtFirstRecord([this] { program_->Unplug(); });
    Read(day, day);
    EXPECT_EQ(Column(2), QStringList({"23"}));
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_EQ(Prompt.Messages()[0].Text, "Последовательный порт занят другим приложением ...    ");
    // The error line is looked for anywhere in the log, not just as its last line.
    EXPECT_TRUE(LogTexts(Main()).contains("Чтение архива ... Ошибка."));
    ExpectIdle();
}

TEST_F(ArchivePageTest, ClosingTheConnectionEndsTheRead) {
    for (int hour = 23; hour >= 0; --hour) {
        Put(day, hour);
    }
    // Disconnecting during the read cancels it before a second request is made.
    AtFirstRecord([this] { Main().Connect_Device->trigger(); });
    Read(day, day);
    EXPECT_EQ(Asked().size(), 1u) << "no read after the cancel";
    EXPECT_FALSE(Main().Session().Connected());
    EXPECT_EQ(Column(2), QStringList({"23"}));
    // The read ends before the port closes.
    const QStringList log = LogTexts(Main());
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.mid(log.size() - 2),
              (QStringList{"Чтение архива ... Ok.", "Сеанс связи завершен."}));
    ExpectIdle();
}

TEST_F(ArchivePageTest, ClosingTheWindowEndsTheRead) {
    for (int hour = 23; hour >= 0; --hour) {
        Put(day, hour);
    }
    // Closing the window during the read stops it after the first request and leaves the page
    // idle.
    AtFirstRecord([this] { Main().close(); });
    Read(day, day);
    EXPECT_FALSE(Main().isVisible());
    EXPECT_EQ(Asked().size(), 1u);
    EXPECT_FALSE(Page().Reading());
    EXPECT_EQ(Page().AdvGlowButton_ReadArx->text(), "Прочитать");
}

TEST_F(ArchivePageTest, CalibrationWaitsWhileThePageIsShown) {
    // The calibration action stays disabled while the archive page is current, as the fixture left
    // it, and becomes enabled once the device page is shown; Calibr_TermUpdate recomputes that
    // state each time.
    Main().ShowCalibrationMenu(true);
    Main().Calibr_TermUpdate();
    EXPECT_FALSE(Main().Calibr_Term->isEnabled());
    Main().PageControl1->setCurrentIndex(TForm_Main::kPageDevice);
    Main().Calibr_TermUpdate();
    EXPECT_TRUE(Main().Calibr_Term->isEnabled());
}

} // namespace
} // namespace kt41::testing
