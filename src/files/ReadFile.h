#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace kt41::files {

// The whole content of the regular file at `path`, when it has at most
// maxBytes bytes. Anything else is refused without reading from it: a folder,
// a device such as /dev/zero (which would never end) or a named pipe (which
// would wait for a writer), a file larger than maxBytes. nullopt with the
// reason in the words the user reads ("нет такого файла", "это папка, а не
// файл", "это не обычный файл", "файл больше 16 МБ", "нет прав на чтение").
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string& why);

} // namespace kt41::files
