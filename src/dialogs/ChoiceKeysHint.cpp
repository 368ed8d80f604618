#include "ChoiceKeysHint.h"

#include <QLabel>

namespace kt41::dialogs {

QLabel* ChoiceKeysHint(QWidget* parent) {
    auto* hint = new QLabel("Enter или двойной щелчок — выбрать, Esc — отмена", parent);
    hint->setObjectName("Label_Keys");
    hint->setContentsMargins(6, 3, 6, 4);
    // Set apart from the entries, and still easy to read.
    QPalette muted = hint->palette();
    muted.setColor(QPalette::WindowText, QColor(90, 90, 90));
    hint->setPalette(muted);
    return hint;
}

} // namespace kt41::dialogs
