#include "LineFaultTexts.h"

#include <array>

namespace kt41::catalogue {

namespace {

using driver::ExchangeFault;
using driver::PortFault;

struct PortFaultEntry {
    PortFault Fault;
    std::string_view Cause;
};

// One row per cause the user can act on; BadName is worded apart below.
constexpr std::array kPortFaults{
    PortFaultEntry{PortFault::NoDevice, "нет такого устройства (адаптер не подключён?)."},
    PortFaultEntry{PortFault::NoPermission,
                   "нет прав доступа (пользователь должен входить в группу dialout)."},
    PortFaultEntry{PortFault::Busy, "занят другой программой."},
    PortFaultEntry{PortFault::Refused, "соединение отклонено."},
    PortFaultEntry{PortFault::Unreachable, "узел недоступен."},
    PortFaultEntry{PortFault::Lost, "связь с линией потеряна."},
    PortFaultEntry{PortFault::Other, "ошибка порта."},
};

struct ExchangeFaultEntry {
    ExchangeFault Fault;
    std::string_view Text;
};

constexpr std::array kExchangeFaults{
    ExchangeFaultEntry{ExchangeFault::None, ""},
    ExchangeFaultEntry{ExchangeFault::NoAnswer, "нет ответа"},
    ExchangeFaultEntry{ExchangeFault::Damaged,
                       "ответ искажён (помехи на линии или другая скорость порта)"},
    ExchangeFaultEntry{ExchangeFault::WrongAnswer,
                       "ответ не на этот запрос (другой прибор с тем же адресом?)"},
    ExchangeFaultEntry{ExchangeFault::Refused, "прибор отклонил запрос"},
    ExchangeFaultEntry{ExchangeFault::LineBusy,
                       "линия занята: на ней не смолкает передача (другой ведущий или помехи)"},
    ExchangeFaultEntry{ExchangeFault::Other, "ошибка обмена с прибором"},
};

} // namespace

std::string PortFaultText(PortFault fault, const std::string& port) {
    if (fault == PortFault::BadName) {
        return "Неверное имя порта " + port + " (шлюз задаётся как tcp://узел:порт).";
    }
    // A Modbus TCP gateway is named as one, whatever happened to it.
    const std::string subject = port.starts_with("tcp://") ? "Шлюз " : "Порт ";
    for (const PortFaultEntry& entry : kPortFaults) {
        if (entry.Fault == fault) {
            return subject + port + ": " + std::string(entry.Cause);
        }
    }
    return subject + port + ": " + std::string(kPortFaults.back().Cause);
}

std::string ExchangeFaultText(ExchangeFault fault) {
    for (const ExchangeFaultEntry& entry : kExchangeFaults) {
        if (entry.Fault == fault) {
            return std::string(entry.Text);
        }
    }
    return std::string(kExchangeFaults.back().Text);
}

} // namespace kt41::catalogue
