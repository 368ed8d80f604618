// The records on the archive page belong to one controller: when another one
// is connected or read, they are taken off the page, so that nothing of the
// previous controller is shown or exported as the new one's.
#include "ArchivePage.h"
#include "gui/ParamGrid.h"

#include <QPushButton>

namespace kt41::pages {

void ArchivePage::ShowModel() {
    // After a configuration read the session knows the controller; a file
    // loaded into the model changes nothing here.
    if (const std::optional<std::uint16_t> serial = host_.Session().ControllerSerial()) {
        connectedSerial_ = *serial;
        ForgetRecordsOfAnotherController(*serial);
    }
    emit ModelShown();
}

void ArchivePage::CheckRecordsAgainstConnectedController() {
    service::Session& session = host_.Session();
    // Not while the line is silent: the exchange would wait for nothing, and
    // would take the place of the failure the window is about to name.
    if (!recordsSerial_ || recordsChecked_ || !session.Connected() || session.Busy() ||
        session.Line().Current() != service::LineStatus::State::Answering) {
        return;
    }
    // Once a connection, and only while records are shown: it costs an exchange.
    recordsChecked_ = true;
    if (const std::optional<std::uint32_t> serial = ConnectedSerial()) {
        ForgetRecordsOfAnotherController(*serial);
    }
    emit ModelShown();
}

void ArchivePage::ForgetRecordsOfAnotherController(std::uint32_t serial) {
    if (!recordsSerial_ || *recordsSerial_ == serial) {
        return;
    }
    AdvColumnGrid_Arx->ResetRows();
    records_.clear();
    listedSerial_.reset();
    recordsSerial_.reset();
    AdvGlowButton_ExportExcel->hide();
    emit RecordsShown();
}

} // namespace kt41::pages
