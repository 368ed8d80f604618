// The calibration commands of the main window (CalibrationProcedure).
#include "CalibrationProcedure.h"
#include "TForm_Main.h"
#include "device/Calibration.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>

namespace kt41::app {

void TForm_Main::Calibr_TermExecute() {
    CalibrationProcedure(*this).Temperature();
}

void TForm_Main::Calibr_PressExecute() {
    CalibrationProcedure(*this).Pressure();
}

namespace {

const QString kTermHint = "Калибровка температуры|Калибровка температуры ...";
const QString kPressHint = "Калибровка давления|Калибровка давления ...";

// The command enabled, with its own hint; or disabled with the reason as both
// parts of its hint.
void ShowCalibrationCommand(QAction& action, const QString& hint, const QString& blockedBy) {
    const bool enabled = blockedBy.isEmpty();
    const HintParts parts = SplitHint(enabled ? hint : blockedBy);
    action.setEnabled(enabled);
    action.setToolTip(parts.Short);
    action.setStatusTip(parts.Long);
}

} // namespace

// Why the calibration commands are not available now: the page that uses the
// line; empty when they are, or when the menu is hidden.
QString TForm_Main::CalibrationBlockedBy() const {
    if (!Menu_Calibr->menuAction()->isVisible()) {
        return {};
    }
    for (int index = 0; index < kPageCount; ++index) {
        if (pages_[std::size_t(index)] != nullptr && pages_[std::size_t(index)]->UsesLine()) {
            return QString::fromStdString(
                device::CalibrationBlockedText(PageControl1->tabText(index).toStdString(),
                                               PageControl1->tabText(kPageDevice).toStdString()));
        }
    }
    return {};
}

void TForm_Main::Calibr_TermUpdate() {
    const bool menu = Menu_Calibr->menuAction()->isVisible();
    ShowCalibrationCommand(*Calibr_Term, kTermHint, CalibrationBlockedBy());
    Calibr_Term->setEnabled(Calibr_Term->isEnabled() && menu);
}

void TForm_Main::Calibr_PressUpdate() {
    const bool menu = Menu_Calibr->menuAction()->isVisible();
    ShowCalibrationCommand(*Calibr_Press, kPressHint, CalibrationBlockedBy());
    Calibr_Press->setEnabled(Calibr_Press->isEnabled() && menu);
}

} // namespace kt41::app
