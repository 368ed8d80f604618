#pragma once

#include "driver/ExchangeFault.h"
#include "driver/SerialPortError.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kt41::catalogue {

// What the user is told when the line or an exchange fails. The GUI shows the
// port-busy box for every port error and logs the cause after it; kt41ctl
// prints the cause as its error line. Both take the texts from here.

// The box the GUI shows for every SerialPortError; it ends in four blanks.
inline constexpr std::string_view kPortBusyText =
    "Последовательный порт занят другим приложением ...    ";

// Why the line failed, as one sentence naming the port: "Порт /dev/ttyUSB9:
// нет такого устройства (адаптер не подключён?)." and the like. An empty port
// name (no port chosen, none found) is said as such.
std::string PortFaultText(driver::PortFault fault, const std::string& port);

// Why an exchange with the controller failed, as a phrase that follows a colon:
// "нет ответа", "ответ искажён (помехи на линии или другая скорость)", ...
// Empty for ExchangeFault::None.
std::string ExchangeFaultText(driver::ExchangeFault fault);

// The same for a failure that came with an exception reply: a refusal is
// "отказ прибора: " and what the code means; a gateway's word that nobody
// answered behind it is "нет ответа" and what the gateway said.
std::string ExchangeFailureText(const driver::ExchangeFailure& failure);

// What an exception reply's code means, with the code: "прибор за шлюзом не
// ответил шлюзу, код исключения 11".
std::string ExceptionMeaning(std::uint8_t code);

// The log line after a line that ends in "Ошибка.": "Причина: нет
// ответа." and the like. Empty when the driver tells no failure (the
// operation failed for a reason of its own).
std::string FailureCauseLine(const driver::ExchangeFailure& failure);

// The log line after "Связь не установлена ...": the address asked, the port
// or gateway, and why: "Адрес 5, порт /dev/ttyUSB0: нет ответа.".
std::string ConnectFailureLine(int address, const std::string& port,
                               const driver::ExchangeFailure& failure);

} // namespace kt41::catalogue
