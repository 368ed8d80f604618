#include "ColumnFit.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <numeric>

namespace kt41::gui {

namespace {

// The least width at which the words, kept in order and joined by blanks,
// take at most `lines` lines; every split into runs is tried (headings have a
// few words).
int NarrowestRuns(const QStringList& words, int lines, const TextWidth& width) {
    if (words.isEmpty()) {
        return 0;
    }
    const int whole = width(words.join(' '));
    if (lines <= 1 || words.size() == 1) {
        return whole;
    }
    int best = whole;
    for (qsizetype split = 1; split < words.size(); ++split) {
        const int first = width(words.mid(0, split).join(' '));
        if (first >= best) {
            break; // the first line only grows from here
        }
        best = std::min(best, std::max(first, NarrowestRuns(words.mid(split), lines - 1, width)));
    }
    return best;
}

} // namespace

int NarrowestWidth(const QString& text, int maxLines, const TextWidth& width) {
    const QStringList own = text.split('\n');
    std::vector<int> lines;
    std::vector<int> widths;
    for (const QString& line : own) {
        lines.push_back(1);
        widths.push_back(width(line.trimmed()));
    }
    // The lines the text does not break itself go, one at a time, to its
    // widest line, which then breaks at its blanks.
    for (int spare = maxLines - int(own.size()); spare > 0; --spare) {
        const auto k = std::size_t(std::max_element(widths.begin(), widths.end()) - widths.begin());
        ++lines[k];
        widths[k] = NarrowestRuns(own[qsizetype(k)].simplified().split(' '), lines[k], width);
    }
    return *std::max_element(widths.begin(), widths.end());
}

std::vector<int> SpreadWidths(const std::vector<int>& natural, int available) {
    std::vector<int> widths = natural;
    const int total = std::accumulate(natural.begin(), natural.end(), 0);
    if (natural.empty() || total >= available) {
        return widths;
    }
    const int count = int(natural.size());
    const int extra = available - total;
    for (int k = 0; k < count; ++k) {
        widths[std::size_t(k)] += extra / count + (k < extra % count ? 1 : 0);
    }
    return widths;
}

TextWidth WidthIn(const QFont& font) {
    return [metrics = QFontMetrics(font)](const QString& text) {
        return metrics.horizontalAdvance(text);
    };
}

} // namespace kt41::gui
