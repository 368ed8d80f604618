// The archive page's "Отправить в общий журнал" and "Получить из общего
// журнала": a push or pull between the history and the company history, run
// by the service's transfer one step at a time.
#include "ArchivePage.h"
#include "catalogue/HistoryTexts.h"
#include "gui/ParamGrid.h"
#include "service/HistoryStore.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace kt41::pages {

namespace {

// Caption the clicked direction's button takes while its transfer runs; clicking that button again
// cancels the transfer.
const QString kTransferCancelCaption = "Отмена";

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// Idle caption of a direction's button; FinishTransfer puts both captions back with it, whichever
// direction ran.
QString ArchivePage::TransferCaption(service::TransferDirection direction) {
    return direction == service::TransferDirection::Push ? "Отправить в общий журнал"
                                                         : "Получить из общего журнала";
}

void ArchivePage::Button_PushHistoryClick() {
    StartOrCancelTransfer(service::TransferDirection::Push);
}

void ArchivePage::Button_PullHistoryClick() {
    StartOrCancelTransfer(service::TransferDirection::Pull);
}

// Only one transfer exists at a time: while `transfer_` is set, a click on either button cancels
// the running transfer instead of starting another.
void ArchivePage::StartOrCancelTransfer(service::TransferDirection direction) {
    if (transfer_) {
        transfer_->Cancel(); // what was moved stays moved
        FinishTransfer();
        return;
    }
    // Nothing starts while a read runs or while the settings name no company history.
    if (Reading() || host_.CurrentSettings().CompanyHistory.isEmpty()) {
        return;
    }
    service::HistoryStore& local = host_.History();
    history::ArchiveHistory* store = local.Open();
    if (store == nullptr) {
        ReportHistoryError(local.Fault());
        return;
    }
    service::TransferRequest request;
    request.Direction = direction;
    request.Local = local.Where();
    request.LocalStore = store;
    request.Server = {host_.CurrentSettings().CompanyHistory.toStdString()};
    // The transfer works on the store pointer opened just above, so the local history must be open
    // before it is built.
    transfer_ = std::make_unique<service::HistoryTransfer>(request);
    transferDirection_ = direction;
    QPushButton* button =
        direction == service::TransferDirection::Push ? Button_PushHistory : Button_PullHistory;
    button->setText(kTransferCancelCaption);
    // A range of 0..0 makes the bar a busy indicator until the first step reports counts.
    AdvProgressBarArx->setRange(0, 0);
    AdvProgressBarArx->show();
    ApplyControls();
    // RunTransferStep restarts the timer only after its step returns, so steps never overlap and
    // the window keeps handling events between them.
    Timer_TransferStep->start();
}

// Each tick runs one step, then finishes or shows progress. While comparing, it counts
// controllers; while moving, it counts hours. The range is at least 1 so that a total of 0 gives
// 0..1 rather than the busy indicator.
void ArchivePage::RunTransferStep() {
    if (!transfer_) {
        return;
    }
    transfer_->Step();
    if (transfer_->Done()) {
        FinishTransfer();
        return;
    }
    const bool comparing = transfer_->Comparing();
    const int done = comparing ? transfer_->ControllersCompared() : transfer_->HoursMoved();
    const int total = comparing ? transfer_->ControllersToCompare() : transfer_->HoursToMove();
    AdvProgressBarArx->setRange(0, std::max(total, 1));
    AdvProgressBarArx->setValue(done);
    Label_ArxStatus->setText(Text(catalogue::TransferProgressText(comparing, done, total)));
    Timer_TransferStep->start();
}

// The timer stops first so no further step runs. `transfer_` is moved out, so it is already empty
// when Finish runs and when TransferEnded is emitted. The local pointer keeps the object alive for
// SourceText/TargetText and frees it on return.
void ArchivePage::FinishTransfer() {
    Timer_TransferStep->stop();
    const std::unique_ptr<service::HistoryTransfer> transfer = std::move(transfer_);
    const service::TransferOutcome outcome = transfer->Finish();
    const bool push = transferDirection_ == service::TransferDirection::Push;
    Button_PushHistory->setText(TransferCaption(service::TransferDirection::Push));
    Button_PullHistory->setText(TransferCaption(service::TransferDirection::Pull));
    AdvProgressBarArx->hide();
    ApplyControls();
    // After a fault, the hours already moved are logged before the error is reported, since they
    // stay moved.
    if (outcome.Fault) {
        if (outcome.Hours > 0) {
            host_.LogMessage(Text(catalogue::TransferStoppedText(outcome.Hours, outcome.Pending)));
        }
        ReportHistoryError(*outcome.Fault);
    } else {
        // A cancelled run reports the hours moved and those still pending; a completed one reports
        // source, target, controllers and hours.
        const QString said = Text(
            outcome.Cancelled
                ? catalogue::TransferStoppedText(outcome.Hours, outcome.Pending)
                : catalogue::TransferDoneText(push, transfer->SourceText(), transfer->TargetText(),
                                              outcome.Controllers, outcome.Hours));
        host_.LogMessage(said);
        Label_ArxStatus->setText(said);
        const std::string extras = catalogue::TransferExtrasText(outcome.Snapshots, outcome.Sites);
        // Snapshots and sites are reported only after a run that was not cancelled and only when
        // there are any.
        if (!outcome.Cancelled && !extras.empty()) {
            host_.LogMessage(Text(extras));
        }
    }
    // Only a pull changes the local history, so only a pull that brought hours or snapshots
    // refreshes the list. Nothing is refreshed while the page is closing.
    if (!closing_ && !push && (outcome.Hours > 0 || outcome.Snapshots > 0)) {
        // What came in is listed as any stored hour.
        RefreshControllers();
        ApplyControls();
    }
    // Emitted after every end: done, cancelled or failed.
    emit TransferEnded();
}

} // namespace kt41::pages
