/*
 * Lists the serial ports present, sorted, and tells whether a typed name that is not a gateway is
 * a character device that exists now.
 */
#include "SerialPorts.h"

#include "files/Utf8Path.h"

#include <QSerialPortInfo>

#include <filesystem>

namespace kt41::app {

QStringList SerialPortNames() {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        names << info.portName();
#else
        names << info.systemLocation();
#endif
    }
    names.sort();
    return names;
}

bool IsPresentDevicePath(const QString& name) {
    if (name.isEmpty() || IsGatewayPortName(name)) {
        return false;
    }
    // The overload taking an error code reports failure there instead of throwing, so a path that
    // is missing or unreadable yields false.
    std::error_code ignored;
    return std::filesystem::is_character_file(files::PathFromUtf8(name.toStdString()), ignored);
}

} // namespace kt41::app
