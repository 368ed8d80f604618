/*
 * Parses the kt41ctl command line into Arguments. The first word selects a rule in kRules, which
 * decides which options are accepted and which are required; each later word is then matched, in
 * order, against a chain of option branches. Values come either inline ("--opt=value") or from the
 * next argument. After the loop the combination is checked as a whole, with early returns for
 * diff, archive --since-last and the history listings. A failure returns no Arguments and a reason
 * in Russian; a help request returns default Arguments with no reason.
 */
#include "Arguments.h"

#include "device/Addresses.h"
#include "service/ConfigSnapshots.h"

#include <charconv>
#include <chrono>

namespace kt41::cli {

// The help text describes the rules ParseArguments enforces (ranges, required options, options
// that exclude each other), so it and the checks below are kept in step by hand.
const std::string_view kHelpText =
    R"(kt41ctl - конфигурация контроллера KT-41 из командной строки

Использование:
  kt41ctl read    --port ПОРТ --address АДРЕС -o ФАЙЛ  [ПАРАМЕТРЫ ЛИНИИ]
                  [--store ЖУРНАЛ | --no-store]
  kt41ctl write   --port ПОРТ --address АДРЕС ФАЙЛ     [--backup КОПИЯ] [--force]
                  [--store ЖУРНАЛ | --no-store]        [ПАРАМЕТРЫ ЛИНИИ]
  kt41ctl show    ФАЙЛ
  kt41ctl current --port ПОРТ --address АДРЕС          [--watch СЕКУНДЫ]
                                                       [ПАРАМЕТРЫ ЛИНИИ]
  kt41ctl archive --port ПОРТ --address АДРЕС --from ДАТА --to ДАТА
                  [-o ФАЙЛ.csv | -o ФАЙЛ.xlsx [--template ШАБЛОН.xltx]]
                  [--store ЖУРНАЛ | --no-store]        [ПАРАМЕТРЫ ЛИНИИ]
  kt41ctl archive --port ПОРТ --address АДРЕС --since-last [--max-days N]
                  [-o ФАЙЛ] [--store ЖУРНАЛ]           [ПАРАМЕТРЫ ЛИНИИ]
  kt41ctl history --serial N --from ДАТА --to ДАТА
                  [-o ФАЙЛ.csv | -o ФАЙЛ.xlsx [--template ШАБЛОН.xltx]]
                  [--store ЖУРНАЛ]
  kt41ctl history --list [--store ЖУРНАЛ]
  kt41ctl history --conflicts [--serial N] [--store ЖУРНАЛ]
  kt41ctl history --check [--store ЖУРНАЛ]
  kt41ctl history --configs --serial N [--store ЖУРНАЛ]
  kt41ctl history --events --serial N --from ДАТА --to ДАТА [--store ЖУРНАЛ]
  kt41ctl history --site N --name ИМЯ [--address АДРЕС] [--org ОРГАНИЗАЦИЯ]
                  [--store ЖУРНАЛ]
  kt41ctl clock   --port ПОРТ --address АДРЕС          [ПАРАМЕТРЫ ЛИНИИ]
  kt41ctl diff    A B  [--port ПОРТ --address АДРЕС]   [ПАРАМЕТРЫ ЛИНИИ]
                  [--store ЖУРНАЛ | --no-store]
  kt41ctl scan    --port ПОРТ [--first N] [--last N]   [--baud СКОРОСТЬ,...]
                                                       [--timeout МС] [--verbose]
  kt41ctl conform --port ПОРТ --address АДРЕС          [--report ФАЙЛ.html] [--yes]
                  [--speed-change]                     [ПАРАМЕТРЫ ЛИНИИ]
  kt41ctl --help
  kt41ctl --version

ПАРАМЕТРЫ ЛИНИИ: [--baud СКОРОСТЬ] [--timeout МС] [--verbose]

Команды:
  read     связаться с контроллером (две попытки), прочитать всю настройку
           и сохранить её в файл конфигурации (*.c50)
  write    прочитать файл конфигурации и записать всю настройку в контроллер;
           файл, в котором нет какой-либо части настройки (контура, входа,
           общих настроек, калибровки) или ключей одной из них, файл другого
           контроллера, пустая настройка и запись, меняющая скорость связи
           контроллера за шлюзом, не выполняются (код 2), если не задан
           --force; после записи, меняющей скорость на последовательной
           линии, программа переходит на новую скорость и сообщает об этом
  show     показать параметры файла так, как их показывают страницы
           программы: по строке на параметр, "страница<TAB>параметр<TAB>значение"
  current  один опрос текущих показаний: показания и активные события;
           с --watch опрос повторяется, пока его не прервут (Ctrl+C)
  archive  прочитать часовой архив за период до восьми календарных дней,
           от нового часа к старому: по строке на запись, поля через TAB;
           с -o ФАЙЛ.csv - файл CSV со строкой заголовка, с -o ФАЙЛ.xlsx -
           книга по шаблону архива, как её делает программа. Ctrl+C
           прерывает чтение; прерванное чтение не заменяет файл -o:
           прочитанные записи сохраняются рядом, в ФАЙЛ.partial.csv
           (ФАЙЛ.partial.xlsx). Каждый прочитанный час сохраняется в журнал
           архива (сначала читается паспорт прибора: серийный номер);
           журнал и число новых часов называются в стандартном потоке
           ошибок. Если журнал недоступен или паспорт не прочитан, архив
           всё равно читается, но не сохраняется. С --since-last читается
           то, чего нет в журнале: от часа после последней записи прибора
           в журнале до текущего часа, окнами по восемь дней, от старых к
           новым
  history  показать архив прибора из журнала за любой период, в том же
           виде, что и archive (и -o так же), затем часы, не прочитанные из
           прибора ("Пропуск<TAB>с - по<TAB>часов"); --list - приборы
           журнала: строка "серийный номер<TAB>модель<TAB>версия<TAB>адрес
           <TAB>порт<TAB>последнее чтение", под ней "<TAB>прочитано" и
           "<TAB>пропуск" с периодами; --conflicts - часы, прочитанные с
           разным содержимым, с каждым вариантом (первый показывается);
           --check - проверить весь файл журнала: "ok" или какие таблицы
           повреждены (код 1). Журнал только читается и не изменяется
  clock    дата и время часов контроллера
  diff     сравнить две настройки; A и B - файл *.c50, device (контроллер
           на --port/--address) или настройка из журнала: store:N@latest
           (последняя сохранённая настройка прибора N), store:N@ГГГГ-ММ-ДД
           (последняя за тот день), store:N#номер; по строке на различие:
           "страница<TAB>параметр<TAB>в A<TAB>в B". Код завершения как у
           diff(1): 0 - настройки совпадают, 1 - различаются, 2 - ошибка
  scan     найти контроллеры на линии: спросить каждый адрес от --first до
           --last один раз на каждой скорости; по строке на ответивший
           "адрес<TAB>серийный номер<TAB>модель<TAB>версия"; Ctrl+C прерывает
           поиск
  conform  проверить прошивку контроллера по описанию docs/protocol.md:
           каждое правило - строка "раздел<TAB>правило<TAB>ok" или
           "...<TAB>НЕ СООТВЕТСТВУЕТ: что получено", затем итог; код 0, только
           если соблюдены все правила. Записывает в контроллер пробную
           настройку, ручное управление, регистры общего назначения и часы,
           поэтому сначала спрашивает (--yes - не спрашивать) и сохраняет
           резервную копию настройки в текущую папку; в конце всё
           возвращает и выключает ручной режим. Правила времени ответа -
           только на последовательной линии (через шлюз tcp:// - "пропущено:
           шлюз"); смена скорости линии - только с --speed-change

Параметры:
  --port ПОРТ       последовательный порт (/dev/ttyUSB0, COM3)
                    или шлюз Modbus TCP: tcp://узел:порт
  --address АДРЕС   сетевой адрес контроллера, 1..239
  -o, --output ФАЙЛ read: файл настройки (*.c50); archive: таблица CSV
                    (ФАЙЛ.csv) или книга (ФАЙЛ.xlsx). Существующий файл
                    заменяется только полностью записанным новым
  --from ДАТА       archive, history: первый день, ГГГГ-ММ-ДД
  --to ДАТА         archive: последний день, ГГГГ-ММ-ДД, не позже чем через 7 дней
                    после первого; history: любой день не раньше --from
  --template ФАЙЛ   archive -o ФАЙЛ.xlsx: шаблон книги. Без него - копия
                    шаблона, которую программа при первом запуске кладёт в
                    "Документы/Orvald/Конфигурация KT-41/Шаблоны_Архива/
                    Архив KT-41.xltx" (пользователь мог её изменить), а если
                    её нет - поставляемый "Шаблоны_Архива/Шаблон Orvald.xltx"
  --baud СКОРОСТЬ   скорость последовательного порта, бит/с (по умолчанию 9600)
  --timeout МС      сколько ждать ответа на каждый запрос, мс (100..30000):
                    через шлюз Modbus TCP - весь обмен (по умолчанию 1000), на
                    последовательной линии - ответ прибора сверх времени
                    передачи кадров (по умолчанию 200); для медленных шлюзов
                    и адаптеров
  --verbose         журнал обмена в стандартный поток ошибок
  --watch СЕКУНДЫ   current: повторять опрос через столько секунд (1..86400);
                    перед каждым опросом строка "Опрос<TAB>дата и время"
  --store ФАЙЛ      archive, history: другой файл журнала архива (по умолчанию
                    $XDG_DATA_HOME/kt41-config/archive.sqlite, то есть
                    ~/.local/share/kt41-config/archive.sqlite); файл, который
                    нельзя использовать, не изменяется, и команда не
                    выполняется
  --no-store        read, write, diff: не сохранять настройку в журнал;
                    archive: не сохранять прочитанное в журнал (и не читать
                    паспорт прибора)
  --since-last      archive: вместо --from и --to - дочитать то, чего нет в
                    журнале, до текущего часа
  --max-days N      archive --since-last: не больше последних N дней (включая
                    сегодняшний); нужен, если в журнале нет записей прибора
  --serial N        history: серийный номер прибора
  --list            history: приборы журнала, прочитанные периоды и пропуски
  --conflicts       history: часы, прочитанные с разным содержимым
  --check           history: проверить целостность всего журнала
  --configs         history: настройки прибора, сохранённые в журнале при чтении,
                    записи и копии перед записью, от новой к старой:
                    "#номер<TAB>время<TAB>вид<TAB>порт<TAB>адрес<TAB>пользователь"
  --events          history: события прибора за период, по строке на событие:
                    "начало<TAB>конец<TAB>часов<TAB>событие"
  --site N          history: объект прибора N: --name название, --address адрес,
                    --org организация (все пустые - объект удаляется)
  --backup ФАЙЛ     write: перед записью прочитать настройку контроллера и
                    сохранить её в ФАЙЛ; без копии запись не выполняется
  --force           write: записать, несмотря на проверки, которые отклоняют
                    запись: файл без какой-либо части настройки или её ключей
                    (вместо пропущенного записываются нули и значения по
                    умолчанию, каждый такой ключ называется); файл другого
                    контроллера или пустая настройка; запись, меняющая
                    скорость связи контроллера за шлюзом tcp:// (шлюз на новую
                    скорость не перейдёт, и связь через него прервётся)
  --first N, --last N
                    scan: первый и последний адрес, 1..239 (по умолчанию 1 и 239)
  --baud 9600,19200 scan: скорости, на которых искать, по очереди
                    (по умолчанию 9600,19200)
  --report ФАЙЛ     conform: сохранить итог проверки страницей HTML
  --yes             conform: не спрашивать перед изменением контроллера
  --speed-change    conform: проверить и смену скорости линии (контроллер
                    переходит на другую скорость и обратно; другие приборы на
                    линии это время не отвечают)
  -h, --help        эта справка
  --version         номер версии программы

Ошибки и предупреждения выводятся в стандартный поток ошибок, по строке
"kt41ctl: ..." на каждую; ход чтения архива и поиска - только на терминал.
Код завершения: 0 - успех; 1 - ошибка связи, файла или журнала, или контроллер
не соответствует описанию (conform); 2 - ошибка в командной строке или запись,
отклонённая проверкой (write без --force); 130 - команда прервана Ctrl+C (после
него ничего не посылается; current --watch завершается с 0, scan - с 1).
)";

namespace {

// A whole decimal number and nothing else.
bool ParseNumber(const std::optional<std::string>& text, long long& value) {
    // A missing or empty text is not a number.
    if (!text || text->empty()) {
        return false;
    }
    const char* first = text->data();
    const char* last = first + text->size();
    // from_chars takes an optional leading minus but no plus sign or spaces; end == last rejects
    // trailing characters ("12a" fails), and a number too large for long long gives an error code,
    // so it fails too.
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

// The two failures are kept apart so the caller can say either that the form is wrong or that the
// day does not exist.
enum class DateText { Valid, NotADate, NoSuchDay };

// A date "YYYY-MM-DD" that exists in the calendar.
DateText ParseDate(const std::optional<std::string>& text, service::ArchiveDate& date) {
    // Exactly ten characters: a one-digit month or day makes the text shorter and fails here.
    if (!text || text->size() != 10) {
        return DateText::NotADate;
    }
    for (std::size_t k = 0; k < text->size(); ++k) {
        // Positions 4 and 7 must be dashes and every other position a digit.
        const bool dash = k == 4 || k == 7;
        const char c = (*text)[k];
        if (dash ? c != '-' : (c < '0' || c > '9')) {
            return DateText::NotADate;
        }
    }
    // stoi cannot fail here, since every character of each piece was checked to be a digit.
    const int year = std::stoi(text->substr(0, 4));
    const int month = std::stoi(text->substr(5, 2));
    const int day = std::stoi(text->substr(8, 2));
    const std::chrono::year_month_day ymd{std::chrono::year(year),
                                          std::chrono::month(unsigned(month)),
                                          std::chrono::day(unsigned(day))};
    // year_month_day::ok checks the month is 1..12 and the day lies within that month, leap years
    // included, so a 29th of February passes only in a leap year and month 13 or day 31 of a
    // 30-day month gives NoSuchDay; years before 1900 are refused as well.
    if (year < 1900 || !ymd.ok()) {
        return DateText::NoSuchDay;
    }
    // `date` is written only on success, so a failed parse leaves the caller's value as it was.
    date = {year, month, day};
    return DateText::Valid;
}

// The largest --watch period: one day, in seconds.
constexpr long long kMaxWatchSeconds = 86400;

// What one command accepts and requires; the parser reads these flags both when matching options
// and in the final checks.
struct CommandRule {
    std::string_view Name;
    TCommand Command;
    bool UsesLine;    // --port, --address, --baud, --verbose
    bool TakesOutput; // -o FILE
    bool TakesFile;   // one file argument
    bool NeedsOutput; // -o is required
    bool TakesRange;  // --from DATE --to DATE, both required
};

// Command names are unique, so the lookup finds at most one rule.
constexpr CommandRule kRules[] = {
    {"read", TCommand::Read, true, true, false, true, false},
    {"write", TCommand::Write, true, false, true, false, false},
    {"show", TCommand::Show, false, false, true, false, false},
    {"current", TCommand::Current, true, false, false, false, false},
    {"archive", TCommand::Archive, true, true, false, false, true},
    {"history", TCommand::History, false, true, false, false, true},
    {"clock", TCommand::Clock, true, false, false, false, false},
    {"diff", TCommand::Diff, true, false, true, false, false},
    {"scan", TCommand::Scan, true, false, false, false, false},
    {"conform", TCommand::Conform, true, false, false, false, false},
};

// A list of baud rates "9600,19200", each 300..921600, none twice.
bool ParseBaudList(const std::optional<std::string>& text, std::vector<std::uint32_t>& bauds) {
    // Accepts only a non-empty list; each piece must be a whole number 300..921600.
    if (!text || text->empty()) {
        return false;
    }
    // Cleared first, so a second --baud replaces the earlier list rather than adding to it.
    bauds.clear();
    std::size_t from = 0;
    for (;;) {
        // For the last piece comma is npos, and comma - from is then so large that substr takes
        // the rest. "9600,19200" gives "9600", then from = 5 and "19200"; an empty piece from ",,"
        // or a trailing comma fails ParseNumber.
        const std::size_t comma = text->find(',', from);
        long long number = 0;
        if (!ParseNumber(text->substr(from, comma - from), number) || number < 300 ||
            number > 921600) {
            return false;
        }
        // A rate given twice fails: "9600,9600" is refused.
        for (const std::uint32_t b : bauds) {
            if (b == number) {
                return false;
            }
        }
        bauds.push_back(std::uint32_t(number));
        if (comma == std::string::npos) {
            return true;
        }
        from = comma + 1;
    }
}

} // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) {
    // Every failure returns no Arguments and the reason shown to the user.
    const auto fail = [](std::string reason) {
        return ParseResult{std::nullopt, std::move(reason)};
    };
    if (args.empty()) {
        return fail("не задана команда");
    }
    // Help as the command word must stand alone: "--help x" is an error.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        if (args.size() > 1) {
            return fail("лишний аргумент «" + args[1] + "»");
        }
        return {Arguments{}, {}};
    }
    const CommandRule* rule = nullptr;
    for (const CommandRule& r : kRules) {
        if (args[0] == r.Name) {
            rule = &r;
        }
    }
    if (rule == nullptr) {
        return fail("неизвестная команда «" + args[0] + "»");
    }

    Arguments a;
    a.Command = rule->Command;
    // These flags record what was seen, for the required-option checks after the loop.
    bool havePort = false, haveAddress = false, haveOutput = false, haveFile = false;
    bool haveFrom = false, haveTo = false;
    bool haveOther = false;
    const bool diff = rule->Command == TCommand::Diff;
    const bool scan = rule->Command == TCommand::Scan;
    const bool archive = rule->Command == TCommand::Archive;
    const bool history = rule->Command == TCommand::History;
    // The commands whose configuration reads and writes are stored.
    const bool snapshots =
        rule->Command == TCommand::Read || rule->Command == TCommand::Write || diff;
    // Maps a listing option to its mode; it is called only with the five listing options, and
    // anything else falls to Check.
    const auto listingOf = [](std::string_view option) {
        return option == "--list"        ? HistoryListing::Controllers
               : option == "--conflicts" ? HistoryListing::Conflicts
               : option == "--configs"   ? HistoryListing::Configs
               : option == "--events"    ? HistoryListing::Events
                                         : HistoryListing::Check;
    };
    // Only one listing mode may be chosen: Records counts as none chosen yet, repeating the same
    // mode is accepted, and a different one fails.
    const auto setListing = [&](HistoryListing listing) {
        if (a.Listing != HistoryListing::Records && a.Listing != listing) {
            return false;
        }
        a.Listing = listing;
        return true;
    };
    // Unlike file options, an empty text is accepted here, so --name "" can be given (the help
    // says all-empty site texts remove the site).
    const auto takeText = [](const std::optional<std::string>& text,
                             std::optional<std::string>& to) {
        if (!text) {
            return false;
        }
        to = *text;
        return true;
    };
    for (std::size_t n = 1; n < args.size(); ++n) {
        std::string option = args[n];
        std::optional<std::string> value;
        // Only options starting with "--" are split at their first '='; "-o=x" stays whole and is
        // later reported as unknown. An inline value may be empty ("--port=").
        if (option.rfind("--", 0) == 0 && option.find('=') != std::string::npos) {
            value = option.substr(option.find('=') + 1);
            option.resize(option.find('='));
        }
        // An inline value wins; otherwise the next argument is consumed (advancing n) even if it
        // starts with '-', so "--port --verbose" takes "--verbose" as the port name. At the end of
        // the list there is none.
        const auto takeValue = [&]() -> std::optional<std::string> {
            if (value) {
                return value;
            }
            if (n + 1 < args.size()) {
                return args[++n];
            }
            return std::nullopt;
        };
        // Help anywhere after the command returns at once and ignores the arguments after it.
        if (option == "--help" || option == "-h") {
            return {Arguments{}, {}};
        }
        // The order of the branches matters: scan's --first, --last and --baud are tried before
        // the line options, so scan's --baud takes a list while other commands take one rate, and
        // history, which does not use the line, reaches its own --address branch below.
        if (rule->UsesLine && option == "--port") {
            const auto port = takeValue();
            if (!port || port->empty()) {
                return fail("после --port нужно имя порта");
            }
            a.Port = *port;
            havePort = true;
        } else if (scan && (option == "--first" || option == "--last")) {
            long long number = 0;
            // The address range is the one device::IsControllerAddress accepts; the message names
            // kFirstAddress..kLastAddress.
            if (!ParseNumber(takeValue(), number) || !device::IsControllerAddress(number)) {
                return fail("адрес " + option + " должен быть числом от " +
                            std::to_string(device::kFirstAddress) + " до " +
                            std::to_string(device::kLastAddress));
            }
            (option == "--first" ? a.First : a.Last) = int(number);
        } else if (scan && option == "--baud") {
            if (!ParseBaudList(takeValue(), a.Bauds)) {
                return fail("--baud: скорости через запятую, каждая от 300 до 921600");
            }
        } else if (rule->Command == TCommand::Conform && option == "--report") {
            const auto file = takeValue();
            if (!file || file->empty()) {
                return fail("после --report нужно имя файла");
            }
            a.Report = *file;
        } else if (rule->Command == TCommand::Conform && option == "--yes" && !value) {
            a.Yes = true;
        } else if (rule->Command == TCommand::Conform && option == "--speed-change" && !value) {
            a.SpeedChange = true;
        } else if (rule->Command == TCommand::Write && option == "--force" && !value) {
            a.Force = true;
        } else if (rule->UsesLine && option == "--timeout") {
            long long number = 0;
            // The limits kMinTimeoutMs..kMaxTimeoutMs apply the same to serial lines and TCP
            // gateways.
            if (!ParseNumber(takeValue(), number) || number < kMinTimeoutMs ||
                number > kMaxTimeoutMs) {
                return fail("--timeout: время ожидания ответа в миллисекундах, от " +
                            std::to_string(kMinTimeoutMs) + " до " + std::to_string(kMaxTimeoutMs));
            }
            a.TimeoutMs = int(number);
        } else if (rule->Command == TCommand::Write && option == "--backup") {
            const auto file = takeValue();
            if (!file || file->empty()) {
                return fail("после --backup нужно имя файла");
            }
            a.Backup = *file;
        } else if (rule->UsesLine && !scan && option == "--address") {
            long long number = 0;
            if (!ParseNumber(takeValue(), number) || !device::IsControllerAddress(number)) {
                return fail("сетевой адрес должен быть числом от " +
                            std::to_string(device::kFirstAddress) + " до " +
                            std::to_string(device::kLastAddress));
            }
            a.Address = int(number);
            haveAddress = true;
        } else if (rule->UsesLine && option == "--baud") {
            long long number = 0;
            if (!ParseNumber(takeValue(), number) || number < 300 || number > 921600) {
                return fail("скорость порта должна быть числом от 300 до 921600");
            }
            a.Baud = std::uint32_t(number);
        } else if (a.Command == TCommand::Current && option == "--watch") {
            long long number = 0;
            if (!ParseNumber(takeValue(), number) || number < 1 || number > kMaxWatchSeconds) {
                return fail("период --watch должен быть числом секунд от 1 до " +
                            std::to_string(kMaxWatchSeconds));
            }
            a.WatchSeconds = int(number);
        } else if (rule->UsesLine && option == "--verbose" && !value) {
            a.Verbose = true;
        } else if (rule->TakesOutput && (option == "-o" || option == "--output")) {
            const auto file = takeValue();
            if (!file || file->empty()) {
                return fail("после " + option + " нужно имя файла");
            }
            a.File = *file;
            haveOutput = true;
        } else if ((archive || history || snapshots) && option == "--store") {
            const auto file = takeValue();
            if (!file || file->empty()) {
                return fail("после --store нужно имя файла журнала");
            }
            a.StoreFile = *file;
        } else if ((archive || snapshots) && option == "--no-store" && !value) {
            a.Store = false;
        } else if (archive && option == "--since-last" && !value) {
            a.SinceLast = true;
        } else if (archive && option == "--max-days") {
            long long number = 0;
            // The limit kMaxCatchUpDays bounds how far back --since-last may read.
            if (!ParseNumber(takeValue(), number) || number < 1 || number > kMaxCatchUpDays) {
                return fail("--max-days: число дней от 1 до " + std::to_string(kMaxCatchUpDays));
            }
            a.MaxDays = int(number);
        } else if (history && option == "--serial") {
            long long number = 0;
            // The serial must fit in 32 bits, 0..0xFFFFFFFF.
            if (!ParseNumber(takeValue(), number) || number < 0 || number > 0xFFFFFFFFLL) {
                return fail("--serial: серийный номер прибора, целое число");
            }
            // --site followed by --serial is refused here; the opposite order is refused in the
            // --site branch, so both orders fail alike.
            if (a.Listing == HistoryListing::Site) {
                return fail("--site задаёт объект одного прибора и не сочетается с --serial, "
                            "--list, --conflicts, --check, --configs и --events");
            }
            a.Serial = std::uint32_t(number);
        } else if (history && option == "--site") {
            long long number = 0;
            if (!ParseNumber(takeValue(), number) || number < 0 || number > 0xFFFFFFFFLL) {
                return fail("--site: серийный номер прибора, целое число");
            }
            // --site also picks the Site listing, so it fails after another listing option or an
            // earlier --serial.
            if (!setListing(HistoryListing::Site) || a.Serial) {
                return fail("--site задаёт объект одного прибора и не сочетается с --serial, "
                            "--list, --conflicts, --check, --configs и --events");
            }
            a.Serial = std::uint32_t(number);
        } else if (history && option == "--name") {
            if (!takeText(takeValue(), a.SiteName)) {
                return fail("после --name нужно название объекта");
            }
        } else if (history && option == "--address") {
            if (!takeText(takeValue(), a.SiteAddress)) {
                return fail("после --address нужен адрес объекта");
            }
        } else if (history && option == "--org") {
            if (!takeText(takeValue(), a.SiteOrganisation)) {
                return fail("после --org нужна организация");
            }
        } else if (history &&
                   (option == "--list" || option == "--conflicts" || option == "--check" ||
                    option == "--configs" || option == "--events") &&
                   !value) {
            // Repeating the same listing option is accepted; two different ones fail.
            if (!setListing(listingOf(option))) {
                return fail("--list, --conflicts, --check, --configs, --events и --site не "
                            "сочетаются друг с другом");
            }
        } else if (rule->TakesRange && option == "--template") {
            const auto file = takeValue();
            if (!file || file->empty()) {
                return fail("после --template нужно имя файла шаблона (*.xltx)");
            }
            a.Template = *file;
        } else if (rule->TakesRange && (option == "--from" || option == "--to")) {
            const bool from = option == "--from";
            const std::optional<std::string> text = takeValue();
            // ParseDate writes into From or To directly; a repeated --from overwrites the earlier
            // day.
            switch (ParseDate(text, from ? a.From : a.To)) {
            case DateText::NotADate:
                return fail("после " + option + " нужна дата в виде ГГГГ-ММ-ДД");
            case DateText::NoSuchDay:
                // NoSuchDay is returned only for a present ten-character text, so dereferencing
                // `text` here is sound.
                return fail(option + " " + *text + ": такой даты нет в календаре");
            case DateText::Valid:
                break;
            }
            (from ? haveFrom : haveTo) = true;
        } else if (rule->TakesFile && !haveFile && (option.empty() || option[0] != '-')) {
            a.File = args[n];
            haveFile = true;
        } else if (diff && !haveOther && (option.empty() || option[0] != '-')) {
            a.OtherFile = args[n];
            haveOther = true;
        } else if (option.size() > 1 && option[0] == '-') {
            return fail("неизвестный параметр «" + args[n] + "» команды " +
                        std::string(rule->Name));
        } else {
            return fail("лишний аргумент «" + args[n] + "»");
        }
    }
    // diff is checked apart and returns here, so the port and address are required only when an
    // operand is the device.
    if (diff) {
        if (!haveFile || !haveOther) {
            return fail("diff сравнивает две настройки: нужны A и B");
        }
        const bool device = a.File == kDeviceOperand || a.OtherFile == kDeviceOperand;
        const bool stored = service::NamesSnapshot(a.File) || service::NamesSnapshot(a.OtherFile);
        // Each store: operand is parsed fully now, so a malformed reference fails before anything
        // is read.
        for (const std::string* operand : {&a.File, &a.OtherFile}) {
            std::string why;
            if (service::NamesSnapshot(*operand) &&
                !service::ParseSnapshotReference(*operand, &why)) {
                return fail(why);
            }
        }
        // A store: operand is read from the history, which --no-store turns off.
        if (stored && !a.Store) {
            return fail("store:… читается из журнала и не сочетается с --no-store");
        }
        if (device && !havePort) {
            return fail("для device не задан порт (--port)");
        }
        if (device && !haveAddress) {
            return fail("для device не задан сетевой адрес (--address)");
        }
        return {a, {}};
    }
    // With the defaults 1 and 239 this passes unless --first or --last moved one past the other.
    if (scan && a.First > a.Last) {
        return fail("--first больше --last");
    }
    if (rule->UsesLine && !havePort) {
        return fail("не задан порт (--port)");
    }
    if (rule->UsesLine && !scan && !haveAddress) {
        return fail("не задан сетевой адрес (--address)");
    }
    if (rule->NeedsOutput && !haveOutput) {
        return fail("не задан файл для сохранения (-o)");
    }
    if (rule->TakesFile && !haveFile) {
        return fail("не задан файл конфигурации");
    }
    // --no-store turns the history off, so options that need it (--since-last, an explicit
    // --store) conflict with it.
    if ((archive || snapshots) && !a.Store && (a.SinceLast || !a.StoreFile.empty())) {
        return fail(std::string(a.SinceLast ? "--since-last" : "--store") +
                    " работает с журналом и не сочетается с --no-store");
    }
    // --max-days only limits how far --since-last reaches back.
    if (a.MaxDays && !a.SinceLast) {
        return fail("--max-days задаётся только вместе с --since-last");
    }
    // --since-last works out its own range, so it returns here before the --from/--to checks.
    if (archive && a.SinceLast) {
        if (haveFrom || haveTo) {
            return fail("--since-last читает с последнего часа в журнале: --from и --to не нужны");
        }
        return {a, {}};
    }
    const bool siteOptions = a.SiteName || a.SiteAddress || a.SiteOrganisation;
    // Site edits one controller's record and returns early, since the date and file options mean
    // nothing for it.
    if (history && a.Listing == HistoryListing::Site) {
        if (!a.SiteName) {
            return fail("--site: не задано название объекта (--name)");
        }
        if (haveFrom || haveTo || haveOutput || !a.Template.empty()) {
            return fail("--site не сочетается с --from, --to, -o и --template");
        }
        return {a, {}};
    }
    // Without --site the site texts have nothing to apply to.
    if (history && siteOptions) {
        return fail("--name, --address и --org задают объект прибора вместе с --site");
    }
    if (history && a.Listing == HistoryListing::Configs) {
        if (!a.Serial) {
            return fail("--configs: не задан серийный номер прибора (--serial)");
        }
        if (haveFrom || haveTo || haveOutput || !a.Template.empty()) {
            return fail("--configs не сочетается с --from, --to, -o и --template");
        }
        return {a, {}};
    }
    if (history && a.Listing == HistoryListing::Events && (haveOutput || !a.Template.empty())) {
        return fail("--events не сочетается с -o и --template");
    }
    // What remains here is Controllers, Conflicts or Check (Site and Configs returned above); none
    // takes a range or file.
    if (history && a.Listing != HistoryListing::Records && a.Listing != HistoryListing::Events) {
        const std::string option = a.Listing == HistoryListing::Controllers ? "--list"
                                   : a.Listing == HistoryListing::Conflicts ? "--conflicts"
                                                                            : "--check";
        if (haveFrom || haveTo || haveOutput || !a.Template.empty()) {
            return fail(option + " не сочетается с --from, --to, -o и --template");
        }
        if (a.Listing == HistoryListing::Controllers && a.Serial) {
            return fail("--list перечисляет все приборы: --serial не нужен");
        }
        if (a.Listing == HistoryListing::Check && a.Serial) {
            return fail("--check проверяет весь журнал: --serial не нужен");
        }
        return {a, {}};
    }
    // The record listing and --events show one controller, so both need --serial.
    if (history && !a.Serial) {
        return fail("не задан серийный номер прибора (--serial); --list перечисляет приборы "
                    "журнала");
    }
    // Archive and history (records and events) need both days; the message names whichever is
    // missing.
    if (rule->TakesRange) {
        if (!haveFrom || !haveTo) {
            return fail(haveFrom ? "не задан последний день (--to)"
                                 : "не задан первый день (--from)");
        }
        // service::CheckArchiveRange classifies the pair; only the controller read is bound to
        // eight days.
        switch (service::CheckArchiveRange(a.From, a.To)) {
        case service::ArchiveRangeError::EndBeforeStart:
            return fail("последний день (--to) раньше первого (--from)");
        case service::ArchiveRangeError::MoreThanEightDays:
            // The history holds any range; the controller is read eight days at most.
            if (archive) {
                return fail("период длиннее восьми календарных дней: --to может быть не позже "
                            "чем через 7 дней после --from");
            }
            break;
        case service::ArchiveRangeError::None:
            break;
        }
    }
    return {a, {}};
}

} // namespace kt41::cli
