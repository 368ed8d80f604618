// kt41ctl conform: the conformance check of a controller's firmware.
#include "CommandSession.h"
#include "InterruptFlag.h"
#include "Kt41Ctl.h"

#include "catalogue/ModelTexts.h"
#include "conform/ConformanceCheck.h"
#include "conform/Report.h"
#include "files/ReplaceFile.h"
#include "files/Utf8Path.h"
#include "version/Version.h"

#include <ctime>
#include <string>

namespace kt41::cli {

namespace {

// The minute-precision text "YYYY-MM-DD HH:MM" of the local time fits well inside the 32-byte
// buffer; localtime_r fills a local std::tm instead of a shared one.
std::string LocalTimeText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// "да", "д", "yes", "y", whatever the case of a Latin letter.
bool IsYes(std::string answer) {
    // Trailing spaces and a carriage return are dropped, so an answer typed on a line that ends in
    // CR LF still matches; leading spaces are kept and make the answer a no.
    while (!answer.empty() && (answer.back() == ' ' || answer.back() == '\r')) {
        answer.pop_back();
    }
    // Only ASCII letters are lowered; Cyrillic letters are multibyte and pass unchanged, which is
    // why "да" and "Да" are both listed and "ДА" is not accepted.
    for (char& c : answer) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return answer == "да" || answer == "Да" || answer == "д" || answer == "yes" || answer == "y";
}

} // namespace

// The steps run in a fixed order: connect, check raw line access, read the identity, ask for
// confirmation, save a backup, run the check, report the restore, write the HTML page. The
// controller is first changed by the check itself, so every failure before it leaves the
// controller as it was.
int Kt41Ctl::CheckConformance(const Arguments& a) {
    CommandSession session(driver_, a, err_);
    if (!session.Connect(a.Address)) {
        return FailNoAnswer(a);
    }
    // Without a RawLineOf factory there is no way to drive the line directly, so the check stops
    // before touching the controller.
    if (!RawLineOf) {
        return Fail("проверка соответствия недоступна: нет доступа к линии");
    }
    // The identity gives the serial for the prompt and the serial, version and model for the
    // report heading.
    const auto identity = session.ReadControllerIdentity();
    if (!identity) {
        return FailExchange("не удалось прочитать паспорт контроллера");
    }
    const std::string serial = catalogue::SerialNumberText(identity->SerialNumber);
    const std::string where = "адрес " + std::to_string(a.Address) + ", порт «" + a.Port + "»";
    // With --yes nothing is asked. Otherwise the answer is read from Input, and no Input, end of
    // input or any answer other than a yes cancels the check.
    if (!a.Yes) {
        err_ << "kt41ctl conform проверяет контроллер № " << serial << " (" << where
             << "): пишет в него пробную настройку, включает ручное управление насосами, "
                "выходами и клапанами, ставит часы, пишет регистры общего назначения (и "
                "широковещательно регистры 32 и 33 всех контроллеров на линии)"
             << (a.SpeedChange ? ", меняет скорость линии" : "")
             << "; затем всё возвращает. На время проверки контроллер не управляет установкой "
                "по своей настройке. Продолжить? (да/нет): "
             << std::flush;
        std::string answer;
        if (Input == nullptr || !std::getline(*Input, answer) || !IsYes(answer)) {
            return Fail("проверка отменена: контроллер не изменён");
        }
    }
    const std::time_t started = std::time(nullptr);
    const service::BackupOutcome backup = session.BackUp({{}, "."}, started);
    if (!backup.Saved) {
        // When the configuration could not be read, the reason is the last exchange's failure;
        // when it was read but not saved, the backup says why.
        const std::string why = backup.Read ? backup.Why : ExchangeFailure();
        return Fail("резервная копия настройки контроллера не сохранена" +
                    (backup.Path.empty() ? std::string() : " в «" + backup.Path + "»") +
                    (why.empty() ? std::string() : ": " + why) +
                    "; проверка не выполнена, контроллер не изменён");
    }
    err_ << "kt41ctl: резервная копия настройки контроллера: «" << backup.Path << "»\n";

    // The raw line is made over the session's port, which the connection above already opened at
    // --baud.
    const std::unique_ptr<conform::RawLine> line = RawLineOf(session.Port());
    conform::CheckOptions options;
    options.SpeedChange = a.SpeedChange;
    conform::ConformanceCheck check(*line, std::uint8_t(a.Address), options);
    // The check asks the flag through Interrupted whether Ctrl+C was pressed.
    const InterruptFlag interrupt;
    // Each rule's line is flushed as soon as it is known, so a long check shows its progress.
    check.OnResult = [this](const conform::RuleResult& r) {
        out_ << conform::ResultLine(r) << '\n' << std::flush;
    };
    check.Interrupted = [&interrupt] { return interrupt.Raised(); };
    const conform::CheckOutcome outcome = check.Run();
    out_ << conform::TotalLine(conform::CountOf(outcome.Results)) << '\n';

    // Passing gives the OK status and failing gives the failure status; an interruption overrides
    // either. A line error is reported but does not change the status.
    int status = outcome.Passed() ? kExitOk : kExitFailure;
    if (outcome.Interrupted) {
        Fail("проверка прервана (Ctrl+C)");
        status = kExitInterrupted;
    }
    if (outcome.LineError) {
        PortFailure(*outcome.LineError);
    }
    // The restore outcome is printed in every case, after an interruption or a line error too;
    // anything left unrestored adds the exact write command that puts the backup back.
    const std::string restore = conform::RestoreText(outcome, backup.Path);
    err_ << "kt41ctl: " << restore << '\n';
    if (!outcome.NotRestored.empty()) {
        err_ << "kt41ctl: ВНИМАНИЕ: восстановите настройку из резервной копии: kt41ctl write "
                "--port "
             << a.Port << " --address " << a.Address << " \"" << backup.Path << "\"\n";
    }

    if (!a.Report.empty()) {
        conform::ReportHeading heading;
        heading.Controller = "№ " + serial + ", версия " +
                             catalogue::FirmwareVersionText(identity->Version) + ", модель " +
                             std::to_string(identity->Model);
        heading.Line = where + ", " + std::to_string(a.Baud) + " бит/с";
        heading.When = LocalTimeText(started);
        heading.Program = "kt41ctl " + version::Text();
        heading.Backup = backup.Path;
        std::string why;
        if (!files::ReplaceFile(files::PathFromUtf8(a.Report),
                                conform::ReportPage(heading, outcome), &why)) {
            Fail("отчёт не сохранён в «" + a.Report + "»: " + why);
            // A report that cannot be saved turns an OK status into a failure but keeps an
            // interrupted or failed status as it is.
            status = status == kExitOk ? kExitFailure : status;
        }
    }
    return status;
}

} // namespace kt41::cli
