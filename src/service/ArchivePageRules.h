#pragma once

#include "ArchiveReader.h"
#include "HistoryTransfer.h"
#include "Session.h"
#include "hours/Hours.h"

#include <cstdint>
#include <string>
#include <vector>

// The rules of the archive page that do not need a widget: which of its
// controls may be used for the source shown, the line and a read under way,
// and the texts it shows about the archive history (the controller picker's
// entries, the status line of a listing, the question before a long
// catch-up read).

namespace kt41::service {

// Where the archive page's records come from.
enum class ArchiveSource {
    Device,  // "Прибор": read from the connected controller, at most eight days
    History, // "История": the archive history, any range
};

// What the page's controls depend on.
struct ArchivePageState {
    ArchiveSource Source = ArchiveSource::Device;
    bool Connected = false; // the line to a controller is open
    // The job that holds the session's line: an archive read or catch-up is
    // the page's own (its button is the cancel), another keeps the page from
    // starting one.
    std::optional<LineJob> LineHeld;
    bool HistoryHasData = false; // the history knows at least one controller
    bool ServerSet = false;      // the settings name a company history
    // A push or pull of the page under way (its button is the cancel).
    std::optional<TransferDirection> Transferring;
    // The configuration pages are shown (service::SessionCommands): without
    // them (after a disconnect, a failed read) the page offers its history
    // alone, so that stored seasons can still be looked at.
    bool PagesShown = true;

    bool Reading() const { return LineHeld == LineJob::Archive; }
    bool Busy() const { return Reading() || Transferring.has_value(); }
};

// The page's controls: shown (part of the source's view) and enabled.
struct ArchivePageControls {
    bool SourceEnabled = false;     // the "Прибор" / "История" switch
    bool DeviceSourceShown = false; // "Прибор" is offered at all
    bool DatesEnabled = false;      // both date pickers
    // The start date stays within eight days of the end date ("Прибор").
    bool DatesLimited = false;
    bool ReadShown = false; // "Прочитать", "Отмена" during a read
    bool ReadEnabled = false;
    bool ControllerShown = false; // the controller picker
    bool ControllerEnabled = false;
    bool ShowShown = false; // "Показать": lists the history's records
    bool ShowEnabled = false;
    bool CatchUpShown = false; // "Дочитать с прибора", "Отмена" while it reads
    bool CatchUpEnabled = false;
    bool StatusShown = false; // the status line of the listing
    // "Отправить в общий журнал", "Получить из общего журнала"; "Отмена"
    // while it runs.
    bool TransferShown = false;
    bool PushEnabled = false;
    bool PullEnabled = false;

    bool operator==(const ArchivePageControls&) const = default;
};
ArchivePageControls ControlsOf(const ArchivePageState& state);

// The source the page shows in `state`: the history when "Прибор" is not
// offered, else the one picked.
ArchiveSource SourceShown(const ArchivePageState& state);

} // namespace kt41::service
