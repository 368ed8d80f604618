#include "ArchivePageRules.h"

namespace kt41::service {

ArchivePageControls ControlsOf(const ArchivePageState& state) {
    ArchivePageControls c;
    const bool idle = !state.Busy();
    // Another job (a scan, a calibration) holds the line: no read may start.
    const bool lineFree = !state.LineHeld.has_value();
    c.SourceEnabled = idle;
    c.DeviceSourceShown = state.PagesShown;
    c.DatesEnabled = idle;
    if (SourceShown(state) == ArchiveSource::Device) {
        // As the page has always been: the button starts a read and cancels it.
        c.DatesLimited = true;
        c.ReadShown = true;
        c.ReadEnabled = state.Reading() || lineFree;
        return c;
    }
    c.ControllerShown = true;
    c.ControllerEnabled = idle && state.HistoryHasData;
    c.ShowShown = true;
    c.ShowEnabled = idle && state.HistoryHasData;
    c.CatchUpShown = true;
    // While it reads it is the cancel; a connection that closes cancels it
    // first.
    c.CatchUpEnabled = state.Reading() || (state.Connected && lineFree && idle);
    c.StatusShown = true;
    c.TransferShown = state.ServerSet;
    c.PushEnabled = state.Transferring == TransferDirection::Push || (state.ServerSet && idle);
    c.PullEnabled = state.Transferring == TransferDirection::Pull || (state.ServerSet && idle);
    return c;
}

ArchiveSource SourceShown(const ArchivePageState& state) {
    return state.PagesShown ? state.Source : ArchiveSource::History;
}

} // namespace kt41::service
