// Write_Config: the session's configuration write (Session::WriteConfiguration)
// with the window's questions and log lines: what is wrong with the model is
// asked about first, a speed change behind a gateway is asked about, the
// backup is logged and a failed one asked about, and a speed change the
// controller takes is followed and kept in the settings.
#include "TForm_Config.h"
#include "TForm_Main.h"
#include "catalogue/ConnectionTexts.h"
#include "catalogue/ModelTexts.h"
#include "catalogue/ProgressTexts.h"
#include "device/ProgressCodes.h"
#include "gui/BlockingOperation.h"
#include "gui/GridEditing.h"
#include "gui/Prompt.h"
#include "service/WriteTarget.h"

#include <QDir>

namespace kt41::app {

namespace {

const QString kAskWithoutBackup = "Не удалось сохранить копию настройки прибора.\n"
                                  "Записать настройку в прибор без резервной копии?";
const QString kWriteCancelled = "Запись настройки отменена.";

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

QString SerialText(std::uint16_t serial) {
    return "№ " + FromUtf8(catalogue::SerialNumberText(serial));
}

// The paragraph of the write question about a configuration that is not the
// connected controller's; empty when it is.
QString WriteTargetConcern(const service::WriteTarget& target) {
    using Verdict = service::WriteTarget::Verdict;
    const QString controller =
        "подключён прибор " + SerialText(target.ControllerSerial.value_or(0));
    switch (target.Is) {
    case Verdict::Fits:
        break;
    case Verdict::OtherController:
        return "Настройка на страницах - от прибора " + SerialText(target.ModelSerial) + ", а " +
               controller + ".";
    case Verdict::Blank:
        return "На страницах пустая настройка (все параметры 0, " + SerialText(target.ModelSerial) +
               "), а " + controller + ".";
    case Verdict::IdentityNotRead:
        return "Заводской номер подключённого прибора не прочитан: нельзя проверить, для него ли "
               "настройка на страницах (" +
               SerialText(target.ModelSerial) + ").";
    }
    return {};
}

// A yes/no question above every window; true for "Да".
bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) {
    gui::MessageRequest request;
    request.Caption = caption;
    request.Text = text;
    request.Icon = gui::PromptIcon::Warning;
    request.Buttons = {gui::PromptButton::Yes, gui::PromptButton::No};
    request.Topmost = true;
    request.Owner = owner;
    return gui::CurrentPrompt().Message(request) == gui::PromptButton::Yes;
}

} // namespace

QString TForm_Main::BackupFolder() const {
    return QDir(Settings.ConfigFolder).filePath(gui::ToQString(catalogue::kBackupFolderName));
}

QStringList TForm_Main::WriteConcerns() const {
    QStringList concerns;
    // The controller's serial number came with its configuration read, so
    // asking costs no exchange: "Отмена" leaves the line untouched.
    if (const QString target = WriteTargetConcern(
            service::JudgeWriteTarget(session_.Model(), session_.ControllerSerial()));
        !target.isEmpty()) {
        concerns << target;
    }
    if (!fileGaps_.isEmpty()) {
        concerns << "В загруженном файле настройки нет ключей; вместо них в прибор будут "
                    "записаны нули и значения по умолчанию:\n" +
                        fileGaps_.join("\n");
    }
    return concerns;
}

bool TForm_Main::ConfirmWrite() {
    const QStringList concerns = WriteConcerns();
    if (concerns.isEmpty()) {
        return true;
    }
    gui::MessageRequest request;
    request.Caption = "Подтверждение";
    request.Text = concerns.join("\n\n") + "\n\nЗаписать настройку в прибор?";
    request.Icon = gui::PromptIcon::Warning;
    request.Buttons = {gui::PromptButton::Yes, gui::PromptButton::Cancel};
    request.Default = gui::PromptButton::Cancel;
    request.Topmost = true;
    request.Owner = this;
    return gui::CurrentPrompt().Message(request) == gui::PromptButton::Yes;
}

void TForm_Main::Write_ConfigExecute() {
    if (!ConfirmWrite()) {
        LogMessage(kWriteCancelled);
        return;
    }
    const gui::BlockingOperation busy;
    // The model's own progress codes log the write's outcome.
    const service::WriteOutcome outcome = session_.WriteConfiguration(WriteStepsOfWindow());
    if (outcome.Written) {
        KeepConfiguration(); // the controller holds what the pages show
    }
    ReportWrite(outcome);
    PostProgress(device::progress::Idle, 0);
}

service::WriteSteps TForm_Main::WriteStepsOfWindow() {
    service::WriteSteps steps;
    // Behind a gateway, which cannot follow the controller onto a new speed.
    steps.AcceptGatewaySpeedChange = [this](const device::TSpeedChange& change) {
        const bool write = AskYesNo(this, "Подтверждение",
                                    FromUtf8(catalogue::GatewaySpeedChangeText(change)) +
                                        "\n\nЗаписать настройку?");
        if (!write) {
            LogMessage(kWriteCancelled);
        }
        return write;
    };
    // The configuration the write replaces is kept first.
    if (Settings.BackupBeforeWrite) {
        steps.Backup = service::BackupTarget{{}, BackupFolder().toStdString()};
        steps.BackingUp = [this] { LogMessage("Резервная копия настройки прибора ..."); };
        steps.AfterBackup = [this](const service::BackupOutcome& backup) {
            if (!backup.Read) {
                LogMessage("Копия настройки прибора не прочитана.");
            } else if (backup.Saved) {
                LogMessage("Настройка прибора сохранена в файл " + FromUtf8(backup.Path));
                return true;
            } else {
                LogMessage("Копия настройки прибора не сохранена в файл " + FromUtf8(backup.Path) +
                           ". Причина: " + FromUtf8(backup.Why) + ".");
            }
            if (AskYesNo(this, "Резервная копия", kAskWithoutBackup)) {
                return true;
            }
            LogMessage(kWriteCancelled);
            return false;
        };
    }
    steps.FollowingSpeed = [this](const device::TSpeedChange& change) {
        LogMessage(QString("Переход на скорость %1 бит/с ...").arg(change.To));
    };
    return steps;
}

void TForm_Main::ReportWrite(const service::WriteOutcome& outcome) {
    if (outcome.Speed && outcome.Followed) {
        // The speed the controller answers at now is the one the settings keep.
        if (*outcome.Followed == device::TSpeedFollow::Followed && Form_Config != nullptr) {
            Form_Config->KeepLineSpeed(outcome.Speed->To);
        }
        LogMessage(FromUtf8(catalogue::SpeedChangedText(*outcome.Speed, *outcome.Followed)));
    }
    if (outcome.PortError) {
        ReportPortError(*outcome.PortError);
        LogMessage(gui::ToQString(catalogue::kIdleText));
    }
    // A write that stopped half-way: which blocks the controller now holds.
    if (outcome.Started()) {
        if (const std::string mixture = catalogue::PartialWriteText(Model().LastConfigWrite());
            !mixture.empty()) {
            LogMessage(FromUtf8(mixture));
        }
    }
}

} // namespace kt41::app
