#include "catalogue/LineFaultTexts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kt41::catalogue {
namespace {

using driver::ExchangeFault;
using driver::PortFault;

// Every cause has a sentence of its own; a gateway is named as one whatever
// happened to it (a lost connection too), a serial device as a port.
TEST(LineFaultTexts, EveryPortFaultNamesThePortAndItsOwnCause) {
    std::set<std::string> causes;
    for (const PortFault fault :
         {PortFault::NoDevice, PortFault::NoPermission, PortFault::Busy, PortFault::Refused,
          PortFault::Unreachable, PortFault::Lost, PortFault::Other}) {
        const std::string serial = PortFaultText(fault, "/dev/ttyUSB9");
        const std::string gateway = PortFaultText(fault, "tcp://10.0.0.5:502");
        EXPECT_EQ(serial.rfind("Порт /dev/ttyUSB9: ", 0), 0u) << serial;
        EXPECT_EQ(gateway.rfind("Шлюз tcp://10.0.0.5:502: ", 0), 0u) << gateway;
        EXPECT_TRUE(causes.insert(serial).second) << serial;
    }
    EXPECT_EQ(PortFaultText(PortFault::BadName, "tcp://gw"),
              "Неверное имя порта tcp://gw (шлюз задаётся как tcp://узел:порт).");
}

TEST(LineFaultTexts, EveryExchangeFaultButSuccessHasItsText) {
    EXPECT_EQ(ExchangeFaultText(ExchangeFault::None), "");
    EXPECT_EQ(ExchangeFaultText(ExchangeFault::NoAnswer), "нет ответа");
    std::set<std::string> texts;
    for (const ExchangeFault fault :
         {ExchangeFault::NoAnswer, ExchangeFault::Damaged, ExchangeFault::WrongAnswer,
          ExchangeFault::Refused, ExchangeFault::Other}) {
        EXPECT_TRUE(texts.insert(ExchangeFaultText(fault)).second) << ExchangeFaultText(fault);
    }
}

} // namespace
} // namespace kt41::catalogue
