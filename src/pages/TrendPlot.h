#pragma once

#include "device/Records.h"
#include "service/Trend.h"
#include "service/TrendScale.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <vector>

class QChart;
class QDateTime;
class QDateTimeAxis;
class QLineSeries;
class QPushButton;
class QScatterSeries;
class QTimer;
class QValueAxis;
class QXYSeries;

namespace kt41::pages {

class TrendChartView;

// Local date-time and trend time (seconds of the local wall clock).
service::TrendTime TrendTimeOf(const QDateTime& local);
QDateTime DateTimeOf(service::TrendTime time);

// A trend plot of the controller's readings (service::Trend) on a chart: time
// in local time along the bottom, temperatures in °C on the left, the 4-20 mA
// inputs on the right as percent of their value at 20 mA (hovering shows the
// true value and unit). A curve with gaps is drawn as separate line segments
// under one legend entry; a click on the entry hides or shows all of them.
// Dragging a rectangle zooms in, a double click resets the zoom, and
// "Сохранить график..." saves the chart as PNG through the prompt interface.
//
// The chart draws what the view shows: of the time range on the axis, each
// pixel column keeps the first, lowest, highest and last point of a segment
// (history::ThinToColumns), so drawing costs what the plot's width holds, not
// what the range does, and no peak is lost. Zooming or resizing draws again
// from the model, so a zoom comes down to the true records; the tooltip
// always names a true record.
class TrendPlot : public QWidget {
    Q_OBJECT

public:
    // maxStep: the largest time step (seconds) drawn as a line.
    TrendPlot(service::TrendTime maxStep, QWidget* parent = nullptr);
    ~TrendPlot() override;

    // Names, units and 20 mA values of the four 4-20 mA inputs.
    void SetInputs(const std::array<device::TInputAnalog, 4>& inputs);
    // One archive hour; a non-empty note marks the hour on the time axis.
    void AddArchiveRecord(const device::TArxRecord& record, const QString& note);
    // The values at 20 mA of the four 4-20 mA inputs, in hundredths of their
    // units (as TInputAnalog::MaxVal); 0: unknown, the input is drawn in its
    // own unit.
    using FullScales = std::array<std::uint16_t, 4>;
    // Many archive hours at once, in one redraw, each with its note (`notes`
    // is as long as `records`, or empty for none) and the values at 20 mA it
    // was read with, which scale its 4-20 mA inputs in place of the inputs'
    // (`fullScales` as long as `records`, or empty: the inputs' scale all).
    // Hours that are not among them are gaps, as with AddArchiveRecord.
    void AddArchiveRecords(std::span<const device::TArxRecord> records,
                           std::span<const QString> notes,
                           std::span<const FullScales> fullScales = {});
    // One successful poll at `time`.
    void AddCurrentData(service::TrendTime time, const device::TCurrentData& data);
    // A gap in every curve (a failed poll, a pause).
    void Break();
    // Keeps the points at or after `time`.
    void DropBefore(service::TrendTime time);
    // Clear() also forgets the span set below.
    void Clear();
    // The time axis covers at least `first` .. `last` (a chosen range), so
    // that the times without points at either end show as gaps.
    void SetTimeSpan(service::TrendTime first, service::TrendTime last);
    // While on (an archive read runs), new points reach the chart at most
    // every kRedrawInterval ms, in an event of their own: the line series,
    // the axes and the view follow the data only then, since that costs more
    // than adding a point (Data() has every point at once), and the read's
    // steps stay short. Off again, the chart is brought up to date.
    void SetDeferredRedraw(bool on);
    static constexpr int kRedrawInterval = 1000;
    // The folder and name the save dialog proposes, and the title drawn over
    // the saved chart.
    void SetSaveProposal(const QString& folder, const QString& name, const QString& title = {}) {
        saveFolder_ = folder;
        saveFileName_ = name;
        saveTitle_ = title;
    }
    // The legend names of T1..T6 and the two setpoints, as the page's grid
    // heads their columns ("Тзад 1, °C" gives "Тзад 1").
    void SetTemperatureNames(const QStringList& headings);

    const service::Trend& Data() const { return trend_; }
    QChart* Chart() const { return chart_; }
    TrendChartView* View() const { return view_; }

    // The curves: the channels of service::TrendChannel, then the event marks.
    static constexpr int kMarksCurve = service::kTrendChannels;
    bool CurveShown(int curve) const { return curves_[std::size_t(curve)].Shown; }
    // What a click on the curve's legend entry does.
    void ToggleCurve(int curve);
    // The line series drawn for a channel, one per segment in view, in the
    // order of the segments.
    std::vector<QLineSeries*> SegmentsOf(int channel) const;
    // The tooltip at a position of the view: time, name and value of the
    // true record nearest to it on a shown curve (or the note of a mark);
    // empty when none is near.
    QString HoverText(QPoint viewPosition) const;
    // The chart as it is saved: 1600 x 900 pixels, under the title of the
    // save proposal.
    QImage SavedImage();
    // SavedImage() as a PNG file; false when it could not be written.
    bool SavePng(const QString& path);
    // "Сохранить график...": asks for a file and saves to it.
    void SaveButtonClick();

    QPushButton* SaveButton = nullptr;

private:
    struct Curve {
        QXYSeries* Legend = nullptr;     // carries the legend entry
        std::vector<QLineSeries*> Parts; // one per segment in view (channels)
        bool Shown = true;
    };
    // The time range the view shows and how many pixel columns it is drawn
    // in; what the drawn points were thinned for, with the model's revision.
    struct Drawn {
        service::TrendTime First = 0;
        service::TrendTime Last = 0;
        int Columns = 0;
        std::uint64_t Revision = 0;
        bool operator==(const Drawn&) const = default;
    };
    // What the axes must show: the times and plotted values of all points.
    struct Extent {
        service::TrendTime First = std::numeric_limits<service::TrendTime>::max();
        service::TrendTime Last = std::numeric_limits<service::TrendTime>::min();
        double Low = std::numeric_limits<double>::max();
        double High = std::numeric_limits<double>::lowest();
        double PercentHigh = 100.0;
    };

    void AddCurve(const QString& name, QXYSeries* legend, bool percentAxis);
    void ModelChanged();
    Drawn ShownRange() const;
    void DrawCurves();
    void DrawCurvesLater();
    void DrawChannel(int channel, const Drawn& range);
    QLineSeries* PartOf(int channel, std::size_t index);
    void DrawMarks(const Drawn& range);
    void Widen(int channel, service::TrendTime time, double plotted);
    void RescanExtent();
    void Redraw();
    void UpdateRanges();
    void RoundTimeAxis(service::TrendTime first, service::TrendTime last);
    int Intervals(Qt::Orientation orientation, int most) const;
    void UpdateValueTicks(QValueAxis& axis);
    void ResetZoom();
    void HideLegendOf(QXYSeries* series);
    double FullScale(int channel, service::TrendTime time) const;
    QString ValueText(int channel, service::TrendTime time, double value) const;
    double PlotValue(int channel, service::TrendTime time, double value) const;
    QString ChannelName(int channel) const;

    service::Trend trend_;
    std::array<device::TInputAnalog, 4> inputs_{};
    QChart* chart_ = nullptr;
    TrendChartView* view_ = nullptr;
    QDateTimeAxis* timeAxis_ = nullptr;
    QValueAxis* temperatureAxis_ = nullptr;
    QValueAxis* percentAxis_ = nullptr;
    QScatterSeries* marks_ = nullptr;
    std::vector<Curve> curves_;
    Extent extent_;
    std::optional<service::TimeRange> span_; // SetTimeSpan's
    // The archive hours that came with their own values at 20 mA.
    std::map<service::TrendTime, FullScales> recordScales_;
    std::uint64_t revision_ = 0; // counts the changes of the model and its scale
    Drawn drawn_;
    bool drawLater_ = false; // a DrawCurves is queued
    bool deferred_ = false;
    bool redrawPosted_ = false; // a deferred redraw waits in the event queue
    QElapsedTimer sinceRedraw_;
    QTimer* redrawLater_ = nullptr; // the redraw after the last deferred point
    QString saveFolder_;
    QString saveFileName_ = "График.png";
    QString saveTitle_;
    std::array<QString, service::tcAnalog1> temperatureNames_;
    bool roundingTime_ = false;
    int timeIntervals_ = 0; // the time axis was rounded for so many intervals
};

} // namespace kt41::pages
