// The calibration commands of the main window (CalibrationProcedure).
#include "CalibrationProcedure.h"
#include "TForm_Main.h"
#include "catalogue/CalibrationTexts.h"
#include "service/Calibration.h"
#include "service/LineUse.h"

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
// line, or whose job holds it; empty when they are, or when the menu is hidden.
QString TForm_Main::CalibrationBlockedBy() const {
    if (!Menu_Calibr->menuAction()->isVisible()) {
        return {};
    }
    const int current = PageControl1->isVisible() ? PageControl1->currentIndex() : -1;
    const service::LinePage page = current == kPageCurrent   ? service::LinePage::Readings
                                   : current == kPageManual  ? service::LinePage::Manual
                                   : current == kPageArchive ? service::LinePage::Archive
                                                             : service::LinePage::Other;
    const service::LineUse use = service::LineUseOf(session_.State(), page);
    if (use.Free()) {
        return {};
    }
    // A job names the page it runs on (the archive's read), or the page open.
    const int busyPage = use.Job == service::LineJob::Archive ? int(kPageArchive) : current;
    return QString::fromStdString(catalogue::CalibrationBlockedText(
        PageControl1->tabText(std::max(busyPage, 0)).toStdString(),
        PageControl1->tabText(kPageDevice).toStdString()));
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
