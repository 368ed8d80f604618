// The configurations stored in the history, as the archive page's "История"
// offers them: compared with the model, or loaded into it like a file.
#include "TForm_Main.h"
#include "service/ConfigSnapshots.h"
#include "service/HistorySourceRules.h"
#include "service/HistoryStore.h"

#include <QAction>

namespace kt41::app {

namespace {

// "#12 13.12.2026 10:15:02 чтение": the snapshot as the log and the compare
// window name it.
QString SnapshotName(const history::SnapshotHeader& header) {
    const std::vector<std::string> fields = service::TabFields(service::SnapshotLine(header));
    QStringList named;
    for (std::size_t i = 0; i < fields.size() && i < 3; ++i) {
        named << QString::fromStdString(fields[i]);
    }
    return named.join(' ');
}

} // namespace

// The snapshot into a model: the window's model, or one of its own.
std::optional<history::SnapshotHeader> TForm_Main::LoadSnapshotInto(std::int64_t snapshot,
                                                                    device::TKT41& model) {
    service::HistoryStore& store = History();
    const auto found =
        store.List([&](history::ArchiveHistory& history) { return history.SnapshotOf(snapshot); });
    std::string why;
    if (!found) {
        why = store.Fault();
    } else if (!*found) {
        why = "в истории нет конфигурации #" + std::to_string(snapshot);
    } else if (service::LoadSnapshot(**found, model, &why)) {
        return (*found)->Header;
    }
    LogMessage("Конфигурация из истории не загружена ...");
    LogMessage("Причина: " + QString::fromStdString(why) + ".");
    return std::nullopt;
}

void TForm_Main::CompareWithStoredConfiguration(std::int64_t snapshot) {
    // A model of its own: the pages and the model behind them stay as they are.
    const std::unique_ptr<device::TKT41> stored = session_.ModelOfItsOwn();
    if (const auto header = LoadSnapshotInto(snapshot, *stored)) {
        ShowComparison(*stored, "В истории", "История: " + SnapshotName(*header));
    }
}

void TForm_Main::LoadStoredConfiguration(std::int64_t snapshot) {
    if (!FileOpen1->isEnabled()) {
        return; // loads when a file may be opened, and only then
    }
    if (const auto header = LoadSnapshotInto(snapshot, session_.Model())) {
        fileGaps_.clear(); // a stored configuration is whole
        ShowModelOnPages();
        LogMessage("Конфигурация из истории загружена: " + SnapshotName(*header));
    }
}

} // namespace kt41::app
