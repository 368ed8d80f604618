// kt41ctl history --init, --push, --pull: the company history on a server.
#include "InterruptFlag.h"
#include "Kt41Ctl.h"
#include "StoreProgressLines.h"
#include "catalogue/HistoryTexts.h"
#include "service/HistoryTransfer.h"
#include "service/OpenArchiveHistory.h"

namespace kt41::cli {

// Prepares the store on the server and reports a slow upgrade or check on standard error while it
// does. It then prints the location, the number PrepareServerHistory returns and the schema
// version on standard output.
int Kt41Ctl::InitServerHistory(const Arguments& a) {
    const service::HistoryLocation where{a.Server};
    const int found = service::PrepareServerHistory(
        where, StoreProgressLines(err_, ErrIsTerminal, service::LocationText(where)));
    out_ << catalogue::HistoryInitText(service::LocationText(where), found,
                                       service::kHistorySchemaVersion)
         << '\n';
    return kExitOk;
}

// Runs the push or pull one Step at a time so that an interrupt is checked between steps; a cancel
// leaves the loop, but Finish still runs and reports what was moved.
int Kt41Ctl::TransferHistory(const Arguments& a) {
    const bool push = a.Listing == HistoryListing::Push;
    service::TransferRequest request;
    request.Direction = push ? service::TransferDirection::Push : service::TransferDirection::Pull;
    request.Local = {a.StoreFile};
    request.Server = {a.Server};
    request.Serial = a.Serial;
    service::HistoryTransfer transfer(request);
    while (!transfer.Done()) {
        if (Interrupted()) {
            transfer.Cancel();
            break;
        }
        transfer.Step();
    }
    const service::TransferOutcome& outcome = transfer.Finish();
    // A fault is handled before a cancel. When some hours had already been moved, a line says how
    // far the transfer got before the failure message.
    if (outcome.Fault) {
        if (outcome.Hours > 0) {
            err_ << "kt41ctl: " << catalogue::TransferStoppedText(outcome.Hours, outcome.Pending)
                 << '\n';
        }
        return Fail(*outcome.Fault);
    }
    // On a cancel the partial-progress text is kept in stoppedLine_ rather than printed here, and
    // the result of Stopped() is returned.
    if (outcome.Cancelled) {
        stoppedLine_ = catalogue::TransferStoppedText(outcome.Hours, outcome.Pending);
        return Stopped();
    }
    out_ << catalogue::TransferDoneText(push, transfer.SourceText(), transfer.TargetText(),
                                        outcome.Controllers, outcome.Hours)
         << '\n';
    const std::string extras = catalogue::TransferExtrasText(outcome.Snapshots, outcome.Sites);
    // The extras line is printed only when TransferExtrasText gives a non-empty text.
    if (!extras.empty()) {
        out_ << extras << '\n';
    }
    return kExitOk;
}

} // namespace kt41::cli
