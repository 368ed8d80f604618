#include "ChoiceKeysHint.h"

#include <QLabel>

namespace kt41::dialogs {

QLabel* ChoiceKeysHint(QWidget* parent) {
    auto* hint = new QLabel("Enter или двойной щелчок — выбрать, Esc — отмена", parent);
    hint->setObjectName("Label_Keys");
    hint->setContentsMargins(6, 3, 6, 4);
    QPalette muted = hint->palette();
    muted.setColor(QPalette::WindowText, muted.color(QPalette::Disabled, QPalette::WindowText));
    hint->setPalette(muted);
    return hint;
}

} // namespace kt41::dialogs
