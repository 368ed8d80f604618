/*
 * A chart view that zooms by a dragged rectangle and tracks the mouse, so every move, not only a
 * drag, reaches mouseMoveEvent. Moves and the resting tooltip event both go through ShowHover,
 * which hides the tooltip when HoverText is unset or returns empty text.
 */
#include "TrendChartView.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace kt41::pages {

TrendChartView::TrendChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
    setRubberBand(QChartView::RectangleRubberBand);
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
}

void TrendChartView::ShowHover(QPoint position, QPoint globalPosition) {
    const QString text = HoverText ? HoverText(position) : QString();
    if (text.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(globalPosition, text, this);
    }
}

void TrendChartView::mouseMoveEvent(QMouseEvent* event) {
    QChartView::mouseMoveEvent(event);
    ShowHover(event->position().toPoint(), event->globalPosition().toPoint());
}

bool TrendChartView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        ShowHover(help->pos(), help->globalPos());
        return true;
    }
    return QChartView::viewportEvent(event);
}

// Only a left double click with ResetZoom set is taken here; anything else goes to the base class.
void TrendChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && ResetZoom) {
        ResetZoom();
        event->accept();
        return;
    }
    QChartView::mouseDoubleClickEvent(event);
}

// Leaving the view hides any tooltip still shown.
void TrendChartView::leaveEvent(QEvent* event) {
    QToolTip::hideText();
    QChartView::leaveEvent(event);
}

} // namespace kt41::pages
