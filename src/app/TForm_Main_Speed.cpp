// A configuration write that changes the controller's line speed
// (docs/protocol.md, "Line speed").
#include "TForm_Config.h"
#include "TForm_Main.h"
#include "catalogue/ConnectionTexts.h"
#include "gui/Prompt.h"
#include "service/LineSpeedChange.h"

namespace kt41::app {

// On a serial line this returns true without asking. Behind a gateway it asks Yes/No; any answer
// other than Yes logs the cancellation and returns false.
bool TForm_Main::AcceptSpeedChange(const device::TSpeedChange& change) {
    if (!service::IsGateway(ComPort1)) {
        return true; // on a serial line the tool follows the controller
    }
    gui::MessageRequest question;
    question.Caption = "Подтверждение";
    question.Text = QString::fromStdString(catalogue::GatewaySpeedChangeText(change)) +
                    "\n\nЗаписать настройку?";
    question.Icon = gui::PromptIcon::Warning;
    question.Buttons = {gui::PromptButton::Yes, gui::PromptButton::No};
    question.Topmost = true;
    question.Owner = this;
    if (gui::CurrentPrompt().Message(question) != gui::PromptButton::Yes) {
        LogMessage("Запись настройки отменена.");
        return false;
    }
    return true;
}

// Behind a gateway only the catalogue text is logged. Otherwise the model tries the new speed. The
// speed is kept in the configuration window's settings only when the controller answered, and the
// log line reports Followed or NoAnswer.
void TForm_Main::FollowSpeedChange(const device::TSpeedChange& change) {
    if (service::IsGateway(ComPort1)) {
        LogMessage(QString::fromStdString(
            catalogue::SpeedChangedText(change, device::TSpeedFollow::Gateway)));
        return;
    }
    LogMessage(QString("Переход на скорость %1 бит/с ...").arg(change.To));
    const bool answered = service::FollowSpeedChange(Model(), change);
    if (answered && Form_Config != nullptr) {
        Form_Config->KeepLineSpeed(change.To);
    }
    LogMessage(QString::fromStdString(catalogue::SpeedChangedText(
        change, answered ? device::TSpeedFollow::Followed : device::TSpeedFollow::NoAnswer)));
}

} // namespace kt41::app
