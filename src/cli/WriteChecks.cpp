/*
 * Builds the texts kt41ctl write uses about a configuration file: what an incomplete file lacks,
 * what --force fills in for one element, and the refusal or warning for each write-target verdict.
 * Nothing is printed here; the texts come from the report or the verdict alone. Fits gives an
 * empty string from both verdict functions.
 */
#include "WriteChecks.h"

#include "catalogue/ModelTexts.h"
#include "config_file/ConfigFile.h"
#include "service/WriteTarget.h"

namespace kt41::cli {

namespace {

using Verdict = service::WriteTarget::Verdict;

// "от контроллера № 04242, а подключён контроллер № 00777"
std::string BothSerials(const service::WriteTarget& target) {
    // A controller serial number that was not read shows as 0 through value_or.
    return "контроллера № " + catalogue::SerialNumberText(target.ModelSerial) +
           ", а подключён контроллер № " +
           catalogue::SerialNumberText(target.ControllerSerial.value_or(0));
}

std::string BlankText(const service::WriteTarget& target) {
    return "пустая настройка (все параметры 0, от " + BothSerials(target) + ")";
}

} // namespace

std::string IncompleteFileText(const config_file::LoadReport& report) {
    // The first keys of each element are named; a missing element by its name.
    constexpr std::size_t kKeysNamed = 3;
    std::string elements;
    std::string keys;
    // Elements missing whole and elements missing only some keys go into two separate comma lists,
    // each in the report's order; each keys entry names at most kKeysNamed keys.
    for (const config_file::MissingKeys& missing : report.Incomplete) {
        const std::string title = config_file::SectionTitle(missing.Element);
        if (missing.WholeElement) {
            elements += (elements.empty() ? "" : ", ") + title;
        } else {
            keys += (keys.empty() ? "" : ", ") + title + " (" +
                    config_file::MissingKeysText(missing, kKeysNamed) + ")";
        }
    }
    // Either part may be empty: a report with only missing keys gives "нет ключей: …" with no
    // leading separator, and a complete report gives an empty string.
    std::string text = elements.empty() ? "" : "нет настройки: " + elements;
    if (!keys.empty()) {
        text += (text.empty() ? "" : "; ") + std::string("нет ключей: ") + keys;
    }
    return text;
}

std::string FilledKeysLine(const config_file::MissingKeys& missing) {
    const std::string title = "«" + config_file::SectionTitle(missing.Element) + "»";
    // A whole missing element and an element missing some keys get different wording, but both end
    // with the values FilledKeysText lists.
    return (missing.WholeElement ? "в файле нет настройки " + title
                                 : "в настройке " + title + " файла нет ключей") +
           ", записывается: " + config_file::FilledKeysText(missing);
}

// Each verdict other than Fits gives a sentence naming the quoted file and what --force does;
// Fits, and any value outside the four cases, falls through to an empty string.
std::string WriteTargetRefusal(const service::WriteTarget& target, const std::string& file) {
    const std::string quoted = "«" + file + "»";
    switch (target.Is) {
    case Verdict::Fits:
        break;
    case Verdict::OtherController:
        return "настройка в файле " + quoted + " от " + BothSerials(target) +
               "; запись не выполнена (--force записывает всё же)";
    case Verdict::Blank:
        return "в файле " + quoted + " " + BlankText(target) +
               "; запись не выполнена (--force записывает всё же)";
    case Verdict::IdentityNotRead:
        return "заводской номер контроллера не прочитан, и нельзя проверить, для него ли файл " +
               quoted + "; запись не выполнена (--force записывает без проверки)";
    }
    return {};
}

// Covers the same verdicts as the refusal, but is worded for a write that goes ahead under --force
// and does not name the file.
std::string WriteTargetWarning(const service::WriteTarget& target) {
    switch (target.Is) {
    case Verdict::Fits:
        break;
    case Verdict::OtherController:
        return "предупреждение: настройка в файле от " + BothSerials(target) +
               "; настройка записывается";
    case Verdict::Blank:
        return "предупреждение: в файле " + BlankText(target) + "; настройка записывается";
    case Verdict::IdentityNotRead:
        return "предупреждение: заводской номер контроллера не прочитан; настройка "
               "записывается без проверки";
    }
    return {};
}

} // namespace kt41::cli
