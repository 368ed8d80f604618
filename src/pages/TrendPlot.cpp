#include "TrendPlot.h"

#include "ColumnThinning.h"
#include "TrendChartView.h"
#include "catalogue/InputTypes.h"
#include "gui/Prompt.h"
#include "service/TrendScale.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kt41::pages {

using service::TrendPoint;
using service::TrendSegment;
using service::TrendTime;

namespace {

// How close (pixels) the mouse must come to a point for its tooltip.
constexpr double kHoverReach = 16.0;
// The event marks' size (pixels); marks closer than that are drawn once.
constexpr int kMarkSize = 9;
// The pixel columns a curve is thinned for while the chart has no size yet
// (as many as a wide screen has).
constexpr int kUnlaidColumns = 1600;

struct ChannelLook {
    const char* Name;
    QColor Color;
    Qt::PenStyle Style;
};

// T1..T6, the two setpoints (dashed), the four inputs (dash-dotted).
const std::array<ChannelLook, service::kTrendChannels> kLooks{{
    {"Т1", QColor(214, 39, 40), Qt::SolidLine},
    {"Т2", QColor(31, 119, 180), Qt::SolidLine},
    {"Т3", QColor(44, 160, 44), Qt::SolidLine},
    {"Т4", QColor(255, 127, 14), Qt::SolidLine},
    {"Т5", QColor(148, 103, 189), Qt::SolidLine},
    {"Т6", QColor(140, 86, 75), Qt::SolidLine},
    {"Тзад 1", QColor(227, 119, 194), Qt::DashLine}, // until the page names them
    {"Тзад 2", QColor(110, 110, 110), Qt::DashLine},
    {"", QColor(23, 190, 207), Qt::DashDotLine}, // the inputs' names follow their type
    {"", QColor(188, 189, 34), Qt::DashDotLine},
    {"", QColor(57, 59, 121), Qt::DashDotLine},
    {"", QColor(99, 121, 57), Qt::DashDotLine},
}};
// Solid lines are 1.5 pixels wide, dashed ones 1: the painter dashes a line
// one pixel wide itself, where a wider one is dashed as a path first, which on
// a season of hours takes several times as long.
constexpr qreal kSolidWidth = 1.5;
constexpr qreal kDashedWidth = 1.0;
const QColor kMarkColor(243, 172, 101);
const QString kPercentTitle = "% от 20 мА";

// The most intervals between ticks: the time axis, the temperature axis and
// the percent axis (0/25/50/75/100).
constexpr int kTimeIntervals = 8;
constexpr int kTemperatureIntervals = 6;
constexpr int kPercentIntervals = 4;
// A saved chart is laid out at this size and drawn at kSavedScale times it:
// 1600 x 900 pixels with the fonts and lines of a plot on a large screen.
constexpr QSize kSavedLayout(1200, 675);
constexpr qreal kSavedScale = 4.0 / 3.0;

QString InputTypeText(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool IsAnalog(int channel) {
    return channel >= service::tcAnalog1;
}

// Trend times as the time axis counts them: milliseconds since the epoch of
// the local wall-clock time. Asking the time zone is slow (it may read the
// zone file again), and a plot converts thousands of times, so each hour's
// offset is asked once: the curves' points come in order, and clocks change
// on whole hours.
class AxisTimes {
public:
    qreal operator()(TrendTime time) {
        const TrendTime hour = time - ((time % 3600) + 3600) % 3600;
        if (hour != hour_) {
            hour_ = hour;
            offset_ = DateTimeOf(hour).toMSecsSinceEpoch() - hour * 1000;
        }
        return qreal(time * 1000 + offset_);
    }

private:
    TrendTime hour_ = std::numeric_limits<TrendTime>::min();
    qint64 offset_ = 0;
};

} // namespace

TrendTime TrendTimeOf(const QDateTime& local) {
    const QDateTime t = local.toLocalTime();
    const QDate d = t.date();
    const QTime c = t.time();
    return service::TrendTimeOf(d.year(), d.month(), d.day(), c.hour(), c.minute(), c.second());
}

QDateTime DateTimeOf(TrendTime time) {
    const TrendTime days = time >= 0 ? time / 86400 : -((-time + 86399) / 86400);
    const int seconds = int(time - days * 86400);
    return QDateTime(QDate(1970, 1, 1).addDays(days), QTime(0, 0).addSecs(seconds));
}

TrendPlot::TrendPlot(TrendTime maxStep, QWidget* parent) : QWidget(parent), trend_(maxStep) {
    for (int c = 0; c < service::tcAnalog1; ++c) {
        temperatureNames_[std::size_t(c)] = kLooks[std::size_t(c)].Name;
    }
    chart_ = new QChart;
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->legend()->setAlignment(Qt::AlignBottom);
    QFont small = chart_->legend()->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    chart_->legend()->setFont(small);
    chart_->setAnimationOptions(QChart::NoAnimation);

    timeAxis_ = new QDateTimeAxis;
    temperatureAxis_ = new QValueAxis;
    temperatureAxis_->setTitleText("°C");
    percentAxis_ = new QValueAxis;
    percentAxis_->setTitleText(kPercentTitle);
    // Ticks on multiples of a round step from 0, whatever range is shown; the
    // grid follows the temperatures, whose ticks the percent axis does not share.
    for (QValueAxis* axis : {temperatureAxis_, percentAxis_}) {
        axis->setLabelFormat("%.0f");
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0.0);
        connect(axis, &QValueAxis::rangeChanged, this, [this, axis] { UpdateValueTicks(*axis); });
    }
    percentAxis_->setGridLineVisible(false);
    // A zoomed time range is widened to whole ticks; the curves are drawn
    // again for the range shown.
    connect(timeAxis_, &QDateTimeAxis::rangeChanged, this, [this] {
        if (chart_->isZoomed()) {
            RoundTimeAxis(TrendTimeOf(timeAxis_->min()), TrendTimeOf(timeAxis_->max()));
        }
        DrawCurvesLater();
    });
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(temperatureAxis_, Qt::AlignLeft);
    chart_->addAxis(percentAxis_, Qt::AlignRight);
    // A low plot has no room for the whole title of the right axis.
    // A low plot has room for fewer tick labels.
    connect(chart_, &QChart::plotAreaChanged, this, [this](const QRectF& area) {
        const int needs = QFontMetrics(percentAxis_->titleFont()).horizontalAdvance(kPercentTitle);
        percentAxis_->setTitleText(needs + 8 > area.height() ? "%" : kPercentTitle);
        UpdateValueTicks(*temperatureAxis_);
        UpdateValueTicks(*percentAxis_);
        // The time ticks follow the width, once it changes what fits.
        if (Intervals(Qt::Horizontal, kTimeIntervals) != timeIntervals_) {
            if (chart_->isZoomed()) {
                RoundTimeAxis(TrendTimeOf(timeAxis_->min()), TrendTimeOf(timeAxis_->max()));
            } else {
                UpdateRanges();
            }
        }
        DrawCurvesLater(); // for as many pixel columns as there are now
    });

    for (int c = 0; c < service::kTrendChannels; ++c) {
        auto* legend = new QLineSeries;
        const ChannelLook& look = kLooks[std::size_t(c)];
        QPen pen(look.Color, look.Style == Qt::SolidLine ? kSolidWidth : kDashedWidth, look.Style);
        legend->setPen(pen);
        AddCurve(ChannelName(c), legend, IsAnalog(c));
    }
    marks_ = new QScatterSeries;
    marks_->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    marks_->setMarkerSize(kMarkSize);
    marks_->setColor(kMarkColor);
    marks_->setBorderColor(kMarkColor.darker(150));
    AddCurve("События", marks_, true);

    view_ = new TrendChartView(chart_, this);
    view_->setObjectName("TrendChartView");
    view_->HoverText = [this](QPoint p) { return HoverText(p); };
    view_->ResetZoom = [this] { ResetZoom(); };

    SaveButton = new QPushButton("Сохранить график...", this);
    SaveButton->setObjectName("TrendPlot_Save");
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);

    redrawLater_ = new QTimer(this);
    redrawLater_->setSingleShot(true);
    connect(redrawLater_, &QTimer::timeout, this, [this] { Redraw(); });
    UpdateRanges();
}

TrendPlot::~TrendPlot() = default;

void TrendPlot::AddCurve(const QString& name, QXYSeries* legend, bool percentAxis) {
    legend->setName(name);
    chart_->addSeries(legend);
    legend->attachAxis(timeAxis_);
    legend->attachAxis(percentAxis ? percentAxis_ : temperatureAxis_);
    const int index = int(curves_.size());
    curves_.push_back(Curve{legend, {}, true});
    for (QLegendMarker* marker : chart_->legend()->markers(legend)) {
        connect(marker, &QLegendMarker::clicked, this, [this, index] { ToggleCurve(index); });
    }
}

void TrendPlot::SetInputs(const std::array<device::TInputAnalog, 4>& inputs) {
    inputs_ = inputs;
    for (int k = 0; k < 4; ++k) {
        curves_[std::size_t(service::tcAnalog1 + k)].Legend->setName(
            ChannelName(service::tcAnalog1 + k));
    }
    ModelChanged(); // the inputs are drawn to the scale of their 20 mA values
}

void TrendPlot::AddArchiveRecord(const device::TArxRecord& record, const QString& note) {
    AddArchiveRecords(std::span(&record, 1), std::span(&note, 1));
}

void TrendPlot::AddArchiveRecords(std::span<const device::TArxRecord> records,
                                  std::span<const QString> notes,
                                  std::span<const FullScales> fullScales) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        trend_.AddArchiveRecord(records[i]);
        if (i < fullScales.size()) {
            recordScales_[service::TrendTimeOf(records[i])] = fullScales[i];
        }
        const QString note = i < notes.size() ? notes[i].trimmed() : QString();
        if (!note.isEmpty()) {
            trend_.AddMark({service::TrendTimeOf(records[i]), note.toStdString()});
        }
    }
    ModelChanged();
}

void TrendPlot::AddCurrentData(TrendTime time, const device::TCurrentData& data) {
    std::array<std::uint8_t, 4> types{};
    for (std::size_t k = 0; k < 4; ++k) {
        types[k] = inputs_[k].InputType;
    }
    trend_.AddCurrentData(time, data, types);
    ModelChanged();
}

void TrendPlot::Break() {
    trend_.Break();
}

void TrendPlot::DropBefore(TrendTime time) {
    trend_.DropBefore(time);
    ModelChanged();
}

void TrendPlot::Clear() {
    trend_.Clear();
    span_.reset();
    recordScales_.clear();
    chart_->zoomReset();
    ModelChanged();
}

void TrendPlot::SetTimeSpan(TrendTime first, TrendTime last) {
    span_ = service::TimeRange{first, last};
    ModelChanged();
}

void TrendPlot::SetDeferredRedraw(bool on) {
    deferred_ = on;
    if (on) {
        sinceRedraw_.start();
    } else {
        Redraw();
    }
}

// The chart shows the changed model now, or with the next redraw while
// redraws are deferred: drawing costs more than adding points does.
void TrendPlot::ModelChanged() {
    ++revision_;
    if (!deferred_) {
        Redraw();
        return;
    }
    // The view keeps what it shows until the next redraw. It is posted, so
    // that it runs between two steps of the read (which run from a timer),
    // in an event of its own; should no more points come, the timer brings
    // the last one.
    view_->setUpdatesEnabled(false);
    if (sinceRedraw_.elapsed() >= kRedrawInterval && !redrawPosted_) {
        redrawPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                redrawPosted_ = false;
                if (deferred_) {
                    Redraw();
                }
            },
            Qt::QueuedConnection);
    }
    if (!redrawLater_->isActive()) {
        redrawLater_->start(2 * kRedrawInterval);
    }
}

void TrendPlot::Redraw() {
    redrawLater_->stop();
    RescanExtent();
    UpdateRanges();
    DrawCurves();
    view_->setUpdatesEnabled(true);
    sinceRedraw_.restart();
}

std::vector<QLineSeries*> TrendPlot::SegmentsOf(int channel) const {
    return curves_[std::size_t(channel)].Parts;
}

TrendPlot::Drawn TrendPlot::ShownRange() const {
    Drawn range;
    range.First = TrendTimeOf(timeAxis_->min());
    range.Last = TrendTimeOf(timeAxis_->max());
    const qreal width = chart_->plotArea().width();
    range.Columns = width >= 1.0 ? int(std::ceil(width)) : kUnlaidColumns;
    range.Revision = revision_;
    return range;
}

// The chart changes its range or its size in the middle of its own work
// (a zoom goes through the ranges of every series): the series it goes
// through must not come and go then, so they are drawn once it is done.
void TrendPlot::DrawCurvesLater() {
    if (!drawLater_) {
        drawLater_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                drawLater_ = false;
                DrawCurves();
            },
            Qt::QueuedConnection);
    }
}

// The line series show the model's segments over the time range in view,
// thinned per pixel column; nothing is drawn again while the range, the
// columns and the model stay as they were drawn.
void TrendPlot::DrawCurves() {
    const Drawn range = ShownRange();
    if (range == drawn_ || range.Last <= range.First) {
        return;
    }
    drawn_ = range;
    for (int c = 0; c < service::kTrendChannels; ++c) {
        DrawChannel(c, range);
    }
    DrawMarks(range);
}

void TrendPlot::DrawChannel(int channel, const Drawn& range) {
    Curve& curve = curves_[std::size_t(channel)];
    const double columnWidth = double(range.Last - range.First) / range.Columns;
    AxisTimes toAxis;
    std::size_t used = 0;
    for (const TrendSegment& segment : trend_.Series(channel).Segments()) {
        const std::span<const TrendPoint> across =
            service::PointsAcross(segment, range.First, range.Last);
        if (across.empty()) {
            continue;
        }
        const std::vector<TrendPoint> kept =
            ThinToColumns(across, double(range.First), columnWidth);
        QList<QPointF> points;
        points.reserve(qsizetype(kept.size()));
        for (const TrendPoint& p : kept) {
            points.append(QPointF(toAxis(p.Time), PlotValue(channel, p.Time, p.Value)));
        }
        QLineSeries* part = PartOf(channel, used++);
        part->replace(points); // one update of the series, where append makes one per point
        // A lone point has no line to show it.
        part->setPointsVisible(points.size() == 1);
    }
    while (curve.Parts.size() > used) {
        chart_->removeSeries(curve.Parts.back());
        delete curve.Parts.back();
        curve.Parts.pop_back();
    }
}

// The line series of a channel's index-th segment in view, made when it is
// the first to need it.
QLineSeries* TrendPlot::PartOf(int channel, std::size_t index) {
    Curve& curve = curves_[std::size_t(channel)];
    if (index < curve.Parts.size()) {
        return curve.Parts[index];
    }
    auto* part = new QLineSeries;
    part->setPen(curve.Legend->pen());
    chart_->addSeries(part);
    part->attachAxis(timeAxis_);
    part->attachAxis(IsAnalog(channel) ? percentAxis_ : temperatureAxis_);
    part->setVisible(curve.Shown);
    HideLegendOf(part);
    curve.Parts.push_back(part);
    return part;
}

// The marks in view, one for each stretch as wide as a mark.
void TrendPlot::DrawMarks(const Drawn& range) {
    std::vector<TrendPoint> shown;
    for (const service::TrendMark& mark : trend_.Marks()) {
        if (mark.Time >= range.First && mark.Time <= range.Last) {
            shown.push_back({mark.Time, 0.0});
        }
    }
    const double markWidth = double(range.Last - range.First) / range.Columns * kMarkSize;
    AxisTimes toAxis;
    QList<QPointF> points;
    for (const TrendPoint& p :
         FirstPerColumn(std::span<const TrendPoint>(shown), double(range.First), markWidth)) {
        points.append(QPointF(toAxis(p.Time), 0.0));
    }
    marks_->replace(points);
}

void TrendPlot::Widen(int channel, TrendTime time, double plotted) {
    extent_.First = std::min(extent_.First, time);
    extent_.Last = std::max(extent_.Last, time);
    if (IsAnalog(channel)) {
        extent_.PercentHigh = std::max(extent_.PercentHigh, plotted);
    } else {
        extent_.Low = std::min(extent_.Low, plotted);
        extent_.High = std::max(extent_.High, plotted);
    }
}

// After points went (or their scale changed): the extent of what is left.
void TrendPlot::RescanExtent() {
    extent_ = Extent{};
    for (int c = 0; c < service::kTrendChannels; ++c) {
        for (const TrendSegment& segment : trend_.Series(c).Segments()) {
            for (const TrendPoint& p : segment) {
                Widen(c, p.Time, PlotValue(c, p.Time, p.Value));
            }
        }
    }
    if (span_) {
        extent_.First = std::min(extent_.First, span_->First);
        extent_.Last = std::max(extent_.Last, span_->Last);
    }
}

void TrendPlot::UpdateRanges() {
    if (chart_->isZoomed()) {
        return; // the user's zoom stays until it is reset
    }
    TrendTime first = extent_.First;
    TrendTime last = extent_.Last;
    double low = extent_.Low;
    double high = extent_.High;
    const double percentHigh = extent_.PercentHigh;
    if (first > last) { // nothing yet: the hour now
        last = TrendTimeOf(QDateTime::currentDateTime());
        first = last - 3600;
    } else if (last == first) {
        last += 3600;
    }
    RoundTimeAxis(first, last);
    if (low > high) {
        low = 0.0;
        high = 100.0;
    }
    // From a round value below the curves to one a step above them.
    const double step = service::ValueTickStep(high - low, kTemperatureIntervals, false);
    temperatureAxis_->setRange(std::floor(low / step) * step, std::ceil(high / step) * step + step);
    const double quarter = 25.0;
    percentAxis_->setRange(0.0, std::max(100.0, std::ceil(percentHigh / quarter) * quarter));
}

// As many intervals as the plot has room for labels along the axis, at most
// `most`: a label and as much space again on a value axis, a date-time label
// and a little on the time axis.
int TrendPlot::Intervals(Qt::Orientation orientation, int most) const {
    const QRectF area = chart_->plotArea();
    if (!chart_->isVisible() || area.width() < 50 || area.height() < 20) {
        return most; // not laid out yet
    }
    int room = most;
    if (orientation == Qt::Vertical) {
        const int label = QFontMetrics(temperatureAxis_->labelsFont()).height();
        room = int(area.height() / (2.0 * label));
    } else {
        const int label = QFontMetrics(timeAxis_->labelsFont()).horizontalAdvance("00.00 00:00");
        room = int(area.width() / (label + 12.0));
    }
    return std::clamp(room, 1, most);
}

// A value axis ticks on multiples of a round step that leaves its labels room.
void TrendPlot::UpdateValueTicks(QValueAxis& axis) {
    const bool percent = &axis == percentAxis_;
    const int intervals =
        Intervals(Qt::Vertical, percent ? kPercentIntervals : kTemperatureIntervals);
    axis.setTickInterval(service::ValueTickStep(axis.max() - axis.min(), intervals, percent));
}

// The time axis from first to last, both moved out to a whole tick.
void TrendPlot::RoundTimeAxis(TrendTime first, TrendTime last) {
    if (roundingTime_) {
        return;
    }
    roundingTime_ = true;
    timeIntervals_ = Intervals(Qt::Horizontal, kTimeIntervals);
    const TrendTime step = service::TimeTickStep(last - first, timeIntervals_);
    const service::TimeRange range = service::RoundOut(first, last, step);
    // Ticks a whole number of days apart fall on midnight: their dates say it.
    timeAxis_->setFormat(step % 86400 == 0 ? "dd.MM.yy" : "dd.MM HH:mm");
    timeAxis_->setTickCount(int((range.Last - range.First) / step) + 1);
    timeAxis_->setRange(DateTimeOf(range.First), DateTimeOf(range.Last));
    roundingTime_ = false;
}

void TrendPlot::ResetZoom() {
    chart_->zoomReset();
    UpdateRanges();
    DrawCurves();
}

void TrendPlot::HideLegendOf(QXYSeries* series) {
    for (QLegendMarker* marker : chart_->legend()->markers(series)) {
        marker->setVisible(false);
    }
}

void TrendPlot::ToggleCurve(int curve) {
    Curve& c = curves_[std::size_t(curve)];
    c.Shown = !c.Shown;
    if (curve == kMarksCurve) {
        marks_->setVisible(c.Shown);
    }
    for (QLineSeries* part : c.Parts) {
        part->setVisible(c.Shown);
        HideLegendOf(part); // showing a series shows its legend entry again
    }
    // The entry stays, dimmed while its curve is hidden.
    for (QLegendMarker* marker : chart_->legend()->markers(c.Legend)) {
        marker->setVisible(true);
        QColor label = chart_->legend()->labelColor();
        label.setAlphaF(c.Shown ? 1.0 : 0.4);
        marker->setLabelBrush(label);
        QBrush brush = marker->brush();
        QColor fill = brush.color();
        fill.setAlphaF(c.Shown ? 1.0 : 0.3);
        brush.setColor(fill);
        marker->setBrush(brush);
    }
}

QString TrendPlot::ChannelName(int channel) const {
    if (!IsAnalog(channel)) {
        return temperatureNames_[std::size_t(channel)];
    }
    // Short enough for the legend's one line: "P 1, МПа", "Поз. 3, %".
    const int input = channel - service::tcAnalog1 + 1;
    const catalogue::TInputType* type =
        catalogue::InputTypeOf(inputs_[std::size_t(input - 1)].InputType);
    if (type == nullptr) {
        return QString("Вход %1").arg(input);
    }
    return QString("%1 %2, %3")
        .arg(InputTypeText(type->Name))
        .arg(input)
        .arg(InputTypeText(type->Unit));
}

// The value at 20 mA of a 4-20 mA input at `time`, in its unit: the one its
// archive hour was read with when the hours came with theirs, else the
// inputs' (MaxVal counts hundredths of the unit); 0 when unknown.
double TrendPlot::FullScale(int channel, TrendTime time) const {
    const std::size_t input = std::size_t(channel - service::tcAnalog1);
    if (const auto it = recordScales_.find(time); it != recordScales_.end()) {
        return it->second[input] / 100.0;
    }
    return inputs_[input].MaxVal / 100.0;
}

// A 4-20 mA input is drawn as percent of its value at 20 mA; without that
// value it is drawn as it is.
double TrendPlot::PlotValue(int channel, TrendTime time, double value) const {
    if (!IsAnalog(channel)) {
        return value;
    }
    const double full = FullScale(channel, time);
    return full > 0.0 ? value / full * 100.0 : value;
}

QString TrendPlot::ValueText(int channel, TrendTime time, double value) const {
    const QLocale locale;
    if (!IsAnalog(channel)) {
        return locale.toString(value, 'f', 1) + " °C";
    }
    // A type no input setting produces is shown as a position.
    const int type = inputs_[std::size_t(channel - service::tcAnalog1)].InputType;
    const catalogue::TInputType& shown =
        *catalogue::InputTypeOf(catalogue::InputTypeOf(type) != nullptr ? type : 0);
    const int decimals = catalogue::AnalogDecimals(type);
    const QString text = locale.toString(decimals > 0 ? value : std::trunc(value), 'f', decimals) +
                         " " + InputTypeText(shown.Unit);
    if (FullScale(channel, time) <= 0.0) {
        return text; // no percent without the value at 20 mA
    }
    return text + " (" + locale.toString(PlotValue(channel, time, value), 'f', 0) + " %)";
}

QString TrendPlot::HoverText(QPoint viewPosition) const {
    const QPointF at = chart_->mapFromScene(view_->mapToScene(viewPosition));
    // A point on the edge of the plot area is drawn half outside it.
    const QRectF reach =
        chart_->plotArea().adjusted(-kHoverReach, -kHoverReach, kHoverReach, kHoverReach);
    if (!reach.contains(at)) {
        return {};
    }
    const TrendTime time = TrendTimeOf(
        QDateTime::fromMSecsSinceEpoch(qint64(chart_->mapToValue(at, curves_[0].Legend).x())));
    // Only records within reach along the time axis can be near enough.
    const Drawn shown = ShownRange();
    const double secondsPerPixel =
        double(shown.Last - shown.First) / std::max(1.0, double(chart_->plotArea().width()));
    const auto slack = TrendTime(std::ceil(kHoverReach * secondsPerPixel)) + 1;
    double best = kHoverReach;
    QString text;
    AxisTimes toAxis;
    const auto consider = [&](TrendTime t, double plotted, QXYSeries* axes, const auto& describe) {
        const QPointF p = chart_->mapToPosition(QPointF(toAxis(t), plotted), axes);
        const double distance = std::hypot(p.x() - at.x(), p.y() - at.y());
        if (distance < best) {
            best = distance;
            const QDateTime when = DateTimeOf(t);
            text = when.toString(t % 60 == 0 ? "dd.MM.yyyy HH:mm" : "dd.MM.yyyy HH:mm:ss") + "\n" +
                   describe();
        }
    };
    // Marks first: a curve drawn over a mark at the same place leaves the note.
    if (curves_[kMarksCurve].Shown) {
        for (const service::TrendMark& mark : trend_.Marks()) {
            if (std::llabs(mark.Time - time) <= slack) {
                consider(mark.Time, 0.0, marks_, [&] { return QString::fromStdString(mark.Text); });
            }
        }
    }
    // The model's records, not the thinned lines: a peak drawn in a column
    // of many hours names its own hour.
    for (int c = 0; c < service::kTrendChannels; ++c) {
        if (!curves_[std::size_t(c)].Shown) {
            continue;
        }
        for (const TrendSegment& segment : trend_.Series(c).Segments()) {
            for (const TrendPoint& p : service::PointsWithin(segment, time - slack, time + slack)) {
                consider(p.Time, PlotValue(c, p.Time, p.Value), curves_[std::size_t(c)].Legend,
                         [&] { return ChannelName(c) + ": " + ValueText(c, p.Time, p.Value); });
            }
        }
    }
    return text;
}

void TrendPlot::SetTemperatureNames(const QStringList& headings) {
    for (int c = 0; c < service::tcAnalog1 && c < int(headings.size()); ++c) {
        // "Тзад 1, °C" names the curve "Тзад 1": the unit is on the axis.
        const QString name = headings[c].section(',', 0, 0).simplified();
        temperatureNames_[std::size_t(c)] = name;
        curves_[std::size_t(c)].Legend->setName(name);
    }
}

QImage TrendPlot::SavedImage() {
    if (redrawLater_->isActive()) {
        Redraw();
    }
    // The chart is laid out at the saved size for a moment, with the title,
    // and drawn scaled up; then it goes back into its view.
    const QSizeF shown = chart_->size();
    const QString title = chart_->title();
    const QFont titleFont = chart_->titleFont();
    QFont bold = titleFont;
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    chart_->setTitleFont(bold);
    chart_->setTitle(saveTitle_);
    chart_->resize(kSavedLayout);
    chart_->layout()->activate();
    DrawCurves(); // for the columns of the saved plot
    QImage image((QSizeF(kSavedLayout) * kSavedScale).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        chart_->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())),
                                QRectF(chart_->pos(), QSizeF(kSavedLayout)));
    }
    chart_->setTitle(title);
    chart_->setTitleFont(titleFont);
    chart_->resize(shown);
    chart_->layout()->activate();
    DrawCurves();
    return image;
}

bool TrendPlot::SavePng(const QString& path) {
    return SavedImage().save(path, "PNG");
}

void TrendPlot::SaveButtonClick() {
    gui::FileRequest request;
    request.Caption = "Сохранить график";
    request.Folder = saveFolder_;
    request.FileName = saveFileName_;
    request.Filter = "Рисунок PNG (*.png)|*.png";
    request.DefaultSuffix = "png";
    request.MustExist = false;
    request.Owner = this;
    const std::optional<QString> path = gui::CurrentPrompt().SaveFile(request);
    if (path && !SavePng(*path)) {
        gui::ShowErrorBox(this, "Не удалось записать файл " + *path);
    }
}

} // namespace kt41::pages
