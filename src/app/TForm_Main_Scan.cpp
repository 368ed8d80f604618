// Сервис / Поиск приборов на линии...: the scan window and the connection to
// a controller found there.
#include "TForm_Main.h"
#include "dialogs/TForm_Scan.h"
#include "gui/WindowPlacement.h"

namespace kt41::app {

void TForm_Main::Scan_LineExecute() {
    if (session_.Connected()) {
        return; // the scan needs the line to itself; the action is off meanwhile
    }
    if (Form_Scan == nullptr) {
        Form_Scan = new dialogs::TForm_Scan(session_, this);
        Form_Scan->setModal(true);
        Form_Scan->ConnectRequested = [this](int address, std::uint32_t baud) {
            ConnectToFound(address, baud);
        };
    }
    gui::CenterWindow(*Form_Scan, this);
    Form_Scan->show();
    Form_Scan->raise();
}

void TForm_Main::ConnectToFound(int address, std::uint32_t baud) {
    if (session_.Connected()) {
        Connect_DeviceExecute(); // disconnects
        if (session_.Connected()) {
            return; // "Отмена" to the question about manual control
        }
    }
    // For this connection only: the stored speed is back after the next
    // "Применить" or start. Behind a gateway the speed is the gateway's own.
    if (baud != 0) {
        ComPort1.BaudRate = baud;
        LogMessage(QString("Прибор с адресом %1, %2 бит/с.").arg(address).arg(baud));
    } else {
        LogMessage(QString("Прибор с адресом %1 за шлюзом.").arg(address));
    }
    foundAddress_ = address;
    Connect_DeviceExecute();
    foundAddress_.reset();
}

} // namespace kt41::app
