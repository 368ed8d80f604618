#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace kt41::gui {

// The label names the control: it becomes the label's buddy, and the control's
// accessible name, which a screen reader says, is the label's text on one line
// without mnemonic marks or a trailing colon; or `spoken`, when the label's
// text is no word to say (a signal's name), which the label is then called
// too (some screen readers name a drop-down list by its label). Returns the
// label.
QLabel* Labelled(QLabel* label, QWidget* control, const QString& spoken = {});

} // namespace kt41::gui
