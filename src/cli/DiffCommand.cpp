// kt41ctl diff A B: the differences between two configurations, each a file,
// the controller on the line, or a configuration stored in the history.
#include "Kt41Ctl.h"

#include "CommandSession.h"
#include "catalogue/HistoryTexts.h"
#include "config_file/ConfigComparison.h"
#include "config_file/ConfigFile.h"
#include "service/ConfigSnapshots.h"
#include "service/HistoryStore.h"

#include <memory>

namespace kt41::cli {

namespace {

// diff(1)'s exit statuses.
constexpr int kDiffSame = 0;
constexpr int kDiffDifferent = 1;
constexpr int kDiffTrouble = 2;

void PrintDifferences(const std::vector<config_file::TDifference>& differences, std::ostream& out) {
    for (const config_file::TDifference& d : differences) {
        out << d.Page << '\t' << d.Parameter << '\t' << d.TextA << '\t' << d.TextB << '\n';
    }
}

} // namespace

int Kt41Ctl::CompareConfigurations(const Arguments& a) {
    stoppedLine_ = "сравнение прервано (Ctrl+C)";
    // The controller is read once even when both operands name it.
    std::unique_ptr<CommandSession> session;
    device::TKT41 fileA(driver_);
    device::TKT41 fileB(driver_);
    // Stored configurations are taken first: the controller's read is
    // stored too, and must not become the "latest" it is compared with.
    bool refused = false;
    const bool usesDevice = a.File == kDeviceOperand || a.OtherFile == kDeviceOperand;
    const bool usesStore = service::NamesSnapshot(a.File) || service::NamesSnapshot(a.OtherFile);
    std::unique_ptr<service::HistoryStore> store;
    if (usesStore) {
        store = std::make_unique<service::HistoryStore>(service::HistoryLocation{a.StoreFile});
    } else if (usesDevice) {
        store = SnapshotStore(a, &refused);
        if (refused) {
            return kDiffTrouble;
        }
    }
    const auto loadStored = [&](const std::string& operand, device::TKT41& model) {
        const auto reference = service::ParseSnapshotReference(operand, nullptr);
        const auto found = store->List([&](const history::ArchiveHistory& history) {
            return service::FindSnapshot(history, *reference);
        });
        if (!found) {
            Fail(store->Fault());
            return false;
        }
        if (!*found) {
            Fail("в журнале " + catalogue::QuotedLocation(store->Location()) +
                 " нет сохранённой настройки " + operand);
            return false;
        }
        std::string why;
        if (!service::LoadSnapshot(**found, model, &why)) {
            Fail("сохранённая настройка " + operand + " не читается: " + why);
            return false;
        }
        return true;
    };
    if ((service::NamesSnapshot(a.File) && !loadStored(a.File, fileA)) ||
        (service::NamesSnapshot(a.OtherFile) && !loadStored(a.OtherFile, fileB))) {
        return kDiffTrouble;
    }
    const auto load = [&](const std::string& operand,
                          device::TKT41& fileModel) -> const device::TKT41* {
        if (service::NamesSnapshot(operand)) {
            return &fileModel;
        }
        if (operand != kDeviceOperand) {
            config_file::LoadReport report;
            return LoadFile(fileModel, operand, report, true) ? &fileModel : nullptr;
        }
        if (!session) {
            session = std::make_unique<CommandSession>(driver_, a, err_);
            if (a.Store) {
                session->UseHistory(store.get());
            }
            // After Ctrl+C the one line that says so follows below.
            const bool connected = session->Connect(a.Address).has_value();
            if (!connected && !Interrupted()) {
                FailNoAnswer(a);
            }
            if (!connected || Interrupted()) {
                return nullptr;
            }
            const bool read = session->ReadConfiguration();
            if (!read && !Interrupted()) {
                FailExchange("не удалось прочитать настройку контроллера");
            }
            if (!read || Interrupted()) {
                return nullptr;
            }
        }
        return &session->Model();
    };
    try {
        const device::TKT41* modelA = load(a.File, fileA);
        const device::TKT41* modelB = modelA != nullptr ? load(a.OtherFile, fileB) : nullptr;
        if (Interrupted()) {
            return Stopped();
        }
        if (modelB == nullptr) {
            return kDiffTrouble;
        }
        const config_file::TComparison result =
            config_file::CompareConfigurations(*modelA, *modelB, ".");
        PrintDifferences(result.Settings, out_);
        // The identity comes last and apart: a write never changes it, so it
        // does not count for the exit status.
        PrintDifferences(result.Identity, out_);
        return result.SameSettings() ? kDiffSame : kDiffDifferent;
    } catch (const driver::SerialPortError& e) {
        PortFailure(e);
        return kDiffTrouble;
    }
}

} // namespace kt41::cli
