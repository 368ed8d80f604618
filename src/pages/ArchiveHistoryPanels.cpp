/*
 * Moves the archive page's grid views into a horizontal splitter and places a vertical side
 * splitter beside them, holding the event list and the stored-configuration panel. The side is
 * kept in step with the page through signals. After RecordsShown or ModelShown, ShowListed refills
 * both panels from the history store. After ControlsApplied or a change of pick, ShowActions sets
 * whether compare and load are enabled. Compare and load requests go to the host with the picked
 * id. The lambdas capture page and host by reference and the two panel pointers by value, and each
 * uses side as its context object, so the connections end when side is destroyed.
 */
#include "ArchiveHistoryPanels.h"

#include "ArchivePage.h"
#include "EventEpisodeList.h"
#include "SnapshotPanel.h"
#include "gui/GridEditing.h"
#include "service/ConfigSnapshots.h"
#include "service/EventEpisodes.h"
#include "service/HistorySourceRules.h"
#include "service/HistoryStore.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace kt41::pages {

namespace {

// One cell per field that service::TabFields yields from the line.
QStringList Cells(const std::string& line) {
    QStringList cells;
    for (const std::string& field : service::TabFields(line)) {
        cells << gui::ToQString(field);
    }
    return cells;
}

// The listed controller's events over the listed hours and its stored
// configurations; both empty without a listing or a store to list from (the
// page has said why).
void ShowListed(ArchivePage& page, PageHost& host, const ArchiveHistoryPanels& panels) {
    // Left empty when no controller is listed or the source is not History, so Show then clears
    // both panels.
    std::vector<QStringList> events;
    std::vector<SnapshotPanel::Row> snapshots;
    const std::optional<std::uint32_t> serial = page.ListedSerial();
    if (serial && page.Source() == service::ArchiveSource::History) {
        const hours::HourSpan hours = page.ChosenHours();
        // Both lists are gathered inside the single callback that History().List gives the open
        // history; if the callback never runs, both panels are cleared.
        host.History().List([&](history::ArchiveHistory& history) {
            for (const service::EventEpisode& episode :
                 service::EventEpisodesOf(history, *serial, hours)) {
                events.push_back(Cells(service::EventEpisodeLine(episode)));
            }
            for (const history::SnapshotHeader& header : history.Snapshots(*serial)) {
                snapshots.push_back({header.Id, Cells(service::SnapshotLine(header))});
            }
            return true;
        });
    }
    panels.Events->Show(events);
    panels.Snapshots->Show(snapshots);
}

void ShowActions(ArchivePage& page, PageHost& host, const ArchiveHistoryPanels& panels) {
    // Compare and load need a picked configuration and no read running; SnapshotActionsOf weighs
    // that against the session state.
    const service::SnapshotActions actions = service::SnapshotActionsOf(
        host.Session().State(), panels.Snapshots->Picked().has_value() && !page.Reading());
    panels.Snapshots->EnableActions(actions.Compare, actions.Load);
}

} // namespace

ArchiveHistoryPanels AttachArchiveHistoryPanels(ArchivePage& page, PageHost& host) {
    // The grid's views, beside them the panels, in a splitter.
    QLayoutItem* item = page.GridLayout_Arx->takeAt(0);
    QWidget* views = item->widget();
    // Deleting the layout item leaves its widget alive; addWidget below reparents it into the
    // splitter. This needs the first item of GridLayout_Arx to be a widget.
    delete item;
    auto* splitter = new QSplitter(Qt::Horizontal, &page);
    splitter->setObjectName("Splitter_ArxHistory");
    // With collapsing off, neither the views nor a panel can be dragged down to zero size.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(views);
    auto* side = new QSplitter(Qt::Vertical, splitter);
    side->setObjectName("Splitter_ArxHistorySide");
    side->setChildrenCollapsible(false);
    ArchiveHistoryPanels panels;
    panels.Events = new EventEpisodeList(side);
    panels.Snapshots = new SnapshotPanel(side);
    side->addWidget(panels.Events);
    side->addWidget(panels.Snapshots);
    splitter->addWidget(side);
    // Extra width is shared 2 to 1, giving the views two thirds of it.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 1);
    side->setMinimumWidth(360); // the times of an event and a configuration whole
    page.GridLayout_Arx->addWidget(splitter);
    // The side stays hidden until a ControlsApplied signal finds the History source.
    side->hide();

    // Both kinds of listing refill the panels from the same listed serial and hours.
    QObject::connect(&page, &ArchivePage::RecordsShown, side,
                     [&page, &host, panels] { ShowListed(page, host, panels); });
    QObject::connect(&page, &ArchivePage::ModelShown, side,
                     [&page, &host, panels] { ShowListed(page, host, panels); });
    // ArchivePage::ApplyControls emits this at its end, so every change of source, line or read
    // state reaches the side's visibility and the action buttons.
    QObject::connect(&page, &ArchivePage::ControlsApplied, side, [&page, &host, side, panels] {
        side->setVisible(page.Source() == service::ArchiveSource::History);
        ShowActions(page, host, panels);
    });
    // Picking another configuration, or none, re-evaluates both actions.
    QObject::connect(panels.Snapshots, &SnapshotPanel::PickChanged, side,
                     [&page, &host, panels] { ShowActions(page, host, panels); });
    // The id of the picked configuration goes to the host unchanged.
    QObject::connect(panels.Snapshots, &SnapshotPanel::CompareRequested, side,
                     [&host](std::int64_t id) { host.CompareWithStoredConfiguration(id); });
    QObject::connect(panels.Snapshots, &SnapshotPanel::LoadRequested, side,
                     [&host](std::int64_t id) { host.LoadStoredConfiguration(id); });
    return panels;
}

} // namespace kt41::pages
