#pragma once

namespace kt41::pages {

class ArchivePage;
class EventEpisodeList;
class PageHost;
class SnapshotPanel;

// Puts the events of the listed period (EventEpisodeList) and the listed
// controller's stored configurations (SnapshotPanel) beside the archive
// page's grid and plot, shown with the "История" source only. Both follow
// every listing of the history; "Сравнить с текущей" and "Загрузить" ask the
// window (PageHost), and are enabled as service::SnapshotActionsOf says.
struct ArchiveHistoryPanels {
    EventEpisodeList* Events = nullptr;
    SnapshotPanel* Snapshots = nullptr;
};
ArchiveHistoryPanels AttachArchiveHistoryPanels(ArchivePage& page, PageHost& host);

} // namespace kt41::pages
