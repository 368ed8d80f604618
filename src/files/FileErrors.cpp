/*
 * Turns an errno value into the reason a user reads, in Russian; for codes that mean different
 * things for reading and writing, such as a missing entry or a refused permission, the FileUse
 * chooses the wording.
 */
#include "FileErrors.h"

#include <cerrno>
#include <cstring>

namespace kt41::files {

std::string FileErrorText(int error, FileUse use) {
    const bool reading = use == FileUse::Read;
    switch (error) {
    case ENOSPC:
        return "нет места на диске";
    case EDQUOT:
        return "превышена дисковая квота";
    case EROFS:
        return "диск или папка только для чтения";
    case EACCES:
    case EPERM:
        return reading ? "нет прав на чтение" : "нет прав на запись";
    case EFBIG:
        return "файл больше допустимого размера";
    case ENOENT:
    case ENOTDIR:
        // A read misses the file itself; a write creates a missing file, so its missing entry is
        // the folder.
        return reading ? "нет такого файла" : "нет такой папки";
    case EISDIR:
        return "это папка, а не файл";
    case ENAMETOOLONG:
        return "слишком длинное имя файла";
    case ELOOP:
        return "слишком много ссылок по пути к файлу";
    case EIO:
        return "ошибка ввода-вывода диска";
    case ENOMEM:
        return "недостаточно памяти";
    case EMFILE:
    case ENFILE:
        return "открыто слишком много файлов";
    case EBUSY:
    case ETXTBSY:
        return "файл занят другой программой";
    default:
        break;
    }
    // strerrorname_np, a glibc extension, gives the symbolic name, so EXDEV reads "системная
    // ошибка EXDEV"; for a code it does not know it returns null and the number is shown instead.
    const char* name = strerrorname_np(error);
    return "системная ошибка " + (name != nullptr ? std::string(name) : std::to_string(error));
}

} // namespace kt41::files
