/*
 * Builds and writes the warning shown when a configuration file's serial number is not the
 * connected controller's. The write is never stopped here. An identity that cannot be read gets a
 * warning of its own instead of a comparison.
 */
#include "SerialNumberCheck.h"

#include "catalogue/ModelTexts.h"
#include "service/Session.h"

namespace kt41::cli {

std::string SerialNumberMismatchText(unsigned file, unsigned controller) {
    return "kt41ctl: предупреждение: настройка в файле от контроллера № " +
           catalogue::SerialNumberText(file) + ", а подключён контроллер № " +
           catalogue::SerialNumberText(controller) + "; настройка записывается";
}

void WarnOnSerialNumberMismatch(const service::Session& session, std::ostream& err) {
    const device::TKT41& model = session.Model();
    const std::optional<device::TParamDevice> identity = session.ReadControllerIdentity();
    if (!identity) {
        err << "kt41ctl: предупреждение: заводской номер контроллера не прочитан; настройка "
               "записывается без проверки\n";
        return;
    }
    // The comparison is against the serial number in the session's model, which holds the file's,
    // and the text names the file's number first.
    if (identity->SerialNumber != model.ParamDevice.SerialNumber) {
        err << SerialNumberMismatchText(model.ParamDevice.SerialNumber, identity->SerialNumber)
            << '\n';
    }
}

} // namespace kt41::cli
