#pragma once

#include <QString>

#include <functional>
#include <vector>

class QFont;

namespace kt41::gui {

// How wide a text is, in pixels.
using TextWidth = std::function<int(const QString&)>;

// The narrowest width at which text shows on at most maxLines lines when it
// may break at its own line breaks ("\n") and at blanks: the width of its
// widest line in the best such breaking. A text with more own lines than
// maxLines is as wide as its widest own line.
int NarrowestWidth(const QString& text, int maxLines, const TextWidth& width);

// Column widths filling `available`: every column gets at least its natural
// width; room left over is shared out evenly (the first columns take the odd
// pixels). When the natural widths do not fit, they stay as they are.
std::vector<int> SpreadWidths(const std::vector<int>& natural, int available);

// A width measure in the font.
TextWidth WidthIn(const QFont& font);

} // namespace kt41::gui
