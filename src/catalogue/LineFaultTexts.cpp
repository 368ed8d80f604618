/*
 * Turns port, exchange and Modbus exception faults into the Russian messages the user sees. Three
 * constant tables map each fault or exception code to its wording. Lookups scan them in order; a
 * port or exchange fault with no row falls back to the table's last row, and an unknown exception
 * gives only its number. ExchangeFailureText combines a fault with its exception code, and
 * FailureCauseLine and ConnectFailureLine wrap that into whole sentences.
 */
#include "LineFaultTexts.h"

#include "modbus/Standard.h"

#include <array>

namespace kt41::catalogue {

namespace {

using driver::ExchangeFault;
using driver::PortFault;

// Each fault is paired with its cause text, which already ends with a full stop.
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

// None maps to an empty text, so ExchangeFaultText gives nothing for a successful exchange.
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

struct ExceptionEntry {
    std::uint8_t Code;
    std::string_view Meaning;
};

// Standard Modbus exception codes; a code absent here is reported by its number only.
constexpr std::array kExceptions{
    ExceptionEntry{modbus::kIllegalFunction, "функция не поддерживается"},
    ExceptionEntry{modbus::kIllegalDataAddress,
                   "нет таких регистров (другая модель или прошивка?)"},
    ExceptionEntry{modbus::kIllegalDataValue, "недопустимое значение"},
    ExceptionEntry{modbus::kServerDeviceFailure, "внутренняя ошибка прибора"},
    ExceptionEntry{modbus::kServerDeviceBusy, "прибор занят"},
    ExceptionEntry{modbus::kGatewayPathUnavailable, "у шлюза нет пути к прибору"},
    ExceptionEntry{modbus::kGatewayTargetFailed, "прибор за шлюзом не ответил шлюзу"},
};

} // namespace

std::string PortFaultText(PortFault fault, const std::string& port) {
    // An empty port name is reported before the fault is looked at, since no port was chosen.
    if (port.empty()) {
        return "Последовательный порт не выбран: в системе нет ни одного порта "
               "(адаптер не подключён?).";
    }
    if (fault == PortFault::BadName) {
        return "Неверное имя порта " + port + " (шлюз задаётся как tcp://узел:порт).";
    }
    // A Modbus TCP gateway is named as one, whatever happened to it.
    const std::string subject = port.starts_with("tcp://") ? "Шлюз " : "Порт ";
    // A fault without a row, BadName aside, falls back to the last row, "ошибка порта.".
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

std::string ExceptionMeaning(std::uint8_t code) {
    // to_string receives the code promoted to int, so it prints as a number, not a character: an
    // unlisted code 200 gives "код исключения 200".
    const std::string number = "код исключения " + std::to_string(code);
    for (const ExceptionEntry& entry : kExceptions) {
        if (entry.Code == code) {
            return std::string(entry.Meaning) + ", " + number;
        }
    }
    return number;
}

std::string ExchangeFailureText(const driver::ExchangeFailure& failure) {
    // A refusal carries the device's exception code, which is named with its meaning.
    if (failure.Fault == ExchangeFault::Refused) {
        return "отказ прибора: " + ExceptionMeaning(failure.ExceptionCode);
    }
    // A no-answer fault may still carry an exception code, which is then added in parentheses.
    if (failure.Fault == ExchangeFault::NoAnswer && failure.ExceptionCode != 0) {
        return "нет ответа (" + ExceptionMeaning(failure.ExceptionCode) + ")";
    }
    return ExchangeFaultText(failure.Fault);
}

std::string FailureCauseLine(const driver::ExchangeFailure& failure) {
    // A fault of None has nothing to report, so the cause line is empty.
    if (failure.Fault == ExchangeFault::None) {
        return {};
    }
    return "Причина: " + ExchangeFailureText(failure) + ".";
}

std::string ConnectFailureLine(int address, const std::string& port,
                               const driver::ExchangeFailure& failure) {
    const std::string where = port.starts_with("tcp://") ? ", шлюз " : ", порт ";
    // A None fault here means the exchange went through but the device was not recognised.
    const std::string cause =
        failure.Fault == ExchangeFault::None ? "прибор не опознан" : ExchangeFailureText(failure);
    return "Адрес " + std::to_string(address) + where + port + ": " + cause + ".";
}

} // namespace kt41::catalogue
