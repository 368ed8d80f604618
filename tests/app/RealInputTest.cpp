// Input as the window system delivers it: clicks made with a real pointer on
// a real X server (Xvfb, driven by xdotool), while the line is busy.
#include "app/TForm_Main.h"
#include "pages/ArchivePage.h"
#include "support/GuiTest.h"
#include "support/SimulatedProgram.h"

#include <QDateEdit>
#include <QPushButton>

#include <QAction>
#include <QElapsedTimer>
#include <QTest>
#include <QToolBar>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kt41::app {
namespace {

using testing::GuiTest;
using testing::SimulatedProgram;

int WritesSeen(const sim::Controller& controller) {
    int writes = 0;
    for (const sim::CallRecord& call : controller.Calls()) {
        writes += call.FunctionCode == 16 ? 1 : 0;
    }
    return writes;
}

QPoint CentreOf(QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

QPoint CentreOf(TForm_Main& main, QAction* action) {
    return CentreOf(main.ToolBar1->widgetForAction(action));
}

int ArchiveRequestsSeen(const sim::Controller& controller) {
    int requests = 0;
    for (const sim::CallRecord& call : controller.Calls()) {
        requests += sim::ArchiveExchange().Matches(call) ? 1 : 0;
    }
    return requests;
}

// Moves the X server's pointer to `at` and clicks the left button, as a
// user's mouse does: the events come from the server, not from Qt's queue.
// (The pointer goes one pixel aside first: xdotool waits for a move to the
// place where the pointer is already.)
void ClickAt(QPoint at) {
    const std::string x = std::to_string(at.x());
    const std::string y = std::to_string(at.y());
    const std::string command = "xdotool mousemove " + std::to_string(at.x() + 1) + " " + y +
                                " mousemove --sync " + x + " " + y + " click 1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Lets events run for `ms` milliseconds.
void RunEvents(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QTest::qWait(10);
    }
}

class RealInputTest : public GuiTest {
protected:
    static SimulatedProgram::Options SlowLine() {
        SimulatedProgram::Options options;
        options.Controller.Address = 1;
        options.Controller.WireTime = true; // 9600 bit/s, as on a real line
        return options;
    }

    static TForm_Main& ShownAndConnected(SimulatedProgram& program) {
        TForm_Main& main = program.Main();
        main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        program.AnswerAddressDialog("1");
        main.Connect_Device->trigger();
        EXPECT_TRUE(main.Session().Connected());
        RunEvents(200);
        return main;
    }
};

// "Записать" clicked 0.3 s after "Прочитать", while the configuration is
// being read: the click must not write when the read has ended.
TEST_F(RealInputTest, AWriteClickedDuringAConfigurationReadIsDropped) {
    SimulatedProgram program(SlowLine());
    TForm_Main& main = ShownAndConnected(program);
    main.Read_Config->trigger(); // "Записать" is enabled from now on
    ASSERT_EQ(main.Session().State().Model, service::ModelState::Read);
    RunEvents(200);
    const QPoint read = CentreOf(main, main.Read_Config);
    const QPoint write = CentreOf(main, main.Write_Config);
    program.Controller.ClearCalls();

    std::thread user([&] {
        ClickAt(read);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ClickAt(write);
    });
    // The read runs inside the first click; the second arrives while it runs.
    while (program.Controller.Calls().size() < 13) {
        QTest::qWait(10);
    }
    user.join();
    RunEvents(1500);
    EXPECT_GT(program.Controller.Calls().size(), 10u) << "the configuration was read";
    EXPECT_EQ(WritesSeen(program.Controller), 0);

    // The same click with the line free writes. The pointer is moved by
    // another thread, so that the window is listening, as it is when a user
    // clicks (a tick of the manual page's timer would drop a click made
    // while the window could not listen).
    main.PageControl1->setCurrentIndex(TForm_Main::kPageDevice);
    RunEvents(300);
    std::thread again([&] { ClickAt(write); });
    for (int waited = 0; waited < 20000 && WritesSeen(program.Controller) == 0; waited += 100) {
        RunEvents(100);
    }
    again.join();
    EXPECT_GT(WritesSeen(program.Controller), 0);
}

// The archive read lets events run between its hours, so that its "Отмена"
// is heard; "Записать", clicked 0.3 s after "Прочитать", must not write in
// the middle of the read nor after it. "Отмена" clicked during the read stops
// it.
TEST_F(RealInputTest, DuringAnArchiveReadAWriteClickIsRefusedAndCancelIsHeard) {
    SimulatedProgram program(SlowLine());
    TForm_Main& main = ShownAndConnected(program);
    main.Read_Config->trigger();
    ASSERT_TRUE(main.Write_Config->isEnabled());
    main.PageControl1->setCurrentIndex(TForm_Main::kPageArchive);
    auto& page = *dynamic_cast<pages::ArchivePage*>(main.PageAt(TForm_Main::kPageArchive));
    const QDate day = QDate::currentDate().addDays(-3);
    page.AdvDateTimePickerArx_End->setDate(day);
    page.AdvDateTimePickerArx_Start->setDate(day);
    RunEvents(300);
    const QPoint read = CentreOf(page.AdvGlowButton_ReadArx);
    const QPoint write = CentreOf(main, main.Write_Config);

    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "read to its end");
        program.Controller.ClearCalls();
        std::thread user([&] {
            ClickAt(read);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ClickAt(cancel ? read : write); // the same button is "Отмена" now
        });
        while (ArchiveRequestsSeen(program.Controller) == 0) {
            QTest::qWait(10);
        }
        while (page.Reading()) {
            QTest::qWait(10);
        }
        user.join();
        RunEvents(1000);
        EXPECT_EQ(WritesSeen(program.Controller), 0);
        if (cancel) {
            EXPECT_LT(ArchiveRequestsSeen(program.Controller), 24) << "stopped early";
        } else {
            EXPECT_EQ(ArchiveRequestsSeen(program.Controller), 24) << "every hour of the day";
        }
        EXPECT_TRUE(main.Write_Config->isEnabled()) << "the line is free again";
    }
}

} // namespace
} // namespace kt41::app
