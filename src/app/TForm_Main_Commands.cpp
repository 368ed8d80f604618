// The calibration commands of the main window (CalibrationProcedure).
#include "CalibrationProcedure.h"
#include "TForm_Main.h"
#include "catalogue/CalibrationTexts.h"
#include "service/Calibration.h"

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

// The command enabled with its own hint, disabled with the hidden menu, or
// disabled with the reason as its hint.
void ShowCalibrationCommand(QAction& action, bool menuShown, const QString& blockedBy) {
    const HintParts parts = SplitHint(blockedBy.isEmpty() ? OwnHint(action) : blockedBy);
    action.setEnabled(menuShown && blockedBy.isEmpty());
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
            return QString::fromStdString(catalogue::CalibrationBlockedText(
                PageControl1->tabText(index).toStdString(),
                PageControl1->tabText(kPageDevice).toStdString()));
        }
    }
    return {};
}

void TForm_Main::Calibr_TermUpdate() {
    ShowCalibrationCommand(*Calibr_Term, Menu_Calibr->menuAction()->isVisible(),
                           CalibrationBlockedBy());
}

void TForm_Main::Calibr_PressUpdate() {
    ShowCalibrationCommand(*Calibr_Press, Menu_Calibr->menuAction()->isVisible(),
                           CalibrationBlockedBy());
}

} // namespace kt41::app
