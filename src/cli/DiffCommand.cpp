// kt41ctl diff A B: the differences between two configurations, each a file or
// the controller on the line.
#include "Kt41Ctl.h"

#include "CommandSession.h"
#include "config_file/ConfigComparison.h"
#include "config_file/ConfigFile.h"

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
    const auto load = [&](const std::string& operand,
                          device::TKT41& fileModel) -> const device::TKT41* {
        if (operand != kDeviceOperand) {
            config_file::LoadReport report;
            return LoadFile(fileModel, operand, report, true) ? &fileModel : nullptr;
        }
        if (!session) {
            session = std::make_unique<CommandSession>(driver_, a, err_);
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
