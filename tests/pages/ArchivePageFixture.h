#pragma once

#include <utility>

// The archive page over the in-process simulator, whose archive is empty but
// for the records each test puts in.
#include "app/StartUp.h"
#include "app/TForm_Main.h"
#include "device/TKT41.h"
#include "gui/ParamGrid.h"
#include "pages/ArchivePage.h"
#include "support/GuiTest.h"
#include "support/SimulatedProgram.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kt41::testing {

// An archive record as the controller keeps it.
inline sim::ArchiveWords Words(const QDate& date, int hour,
                               std::array<std::uint16_t, 4> analog = {},
                               std::array<std::uint16_t, 4> status = {}) {
    sim::ArchiveWords w{};
    w[0] = std::uint16_t((date.month() << 8) | (date.year() % 100));
    w[1] = std::uint16_t((hour << 8) | date.day());
    for (std::size_t k = 0; k < 8; ++k) {
        w[2 + k] = std::uint16_t(200 + 10 * k + 3); // 20.3, 21.3, ...
    }
    std::copy(analog.begin(), analog.end(), w.begin() + 10);
    std::copy(status.begin(), status.end(), w.begin() + 14);
    return w;
}

class ArchivePageTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        SimulatedProgram::Options options;
        options.Controller.ArchiveDays = 0; // only the records a test puts in
        program_ = std::make_unique<SimulatedProgram>(options);
        app::TForm_Main& main = Main();
        main.show();
        program_->AnswerAddressDialog("1");
        // The fixture's own configuration read leaves the history alone:
        // every test starts without one.
        const bool storing = std::exchange(main.Settings.StoreArchive, false);
        main.Connect_Device->trigger();
        main.Read_Config->trigger();
        main.Settings.StoreArchive = storing;
        ASSERT_TRUE(main.Session().Connected());
        main.PageControl1->setCurrentIndex(app::TForm_Main::kPageArchive);
        Sim().SetCallObserver([this](const sim::CallRecord& call) {
            if (sim::ArchiveExchange().Matches(call)) {
                const auto w = Sim().Words(sim::Block::ArchiveRequest);
                std::lock_guard lock(mutex_);
                asked_.push_back(QDateTime(QDate(w[0], w[1], w[2]), QTime(w[3], 0)));
            }
        });
    }
    void TearDown() override {
        Sim().SetCallObserver(nullptr);
        program_.reset();
        GuiTest::TearDown();
    }

    app::TForm_Main& Main() { return program_->Main(); }
    sim::Controller& Sim() { return program_->Controller; }
    pages::ArchivePage& Page() {
        return *dynamic_cast<pages::ArchivePage*>(Main().PageAt(app::TForm_Main::kPageArchive));
    }
    gui::ParamGrid& Grid() { return *Page().AdvColumnGrid_Arx; }

    void Put(const QDate& date, int hour, const sim::ArchiveWords& words) {
        Sim().SetArchiveRecord({date.year(), date.month(), date.day(), hour, 0, 0}, words);
    }
    void Put(const QDate& date, int hour) { Put(date, hour, Words(date, hour)); }

    // The user picks the range and presses "Прочитать"; the read runs from
    // the event loop until it ends.
    void Read(const QDate& start, const QDate& end) {
        Page().AdvDateTimePickerArx_End->setDate(end);
        Page().AdvDateTimePickerArx_Start->setDate(start);
        Page().AdvGlowButton_ReadArx->click();
        WaitForTheReadsEnd();
    }
    // Lets events run until the page's read or catch-up has ended.
    void WaitForTheReadsEnd() {
        QElapsedTimer clock;
        clock.start();
        while (Page().Reading() && clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        ASSERT_FALSE(Page().Reading()) << "the read has not ended in a minute";
    }
    // Runs `move` once, queued, when the first record is listed: it takes
    // effect while the read loop lets events run.
    void AtFirstRecord(std::function<void()> move) {
        auto once = std::make_shared<bool>(false);
        QObject::connect(&Page(), &pages::ArchivePage::RecordListed, &Page(), [=, this] {
            if (!*once) {
                *once = true;
                QMetaObject::invokeMethod(&Page(), move, Qt::QueuedConnection);
            }
        });
    }

    std::vector<QDateTime> Asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    QString LastLog() { return LogTexts(Main()).value(LogTexts(Main()).size() - 1); }
    QStringList Column(int column) {
        QStringList texts;
        for (int row = 1; row < Grid().rowCount(); ++row) {
            texts << Grid().CellText(row, column);
        }
        return texts;
    }
    // The page is idle again: caption, hint, pickers, progress bar.
    void ExpectIdle() {
        EXPECT_FALSE(Page().Reading());
        EXPECT_FALSE(Main().Session().Busy()) << "the line is free";
        EXPECT_EQ(Page().AdvGlowButton_ReadArx->text(), "Прочитать");
        EXPECT_EQ(Page().AdvGlowButton_ReadArx->toolTip(), "Прочитать архив за указанный период");
        EXPECT_TRUE(Page().AdvDateTimePickerArx_Start->isEnabled());
        EXPECT_TRUE(Page().AdvDateTimePickerArx_End->isEnabled());
        EXPECT_FALSE(Page().AdvProgressBarArx->isVisible());
    }

    const QDate today = QDate::currentDate();
    const QDate day = today.addDays(-10); // a past day

    std::unique_ptr<SimulatedProgram> program_;

private:
    std::mutex mutex_;
    std::vector<QDateTime> asked_;
};

} // namespace kt41::testing
