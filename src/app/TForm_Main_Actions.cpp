// Actions, menus and the tool bar of the main window.
#include "ActionIcons.h"
#include "TForm_Main.h"
#include "dialogs/TForm_About.h"
#include "gui/DesktopServices.h"
#include "gui/ProductInfo.h"
#include "gui/Prompt.h"
#include "gui/WindowPlacement.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>
#include <QUrl>

namespace kt41::app {

namespace {

// The tool bar's fixed height and its square icon size, in pixels. BuildToolBar pins the height
// with setFixedHeight, so the bar does not grow with its buttons.
constexpr int kToolBarHeight = 26;
constexpr int kToolIconSize = 20;

// The caption of both warning boxes that HelpExecute may show. Each of the two texts takes the
// guide's path through %1.
const QString kHelpCaption = "Справка";
const QString kNoUserGuide = "Руководство пользователя не найдено:\n%1\n\n"
                             "Оно устанавливается вместе с программой.";
const QString kUserGuideNotOpened = "Не удалось открыть руководство пользователя:\n%1\n\n"
                                    "Нет программы для просмотра страниц HTML.";

// The action's own hint ("short|long"), kept where a command that tells why
// it is disabled finds it again.
constexpr const char* kOwnHint = "OwnHint";

} // namespace

// Returns the whole "short|long" hint that MakeAction stored as a dynamic property. An action made
// some other way has no such property and gives an empty string.
QString OwnHint(const QAction& action) {
    return action.property(kOwnHint).toString();
}

// Splits the hint at the first bar only, so "a|b|c" gives the short part "a" and the long part
// "b|c". A hint with no bar, such as N5's "Настройка ...", serves as both parts.
HintParts SplitHint(const QString& hint) {
    const qsizetype bar = hint.indexOf('|');
    if (bar < 0) {
        return {hint, hint};
    }
    return {hint.left(bar), hint.mid(bar + 1)};
}

namespace {

// The action is parented to owner, which deletes it. The full hint is also kept as a property,
// because the tool tip and status tip may later be replaced by a reason, and OwnHint lets them be
// restored. With the default empty shortcut the action has no key.
QAction* MakeAction(QObject* owner, const QString& name, const QString& caption,
                    const QString& hint, const QKeySequence& shortcut = {}) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(name);
    action->setProperty(kOwnHint, hint);
    const HintParts parts = SplitHint(hint);
    action->setToolTip(parts.Short);
    action->setStatusTip(parts.Long);
    action->setShortcut(shortcut);
    return action;
}

} // namespace

// BuildMenus and BuildToolBar add these actions through the pointers set here, so this must run
// before both of them.
void TForm_Main::BuildActions() {
    Connect_Device =
        MakeAction(this, "Connect_Device", "&Connect_Device",
                   "Подключить|Установить связь с прибором", QKeySequence(Qt::ALT | Qt::Key_C));
    Connect_Device->setIcon(ConnectIcon());
    Read_Config =
        MakeAction(this, "Read_Config", "Read_Config", "Прочитать| Прочитать настройку KT-41");
    Read_Config->setIcon(ReadConfigIcon());
    Read_Config->setEnabled(false);
    Write_Config =
        MakeAction(this, "Write_Config", "Write_Config", "Записать| Записать настройку в KT-41");
    Write_Config->setIcon(WriteConfigIcon());
    Write_Config->setEnabled(false);
    FileOpen1 = MakeAction(this, "FileOpen1", "&Open...", "Открыть|Открыть файл настройки",
                           QKeySequence(Qt::CTRL | Qt::Key_O));
    FileOpen1->setIcon(OpenFileIcon());
    FileSaveAs1 =
        MakeAction(this, "FileSaveAs1", "&Сохранить", "Сохранить |Сохранить настройки в файл ",
                   QKeySequence(Qt::CTRL | Qt::Key_S));
    FileSaveAs1->setIcon(SaveFileIcon());
    // The menu shows the hint's short part: the action's name is no caption.
    Exit_Prog = MakeAction(this, "Exit_Prog", "Выход", "Выход|Выход из программы",
                           QKeySequence(Qt::ALT | Qt::Key_X));
    About = MakeAction(this, "About", "&О программе ...",
                       "Справка|Информация о программе, версии и авторском праве");
    Help = MakeAction(this, "Help", "Вызов справки", "Справка|Вызов справки по программе");
    Home_page =
        MakeAction(this, "Home_page", "Домашняя страница", "Справка|Домашняя страница программы");
    Calibr_Term = MakeAction(this, "Calibr_Term", "Температуры  ",
                             "Калибровка температуры|Калибровка температуры ...",
                             QKeySequence(Qt::CTRL | Qt::Key_T));
    Calibr_Press =
        MakeAction(this, "Calibr_Press", "Давления", "Калибровка давления|Калибровка давления ...",
                   QKeySequence(Qt::CTRL | Qt::Key_P));
    N5 = MakeAction(this, "N5", "Настройка ...", "Настройка ...");
    Compare_File = MakeAction(this, "Compare_File", "Сравнить с файлом...",
                              "Сравнить|Сравнить настройку на страницах с файлом настройки");
    Compare_Device = MakeAction(this, "Compare_Device", "Сравнить с прибором",
                                "Сравнить|Сравнить настройку на страницах с настройкой прибора");
    Compare_Device->setEnabled(false);
    Scan_Line = MakeAction(this, "Scan_Line", "Поиск приборов на линии...",
                           "Поиск|Найти приборы, отвечающие на линии");

    // The file menu names FileOpen1 "&Открыть": an entry of its own that runs
    // FileOpen1 and follows its state. Its shortcut is only shown; FileOpen1
    // keeps the key.
    N_FileOpen = MakeAction(this, "N_FileOpen", "&Открыть", "");
    // Puts FileOpen1's shortcut text after a tab, which a menu shows as the shortcut column,
    // without giving N_FileOpen a key of its own. This keeps Ctrl+O from being bound twice.
    auto followOpen = [this] {
        N_FileOpen->setText("&Открыть\t" +
                            FileOpen1->shortcut().toString(QKeySequence::NativeText));
        N_FileOpen->setToolTip(FileOpen1->toolTip());
        N_FileOpen->setStatusTip(FileOpen1->statusTip());
        N_FileOpen->setIcon(FileOpen1->icon());
        N_FileOpen->setEnabled(FileOpen1->isEnabled());
    };
    // Runs once now, so the entry is right even before FileOpen1 first changes. After that, every
    // changed signal, such as FileOpen1 being enabled or disabled, runs it again.
    followOpen();
    connect(FileOpen1, &QAction::changed, this, followOpen);
    // Triggering FileOpen1, rather than calling its handler, leaves a single connection to
    // FileOpen1Execute, so the command runs once per click.
    connect(N_FileOpen, &QAction::triggered, FileOpen1, &QAction::trigger);

    connect(Connect_Device, &QAction::triggered, this, &TForm_Main::Connect_DeviceExecute);
    connect(Read_Config, &QAction::triggered, this, &TForm_Main::Read_ConfigExecute);
    connect(Write_Config, &QAction::triggered, this, &TForm_Main::Write_ConfigExecute);
    connect(FileOpen1, &QAction::triggered, this, &TForm_Main::FileOpen1Execute);
    connect(FileSaveAs1, &QAction::triggered, this, &TForm_Main::FileSaveAs1Execute);
    connect(Exit_Prog, &QAction::triggered, this, &TForm_Main::Exit_ProgExecute);
    connect(About, &QAction::triggered, this, &TForm_Main::AboutExecute);
    connect(Help, &QAction::triggered, this, &TForm_Main::HelpExecute);
    connect(Home_page, &QAction::triggered, this, &TForm_Main::Home_pageExecute);
    connect(Calibr_Term, &QAction::triggered, this, &TForm_Main::Calibr_TermExecute);
    connect(Calibr_Press, &QAction::triggered, this, &TForm_Main::Calibr_PressExecute);
    connect(N5, &QAction::triggered, this, &TForm_Main::N5Click);
    connect(Compare_File, &QAction::triggered, this, &TForm_Main::Compare_FileExecute);
    connect(Compare_Device, &QAction::triggered, this, &TForm_Main::Compare_DeviceExecute);
    connect(Scan_Line, &QAction::triggered, this, &TForm_Main::Scan_LineExecute);

    // Shortcuts of actions that sit only in menus work while the window has the
    // focus, like those of the tool bar.
    addActions({Connect_Device, Read_Config, Write_Config, FileOpen1, FileSaveAs1, Exit_Prog});
}

void TForm_Main::BuildMenus() {
    Menu_File = menuBar()->addMenu("&Файл");
    Menu_File->setObjectName("Menu_File");
    Menu_File->addAction(N_FileOpen);
    Menu_File->addAction(FileSaveAs1);
    Menu_File->addSeparator();
    Menu_File->addAction(Compare_File);
    Menu_File->addAction(Compare_Device);
    Menu_File->addSeparator();
    Menu_File->addAction(Exit_Prog);

    Menu_Calibr = menuBar()->addMenu("Калибровка");
    Menu_Calibr->setObjectName("Menu_Calibr");
    Menu_Calibr->addAction(Calibr_Term);
    Menu_Calibr->addAction(Calibr_Press);
    // A disabled command tells why, as its tool tip and, when the menu opens,
    // in the status bar.
    Menu_Calibr->setToolTipsVisible(true);
    // Both calibration commands are refreshed just before the menu opens, since whether they are
    // blocked depends on the current page and the session state. Both get the same reason from
    // CalibrationBlockedBy, so Calibr_Term's status tip alone is shown in the status bar.
    connect(Menu_Calibr, &QMenu::aboutToShow, this, [this] {
        Calibr_TermUpdate();
        Calibr_PressUpdate();
        if (!Calibr_Term->isEnabled()) {
            StatusPanel0->setText(Calibr_Term->statusTip());
        }
    });

    Menu_Service = menuBar()->addMenu("&Сервис");
    Menu_Service->setObjectName("Menu_Service");
    Menu_Service->addAction(N5);
    Menu_Service->addAction(Scan_Line);

    Menu_Help = menuBar()->addMenu("Справка");
    Menu_Help->setObjectName("Menu_Help");
    Menu_Help->addAction(Help);
    Menu_Help->addSeparator();
    Menu_Help->addAction(Home_page);
    Menu_Help->addAction(About);

    // F10 opens the menus from the keyboard, as Alt alone does.
    auto* menusKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menusKey->setObjectName("MenusKey");
    // Opens the first menu title that is both visible and enabled, "Файл" as the menus are built
    // here. When there is none, the key does nothing.
    connect(menusKey, &QShortcut::activated, this, [this] {
        for (QAction* menu : menuBar()->actions()) {
            if (menu->isVisible() && menu->isEnabled()) {
                menuBar()->setActiveAction(menu);
                return;
            }
        }
    });
}

void TForm_Main::BuildToolBar() {
    ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setIconSize(QSize(kToolIconSize, kToolIconSize));
    ToolBar1->setFixedHeight(kToolBarHeight);
    // Hiding the toggle action, together with the context-menu policy below, leaves the user no
    // way to close the bar.
    ToolBar1->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu); // no hiding of the tool bar
    for (QAction* action : {Connect_Device, Read_Config, Write_Config, FileOpen1, FileSaveAs1}) {
        ToolBar1->addAction(action);
        // A button with a picture only is named by its hint's short part, as
        // its tool tip says it; a screen reader would read the caption.
        QWidget* button = ToolBar1->widgetForAction(action);
        // Reads the tool tip, not the caption. The tool tip trims to "Сохранить" from the short
        // part "Сохранить ", and ShowConnectAction switches it between "Подключить" and
        // "Отключить". Because the connection is made on changed with button as its context, the
        // name follows each such switch, and the connection ends when the button is destroyed.
        const auto nameButton = [button, action] {
            button->setAccessibleName(action->toolTip().trimmed());
        };
        nameButton();
        connect(action, &QAction::changed, button, nameButton);
    }
}

void TForm_Main::HelpExecute() {
    // Checking for the file first tells a missing guide apart from a desktop that cannot open one,
    // so each case gets its own message. Both messages show the path with the platform's native
    // separators.
    if (!QFileInfo(UserGuideFile).isFile()) {
        gui::ShowWarningBox(this, kNoUserGuide.arg(QDir::toNativeSeparators(UserGuideFile)),
                            kHelpCaption);
        return;
    }
    if (!gui::OpenOnDesktop(QUrl::fromLocalFile(UserGuideFile))) {
        gui::ShowWarningBox(this, kUserGuideNotOpened.arg(QDir::toNativeSeparators(UserGuideFile)),
                            kHelpCaption);
    }
}

void TForm_Main::Home_pageExecute() {
    // Without an address given at build time the program's own guide stands in.
    if (HomePageAddress.isEmpty()) {
        HelpExecute();
        return;
    }
    // A failure to open the address shows no message, unlike the guide.
    gui::OpenOnDesktop(QUrl(HomePageAddress));
}

void TForm_Main::AboutExecute() {
    // When Form_About is null the command does nothing. Otherwise the dialog is centred on this
    // window and shown modally.
    if (Form_About != nullptr) {
        gui::CenterWindow(*Form_About, this);
        Form_About->exec();
    }
}

void TForm_Main::Exit_ProgExecute() {
    // Unsaved edits are asked about first, so a Cancel there leaves the contours and the
    // connection untouched. LeaveManualControl then may return contours to automatic mode while
    // the line is still open. A Cancel in either question returns without closing, and the
    // connection stays up.
    if (!KeepEditsBeforeLeaving() || !LeaveManualControl()) {
        return;
    }
    // The connection closes before the window, so the pages stop using the line and the session
    // log is written while the window still exists.
    CloseConnection();
    close();
}

} // namespace kt41::app
