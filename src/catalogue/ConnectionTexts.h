#pragma once

#include "device/LineSpeed.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kt41::device {
class TKT41;
}

namespace kt41::catalogue {

// What the engineer is told about the connection: the line's status, a change
// of the controller's line speed, contours left in manual mode, and the
// controllers a bus scan found. The GUI and kt41ctl take the texts from here.

// Status panel 2: no connection, the controller answering, or connected with
// its last exchange unanswered.
inline constexpr std::string_view kNotConnectedText = "Не подключено";
inline constexpr std::string_view kConnectedText = "Подключено";
inline constexpr std::string_view kNoAnswerText = "Нет ответа";

// "Скорость связи прибора изменена: 19200 бит/с." and what became of the
// connection; for the log and standard error.
std::string SpeedChangedText(const device::TSpeedChange& change, device::TSpeedFollow outcome);
// The warning before a write that would change the speed of a controller
// behind a gateway.
std::string GatewaySpeedChangeText(const device::TSpeedChange& change);

// The folder of the backups a configuration write keeps, inside the
// configuration folder.
inline constexpr std::string_view kBackupFolderName = "Резервные копии";

// The log line written when the connection closes or the program ends while
// contours are in manual mode on the controller (as far as the model knows):
// "Контур 2 остается в ручном режиме." or "Контуры 1, 3 остаются в ручном
// режиме.". Empty when every contour is in automatic mode.
std::string ManualModeLeftText(const device::TKT41& model);

// What stands in for the serial number (and the model) of a controller that
// answered a scan but whose identity could not be read.
inline constexpr std::string_view kSerialNotRead = "не прочитан";

// The serial number a scan found, in five digits like every serial number
// shown ("01002"), or kSerialNotRead when its identity was not read.
std::string FoundSerialText(bool identityRead, std::uint32_t serial);

} // namespace kt41::catalogue
