/*
 * Ties a label to its control and names the control for screen readers.
 */
#include "Labelled.h"

#include <QLabel>
#include <QRegularExpression>

namespace kt41::gui {

QLabel* Labelled(QLabel* label, QWidget* control, const QString& spoken) {
    label->setBuddy(control);
    QString name = spoken;
    if (name.isEmpty()) {
        name = label->text().simplified();
        // A lone "&" is a mnemonic mark; of "&&" only the second goes, leaving one "&".
        name.remove(QRegularExpression("&(?!&)"));
        name.remove(QRegularExpression("\\s*:$"));
    } else {
        label->setAccessibleName(spoken);
    }
    control->setAccessibleName(name);
    return label;
}

} // namespace kt41::gui
