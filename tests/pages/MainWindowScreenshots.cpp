// Grabs what an engineer meets in the main window beside its pages: the menus,
// the readings page at two window sizes and with a lost line, the calibration
// menu right after a read, the log after a minute of polls, Qt's file dialog,
// a multi-line message box and the saved and zoomed plots. Part of
// page_screenshots (see PageScreenshots.cpp for how to run it).
#include "app/FollowingLogView.h"
#include "app/StartUp.h"
#include "app/TForm_Main.h"
#include "gui/Prompt.h"
#include "pages/ArchivePage.h"
#include "pages/CurrentPage.h"
#include "pages/TrendPlot.h"
#include "simulator/Controller.h"
#include "support/ScreenshotTest.h"
#include "support/SimulatedProgram.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

namespace kt41::testing {
namespace {

class MainWindowScreenshots : public ScreenshotTest {
protected:
    QString PathOf(const QString& name) const {
        return QDir(folder).absoluteFilePath(name + ".png");
    }
    void Save(QWidget& widget, const QString& name) {
        QApplication::processEvents();
        EXPECT_TRUE(widget.grab().save(PathOf(name))) << name.toStdString();
    }
    // The window with one of its menus open, drawn where it drops down.
    void SaveWithMenu(app::TForm_Main& main, QMenu& menu, const QString& name) {
        main.menuBar()->setActiveAction(menu.menuAction());
        QApplication::processEvents();
        QImage image = main.grab().toImage();
        {
            QPainter painter(&image);
            painter.drawPixmap(main.mapFromGlobal(menu.pos()), menu.grab());
        }
        EXPECT_TRUE(image.save(PathOf(name))) << name.toStdString();
        menu.hide();
        QApplication::processEvents();
    }
    // The modal window the action opens, grabbed and closed.
    void SaveModal(const QString& name, const std::function<void()>& open,
                   const std::function<void(QWidget&)>& prepare = {}) {
        QTimer::singleShot(200, [this, name, prepare] {
            QWidget* window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr) << name.toStdString();
            if (prepare) {
                prepare(*window);
            }
            Save(*window, name);
            window->close();
        });
        open();
    }
};

void ConnectAndRead(SimulatedProgram& program) {
    app::TForm_Main& main = program.Main();
    main.show();
    program.AnswerAddressDialog("1");
    main.Connect_Device->trigger();
    main.Read_Config->trigger();
}

pages::CurrentPage& ReadingsPage(app::TForm_Main& main) {
    main.PageControl1->setCurrentIndex(app::TForm_Main::kPageCurrent);
    auto* page = dynamic_cast<pages::CurrentPage*>(main.PageAt(app::TForm_Main::kPageCurrent));
    page->Timer_Current->stop();
    return *page;
}

TEST_F(MainWindowScreenshots, Menus) {
    auto program = StartProgram();
    app::TForm_Main& main = program->Main();
    main.show();
    SaveWithMenu(main, *main.Menu_File, "menu-file");
    SaveWithMenu(main, *main.Menu_Help, "menu-help");
}

// Right after a read the manual page is on view and holds the line.
TEST_F(MainWindowScreenshots, CalibrationMenuAfterARead) {
    SimulatedProgram::Options options;
    options.CommandLine = {"-C"};
    SimulatedProgram program(options);
    ConnectAndRead(program);
    app::TForm_Main& main = program.Main();
    QApplication::processEvents();
    SaveWithMenu(main, *main.Menu_Calibr, "calibration-menu");
}

// The readings page at the designed size and at 1280 x 900, then after the
// controller stopped answering.
TEST_F(MainWindowScreenshots, ReadingsPage) {
    SimulatedProgram program;
    ConnectAndRead(program);
    app::TForm_Main& main = program.Main();
    program.Controller.SetClock({2025, 12, 8, 10, 12, 20});
    pages::CurrentPage& page = ReadingsPage(main);
    page.Timer_CurrentTimer();
    main.resize(794, 556);
    Save(main, "current-794");
    main.resize(1280, 900);
    Save(main, "current-1280");
    main.resize(794, 556);
    program.Controller.AddFault(
        {sim::FaultKind::NoAnswer, sim::ReadOf(sim::Block::Current), 0, 100});
    page.Timer_CurrentTimer();
    Save(main, "current-lost-line");
}

// The log after a minute on the readings page, its repeated poll lines
// folded, and its context menu.
TEST_F(MainWindowScreenshots, LogAfterAMinuteOfPolls) {
    SimulatedProgram program;
    ConnectAndRead(program);
    app::TForm_Main& main = program.Main();
    main.HideRepeatedLines->setChecked(true);
    pages::CurrentPage& page = ReadingsPage(main);
    for (int poll = 0; poll < 12; ++poll) {
        page.Timer_CurrentTimer();
    }
    Save(main, "log-polls");
    auto& log = *qobject_cast<app::FollowingLogView*>(main.Memo1);
    std::unique_ptr<QMenu> menu(log.ContextMenu());
    const QPoint at = log.mapToGlobal(QPoint(200, 10));
    menu->popup(at);
    QApplication::processEvents();
    QImage image = main.grab().toImage();
    {
        QPainter painter(&image);
        painter.drawPixmap(main.mapFromGlobal(menu->pos()), menu->grab());
    }
    EXPECT_TRUE(image.save(PathOf("log-menu")));
    menu->hide();
}

// "Вызов справки" before the user guide is installed.
TEST_F(MainWindowScreenshots, HelpWithoutTheGuide) {
    auto program = StartProgram();
    app::TForm_Main& main = program->Main();
    main.show();
    main.UserGuideFile = "/usr/share/doc/kt41-config/user-guide.html";
    gui::Prompt* scripted = gui::InstallPrompt(nullptr);
    SaveModal("box-no-guide", [&] { main.Help->trigger(); });
    gui::InstallPrompt(scripted);
}

// Qt's own file dialog in the detail view, as the program shows it.
TEST_F(MainWindowScreenshots, FileDialog) {
    gui::Prompt* scripted = gui::InstallPrompt(nullptr);
    const QString start = Home() + "/CNF";
    QDir().mkpath(start + "/Резервные копии");
    QFile(start + "/R50_№ 12345.c50").open(QIODevice::WriteOnly);
    gui::FileRequest request;
    request.Caption = "Открыть файл настройки";
    request.Folder = start;
    request.Filter = "R50_№ Config files (*.c50)|*.c50|All files (*.*)|*.*";
    SaveModal(
        "file-dialog", [&] { gui::CurrentPrompt().OpenFile(request); },
        [](QWidget& window) {
            if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
                dialog->setViewMode(QFileDialog::Detail);
                dialog->resize(760, 420);
            }
        });
    gui::InstallPrompt(scripted);
}

// The faulty-channel box of a temperature calibration.
TEST_F(MainWindowScreenshots, MultiLineMessageBox) {
    gui::Prompt* scripted = gui::InstallPrompt(nullptr);
    gui::MessageRequest box;
    box.Caption = "Неисправность канала температуры …";
    box.Text = "    Неисправен канал температуры, дальнейшая калибровка канала     \r\n"
               "температуры не возможна!!!\r\n\r\n"
               "   Проверьте подключение сопротивлений  или отремонтируйте регулятор.";
    box.Icon = gui::PromptIcon::Warning;
    SaveModal("box-faulty-channel", [&] { gui::CurrentPrompt().Message(box); });
    gui::InstallPrompt(scripted);
}

// Presses "Прочитать" and lets events run until the read has ended.
void ReadArchive(pages::ArchivePage& page) {
    page.AdvGlowButton_ReadArx->click();
    while (page.Reading()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// The archive plot saved to a file, and zoomed into a part of it.
TEST_F(MainWindowScreenshots, SavedAndZoomedPlot) {
    SimulatedProgram program;
    ConnectAndRead(program);
    app::TForm_Main& main = program.Main();
    main.PageControl1->setCurrentIndex(app::TForm_Main::kPageArchive);
    auto* page = dynamic_cast<pages::ArchivePage*>(main.PageAt(app::TForm_Main::kPageArchive));
    ReadArchive(*page);
    page->findChild<QTabWidget*>("TabControl_ArxView")->setCurrentIndex(1);
    QApplication::processEvents();
    pages::TrendPlot& plot = *page->TrendPlot_Arx;
    EXPECT_TRUE(plot.SavePng(PathOf("chart-saved")));
    const QRectF area = plot.Chart()->plotArea();
    plot.Chart()->zoomIn(QRectF(area.left() + area.width() * 0.37,
                                area.top() + area.height() * 0.21, area.width() * 0.29,
                                area.height() * 0.43));
    Save(main, "plot-zoomed");
}

// The archive page in its two sources: a week read from the controller, then
// the history of three weeks with the days between two reads never read.
TEST_F(MainWindowScreenshots, ArchiveSources) {
    SimulatedProgram program;
    ConnectAndRead(program);
    app::TForm_Main& main = program.Main();
    main.resize(1280, 800);
    main.PageControl1->setCurrentIndex(app::TForm_Main::kPageArchive);
    auto* page = dynamic_cast<pages::ArchivePage*>(main.PageAt(app::TForm_Main::kPageArchive));
    const QDate today = QDate::currentDate();
    page->AdvDateTimePickerArx_End->setDate(today.addDays(-13));
    ReadArchive(*page);
    page->AdvDateTimePickerArx_End->setDate(today);
    ReadArchive(*page);
    Save(main, "archive-device");

    page->RadioButton_ArxHistory->click();
    page->AdvDateTimePickerArx_Start->setDate(today.addDays(-20));
    page->Button_ShowHistory->click();
    Save(main, "archive-history");
    page->findChild<QTabWidget*>("TabControl_ArxView")->setCurrentIndex(1);
    Save(main, "archive-history-plot");
    // A site given from the controller list, and the configurations stored
    // by two reads of it.
    page->findChild<QTabWidget*>("TabControl_ArxView")->setCurrentIndex(0);
    Prompt.FieldsAnswers = {QStringList{"Котельная 3", "ул. Лесная, 5", "ООО «Тепло»"}};
    page->Button_Site->click();
    Save(main, "archive-history-site");
    main.Read_Config->trigger();
    main.PageControl1->setCurrentIndex(app::TForm_Main::kPageArchive);
    page->Button_ShowHistory->click();
    Save(main, "archive-history-snapshots");
    // After "Отключить": the archive page alone, with "История" only.
    main.Connect_Device->trigger();
    page->Button_ShowHistory->click();
    Save(main, "archive-history-offline");
    // The window at its smallest: the controls of "История" still fit.
    main.resize(main.minimumSizeHint());
    Save(main, "archive-history-small");
}

} // namespace
} // namespace kt41::testing
