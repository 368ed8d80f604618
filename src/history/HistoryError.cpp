#include "HistoryError.h"

#include <cerrno>

namespace kt41::history {

std::string HistoryFaultText(HistoryFault fault, const std::string& path,
                             const std::string& detail) {
    const std::string file = "«" + path + "»";
    switch (fault) {
    case HistoryFault::NotAStore:
        return "Файл " + file + " не является журналом архива; программа его не изменяет.";
    case HistoryFault::Damaged:
        return "Журнал архива " + file + " повреждён; программа его не изменяет.";
    case HistoryFault::NewerSchema:
        return "Журнал архива " + file +
               " создан более новой версией программы; эта версия его не изменяет.";
    case HistoryFault::NoPermission:
        return "Нет прав доступа к журналу архива " + file + " или к его папке.";
    case HistoryFault::NoSpace:
        return "Нет места на диске для журнала архива " + file + ".";
    case HistoryFault::Busy:
        return "Журнал архива " + file + " занят другой программой.";
    case HistoryFault::IoError:
        return "Ошибка чтения или записи журнала архива " + file + ".";
    case HistoryFault::Other:
        break;
    }
    return "Ошибка журнала архива " + file + (detail.empty() ? "." : ": " + detail + ".");
}

HistoryError::HistoryError(HistoryFault fault, const std::string& path, std::string detail)
    : std::runtime_error(HistoryFaultText(fault, path, detail)), fault_(fault), path_(path),
      detail_(std::move(detail)) {}

HistoryFault HistoryFaultOfErrno(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return HistoryFault::NoPermission;
    case ENOSPC:
    case EDQUOT:
        return HistoryFault::NoSpace;
    case EIO:
        return HistoryFault::IoError;
    default:
        return HistoryFault::Other;
    }
}

} // namespace kt41::history
