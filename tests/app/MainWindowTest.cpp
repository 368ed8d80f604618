/*
 * Tests the main window that StartProgram builds: its idle starting state, the actions' captions,
 * tips, shortcuts and places in the toolbar and menus, and the letter shortcuts under the Latin
 * and Russian layouts. They also cover how progress codes become status texts and log lines, the
 * log's scrolling, folding of repeated lines and failure causes, the status panel widths, exit,
 * and help. The fixture reads the log from Memo1 and strips each line's time stamp. Prompt and
 * Desktop from GuiTest record message boxes and opened addresses in place of real ones, and the
 * tests check those records.
 */
#include "app/FollowingLogView.h"
#include "app/StartUp.h"
#include "app/TForm_Main.h"
#include "device/ProgressCodes.h"
#include "support/FakeControllerDriver.h"
#include "support/GuiTest.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace kt41::app {
namespace {

using testing::GuiTest;

// Fixture whose helpers turn the log view and action lists into string lists for comparison.
class MainWindowTest : public GuiTest {
protected:
    static QStringList LogLines(TForm_Main& main) {
        const QString text = main.Memo1->toPlainText();
        // Splitting an empty text would give one empty string, so an empty log is returned as an
        // empty list.
        return text.isEmpty() ? QStringList{} : text.split('\n');
    }
    // The text of a log line without its time stamp; fails on a bad stamp.
    static QString Logged(const QString& line) {
        // Hours are 0 to 23 without a leading zero, followed by minutes, seconds, milliseconds and
        // two spaces. For example, "9:05:07.123  Чтение настройки ... Ok." yields "Чтение
        // настройки ... Ok.". The expression is static, so it is built once.
        static const QRegularExpression stamp(
            "^([0-9]|1[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}  ");
        const auto match = stamp.match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        // When nothing matched, the captured length is 0, so after the recorded failure the whole
        // line comes back.
        return line.mid(match.capturedLength());
    }
    static QStringList ActionNames(const QList<QAction*>& actions) {
        QStringList names;
        for (QAction* action : actions) {
            // Separators are written as "-" so that menu layouts compare as plain lists.
            names << (action->isSeparator() ? "-" : action->objectName());
        }
        return names;
    }
};

TEST_F(MainWindowTest, StartsIdleAndDisconnectedWithTheVersionInItsCaption) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    main.show();

    EXPECT_EQ(main.StatusPanel0->text(), "");
    EXPECT_EQ(main.StatusPanel1->text(), "Простой ...");
    EXPECT_EQ(main.StatusPanel2->text(), "Не подключено");
    EXPECT_TRUE(main.Memo1->toPlainText().isEmpty());
    EXPECT_EQ(main.windowTitle(), "Настройка KT-41  ver.  1.0");
    EXPECT_EQ(main.windowTitle(), MainWindowCaption());

    // Reading and writing need a connection and start disabled. The file commands and Connect work
    // from the start.
    EXPECT_FALSE(main.Read_Config->isEnabled());
    EXPECT_FALSE(main.Write_Config->isEnabled());
    EXPECT_TRUE(main.FileOpen1->isEnabled());
    EXPECT_TRUE(main.FileSaveAs1->isEnabled());
    EXPECT_TRUE(main.Connect_Device->isEnabled());
    EXPECT_TRUE(main.Help->isEnabled());
    // The calibration menu stays hidden without the -C option.
    EXPECT_FALSE(main.Menu_Calibr->menuAction()->isVisible());

    const QStringList captions{"Настройки", "Контур 1",          "Контур 2",
                               "Контур 3",  "Контур 4",          "Входы",
                               "Архив",     "Ручное управление", "Текущие показания"};
    ASSERT_EQ(main.PageControl1->count(), captions.size());
    for (int i = 0; i < captions.size(); ++i) {
        EXPECT_EQ(main.PageControl1->tabText(i), captions[i]);
    }
    EXPECT_TRUE(main.PageControl1->isVisible());

    // The model sends its notifications, through the driver too, to the
    // session, which passes them on to this window.
    auto& driver = static_cast<testing::FakeControllerDriver&>(main.Model().Driver());
    EXPECT_EQ(driver.Port, &main.ComPort1);
    EXPECT_EQ(driver.Window, main.Model().NotifyWindow);
    // Calling the window through the driver's pointer must update the activity panel without
    // showing any prompt.
    driver.Window->Progress(device::progress::ReadConfigStart, 0);
    EXPECT_EQ(main.StatusPanel1->text(), "Чтение настройки ...");
    EXPECT_TRUE(Prompt.History.empty());
}

TEST_F(MainWindowTest, ActionsCarryTheirCaptionsHintsAndShortcuts) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    const struct {
        const char* Name;
        QString Caption, Tip, Status;
        QKeySequence Keys;
    } cases[] = {
        {"Connect_Device", "&Connect_Device", "Подключить", "Установить связь с прибором",
         QKeySequence("Alt+C")},
        {"Read_Config", "Read_Config", "Прочитать", " Прочитать настройку KT-41", {}},
        {"Write_Config", "Write_Config", "Записать", " Записать настройку в KT-41", {}},
        {"FileOpen1", "&Open...", "Открыть", "Открыть файл настройки", QKeySequence("Ctrl+O")},
        {"FileSaveAs1", "&Сохранить", "Сохранить ", "Сохранить настройки в файл ",
         QKeySequence("Ctrl+S")},
        // Its caption is the hint's short part, not the action's name.
        {"Exit_Prog", "Выход", "Выход", "Выход из программы", QKeySequence("Alt+X")},
        {"About",
         "&О программе ...",
         "Справка",
         "Информация о программе, версии и авторском праве",
         {}},
        {"Help", "Вызов справки", "Справка", "Вызов справки по программе", {}},
        {"Home_page", "Домашняя страница", "Справка", "Домашняя страница программы", {}},
        {"Calibr_Term", "Температуры  ", "Калибровка температуры", "Калибровка температуры ...",
         QKeySequence("Ctrl+T")},
        {"Calibr_Press", "Давления", "Калибровка давления", "Калибровка давления ...",
         QKeySequence("Ctrl+P")},
        {"N5", "Настройка ...", "Настройка ...", "Настройка ...", {}},
    };
    // Actions are looked up by objectName, so renaming an action breaks this table.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        auto* action = main.findChild<QAction*>(row.Name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), row.Caption);
        EXPECT_EQ(action->toolTip(), row.Tip);
        EXPECT_EQ(action->statusTip(), row.Status);
        EXPECT_EQ(action->shortcut(), row.Keys);
    }

    EXPECT_EQ(
        ActionNames(main.ToolBar1->actions()),
        (QStringList{"Connect_Device", "Read_Config", "Write_Config", "FileOpen1", "FileSaveAs1"}));
    // The toolbar shows icons only, so every action on it must have one.
    EXPECT_EQ(main.ToolBar1->toolButtonStyle(), Qt::ToolButtonIconOnly);
    for (QAction* action : main.ToolBar1->actions()) {
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
    }
    // A screen reader names the picture-only buttons by their tool tip.
    QStringList spoken;
    for (QAction* action : main.ToolBar1->actions()) {
        QAccessibleInterface* button =
            QAccessible::queryAccessibleInterface(main.ToolBar1->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        spoken << button->text(QAccessible::Name);
    }
    EXPECT_EQ(spoken, (QStringList{"Подключить", "Прочитать", "Записать", "Открыть", "Сохранить"}));

    QStringList menus;
    for (QAction* menu : main.menuBar()->actions()) {
        menus << menu->text();
    }
    EXPECT_EQ(menus, (QStringList{"&Файл", "Калибровка", "&Сервис", "Справка"}));
    EXPECT_EQ(ActionNames(main.Menu_File->actions()),
              (QStringList{"N_FileOpen", "FileSaveAs1", "-", "Compare_File", "Compare_Device", "-",
                           "Exit_Prog"}));
    // The menu entry is a separate action from FileOpen1, and its text carries the shortcut after
    // a tab.
    EXPECT_EQ(main.N_FileOpen->text(), "&Открыть\tCtrl+O");
    EXPECT_EQ(ActionNames(main.Menu_Calibr->actions()),
              (QStringList{"Calibr_Term", "Calibr_Press"}));
    EXPECT_EQ(ActionNames(main.Menu_Service->actions()), (QStringList{"N5", "Scan_Line"}));
    EXPECT_EQ(ActionNames(main.Menu_Help->actions()),
              (QStringList{"Help", "-", "Home_page", "About"}));
}

// A key with Ctrl or Alt as the Latin and as the Russian keyboard layout
// send it: the same key cap gives Qt::Key_C or the letter "С".
void PressUnderBothLayouts(QWidget& window, Qt::Key latin, char16_t russian,
                           Qt::KeyboardModifiers modifiers) {
    // The Latin key is sent first, and then the window is made active again before the Russian
    // one.
    QTest::keyClick(&window, latin, modifiers);
    // A window the command opened and closed may have taken the activation.
    QApplication::setActiveWindow(&window);
    const QChar letter(russian);
    // A Russian layout reports the capital letter's code as the key and the lower-case letter as
    // the text, so both are sent that way.
    QTest::sendKeyEvent(QTest::Click, &window, Qt::Key(letter.unicode()), QString(letter.toLower()),
                        modifiers);
}

TEST_F(MainWindowTest, EveryLetterShortcutWorksUnderTheLatinAndTheRussianLayout) {
    // "-C" shows and enables the calibration commands, so their shortcuts can fire.
    auto program = StartProgram({"-C"});
    TForm_Main& main = program->Main();
    // With no ports present, connecting ends at once with a prompt message, which the scripted
    // prompt records.
    main.Settings.PortsPresent = false; // connecting ends at once with its message
    main.show();
    QApplication::setActiveWindow(&main);
    // The calibration commands open the thermometer-type window: cancel each
    // window that comes up, so the next key press reaches the main window.
    QTimer cancelWindows;
    // Every 20 ms any modal dialog that is up gets rejected, so the next key press reaches the
    // main window.
    QObject::connect(&cancelWindows, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    cancelWindows.start(20);
    const struct {
        QAction* Action;
        Qt::Key Latin;
        char16_t Russian;
        Qt::KeyboardModifiers Modifiers;
    } cases[] = {
        {main.FileOpen1, Qt::Key_O, u'Щ', Qt::ControlModifier},
        {main.FileSaveAs1, Qt::Key_S, u'Ы', Qt::ControlModifier},
        {main.Calibr_Term, Qt::Key_T, u'Е', Qt::ControlModifier},
        {main.Calibr_Press, Qt::Key_P, u'З', Qt::ControlModifier},
        // A failed connect switches the file commands off: after them.
        {main.Connect_Device, Qt::Key_C, u'С', Qt::AltModifier},
        {main.Exit_Prog, Qt::Key_X, u'Ч', Qt::AltModifier}, // last: it closes the window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Action->objectName().toStdString());
        QSignalSpy triggered(c.Action, &QAction::triggered);
        // Exit is pressed once, under the Russian layout only, because the first press hides the
        // window.
        if (c.Action == main.Exit_Prog) {
            QTest::sendKeyEvent(QTest::Click, &main, Qt::Key(c.Russian), QString(QChar(c.Russian)),
                                c.Modifiers);
            EXPECT_EQ(triggered.count(), 1);
            EXPECT_FALSE(main.isVisible());
            continue;
        }
        QApplication::setActiveWindow(&main);
        PressUnderBothLayouts(main, c.Latin, c.Russian, c.Modifiers);
        // One trigger per layout is expected, so 2.
        EXPECT_EQ(triggered.count(), 2);
    }
}

// "&Сервис" owns Alt+"С" as its mnemonic; Alt+C is the connect action's key.
// The key cap decides, whatever the layout: the connect action wins.
TEST_F(MainWindowTest, AltCConnectsUnderTheRussianLayoutInsteadOfOpeningTheServiceMenu) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    main.Settings.PortsPresent = false;
    main.show();
    QApplication::setActiveWindow(&main);
    QSignalSpy connect(main.Connect_Device, &QAction::triggered);
    // Alt with the Cyrillic "С" must trigger Connect and leave the menu bar untouched, with no
    // active action and the Service menu closed.
    QTest::sendKeyEvent(QTest::Click, &main, Qt::Key(u'С'), "с", Qt::AltModifier);
    EXPECT_EQ(connect.count(), 1);
    EXPECT_FALSE(main.Menu_Service->isVisible());
    EXPECT_EQ(main.menuBar()->activeAction(), nullptr);
    // The single message is the port notice from the failed connect.
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_EQ(Prompt.Messages()[0].Text, "Нет свободных последовательных портов...");
}

// With Alt+"С" taken by the connect action, the menus are reached from the
// keyboard with F10 or with Alt alone, then the arrows.
TEST_F(MainWindowTest, TheMenusStayReachableWithF10AndWithAlt) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    main.show();
    QApplication::setActiveWindow(&main);
    // F10 makes the first menu, File, the menu bar's active entry.
    QTest::keyClick(&main, Qt::Key_F10);
    EXPECT_EQ(main.menuBar()->activeAction(), main.Menu_File->menuAction());
    // The first Escape closes the open menu and the second leaves the menu bar, so the Alt check
    // starts from nothing active.
    QTest::keyClick(main.Menu_File, Qt::Key_Escape);
    QTest::keyClick(main.menuBar(), Qt::Key_Escape);

    // Alt pressed and released with no other key activates the menu bar as well.
    QTest::keyPress(&main, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(&main, Qt::Key_Alt);
    EXPECT_EQ(main.menuBar()->activeAction(), main.Menu_File->menuAction());
}

TEST_F(MainWindowTest, FileMenuOpenEntryFollowsAndRunsFileOpen) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    int opened = 0;
    QObject::connect(main.FileOpen1, &QAction::triggered, [&] { ++opened; });
    // The menu entry forwards to FileOpen1 and follows its enabled state and status tip.
    main.N_FileOpen->trigger();
    EXPECT_EQ(opened, 1);
    main.FileOpen1->setEnabled(false);
    EXPECT_FALSE(main.N_FileOpen->isEnabled());
    EXPECT_EQ(main.N_FileOpen->statusTip(), "Открыть файл настройки");
}

TEST_F(MainWindowTest, LongHintOfWhatIsUnderTheMouseGoesToPanelZero) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    main.show();
    // The long hint goes to panel 0, while the status bar's own message stays empty and the
    // activity panel keeps its text.
    main.Read_Config->showStatusText(main.ToolBar1);
    EXPECT_EQ(main.StatusPanel0->text(), " Прочитать настройку KT-41");
    EXPECT_EQ(main.statusBar()->currentMessage(), "");
    EXPECT_EQ(main.StatusPanel1->text(), "Простой ...");
}

// Going by the table, plain arguments and a lone "-" are passed over, and the first remaining
// option decides. The menu appears when that option starts with "-C" or "-c": {"-x","-C"} hides
// it, and "--C" hides it too.
TEST_F(MainWindowTest, CommandLineShowsTheCalibrationMenuOnlyForAFirstDashC) {
    const struct {
        QStringList Arguments;
        bool Shown;
    } cases[] = {
        {{}, false},
        {{"-C"}, true},
        {{"-c"}, true},
        {{"-Calibrate"}, true},
        {{"-x", "-C"}, false},
        {{"-", "-C"}, true},
        {{"config.c50", "-c"}, true},
        {{"C"}, false},
        {{"--C"}, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Arguments.join(' ').toStdString());
        auto program = StartProgram(row.Arguments);
        TForm_Main& main = program->Main();
        EXPECT_EQ(main.Menu_Calibr->menuAction()->isVisible(), row.Shown);
        // The calibration commands are enabled exactly when their menu is shown.
        EXPECT_EQ(main.Calibr_Term->isEnabled(), row.Shown);
        EXPECT_EQ(main.Calibr_Press->isEnabled(), row.Shown);
    }
}

// For code 14 the high 16 bits carry the contour and the low bits the result. For example,
// (3<<16)|1 logs "контуром 3 ... Ошибка.". For code 17, 0x20000 still logs an error although its
// low 16 bits are 0. Codes 34 and 44 change the activity panel only.
TEST_F(MainWindowTest, ProgressCodesBecomeStatusTextsAndLogLines) {
    const struct {
        int Code;
        std::uint32_t LParam;
        QString Log;    // empty: no line
        QString Status; // the activity panel afterwards
    } cases[] = {
        {14, (3u << 16) | 0u, "Запись Управления контуром 3 ... Ok.", "Простой ..."},
        {14, (3u << 16) | 1u, "Запись Управления контуром 3 ... Ошибка.", "Простой ..."},
        {17, 0, "Архивные данных успешно переданы в MS Excel ...", "Простой ..."},
        {17, 1, "Ошибка передачи Архивные данных в MS Excel ...", "Простой ..."},
        {17, 0x20000, "Ошибка передачи Архивные данных в MS Excel ...", "Простой ..."},
        {4, 0, "Чтение настройки ... Ok.", "Простой ..."},
        {34, 0, "", "Чтение настройки ..."},
        {44, 2u << 16, "", "Запись Управления контуром 2 ..."},
        {47, 0, "Калибровка температуры ...", "Калибровка температуры ..."},
        {7, 0, "", "Простой ..."},
        {0, 0, "", "Простой ..."},
        {32, 0, "", "Простой ..."},
        {50, 0, "", "Простой ..."},
    };
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Code);
        // Clearing the log and resetting the activity text makes each row independent of the one
        // before.
        main.Memo1->clear();
        main.SetActivityText("Простой ...");
        main.PostProgress(row.Code, row.LParam);
        const QStringList lines = LogLines(main);
        if (row.Log.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty());
        } else {
            ASSERT_EQ(lines.size(), 1);
            EXPECT_EQ(Logged(lines[0]), row.Log);
        }
        EXPECT_EQ(main.StatusPanel1->text(), row.Status);
    }
}

TEST_F(MainWindowTest, ModelNotificationsAndMessagesReachTheWindow) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    // The model's Notify reaches the window in the same way as a posted progress code: code 4 with
    // result 1 logs an error.
    main.Model().Notify(4, 1);
    const QStringList lines = LogLines(main);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(Logged(lines[0]), "Чтение настройки ... Ошибка.");

    // The window's message goes through Prompt as a topmost warning owned by the main window.
    main.ShowMessage("Предупреждение", "Общие настройки регулятора отсутствуют!",
                     driver::MessageIcon::Warning);
    const auto messages = Prompt.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Caption, "Предупреждение");
    EXPECT_EQ(messages[0].Text, "Общие настройки регулятора отсутствуют!");
    EXPECT_EQ(messages[0].Icon, gui::PromptIcon::Warning);
    EXPECT_TRUE(messages[0].Topmost);
    EXPECT_EQ(messages[0].Owner, &main);
}

TEST_F(MainWindowTest, LogResultAppendsOkOrErrorAndNeverRemovesLines) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    // Result 0 appends "Ok." and any other value appends "Ошибка.". LogMessage writes its text
    // unchanged, and no line replaces another.
    main.LogResult("Запись настройки ...", 0);
    main.LogResult("Запись настройки ...", 5);
    main.LogMessage("Есть соединение с прибором.");
    const QStringList lines = LogLines(main);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(Logged(lines[0]), "Запись настройки ... Ok.");
    EXPECT_EQ(Logged(lines[1]), "Запись настройки ... Ошибка.");
    EXPECT_EQ(Logged(lines[2]), "Есть соединение с прибором.");
}

TEST_F(MainWindowTest, LogKeepsItsNewestLineInViewWhenItsHeightChangesUnlessScrolledBack) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    main.show();
    QScrollBar* bar = main.Memo1->verticalScrollBar();
    // Requiring maximum > 0 ensures that there is something to scroll before "at the end" means
    // anything.
    const auto atNewestLine = [&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); };
    // Disconnecting hides the page control and the log takes its height;
    // reading again after a reconnect shows the pages and the log is low again.
    const auto disconnectAndReadAgain = [&] {
        // Each LogMessage comes after processEvents, so the line is added once the log has taken
        // its new height.
        main.PageControl1->hide();
        QApplication::processEvents();
        main.LogMessage("Сеанс связи завершен.");
        main.PageControl1->show();
        QApplication::processEvents();
        main.LogMessage("Чтение настройки ... Ok.");
    };
    // More lines than even the high log shows.
    for (int line = 0; line < 60; ++line) {
        main.LogMessage(QString("строка %1").arg(line));
    }
    ASSERT_TRUE(atNewestLine());
    const int lowHeight = main.Memo1->height();
    disconnectAndReadAgain();
    EXPECT_EQ(main.Memo1->height(), lowHeight);
    EXPECT_TRUE(atNewestLine());

    // Scrolled back by the user, the log stays where he is.
    bar->setValue(2);
    disconnectAndReadAgain();
    main.LogMessage("Запись настройки ... Ok.");
    EXPECT_EQ(bar->value(), 2);

    // Back at the end, it follows again.
    bar->setValue(bar->maximum());
    disconnectAndReadAgain();
    EXPECT_TRUE(atNewestLine());
}

TEST_F(MainWindowTest, StatusPanelsKeepTheirWidthsAndTheMiddleOneTakesTheRest) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    main.show();
    auto* panels = main.findChild<QWidget*>("StatusPanels");
    ASSERT_NE(panels, nullptr);
    // 600 is the narrowest width tried, and the middle panel must still be wider than zero there.
    for (int width : {1000, 700, 600, 794}) {
        SCOPED_TRACE(width);
        main.resize(width, main.height());
        QApplication::processEvents();
        EXPECT_EQ(main.StatusPanel0->width(), TForm_Main::kPanel0Width);
        EXPECT_EQ(main.StatusPanel2->width(), TForm_Main::kPanel2Width);
        EXPECT_EQ(main.StatusPanel1->width(),
                  panels->width() - TForm_Main::kPanel0Width - TForm_Main::kPanel2Width);
        EXPECT_GT(main.StatusPanel1->width(), 0);
        // The right-hand panel must end flush with the container, leaving no gap after it.
        EXPECT_EQ(main.StatusPanel2->geometry().right(), panels->rect().right());
    }
}

TEST_F(MainWindowTest, ExitClosesTheWindowAndSavesItsLayout) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    main.show();
    // Exiting hides the window and stores its layout under Form_Main/Form_Options in the user
    // settings.
    main.Exit_ProgExecute();
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(UserSettings()->contains("Form_Main/Form_Options"));
}

// "Вызов справки" opens the user guide on the desktop, and says so when it is
// missing; "Домашняя страница" opens the address given at build time, or
// the guide without one.
TEST_F(MainWindowTest, HelpOpensTheUserGuideAndTheHomePageFallsBackToIt) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    main.UserGuideFile = Home() + "/share/doc/kt41-config/user-guide.html";
    // The folder is created but the guide file is not yet, so the first Help call must only show
    // the notice.
    ASSERT_TRUE(QDir().mkpath(Home() + "/share/doc/kt41-config"));

    main.Help->trigger();
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_EQ(Prompt.Messages()[0].Caption, "Справка");
    EXPECT_EQ(Prompt.Messages()[0].Text, "Руководство пользователя не найдено:\n" +
                                             main.UserGuideFile +
                                             "\n\nОно устанавливается вместе с программой.");
    EXPECT_TRUE(Desktop.Opened.empty());

    // An empty file is enough for the guide to count as present.
    QFile guide(main.UserGuideFile);
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.close();
    Prompt.Clear();
    main.Help->trigger();
    // With an empty address, the home page command opens the guide. With an address set, it opens
    // that address instead, as the third entry of the list shows.
    main.HomePageAddress.clear();
    main.Home_page->trigger();
    main.HomePageAddress = "https://www.example.com/kt41";
    main.Home_page->trigger();
    EXPECT_TRUE(Prompt.Messages().empty());
    EXPECT_EQ(Desktop.Opened, (QList<QUrl>{QUrl::fromLocalFile(main.UserGuideFile),
                                           QUrl::fromLocalFile(main.UserGuideFile),
                                           QUrl("https://www.example.com/kt41")}));
}

// The log's context menu folds runs of one poll line into one line with a
// count; off (the default) every line stays.
TEST_F(MainWindowTest, RepeatedPollLinesFoldWhenTheLogIsAskedTo) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    const auto texts = [&main] {
        QStringList lines;
        for (const QString& line : LogLines(main)) {
            lines << Logged(line);
        }
        return lines;
    };
    // Posts progress code 10 count times with the given result (0 for Ok, 1 for an error).
    const auto polls = [&main](int count, std::uint32_t outcome = 0) {
        for (int k = 0; k < count; ++k) {
            main.PostProgress(10, outcome);
        }
    };
    ASSERT_NE(main.HideRepeatedLines, nullptr);
    EXPECT_FALSE(main.HideRepeatedLines->isChecked());
    // It is a check box of the log's context menu, below the field's own entries.
    auto* view = qobject_cast<FollowingLogView*>(main.Memo1);
    ASSERT_NE(view, nullptr);
    // The test owns the returned menu and deletes it at the end of scope.
    std::unique_ptr<QMenu> menu(view->ContextMenu());
    EXPECT_EQ(menu->actions().back(), main.HideRepeatedLines);
    EXPECT_TRUE(main.HideRepeatedLines->isCheckable());
    EXPECT_EQ(main.HideRepeatedLines->text(), "Скрывать повторяющиеся строки опроса");
    polls(3);
    EXPECT_EQ(texts(), QStringList(3, "Чтение текущих показаний ... Ok."));

    main.Memo1->clear();
    main.HideRepeatedLines->trigger();
    polls(3);
    // Two identical LogMessage lines stay separate, so folding applies to the progress lines only.
    main.LogMessage("Простой ...");
    main.LogMessage("Простой ...");
    // An error poll followed by two more posted separately folds into a single "(3 раза)" line,
    // because consecutive identical lines join whatever calls produced them.
    polls(1, 1);
    polls(2, 1);
    main.PostProgress(14, (1u << 16) | 0u); // a valve drive, renewed every second
    main.PostProgress(14, (1u << 16) | 0u);
    EXPECT_EQ(texts(), (QStringList{"Чтение текущих показаний ... Ok. (3 раза)", "Простой ...",
                                    "Простой ...", "Чтение текущих показаний ... Ошибка. (3 раза)",
                                    "Запись Управления контуром 1 ... Ok. (2 раза)"}));

    // Off again: the lines come one by one as before.
    main.HideRepeatedLines->trigger();
    // Folding is switched off before the clear, so the new lines arrive unfolded.
    main.Memo1->clear();
    polls(2);
    EXPECT_EQ(texts(), QStringList(2, "Чтение текущих показаний ... Ok."));
}

// A failed line is followed by the driver's cause; with the log folding
// repeated lines, a run failing the same way says it once.
TEST_F(MainWindowTest, AFailedLineIsFollowedByTheDriversCause) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    const auto texts = [&main] {
        QStringList lines;
        for (const QString& line : LogLines(main)) {
            lines << Logged(line);
        }
        return lines;
    };
    const auto failedPolls = [&main](int count) {
        for (int k = 0; k < count; ++k) {
            main.PostProgress(10, 1);
        }
    };
    // The reference dynamic_cast throws std::bad_cast if the session's driver is of another type.
    auto& driver = dynamic_cast<testing::FakeControllerDriver&>(main.Session().Driver());
    driver.Failure = {driver::ExchangeFault::NoAnswer};
    const QString failed = "Чтение текущих показаний ... Ошибка.";
    const QString cause = "Причина: нет ответа.";

    main.Memo1->clear();
    failedPolls(2);
    // Without folding, each failed line is followed by its own cause line.
    EXPECT_EQ(texts(), (QStringList{failed, cause, failed, cause}));

    main.Memo1->clear();
    main.HideRepeatedLines->trigger();
    // With folding, the first failure keeps its cause line. The two that repeat it fold into "(2
    // раза)" without the cause again, and the refusal that follows is a new failure, logged with
    // its own cause.
    failedPolls(3);
    driver.Failure = {driver::ExchangeFault::Refused, 2};
    failedPolls(1);
    EXPECT_EQ(texts(), (QStringList{failed, cause, failed + " (2 раза)", failed,
                                    "Причина: отказ прибора: нет таких регистров (другая модель "
                                    "или прошивка?), код исключения 2."}));
}

} // namespace
} // namespace kt41::app
