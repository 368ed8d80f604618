/*
 * Turns kt41-sim's arguments into a SimCommandLine and supplies the help text. ParseSimCommandLine
 * walks the arguments once. An option that takes a value consumes the next argument whatever it
 * is, numbers must be whole and inside a range, and the first error stops the parse with a Russian
 * message in *error. Most options may repeat with the last one winning, while --also and --fault
 * accumulate. After the walk it demands one transport unless help was asked for, and refuses fault
 * kinds that need a transaction number when the line is RTU.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>

namespace kt41::sim {

namespace {

// from_chars takes the whole string or nothing: "12a" stops early and "" sets an error, so both
// give nullopt, as do leading spaces and a '+' sign. A leading '-' parses, so "-1" fails only
// through the range check, which is inclusive at both ends.
std::optional<long> Number(const std::string& text, long low, long high) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// A decimal number with a point or a comma, within [low, high].
std::optional<double> Decimal(std::string text, double low, double high) {
    // The text is taken by value so the comma can be replaced in a copy: "92,16" becomes "92.16".
    // "1,2,3" becomes "1.2.3", and parsing stops at the second point, so it is rejected.
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The negated form also rejects NaN, which from_chars accepts as "nan" and which fails every
    // comparison. "inf" parses too but lies outside every range used here.
    if (ec != std::errc() || end != text.data() + text.size() || !(value >= low && value <= high)) {
        return std::nullopt;
    }
    return value;
}

// The same message for every second transport option, whichever order they come in.
const std::string kOneTransport = "укажите только одно из --pty, --tcp, --device";

} // namespace

std::optional<SimCommandLine> ParseSimCommandLine(const std::vector<std::string>& args,
                                                  std::string* error) {
    SimCommandLine cl;
    // Each failure goes through here, so error must point to a string whenever the arguments can
    // be invalid; on success *error is left as it was.
    auto fail = [&](const std::string& reason) -> std::optional<SimCommandLine> {
        *error = reason;
        return std::nullopt;
    };
    // Records only the first transport. A second one fails even when it repeats the first, as in
    // "--pty --pty".
    auto transport = [&](SimCommandLine::Transport t) {
        if (cl.Mode != SimCommandLine::Transport::None) {
            return false;
        }
        cl.Mode = t;
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value so the loop skips it next time round. It returns nullptr when the
        // option is the last argument. The value is taken even if it looks like an option: "--tcp
        // --pty" reads "--pty" as the port and fails there.
        auto value = [&]() -> const std::string* {
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        // A missing value and a bad value both give nullopt, so each option has one message for
        // both.
        auto number = [&](long low, long high) -> std::optional<long> {
            const std::string* v = value();
            return v != nullptr ? Number(*v, low, high) : std::nullopt;
        };
        if (a == "--help" || a == "-h") {
            cl.Help = true;
        } else if (a == "--pty") {
            if (!transport(SimCommandLine::Transport::Pty)) {
                return fail(kOneTransport);
            }
        } else if (a == "--tcp") {
            // The port is checked before the transport is recorded, so "--pty --tcp x" reports the
            // port message, not the transport one.
            const auto port = number(0, 65535);
            if (!port) {
                return fail("после --tcp нужен номер порта 0..65535");
            }
            if (!transport(SimCommandLine::Transport::Tcp)) {
                return fail(kOneTransport);
            }
            // The range check above makes the narrowing to 16 bits lossless; port 0 is accepted
            // and stored as 0.
            cl.TcpPort = std::uint16_t(*port);
        } else if (a == "--device") {
            const std::string* path = value();
            if (path == nullptr) {
                return fail("после --device нужен путь к устройству");
            }
            if (!transport(SimCommandLine::Transport::Device)) {
                return fail(kOneTransport);
            }
            cl.DevicePath = *path;
        } else if (a == "--baud") {
            const auto baud = number(9600, 19200);
            // The range only keeps the number within the two speeds; 14400 passes it and is then
            // refused, so only the two ends are accepted.
            if (!baud || (*baud != 9600 && *baud != 19200)) {
                return fail("после --baud нужна скорость 9600 или 19200");
            }
            cl.Baud = std::uint32_t(*baud);
        } else if (a == "--wire-time") {
            cl.WireTime = true;
        } else if (a == "--reply-delay") {
            // The value is fetched here, not through number(), because "max" has to be recognised
            // before any parsing.
            const std::string* v = value();
            if (v != nullptr && *v == "max") {
                // One hour is beyond any delay a line allows. The controller clamps it to the
                // longest delay of the speed in force, 260.4 ms at 9600 bit/s, so "max" follows
                // speed changes.
                cl.ReplyDelay = std::chrono::hours(1); // held to the longest the line allows
                // i already points at "max", so continuing skips the number parse without
                // consuming another argument.
                continue;
            }
            // 260 is the longest at 9600 bit/s. At 19200 the same number is still clamped, to 255
            // ms, by the controller.
            const auto ms = v != nullptr ? Number(*v, 0, kMaxReplyDelayMs) : std::nullopt;
            if (!ms) {
                return fail("после --reply-delay нужно время в миллисекундах 0.." +
                            std::to_string(kMaxReplyDelayMs) + " или max");
            }
            // Milliseconds convert implicitly into the field's microseconds; 200 becomes 200000.
            cl.ReplyDelay = std::chrono::milliseconds(*ms);
        } else if (a == "--address") {
            // Unit 0 is left out: it is the broadcast address, which Controller::Handle never
            // answers.
            const auto address = number(1, 247);
            if (!address) {
                return fail("после --address нужен адрес 1..247");
            }
            cl.Address = std::uint8_t(*address);
        } else if (a == "--also") {
            // Each --also adds one more unit. Repeats and a unit equal to --address are not
            // checked here.
            const auto unit = number(1, 247);
            if (!unit) {
                return fail("после --also нужен адрес 1..247");
            }
            // Order is kept; the help text gives the k-th of these a serial number of the first
            // plus k.
            cl.MoreUnits.push_back(std::uint8_t(*unit));
        } else if (a == "--serial") {
            const auto serial = number(0, 65535);
            if (!serial) {
                return fail("после --serial нужен номер 0..65535");
            }
            cl.SerialNumber = std::uint16_t(*serial);
        } else if (a == "--archive-days") {
            // 0 is accepted, i.e. an archive with no days before the current hour.
            const auto days = number(0, 3650);
            if (!days) {
                return fail("после --archive-days нужно число дней 0..3650");
            }
            cl.ArchiveDays = int(*days);
        } else if (a == "--resistance" || a == "--current") {
            // Both options share one value fetch and one parse and differ only in range, message
            // and the field they fill. The conditional on the left of the assignment below picks
            // the field as an lvalue.
            const bool resistance = a == "--resistance";
            const std::string* v = value();
            // Resistance is checked against 10..400 ohms and current against 0..25 mA, both
            // inclusive, with a point or a comma allowed.
            const auto source =
                v != nullptr ? (resistance ? Decimal(*v, 10.0, 400.0) : Decimal(*v, 0.0, 25.0))
                             : std::nullopt;
            if (!source) {
                return fail(resistance ? "после --resistance нужно сопротивление 10..400 Ом, "
                                         "например 92,16"
                                       : "после --current нужен ток 0..25 мА, например 4");
            }
            (resistance ? cl.Resistance : cl.Current) = *source;
        } else if (a == "--hold") {
            cl.Hold = true;
        } else if (a == "--clock-lost") {
            cl.ClockLost = true;
        } else if (a == "--verbose" || a == "-v") {
            cl.Verbose = true;
        } else if (a == "--fault") {
            // The description is one argument holding the kind and its comma-separated settings;
            // ParseFault explains a refusal in why.
            const std::string* description = value();
            if (description == nullptr) {
                return fail("после --fault нужно описание неисправности");
            }
            std::string why;
            const auto fault = ParseFault(*description, &why);
            if (!fault) {
                // The message repeats the whole description so the user sees which of several
                // --fault options was refused.
                return fail("--fault " + *description + ": " + why);
            }
            // Faults are kept in the order given; the help text says the rules are tried in that
            // order.
            cl.Faults.push_back(*fault);
        } else {
            return fail("неизвестный параметр " + a);
        }
    }
    // --help alone needs no transport, but every other argument is still parsed, so "--help --baud
    // 1" fails.
    if (!cl.Help && cl.Mode == SimCommandLine::Transport::None) {
        return fail("укажите одно из --pty, --tcp ПОРТ, --device ПУТЬ");
    }
    // This check runs after the walk because the transport may follow the fault: "--fault next-id
    // --pty" is refused just as "--pty --fault next-id" is.
    if (cl.Mode == SimCommandLine::Transport::Pty || cl.Mode == SimCommandLine::Transport::Device) {
        for (const Fault& f : cl.Faults) {
            // TcpOnly singles out kinds that rely on the transaction number of a TCP frame; an RTU
            // frame has none to change.
            if (TcpOnly(f.Kind)) {
                return fail("--fault " + std::string(FaultKindName(f.Kind)) +
                            " требует --tcp: в кадрах RTU нет номера транзакции");
            }
        }
    }
    return cl;
}

std::string SimHelpText() {
    // A raw string literal, so the lines go out exactly as laid out, including the final newline,
    // with no escaping of quotes or backslashes.
    return R"(Использование: kt41-sim (--pty | --tcp ПОРТ | --device ПУТЬ) [параметры]

Изображает контроллер отопления KT-41 на линии Modbus, чтобы программу
конфигурации можно было опробовать и проверить без прибора. Контроллер
построен по описанию docs/protocol.md и только по нему: он хранит все блоки
настройки, показывает текущие значения с событиями, ведёт часовой архив за
последние недели (с несколькими пропусками), идут его часы, он следует ручному
управлению и меняет скорость своей линии, когда её записывают. Работает, пока
его не прервут (Ctrl+C).

Линия (ровно одно из):
  --pty              Modbus RTU на новом псевдотерминале. Путь к нему
                     печатается первой строкой; это имя порта для программы.
                     Контроллер отвечает, только если клиент выставил на
                     линии его скорость.
  --tcp ПОРТ         шлюз Modbus TCP на 127.0.0.1:ПОРТ (0 - любой свободный).
                     Печатает имя порта tcp://127.0.0.1:ПОРТ. Последовательная
                     сторона шлюза остаётся на скорости, с которой контроллер
                     начал; на адрес, где никто не отвечает, шлюз отвечает
                     исключением 0x0B.
  --device ПУТЬ      Modbus RTU на последовательном устройстве, например на
                     конце нуль-модемного кабеля или пары псевдотерминалов
                     socat; 8N1 на скорости контроллера.

Контроллер:
  --address N        сетевой адрес 1..247, по умолчанию 1; на адрес 1
                     отвечает только контроллер с адресом 1
  --also N           ещё один контроллер на той же линии с адресом N
                     (можно повторять): многоточечная линия, например
                     --address 1 --also 5 --also 17. Каждый отвечает только на
                     свой адрес; у k-го серийный номер первого плюс k и своя
                     настройка. Неисправности и --verbose относятся к первому.
  --serial N         серийный номер 0..65535, по умолчанию 12345
  --archive-days N   дней часового архива до текущего часа, по умолчанию 40
  --clock-lost       часы потеряли время, пока не было питания: идут с
                     01.01.2000 00:00:00, и событие «ошибка часов» держится,
                     пока часы не установят

Скорость и время ответа:
  --baud СКОРОСТЬ    скорость линии при запуске, 9600 или 19200 (по умолчанию
                     9600); от неё слово MBS_speed. Когда MBS_speed
                     записывают, контроллер отвечает ещё на старой скорости и
                     переходит на новую, когда линия молчит 2 с.
  --wire-time        с --pty и --tcp: кадры идут столько, сколько на линии с
                     этой скоростью (10 бит на символ, 3,5 символа между
                     кадрами); без него ответы уходят сразу
  --reply-delay МС   отвечать через МС миллисекунд после последнего байта
                     запроса (пауза между кадрами входит), 0..260; max -
                     самая долгая задержка, которую допускает линия: 250 мс и
                     10 символов (260 мс при 9600, 255 мс при 19200 бит/с)

Калибровка (образцовые источники инженера):
  --resistance ОМ    сопротивление ОМ на входах термометров, например 92,16:
                     код АЦП температуры сходится к его коду (линейно: 18250
                     при 92,16 и 28950 при 146,07 Ом; 88 Ом и меньше дают код
                     ниже 17500 - неисправный канал)
  --current МА       ток МА миллиампер на входах 4-20 мА: код АЦП давления
                     сходится к его коду (6000 при 4 мА, 30000 при 20 мА)
                     Каждое чтение приближает код на четыре пятых оставшегося
                     пути к коду источника, с шумом в несколько единиц.
                     Записанный блок калибровки хранится и читается обратно.

Прочее на линии:
  --hold             занять порт, чтобы клиенты видели его занятым:
                     псевдотерминал заблокирован, как будто его открыла другая
                     программа; соединения TCP отвергаются

Неисправности (можно повторять; правила проверяются по порядку):
  --fault ВИД[,fc=N][,first=РЕГ][,quantity=N][,skip=N][,count=N][,code=N]
             [,delay=МС][,gap=МС][,word=N][,bit=N][,after=N][,pause=МС]
             [,bytes=N]
      ВИД     no-answer     не отвечать на запрос (запись не выполняется)
              bad-crc       испортить CRC ответа (по TCP - его заголовок)
              truncated     послать только первую половину ответа
              exception     ответить исключением (запись не выполняется)
              late-reply    ответить позже на delay
              wrong-unit    ответить верно, но от следующего адреса
              wrong-length  ответить на один регистр больше
              drip          посылать ответ по байту, с паузой перед каждым
                            (медленный шлюз)
              answer-twice  послать ответ дважды
              swapped-bytes ответить на чтение, переставив два байта в каждом
                            регистре (порядок байтов перепутан)
              bit-lost      записать, но без бита bit слова word записи
                            (бит не сохраняется)
              valve-runs-on команда привода клапана запускает привод без
                            конца: он не останавливается по истечении времени
                            удержания, только по команде "стоп" или при выходе
                            из ручного режима
              pause         один раз остановиться внутри ответа: после его
                            байта after на pause; ответ начинается на столько
                            же раньше, так что допустимая пауза укладывается в
                            самую долгую задержку ответа
              noise         после ответа послать без паузы bytes байтов,
                            не образующих кадра (помехи на линии)
              repeat-previous
                            выполнить запрос, но послать вместо его ответа
                            предыдущий ответ соединения, с его номером
                            транзакции (шлюз с несвежим буфером); только --tcp
              next-id       ответить со следующим номером транзакции; только
                            --tcp
              (В кадрах RTU нет номера транзакции, поэтому два последних вида
              с --pty и --device не принимаются.)
      Какие запросы: по функции и регистрам, любое можно не указывать.
      fc=N    код функции: 3 чтение, 16 запись, 23 чтение с записью
      first=РЕГ
              первый регистр запроса (у функции 23 - чтения или записи),
              десятичный или 0x...
      quantity=N
              число регистров запроса
              Например: подключение - fc=3,first=0x0100,quantity=4; чтение
              контура 1 - fc=3,first=0x0300; архив - fc=23. Без них - любой
              запрос.
      skip=N  первые N подходящих запросов обработать как обычно; по
              умолчанию 0
      count=N испортить следующие N подходящих запросов; по умолчанию 1,
              0 - все. Драйвер программы повторяет запрос один раз после
              потерянного или испорченного ответа (не после исключения),
              поэтому count=2 проваливает один вызов.
      code=N  код исключения для exception; по умолчанию 4 (отказ прибора)
      delay=МС
              задержка для late-reply, мс; по умолчанию 1500
      gap=МС  пауза перед каждым байтом для drip, мс; по умолчанию 150
      word=N  для bit-lost: слово записи, считая от её первого регистра (0 -
              первое); по умолчанию 0
      bit=N   для bit-lost: бит 0..15; по умолчанию 0
      after=N для pause: сколько байтов ответа уходит до паузы (считая адрес);
              по умолчанию 1
      pause=МС
              для pause: её длина, мс, можно с дробью (60.4); max (по
              умолчанию) - самая долгая пауза, которую допускает линия:
              50 мс и 10 символов (60,4 мс при 9600, 55,2 мс при 19200 бит/с)
      bytes=N число байтов помех для noise; по умолчанию 32

Другое:
  --verbose, -v      печатать каждый запрос в стандартный поток ошибок
  --help, -h         эта справка
  --version          номер версии

Примеры:
  kt41-sim --tcp 1502
      затем подключите программу к порту tcp://127.0.0.1:1502, адрес 1
  kt41-sim --pty --wire-time --reply-delay 200
      ответы через 200 мс, как советует docs/protocol.md
  kt41-sim --pty --address 1 --also 5 --also 17
      линия с тремя контроллерами для поиска приборов
  kt41-sim --tcp 1502 --resistance 92.16 --current 4
      подключены первые точки обеих калибровок
  kt41-sim --tcp 1502 --fault no-answer,fc=3,first=0x0100,quantity=4,count=2
      первая попытка подключения остаётся без ответа - и на запрос, и на
      повтор драйвера - и не удаётся; вторая удаётся
  kt41-sim --pty --fault bad-crc,fc=3,first=0x0300,skip=1
      второе чтение блока контура 1 приходит с неверной CRC
  kt41-sim --tcp 1502 --fault repeat-previous,fc=3,first=0x0710
      на чтение входов 4-20 мА приходит ответ на предыдущий запрос
  kt41-sim --tcp 1502 --fault drip,count=0
      каждый ответ приходит по байту, один байт в 150 мс
  kt41-sim --pty --wire-time --reply-delay max --fault pause,after=5
      первый ответ с самой долгой задержкой и самой долгой паузой после
      пятого байта, которые допускает линия
  kt41-sim --tcp 1502 --fault swapped-bytes,fc=3,first=0x0300,count=0
      контур 1 читается с перепутанным порядком байтов
  kt41-sim --tcp 1502 --fault bit-lost,fc=16,first=0x0300,word=69,bit=5
      первая запись контура 1 теряет бит «основной насос» (w69, бит 5)
  kt41-sim --pty --fault valve-runs-on,fc=16,first=0x0A10,quantity=10
      привод, запущенный первой командой клапана, не останавливается сам
)";
}

} // namespace kt41::sim
