/*
 * Builds the HTML page that reports a conformance check, and the sentence that says whether the
 * controller was put back. ReportPage writes the heading, then one table row for each rule result
 * with its verdict styled by class, then the totals, warnings for an interrupted check or a line
 * failure, the restore text from RestoreText, the backup, and the final verdict. Every piece of
 * text from the heading and the results goes through Escaped before it enters the markup.
 */
#include "Report.h"

namespace kt41::conform {

namespace {

// Escapes the four characters that matter in element text and double-quoted attribute values;
// other bytes, UTF-8 included, pass through unchanged.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Skipped, or any value outside the enum, falls through to the text for a skipped rule.
const char* VerdictText(Verdict v) {
    switch (v) {
    case Verdict::Holds:
        return "ok";
    case Verdict::Fails:
        return "НЕ СООТВЕТСТВУЕТ";
    case Verdict::Skipped:
        break;
    }
    return "пропущено";
}

const char* VerdictClass(Verdict v) {
    switch (v) {
    case Verdict::Holds:
        return "ok";
    case Verdict::Fails:
        return "fails";
    case Verdict::Skipped:
        break;
    }
    return "skipped";
}

} // namespace

// Covers three cases: nothing was read before the check, everything came back, or a list of blocks
// that did not, with the backup named.
std::string RestoreText(const CheckOutcome& outcome, const std::string& backup) {
    if (!outcome.Taken) {
        return "Контроллер не изменён: перед проверкой не прочитано " + outcome.NotTaken + ".";
    }
    if (outcome.NotRestored.empty()) {
        return "Контроллер возвращён в прежнее состояние: настройка, ручное управление (все "
               "контуры в автоматическом режиме), регистры общего назначения и часы.";
    }
    std::string text = "ВНИМАНИЕ: КОНТРОЛЛЕР НЕ ВОССТАНОВЛЕН:";
    for (const std::string& what : outcome.NotRestored) {
        text += " " + what + ";";
    }
    // The backup is quoted as given, even when it is empty.
    return text + " резервная копия его настройки: «" + backup + "».";
}

std::string ReportPage(const ReportHeading& h, const CheckOutcome& outcome) {
    std::string page = "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>Проверка соответствия контроллера KT-41</title>\n<style>\n"
                       "body { font-family: sans-serif; margin: 2em; }\n"
                       "table { border-collapse: collapse; }\n"
                       "th, td { border: 1px solid #999; padding: 0.3em 0.6em; text-align: left; "
                       "vertical-align: top; }\n"
                       "td.ok { color: #060; } td.fails { color: #b00; font-weight: bold; } "
                       "td.skipped { color: #666; }\n"
                       ".warning { color: #b00; font-weight: bold; }\n</style>\n</head>\n<body>\n"
                       "<h1>Проверка соответствия контроллера KT-41 описанию "
                       "docs/protocol.md</h1>\n<p>Контроллер " +
                       Escaped(h.Controller) + "<br>\n" + Escaped(h.Line) + "<br>\nПроверено " +
                       Escaped(h.When) + " программой " + Escaped(h.Program) +
                       "</p>\n<table>\n<tr><th>Раздел docs/protocol.md</th>"
                       "<th>Правило</th><th>Итог</th></tr>\n";
    for (const RuleResult& r : outcome.Results) {
        // The note, if any, follows the verdict after a colon; both are escaped together below.
        const std::string verdict =
            VerdictText(r.Outcome) + (r.Note.empty() ? std::string() : ": " + r.Note);
        page += "<tr><td>" + Escaped(r.Section) + "</td><td>" + Escaped(r.Rule) +
                "</td><td class=\"" + VerdictClass(r.Outcome) + "\">" + Escaped(verdict) +
                "</td></tr>\n";
    }
    // The totals line is built from the counts of all results.
    page += "</table>\n<p>" + Escaped(TotalLine(CountOf(outcome.Results))) + "</p>\n";
    if (outcome.Interrupted) {
        page += "<p class=\"warning\">Проверка прервана.</p>\n";
    }
    if (outcome.LineError) {
        page +=
            "<p class=\"warning\">Линия отказала: " + Escaped(outcome.LineError->what()) + "</p>\n";
    }
    // Styled as a warning only when at least one block was not restored.
    const bool restored = outcome.NotRestored.empty();
    page += std::string("<p") + (restored ? "" : " class=\"warning\"") + ">" +
            Escaped(RestoreText(outcome, h.Backup)) + "</p>\n";
    // The backup paragraph appears only when a backup was named.
    if (!h.Backup.empty()) {
        page +=
            "<p>Резервная копия настройки контроллера до проверки: " + Escaped(h.Backup) + "</p>\n";
    }
    // The final line depends only on the outcome's Passed.
    page += std::string("<p><strong>") +
            (outcome.Passed() ? "Контроллер соответствует описанию."
                              : "Контроллер не соответствует описанию или проверка не завершена.") +
            "</strong></p>\n</body>\n</html>\n";
    return page;
}

} // namespace kt41::conform
