#pragma once

// The names of the program's folders and delivered files, for the window and
// kt41ctl alike.

namespace kt41::catalogue {

// The product folder below the user's documents.
inline constexpr char kProductFolder[] = "Orvald/Конфигурация KT-41";
// Its subfolders, which the program folder holds too.
inline constexpr char kTemplateSubfolder[] = "Шаблоны_Архива";
inline constexpr char kConfigSubfolder[] = "CNF";
inline constexpr char kArchiveSubfolder[] = "Архивы";
// The delivered files and the names their copies get.
inline constexpr char kDeliveredTemplate[] = "Шаблон Orvald.xltx";
inline constexpr char kCopiedTemplate[] = "Архив KT-41.xltx";
inline constexpr char kRescueConfiguration[] = "R50_№ Rescue.c50";
// Where the delivered data lie, relative to the program file's folder (an
// installed program, and the build tree, which has a link in that place).
inline constexpr char kInstalledDataFolder[] = "../share/kt41-config";

} // namespace kt41::catalogue
