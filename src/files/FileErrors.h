#pragma once

#include <string>

namespace kt41::files {

// What the file was being used for when it failed: the same errno reads
// "нет прав на чтение" or "нет прав на запись".
enum class FileUse { Read, Write };

// Why a file could not be read or written, in the words the program's user
// reads: "нет места на диске", "диск или папка только для чтения", "нет
// такой папки", ... A rare error is named by its system code ("системная
// ошибка EMFILE"), never in the system's English.
std::string FileErrorText(int error, FileUse use);

} // namespace kt41::files
