/*
 * Holds the help text and the command-line checks run before the application starts. AskedForHelp
 * looks for a help option. UnknownOption skips the program's own options and the ones Qt consumes,
 * with or without a value, and returns the first argument left over. UnknownOptionText formats the
 * message for it.
 */
#include "ProgramHelp.h"

#include <array>
#include <string_view>

namespace kt41::app {

// Printed for the help option; it describes the options that UnknownOption accepts.
const std::string_view kProgramHelpText =
    R"(kt41-config - настройка регулятора KT-41

Использование:
  kt41-config [-C] [--demo]
  kt41-config --help
  kt41-config --version

Программа обслуживания контроллера отопления KT-41 по последовательной
линии (Modbus RTU) или через шлюз Modbus TCP: связь с прибором по сетевому
адресу, чтение, изменение и запись всей настройки, файлы настройки (*.c50),
текущие показания и события, ручное управление, чтение часового архива и
передача его в книгу (*.xlsx), калибровка измерительных каналов.

Параметры:
  -C, -c      показать меню "Калибровка" (калибровка каналов температуры и
              давления по образцовым источникам)
  --demo      запустить вместе с программой имитатор линии из трёх
              контроллеров KT-41 с сетевыми адресами 1, 5 и 17 на
              псевдотерминале: его порт первым стоит в списке портов и уже
              выбран
  -h, --help  эта справка
  --version   номер версии программы

Параметры Qt (-platform ИМЯ, -style ИМЯ, -reverse и другие) принимаются, как
в любой программе Qt; на любой другой параметр программа отвечает строкой
"неизвестный параметр" и завершается с кодом 2.

Файлы:
  Документы/Orvald/Конфигурация KT-41/
              папки архивов, шаблонов архива и файлов настройки; при первом
              запуске программа кладёт туда шаблон архива и файл настройки
              для восстановления
  ~/.config/Velmar/Конфигурация KT-41.conf
              настройки программы (порт, папки, размеры окон, адрес общего
              журнала)
  ~/.local/share/kt41-config/archive.sqlite
              журнал архива: все чтения архива по часам, по серийным
              номерам приборов ($XDG_DATA_HOME/kt41-config/, если
              XDG_DATA_HOME задан); общий журнал компании - база PostgreSQL,
              пароль к ней - в ~/.pgpass
  /usr/share/doc/kt41-config/user-guide.html
              руководство пользователя (меню "Справка")

Командная строка для сценариев: kt41ctl --help.
)";

// Starts at index 1 to skip the program name; only exact matches count, so "--help=x" is not a
// help request.
bool AskedForHelp(int argc, const char* const* argv) {
    for (int k = 1; k < argc; ++k) {
        const std::string_view argument = argv[k];
        if (argument == "--help" || argument == "-h") {
            return true;
        }
    }
    return false;
}

} // namespace kt41::app

namespace kt41::app {

namespace {

// The options QGuiApplication and QApplication take out of the command line,
// without their dash; the first ones take the next argument as their value.
constexpr std::array<std::string_view, 28> kQtOptionsWithValue{"platform",
                                                               "platformpluginpath",
                                                               "platformtheme",
                                                               "plugin",
                                                               "qwindowgeometry",
                                                               "geometry",
                                                               "qwindowicon",
                                                               "icon",
                                                               "qwindowtitle",
                                                               "title",
                                                               "session",
                                                               "style",
                                                               "stylesheet",
                                                               "display",
                                                               "name",
                                                               "font",
                                                               "fn",
                                                               "bg",
                                                               "background",
                                                               "fg",
                                                               "foreground",
                                                               "btn",
                                                               "button",
                                                               "visual",
                                                               "ncols",
                                                               "cmap",
                                                               "im",
                                                               "inputstyle"};
// Qt options that take no value, so the next argument is checked normally.
constexpr std::array<std::string_view, 6> kQtFlags{"reverse", "widgetcount", "nograb",
                                                   "dograb",  "sync",        "testability"};
// Options Qt takes as "-option=value".
constexpr std::array<std::string_view, 4> kQtOptionsWithEquals{
    "style=", "stylesheet=", "session=", "qmljsdebugger="};

// Linear exact comparison; the auto parameter lets one function serve arrays of any size.
bool OneOf(std::string_view name, const auto& list) {
    for (std::string_view entry : list) {
        if (name == entry) {
            return true;
        }
    }
    return false;
}

} // namespace

// Gives the first unrecognised option, or an empty view when all are accepted.
std::string_view UnknownOption(int argc, const char* const* argv) {
    for (int k = 1; k < argc; ++k) {
        const std::string_view argument = argv[k];
        // Arguments without a leading dash and a lone "-" are not options and are skipped.
        if (argument.size() < 2 || argument[0] != '-') {
            continue;
        }
        // Any argument whose second character is C or c is accepted, for example "-c" or "-Cx";
        // "--c" is not, since its second character is '-'.
        if (argument[1] == 'C' || argument[1] == 'c' || argument == "--demo" ||
            argument == "--help" || argument == "-h" || argument == "--version") {
            continue;
        }
        // Qt reads "--style" as "-style".
        std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        if (OneOf(name, kQtOptionsWithValue)) {
            // Skips the value; when the option is the last argument, k passes argc and the loop
            // ends.
            ++k; // its value
            continue;
        }
        if (OneOf(name, kQtFlags)) {
            continue;
        }
        bool withEquals = false;
        // Example: "-style=fusion" gives the name "style=fusion", which starts with "style=" and
        // is accepted.
        for (std::string_view prefix : kQtOptionsWithEquals) {
            withEquals = withEquals || name.starts_with(prefix);
        }
        if (!withEquals) {
            // The argument is returned as given, dashes included, for the message.
            return argument;
        }
    }
    return {};
}

std::string UnknownOptionText(std::string_view option) {
    // The text ends in a newline so it can be written to a stream as it is.
    return "kt41-config: неизвестный параметр «" + std::string(option) +
           "» (справка: kt41-config --help)\n";
}

} // namespace kt41::app
