#include "LineFaultTexts.h"

#include <array>

namespace kt41::catalogue {

namespace {

using driver::ExchangeFault;
using driver::PortFault;

struct PortFaultEntry {
    PortFault Fault;
    std::string_view Subject; // "Порт" or "Шлюз", followed by the port's name
    std::string_view Cause;
};

// One row per cause the user can act on; PortFault::Other and BadName are
// worded apart below.
constexpr std::array kPortFaults{
    PortFaultEntry{PortFault::NoDevice, "Порт", "нет такого устройства (адаптер не подключён?)."},
    PortFaultEntry{PortFault::NoPermission, "Порт",
                   "нет прав доступа (пользователь должен входить в группу dialout)."},
    PortFaultEntry{PortFault::Busy, "Порт", "занят другой программой."},
    PortFaultEntry{PortFault::Refused, "Шлюз", "соединение отклонено."},
    PortFaultEntry{PortFault::Unreachable, "Шлюз", "узел недоступен."},
    PortFaultEntry{PortFault::Lost, "Порт", "связь с линией потеряна."},
    PortFaultEntry{PortFault::Other, "Порт", "ошибка порта."},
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
    ExchangeFaultEntry{ExchangeFault::Other, "ошибка обмена с прибором"},
};

} // namespace

std::string PortFaultText(PortFault fault, const std::string& port) {
    if (fault == PortFault::BadName) {
        return "Неверное имя порта " + port + " (шлюз задаётся как tcp://узел:порт).";
    }
    for (const PortFaultEntry& entry : kPortFaults) {
        if (entry.Fault == fault) {
            return std::string(entry.Subject) + " " + port + ": " + std::string(entry.Cause);
        }
    }
    return "Порт " + port + ": ошибка порта.";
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
