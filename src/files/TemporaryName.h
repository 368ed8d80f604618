#pragma once

#include <string>
#include <string_view>

namespace kt41::files {

// A save writes its content to a hidden file beside its target first,
// ".<name>.<16 hex digits>.tmp" (at most 64 bytes of the target's name, so
// that the name stays within the 255-byte limit); its extension keeps it out
// of any list of configuration files should the save be killed.
std::string TemporaryStem(std::string_view targetName); // ".<name>."
std::string TemporaryName(std::string_view targetName, unsigned long long number);
// Whether `fileName` is a temporary name of that stem.
bool IsTemporaryName(std::string_view fileName, std::string_view stem);

} // namespace kt41::files
