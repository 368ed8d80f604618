#include "pages/TrendPlot.h"
#include "catalogue/ArchiveTexts.h"
#include "pages/ArchivePlot.h"
#include "pages/TrendChartView.h"
#include "support/GuiTest.h"

#include <QApplication>
#include <QChart>
#include <QDateTimeAxis>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kt41::testing {
namespace {

using pages::DateTimeOf;
using pages::TrendPlot;
using service::TrendTime;

constexpr TrendTime kHour = 3600;

device::TArxRecord Record(int hour, float t1) {
    device::TArxRecord r;
    r.Day = 5;
    r.Month = 3;
    r.Year = 22;
    r.Hour = std::uint16_t(hour);
    r.Temp = {t1, 40, 30, 20, 10, 0, 50, 45};
    r.Analog = {0.4f, 12.5f, 57, 0};
    return r;
}

// A heating season of hours, newest first as the archive lists them: a daily
// swing, a one-hour spike of T1 to 140 °C at `spike` hours back and 30 hours
// that were never read.
struct Season {
    static constexpr int kHours = 4400;
    static constexpr int kSpike = 2777;
    static constexpr int kGapFrom = 1200; // hours back
    static constexpr int kGapHours = 30;
    const TrendTime Last = service::TrendTimeOf(2025, 3, 31, 23);
    std::vector<device::TArxRecord> Records;
    std::vector<QString> Notes;

    Season() {
        for (int back = 0; back < kHours; ++back) {
            if (back >= kGapFrom && back < kGapFrom + kGapHours) {
                continue;
            }
            const driver::CivilDateTime t = service::CivilOf(Last - back * kHour);
            device::TArxRecord r = Record(t.Hour, 0);
            r.Year = std::uint16_t(t.Year - 2000);
            r.Month = std::uint16_t(t.Month);
            r.Day = std::uint16_t(t.Day);
            r.Temp[0] = back == kSpike ? 140.0f : float(60 + 10 * std::sin(back * 0.26));
            Records.push_back(r);
            // A fault that lasted two weeks leaves a note on each of its hours.
            Notes.push_back(back >= 3000 && back < 3336 ? "Авария: датчик Т2;" : "");
        }
    }
    TrendTime TimeOf(int back) const { return Last - back * kHour; }
};

// A plot on screen with the demo plant's inputs (pressure 0..1.60 MPa, a
// second pressure, a position, a flow 0..10.00 m3/h).
class TrendPlotTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        plot.resize(794, 420);
        plot.SetInputs(
            {{{3, 3, 1, 1, 160}, {1, 5, 0, 1, 100}, {2, 6, 2, 0, 10000}, {1, 7, 2, 2, 1000}}});
        plot.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    }

    // The legend entries the user sees (once the legend is laid out).
    std::vector<QLegendMarker*> VisibleMarkers() const {
        QApplication::processEvents();
        std::vector<QLegendMarker*> shown;
        for (QLegendMarker* m : plot.Chart()->legend()->markers()) {
            if (m->isVisible()) {
                shown.push_back(m);
            }
        }
        return shown;
    }

    // Where a point of a channel is drawn, in view coordinates.
    QPoint ViewPositionOf(int channel, QPointF value) {
        QApplication::processEvents();
        QLineSeries* series = plot.SegmentsOf(channel).front();
        const QPointF scene = plot.Chart()->mapToScene(plot.Chart()->mapToPosition(value, series));
        return plot.View()->mapFromScene(scene);
    }

    // The points drawn for a channel, over all its line series.
    std::vector<QPointF> Drawn(int channel) const {
        std::vector<QPointF> points;
        for (QLineSeries* part : plot.SegmentsOf(channel)) {
            const QList<QPointF> some = part->points();
            points.insert(points.end(), some.begin(), some.end());
        }
        return points;
    }

    QDateTimeAxis* TimeAxis() const {
        return qobject_cast<QDateTimeAxis*>(plot.Chart()->axes(Qt::Horizontal).front());
    }

    TrendPlot plot{kHour};
};

TEST_F(TrendPlotTest, ArchiveHoursBecomeSegmentsThatNeverBridgeAGap) {
    // Newest first, hours 8 and 5 missing.
    for (int hour : {10, 9, 7, 6, 4}) {
        plot.AddArchiveRecord(Record(hour, float(hour) + 0.5f), "");
    }
    const std::vector<QLineSeries*> t1 = plot.SegmentsOf(service::tcTemp1);
    ASSERT_EQ(t1.size(), 3u);
    const std::vector<std::vector<int>> hours{{10, 9}, {7, 6}, {4}};
    for (std::size_t s = 0; s < t1.size(); ++s) {
        ASSERT_EQ(t1[s]->count(), qsizetype(hours[s].size())) << s;
        for (std::size_t k = 0; k < hours[s].size(); ++k) {
            const QDateTime when(QDate(2022, 3, 5), QTime(hours[s][k], 0));
            EXPECT_EQ(t1[s]->at(qsizetype(k)),
                      QPointF(qreal(when.toMSecsSinceEpoch()), hours[s][k] + 0.5));
        }
    }
    EXPECT_TRUE(t1[2]->pointsVisible()) << "a lone hour is drawn as a point";
    EXPECT_FALSE(t1[0]->pointsVisible());
    // Every channel is cut the same way, and one legend entry stands for all
    // segments of a curve.
    for (int c = 0; c < service::kTrendChannels; ++c) {
        EXPECT_EQ(plot.SegmentsOf(c).size(), 3u) << c;
    }
    EXPECT_EQ(VisibleMarkers().size(), std::size_t(service::kTrendChannels + 1));
    // Inputs are drawn as percent of their 20 mA value: 0.40 of 1.60 MPa.
    EXPECT_FLOAT_EQ(float(plot.SegmentsOf(service::tcAnalog1).front()->at(0).y()), 25.0f);
    EXPECT_DOUBLE_EQ(plot.SegmentsOf(service::tcAnalog1 + 2).front()->at(0).y(), 57.0);
}

TEST_F(TrendPlotTest, LegendClickHidesAndShowsEverySegmentOfTheCurve) {
    for (int hour : {10, 9, 7}) {
        plot.AddArchiveRecord(Record(hour, 20), "");
    }
    QLegendMarker* t1 = plot.Chart()->legend()->markers().front();
    ASSERT_EQ(t1->label(), "Т1");
    const auto shown = [&](int channel) {
        std::vector<bool> visible;
        for (QLineSeries* s : plot.SegmentsOf(channel)) {
            visible.push_back(s->isVisible());
        }
        return visible;
    };
    emit t1->clicked();
    EXPECT_FALSE(plot.CurveShown(service::tcTemp1));
    EXPECT_EQ(shown(service::tcTemp1), (std::vector<bool>{false, false}));
    EXPECT_EQ(shown(service::tcTemp1 + 1), (std::vector<bool>{true, true}));
    // A segment that starts while the curve is hidden stays hidden.
    plot.AddArchiveRecord(Record(5, 20), "");
    EXPECT_EQ(shown(service::tcTemp1), (std::vector<bool>{false, false, false}));
    // The entry stays in the legend, and no segment gains one of its own.
    EXPECT_EQ(VisibleMarkers().size(), std::size_t(service::kTrendChannels + 1));
    emit t1->clicked();
    EXPECT_EQ(shown(service::tcTemp1), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(VisibleMarkers().size(), std::size_t(service::kTrendChannels + 1));
}

TEST_F(TrendPlotTest, HoverShowsTimeAndTrueValueOfTheNearestPointAndNotes) {
    plot.AddArchiveRecord(Record(10, 21.5f), "Авария: датчик Т1;");
    plot.AddArchiveRecord(Record(9, 20.0f), "");
    const QLocale locale;
    const qreal ten = qreal(QDateTime(QDate(2022, 3, 5), QTime(10, 0)).toMSecsSinceEpoch());
    const QString t1 = plot.HoverText(ViewPositionOf(service::tcTemp1, {ten, 21.5}));
    EXPECT_EQ(t1, "05.03.2022 10:00\nТ1: " + locale.toString(21.5, 'f', 1) + " °C");
    const QString pressure = plot.HoverText(ViewPositionOf(service::tcAnalog1, {ten, 25.0}));
    EXPECT_EQ(pressure,
              "05.03.2022 10:00\nP 1, МПа: " + locale.toString(0.4, 'f', 2) + " МПа (25 %)");
    // The mark sits on the bottom of the input axis.
    const QString note = plot.HoverText(ViewPositionOf(service::tcAnalog1, {ten, 0.0}));
    EXPECT_EQ(note, "05.03.2022 10:00\nАвария: датчик Т1;");
    // Far from every point, or outside the plot area: nothing.
    EXPECT_EQ(plot.HoverText(QPoint(1, 1)), "");
    // A hidden curve is not hovered.
    plot.ToggleCurve(service::tcTemp1);
    EXPECT_NE(plot.HoverText(ViewPositionOf(service::tcTemp1, {ten, 21.5})), t1);
}

// The tooltip event of a mouse at rest keeps the point's tooltip (the chart's
// scene, which has none, hid it), and shows it where the mouse rests.
TEST_F(TrendPlotTest, ThePointsTooltipStaysWhileTheMouseRests) {
    plot.AddArchiveRecord(Record(10, 21.5f), "");
    plot.AddArchiveRecord(Record(9, 20.0f), "");
    const qreal ten = qreal(QDateTime(QDate(2022, 3, 5), QTime(10, 0)).toMSecsSinceEpoch());
    const QPoint at = ViewPositionOf(service::tcTemp1, {ten, 21.5});
    QWidget* viewport = plot.View()->viewport();
    // A tooltip told to hide goes a moment later: wait longer than that.
    constexpr int kHideDelay = 500;
    for (int rest = 0; rest < 2; ++rest) {
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        QTest::qWait(kHideDelay);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), plot.HoverText(at));
    }
    QHelpEvent away(QEvent::ToolTip, QPoint(1, 1), viewport->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(viewport, &away);
    QTest::qWait(kHideDelay);
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(TrendPlotTest, DoubleClickResetsARubberBandZoom) {
    for (int hour : {10, 9, 8}) {
        plot.AddArchiveRecord(Record(hour, float(hour)), "");
    }
    QApplication::processEvents();
    QWidget* surface = plot.View()->viewport();
    const QRectF area = plot.Chart()->plotArea();
    const QPoint from = plot.View()->mapFromScene(area.topLeft() + QPointF(10, 10));
    const QPoint to = plot.View()->mapFromScene(area.center());
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QTest::mouseMove(surface, to);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    ASSERT_TRUE(plot.Chart()->isZoomed());
    // New data leaves the zoom alone.
    plot.AddArchiveRecord(Record(7, 7), "");
    EXPECT_TRUE(plot.Chart()->isZoomed());
    QTest::mouseDClick(surface, Qt::LeftButton, {}, to);
    EXPECT_FALSE(plot.Chart()->isZoomed());
}

TEST_F(TrendPlotTest, SaveWritesALargeTitledPngThroughThePrompt) {
    plot.AddArchiveRecord(Record(10, 20), "");
    plot.SetSaveProposal(Home(), "R50_№ 12345 2022-03-05..2022-03-05.png",
                         "Архив KT-41 № 12345: 05.03.2022 – 05.03.2022");
    const QString path = QDir(Home()).absoluteFilePath("plot.png");
    Prompt.FileAnswers.push_back(path);
    const QSize shown = plot.Chart()->size().toSize();
    plot.SaveButton->click();
    ASSERT_EQ(Prompt.History.size(), 1u);
    EXPECT_EQ(Prompt.History[0].File.FileName, "R50_№ 12345 2022-03-05..2022-03-05.png");
    EXPECT_EQ(Prompt.History[0].File.Folder, Home());
    const QImage image(path, "PNG");
    ASSERT_FALSE(image.isNull());
    // Large enough for a report, whatever the size of the plot on the page.
    EXPECT_EQ(image.size(), QSize(1600, 900));
    EXPECT_TRUE(Prompt.Messages().empty());
    // The chart is back in its view as it was, without the title.
    EXPECT_EQ(plot.Chart()->size().toSize(), shown);
    EXPECT_EQ(plot.Chart()->title(), "");

    // A file that cannot be written is reported, not passed over.
    Prompt.FileAnswers.push_back(QDir(Home()).absoluteFilePath("no-such-folder/plot.png"));
    plot.SaveButton->click();
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_EQ(Prompt.Messages()[0].Caption, "Ошибка");
    // Cancelled: nothing written, nothing said.
    Prompt.Clear();
    plot.SaveButton->click();
    EXPECT_TRUE(Prompt.Messages().empty());
}

TEST_F(TrendPlotTest, RollingWindowAndClearRemoveTheirSegmentsFromTheChart) {
    const device::TCurrentData data{};
    const int base = int(plot.Chart()->series().size());
    plot.AddCurrentData(1000, data);
    plot.Break();
    plot.AddCurrentData(1005, data);
    plot.AddCurrentData(1010, data);
    EXPECT_EQ(int(plot.Chart()->series().size()), base + 2 * service::kTrendChannels);
    plot.DropBefore(1006);
    EXPECT_EQ(int(plot.Chart()->series().size()), base + service::kTrendChannels);
    EXPECT_EQ(plot.SegmentsOf(service::tcTemp1).front()->count(), 1);
    plot.Clear();
    EXPECT_EQ(int(plot.Chart()->series().size()), base);
    EXPECT_TRUE(plot.Data().Empty());
}

TEST_F(TrendPlotTest, AxesCoverEveryPointOnceADeferredRedrawEnds) {
    // As during an archive read: the points come faster than the redraws.
    plot.SetDeferredRedraw(true);
    for (int hour = 0; hour < 24; ++hour) {
        plot.AddArchiveRecord(Record(hour, hour == 5 ? 180.0f : 20.0f), "");
    }
    plot.SetDeferredRedraw(false);
    EXPECT_TRUE(plot.View()->updatesEnabled());
    QLineSeries* t1 = plot.SegmentsOf(service::tcTemp1).front();
    auto* time = qobject_cast<QDateTimeAxis*>(plot.Chart()->axes(Qt::Horizontal, t1).front());
    auto* temperature = qobject_cast<QValueAxis*>(plot.Chart()->axes(Qt::Vertical, t1).front());
    ASSERT_TRUE(time && temperature);
    EXPECT_LE(time->min(), QDateTime(QDate(2022, 3, 5), QTime(0, 0)));
    EXPECT_GE(time->max(), QDateTime(QDate(2022, 3, 5), QTime(23, 0)));
    EXPECT_GE(temperature->max(), 180.0);
    // With the hottest hour gone the axis shrinks to what is left.
    plot.DropBefore(service::TrendTimeOf(2022, 3, 5, 6));
    EXPECT_LT(temperature->max(), 180.0);
    EXPECT_GE(temperature->max(), 50.0);
}

// Ticks fall on round values: 0/25/50/75/100 % on the right, whole degrees
// on the left and whole times below, also after a zoom into an odd rectangle.
TEST_F(TrendPlotTest, AxesTickOnRoundValuesAlsoWhenZoomed) {
    for (int hour = 0; hour < 24; ++hour) {
        device::TArxRecord record = Record(hour, float(hour) * 3.7f - 16.0f);
        record.Analog = {0.4f, 0.5f, 57, 5}; // every input within its 20 mA value
        plot.AddArchiveRecord(record, "");
    }
    QApplication::processEvents();
    QLineSeries* t1 = plot.SegmentsOf(service::tcTemp1).front();
    QLineSeries* input = plot.SegmentsOf(service::tcAnalog1).front();
    auto* time = qobject_cast<QDateTimeAxis*>(plot.Chart()->axes(Qt::Horizontal, t1).front());
    auto* temperature = qobject_cast<QValueAxis*>(plot.Chart()->axes(Qt::Vertical, t1).front());
    auto* percent = qobject_cast<QValueAxis*>(plot.Chart()->axes(Qt::Vertical, input).front());
    ASSERT_TRUE(time && temperature && percent);
    const auto expectRound = [&](const char* when) {
        SCOPED_TRACE(when);
        for (QValueAxis* axis : {temperature, percent}) {
            EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
            EXPECT_EQ(axis->tickAnchor(), 0.0);
            EXPECT_GE(axis->tickInterval(), 1.0);
            EXPECT_EQ(axis->tickInterval(), std::round(axis->tickInterval()));
        }
        // The time ticks: from a whole time, a whole number of minutes apart.
        const qint64 span = time->min().secsTo(time->max());
        ASSERT_GT(time->tickCount(), 1);
        const qint64 step = span / (time->tickCount() - 1);
        EXPECT_EQ(step * (time->tickCount() - 1), span);
        EXPECT_EQ(step % 60, 0);
        EXPECT_EQ(QTime(0, 0).secsTo(time->min().time()) % step % 86400, 0);
    };
    EXPECT_EQ(percent->min(), 0.0);
    EXPECT_EQ(percent->max(), 100.0);
    EXPECT_EQ(percent->tickInterval(), 25.0);
    expectRound("the whole day");

    const QRectF area = plot.Chart()->plotArea();
    plot.Chart()->zoomIn(QRectF(area.left() + area.width() * 0.37,
                                area.top() + area.height() * 0.21, area.width() * 0.29,
                                area.height() * 0.43));
    expectRound("zoomed in");
    EXPECT_LT(percent->max() - percent->min(), 100.0);
}

// A season is drawn in at most four points per pixel column and curve, with
// every peak; a zoom draws the true records again; gaps stay gaps.
TEST_F(TrendPlotTest, ASeasonIsThinnedPerPixelColumnWithItsPeaksAndZoomShowsTrueRecords) {
    const Season season;
    plot.AddArchiveRecords(season.Records, season.Notes);
    QApplication::processEvents();
    const int columns = int(std::ceil(plot.Chart()->plotArea().width()));
    ASSERT_GT(season.Records.size(), std::size_t(4 * columns)) << "the season must need thinning";

    for (int c = 0; c < service::kTrendChannels; ++c) {
        EXPECT_EQ(plot.SegmentsOf(c).size(), 2u) << "the hours never read are a gap, channel " << c;
        // Two series, each with one point beyond either end of the view at most.
        EXPECT_LE(Drawn(c).size(), std::size_t(4 * columns + 8)) << c;
    }
    const std::vector<QPointF> t1 = Drawn(service::tcTemp1);
    const auto highest =
        std::max_element(t1.begin(), t1.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
    EXPECT_EQ(highest->y(), 140.0) << "the one-hour spike survives the thinning";
    EXPECT_EQ(highest->x(), qreal(DateTimeOf(season.TimeOf(Season::kSpike)).toMSecsSinceEpoch()));
    // No line crosses the gap: one segment ends before it, the other starts after.
    const qreal gapFirst = qreal(
        DateTimeOf(season.TimeOf(Season::kGapFrom + Season::kGapHours - 1)).toMSecsSinceEpoch());
    const qreal gapLast = qreal(DateTimeOf(season.TimeOf(Season::kGapFrom)).toMSecsSinceEpoch());
    for (QLineSeries* part : plot.SegmentsOf(service::tcTemp1)) {
        for (const QPointF& p : part->points()) {
            EXPECT_FALSE(p.x() >= gapFirst && p.x() <= gapLast);
        }
    }
    // The fault's 336 notes are drawn as marks that do not cover one another.
    auto* marks = qobject_cast<QXYSeries*>(plot.Chart()->series().at(TrendPlot::kMarksCurve));
    ASSERT_NE(marks, nullptr);
    EXPECT_GT(marks->count(), 1);
    EXPECT_LT(marks->count(), 336);
    // Half a year of dates fits the time axis: a tick every four weeks.
    EXPECT_LE(TimeAxis()->tickCount(), 9);
    EXPECT_EQ(TimeAxis()->format(), "dd.MM.yy");

    // A zoom into two days draws every true record in view, and only those.
    const QRectF area = plot.Chart()->plotArea();
    QLineSeries* first = plot.SegmentsOf(service::tcTemp1).front();
    const qreal from =
        plot.Chart()
            ->mapToPosition(
                QPointF(qreal(DateTimeOf(season.TimeOf(Season::kSpike + 30)).toMSecsSinceEpoch()),
                        0),
                first)
            .x();
    plot.Chart()->zoomIn(QRectF(from, area.top(), area.width() / 90, area.height()));
    QApplication::processEvents();
    const TrendTime shownFrom = pages::TrendTimeOf(TimeAxis()->min());
    const TrendTime shownTo = pages::TrendTimeOf(TimeAxis()->max());
    std::vector<std::pair<qreal, qreal>> truth;
    for (const device::TArxRecord& r : season.Records) {
        const TrendTime t = service::TrendTimeOf(r);
        if (t >= shownFrom && t <= shownTo) {
            truth.emplace_back(qreal(DateTimeOf(t).toMSecsSinceEpoch()), qreal(r.Temp[0]));
        }
    }
    std::vector<std::pair<qreal, qreal>> shown;
    for (const QPointF& p : Drawn(service::tcTemp1)) {
        if (p.x() >= qreal(TimeAxis()->min().toMSecsSinceEpoch()) &&
            p.x() <= qreal(TimeAxis()->max().toMSecsSinceEpoch())) {
            shown.emplace_back(p.x(), p.y());
        }
    }
    std::sort(truth.begin(), truth.end());
    std::sort(shown.begin(), shown.end());
    ASSERT_GE(truth.size(), 24u);
    EXPECT_EQ(shown.size(), truth.size());
    for (std::size_t i = 0; i < std::min(shown.size(), truth.size()); ++i) {
        EXPECT_EQ(shown[i].first, truth[i].first) << i;
        EXPECT_FLOAT_EQ(float(shown[i].second), float(truth[i].second)) << i;
    }
    // Back to the whole season, thinned again.
    QTest::mouseDClick(plot.View()->viewport(), Qt::LeftButton, {}, area.center().toPoint());
    QApplication::processEvents();
    EXPECT_LE(Drawn(service::tcTemp1).size(), std::size_t(4 * columns + 8));
}

// The tooltip names the true record under the cursor, not the one nearest
// in time: over a season a pixel is hours wide, and beside a spike the
// nearest hour in time is an ordinary one.
TEST_F(TrendPlotTest, HoverBesideAThinnedPeakNamesThePeaksOwnHour) {
    const Season season;
    plot.AddArchiveRecords(season.Records, {});
    const TrendTime spike = season.TimeOf(Season::kSpike);
    const qreal x = qreal(DateTimeOf(spike).toMSecsSinceEpoch());
    const QPoint at = ViewPositionOf(service::tcTemp1, {x, 140.0});
    const QLocale locale;
    const QString expected = DateTimeOf(spike).toString("dd.MM.yyyy HH:mm") +
                             "\nТ1: " + locale.toString(140.0, 'f', 1) + " °C";
    for (int dx : {0, 3, -3}) {
        EXPECT_EQ(plot.HoverText(at + QPoint(dx, 1)), expected) << dx;
    }
    // And the notes of marks that were drawn as one stay each its own.
    plot.Clear();
    plot.AddArchiveRecords(season.Records, season.Notes);
    const TrendTime noted = season.TimeOf(3100);
    const QPoint mark =
        ViewPositionOf(service::tcAnalog1, {qreal(DateTimeOf(noted).toMSecsSinceEpoch()), 0.0});
    EXPECT_TRUE(plot.HoverText(mark).endsWith("\nАвария: датчик Т2;"));
}

// A stored range shown at once replaces what the plot showed, scales the
// inputs by the given 20 mA values and notes each hour's events.
TEST_F(TrendPlotTest, ARangeShownAtOnceReplacesThePlotWithItsInputsAndNotes) {
    plot.AddArchiveRecord(Record(1, 99), "");
    std::vector<device::TArxRecord> range{Record(10, 20), Record(11, 21), Record(13, 23)};
    range[1].Status[0] = 0x0004;
    std::array<device::TInputAnalog, 4> inputs{};
    inputs[0] = {1, 3, 1, 1, 80}; // 0.80 MPa at 20 mA
    pages::PlotArchiveRecords(plot, range, inputs);

    EXPECT_EQ(plot.Data().Series(service::tcTemp1).PointCount(), 3u);
    EXPECT_EQ(plot.SegmentsOf(service::tcTemp1).size(), 2u) << "hour 12 is a gap";
    EXPECT_FLOAT_EQ(float(plot.SegmentsOf(service::tcAnalog1).front()->at(0).y()),
                    50.0f); // 0.4/0.8
    ASSERT_EQ(plot.Data().Marks().size(), 1u);
    EXPECT_EQ(plot.Data().Marks()[0].Time, service::TrendTimeOf(range[1]));
    EXPECT_EQ(plot.Data().Marks()[0].Text, catalogue::ArchiveNotesText(range[1].Status, "\n"));
    EXPECT_FALSE(plot.Data().Marks()[0].Text.empty());
}

} // namespace
} // namespace kt41::testing
