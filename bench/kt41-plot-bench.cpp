// kt41-plot-bench: the archive page's plot of a heating season, in the main
// window as the program builds it (offscreen, settings and folders in a
// temporary home), measured as whole operations from the records handed to
// the plot until the event loop has painted it:
//   history-plot-season window=<w>x<h> plot=<px> hours=<n> curves=12
//       measured_s=<median> max_s=<slowest> goal_s=1.000
//     the season shown at once, as the page's history source shows a range;
//     at the window's designed size, then maximised on a full HD screen;
//   history-plot-zoom measured_s=<median> max_s=<slowest>
//     a zoom into one week of it and back, each painted;
//   history-plot-memory rss_mb=<now> peak_mb=<highest> start_mb=<before> goal_mb=100
//     the program's resident memory with the season plotted (after each
//     window size), its highest so far, and before the first plot;
//   live-trend-poll points=<n> measured_s=<median> max_s=<slowest>
//     one poll more on the readings page's trend when it holds its whole
//     day of polls five seconds apart (17,280 per curve).
// The season is generated here: 4,400 hours of a plant's readings with the
// daily swing of a heating curve, noise, a one-hour spike, events now and
// then, and hours that were never read (a missed read of 30 hours and some
// single hours). Each case runs five times.
#include "BenchArguments.h"
#include "app/Application.h"
#include "app/StartUp.h"
#include "app/TForm_Main.h"
#include "device/CurrentData.h"
#include "driver/ModbusDriver.h"
#include "pages/ArchivePage.h"
#include "pages/ArchivePlot.h"
#include "pages/CurrentPage.h"
#include "pages/TrendChartView.h"
#include "pages/TrendPlot.h"
#include "service/Trend.h"
#include "support/TemporaryHome.h"

#include <QApplication>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kt41;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kSeasonHours = 4400;
constexpr double kGoalSeconds = 1.0;
constexpr double kGoalMegabytes = 100.0;

// The season's inputs: two pressures, a valve position, a flow.
const std::array<device::TInputAnalog, 4> kInputs{
    {{1, 3, 1, 1, 160}, {1, 5, 0, 1, 100}, {2, 6, 2, 0, 10000}, {1, 7, 2, 2, 1000}}};

// The season's records, newest first as the archive lists them, ending on
// the last hour of 31 March 2025.
std::vector<device::TArxRecord> Season() {
    std::mt19937 random(41);
    std::normal_distribution<double> noise(0.0, 0.6);
    const service::TrendTime last = service::TrendTimeOf(2025, 3, 31, 23);
    std::vector<device::TArxRecord> records;
    for (int back = 0; back < kSeasonHours; ++back) {
        const bool missedRead = back >= 1200 && back < 1230;
        if (missedRead || back % 997 == 500) {
            continue; // never read
        }
        const service::TrendTime time = last - service::TrendTime(back) * 3600;
        const driver::CivilDateTime civil = service::CivilOf(time);
        const double day = 2.0 * std::numbers::pi * double(civil.Hour) / 24.0;
        const double season = 15.0 * std::sin(std::numbers::pi * double(back) / kSeasonHours);
        const double outdoor = -5.0 - season + 4.0 * std::sin(day) + noise(random);
        const double supply = 55.0 - outdoor * 1.2 + noise(random);
        device::TArxRecord r;
        r.Year = std::uint16_t(civil.Year - 2000);
        r.Month = std::uint16_t(civil.Month);
        r.Day = std::uint16_t(civil.Day);
        r.Hour = std::uint16_t(civil.Hour);
        r.Temp = {float(supply),
                  float(supply - 18 + noise(random)),
                  float(outdoor),
                  float(52 + noise(random)),
                  float(21 + noise(random) / 3),
                  float(back == 2777 ? 140.0 : 8 + noise(random)), // a one-hour spike
                  float(55 - outdoor * 1.2),
                  55.0f};
        r.Analog = {float(0.62 + noise(random) / 50), float(0.35 + noise(random) / 50),
                    float(std::clamp(50 + 30 * std::sin(day) + 5 * noise(random), 0.0, 100.0)),
                    float(6.5 + noise(random))};
        if (back % 173 == 0) {
            r.Status[0] = 0x0004; // an event now and then
        }
        records.push_back(r);
    }
    return records;
}

// Runs `work` kRuns times; the median and the slowest time in seconds.
std::pair<double, double> Measure(const std::function<void()>& work) {
    std::vector<double> seconds;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        work();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return {seconds[seconds.size() / 2], seconds.back()};
}

// A value of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double StatusMegabytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
        }
    }
    return 0.0;
}

// Counts the paintings of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++Count;
        }
        return false;
    }
};

// What the user waits for: the event loop runs until the plot has been
// painted once, as on screen (and deletes what was left for it to delete).
bool Paint(PaintCounter& painted) {
    const int before = painted.Count;
    const auto start = Clock::now();
    while (painted.Count == before && Clock::now() - start < std::chrono::seconds(10)) {
        QApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return painted.Count > before;
}

constexpr const char* kUsage =
    "usage: kt41-plot-bench [--help]\n"
    "\n"
    "Plots a generated heating season (4,400 hours, 12 curves) on the archive\n"
    "page of the main window, offscreen, and prints one line per case:\n"
    "  history-plot-season window=<w>x<h> plot=<px> hours=<n> curves=12\n"
    "      measured_s=<median> max_s=<slowest> goal_s=1.000\n"
    "  history-plot-zoom measured_s=<median> max_s=<slowest>\n"
    "  history-plot-memory rss_mb=<now> peak_mb=<highest> start_mb=<before> goal_mb=100\n"
    "  live-trend-poll points=<n> measured_s=<median> max_s=<slowest>\n"
    "(the season plotted until painted, at the window's designed size and on a\n"
    "full HD screen; a zoom into a week and back; the program's resident\n"
    "memory with the season plotted; one poll on a readings trend holding a\n"
    "whole day). Each case runs five times. Exit status 0 when every case ran,\n"
    "1 when one failed, 2 for an unknown argument.\n";

// The season plotted and painted kRuns times; false when it was not.
bool PlotSeason(pages::TrendPlot& plot, PaintCounter& painted,
                const std::vector<device::TArxRecord>& season) {
    bool ok = true;
    const auto [median, slowest] = Measure([&] {
        pages::PlotArchiveRecords(plot, season, kInputs);
        ok = Paint(painted) && ok;
    });
    const std::size_t plotted = plot.Data().Series(service::tcTemp1).PointCount();
    if (!ok || plotted != season.size()) {
        std::fprintf(stderr, "history-plot-season: %zu hours plotted instead of %zu%s\n", plotted,
                     season.size(), ok ? "" : ", not painted");
        return false;
    }
    const QSize size = plot.window()->size();
    std::printf("history-plot-season window=%dx%d plot=%.0fpx hours=%zu curves=%d "
                "measured_s=%.3f max_s=%.3f goal_s=%.3f\n",
                size.width(), size.height(), plot.Chart()->plotArea().width(), season.size(),
                int(service::kTrendChannels), median, slowest, kGoalSeconds);
    std::fflush(stdout);
    return true;
}

// The readings page's trend with a whole day of polls: one poll more, as
// the page adds it (the new point, then the day's window moved on).
bool BenchLivePoll() {
    pages::TrendPlot live(pages::CurrentPage::kTrendStep);
    live.resize(794, 420);
    live.SetInputs(kInputs);
    live.show();
    PaintCounter painted(*live.View()->viewport());
    constexpr service::TrendTime kPollInterval = 5;
    service::TrendTime now = service::TrendTimeOf(2025, 3, 1, 0);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> noise(0, 30);
    const auto poll = [&] {
        device::TCurrentData data{};
        for (int input = 1; input <= 6; ++input) {
            data[std::size_t(3 + input)] = std::uint16_t(400 + 30 * input + noise(random));
        }
        now += kPollInterval;
        live.AddCurrentData(now, data);
        live.DropBefore(now - pages::CurrentPage::kTrendSpan);
    };
    live.SetDeferredRedraw(true); // a day of polls filled at once
    for (service::TrendTime t = 0; t < pages::CurrentPage::kTrendSpan; t += kPollInterval) {
        poll();
    }
    live.SetDeferredRedraw(false);
    bool ok = Paint(painted);
    const auto [median, slowest] = Measure([&] {
        poll();
        ok = Paint(painted) && ok;
    });
    if (!ok) {
        std::fprintf(stderr, "live-trend-poll: not painted\n");
        return false;
    }
    std::printf("live-trend-poll points=%zu measured_s=%.4f max_s=%.4f\n",
                live.Data().Series(service::tcTemp1).PointCount(), median, slowest);
    std::fflush(stdout);
    return true;
}

int Bench() {
    app::ProgramWindows::Options options;
    options.Driver = std::make_unique<driver::ModbusDriver>();
    options.Config.ListPorts = [] { return QStringList{}; };
    app::ProgramWindows windows(std::move(options));
    app::TForm_Main& main = windows.Main();
    main.show();
    main.PageControl1->setCurrentIndex(app::TForm_Main::kPageArchive);
    auto* page = dynamic_cast<pages::ArchivePage*>(main.PageAt(app::TForm_Main::kPageArchive));
    if (page == nullptr) {
        std::fprintf(stderr, "kt41-plot-bench: no archive page\n");
        return 1;
    }
    page->findChild<QTabWidget*>("TabControl_ArxView")->setCurrentIndex(1);
    pages::TrendPlot& plot = *page->TrendPlot_Arx;
    PaintCounter painted(*plot.View()->viewport());
    QApplication::processEvents();
    const double startMegabytes = StatusMegabytes("VmRSS");
    const std::vector<device::TArxRecord> season = Season();

    // The window at the size it opens with.
    if (!PlotSeason(plot, painted, season)) {
        return 1;
    }
    bool ok = true;
    const auto [zoomMedian, zoomMax] = Measure([&] {
        const QRectF area = plot.Chart()->plotArea();
        const double week = area.width() * 7.0 * 24.0 / kSeasonHours;
        plot.Chart()->zoomIn(
            QRectF(area.left() + area.width() / 2, area.top(), week, area.height()));
        ok = Paint(painted) && ok;
        plot.Chart()->zoomReset();
        ok = Paint(painted) && ok;
    });
    if (!ok) {
        std::fprintf(stderr, "history-plot-zoom: not painted\n");
        return 1;
    }
    std::printf("history-plot-zoom measured_s=%.3f max_s=%.3f\n", zoomMedian, zoomMax);
    std::printf("history-plot-memory rss_mb=%.1f peak_mb=%.1f start_mb=%.1f goal_mb=%.0f\n",
                StatusMegabytes("VmRSS"), StatusMegabytes("VmHWM"), startMegabytes, kGoalMegabytes);
    std::fflush(stdout);

    if (!BenchLivePoll()) {
        return 1;
    }

    // Maximised on a full HD screen: about three times the pixel columns.
    main.resize(1920, 1080);
    if (!PlotSeason(plot, painted, season)) {
        return 1;
    }
    std::printf("history-plot-memory rss_mb=%.1f peak_mb=%.1f start_mb=%.1f goal_mb=%.0f\n",
                StatusMegabytes("VmRSS"), StatusMegabytes("VmHWM"), startMegabytes, kGoalMegabytes);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (const auto status =
            kt41::bench::HelpOrUnknownArgument(argc, argv, "kt41-plot-bench", kUsage)) {
        return *status;
    }
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "kt41-plot-bench: no temporary folder\n");
        return 1;
    }
    kt41::testing::UseTemporaryHome(root.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root.path() + "/settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                       root.path() + "/settings-system");
    app::Application application(argc, argv);
    int status = 1;
    try {
        status = Bench();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kt41-plot-bench: %s\n", error.what());
    }
    return status;
}
