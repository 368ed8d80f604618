/*
 * Builds the Russian texts about the archive history that both front ends show. These cover the
 * log lines for storing a read, time and hour stamps, the listing's status line and the catch-up
 * question. They also cover store upgrade and check notices, and the results of transfers to or
 * from the shared server history. Each function only joins its arguments into text. A location is
 * always wrapped by QuotedLocation and a duration always goes through DurationText, so the same
 * value reads alike in every message.
 */
#include "HistoryTexts.h"

#include "ModelTexts.h"

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <ctime>

namespace kt41::catalogue {

std::string QuotedLocation(const std::string& location) {
    // Puts guillemets, the Russian quotation marks, around the path as given; nothing inside is
    // escaped.
    return "«" + location + "»";
}

std::string StoringText(const std::string& location) {
    return "Архив сохраняется в журнал " + QuotedLocation(location);
}

std::string StoringSkippedText(const std::string& why) {
    return "Архив не сохраняется в журнал: " + why;
}

std::string IdentityNotReadText() {
    return "не удалось прочитать серийный номер прибора";
}

std::string StoringStoppedText(const std::string& why) {
    return "Сохранение архива в журнал прекращено, чтение продолжается: " + why;
}

std::string StoredText(const std::string& location, int newHours) {
    return "В журнал " + QuotedLocation(location) +
           " добавлено новых часов: " + std::to_string(newHours);
}

std::string LocalTimeText(hours::UnixTime time) {
    const std::time_t t = std::time_t(time);
    std::tm local{};
    // localtime_r converts by the computer's time zone, so the same UnixTime reads differently in
    // another zone.
    localtime_r(&t, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

std::string LocalSecondsText(hours::UnixTime time) {
    const std::time_t t = std::time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec);
    return text;
}

std::string HourText(hours::HourNumber hour) {
    // CivilHourOf turns the hour number into its civil date and hour, so the minutes always read
    // ":00".
    const hours::CivilHour civil = hours::CivilHourOf(hour);
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:00", civil.Day, civil.Month, civil.Year,
                  civil.Hour);
    return text;
}

std::string HourSpanText(const hours::HourSpan& span) {
    // A span of a single hour has First equal to Last and is written once.
    if (span.First == span.Last) {
        return HourText(span.First);
    }
    return HourText(span.First) + " - " + HourText(span.Last);
}

std::string NeverReadText(const std::vector<hours::HourSpan>& neverRead) {
    // Sums each span's Count(). A zero total, including an empty list, gives an empty string so
    // the status line can leave the sentence out.
    std::int64_t hours = 0;
    for (const hours::HourSpan& span : neverRead) {
        hours += span.Count();
    }
    return hours == 0 ? std::string() : "Не прочитано из прибора часов: " + std::to_string(hours);
}

std::string ControllerEntryText(std::uint32_t serial, int lastAddress, int year, int month,
                                int day) {
    char date[32];
    // The date has a zero-padded day and month and a four-digit year, and SerialNumberText formats
    // the serial.
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", day, month, year);
    return "№ " + SerialNumberText(serial) + ", адрес " + std::to_string(lastAddress) + ", " + date;
}

std::string HistoryStatusText(const HistoryListingCounts& counts) {
    std::string text = "Записей: " + std::to_string(counts.Records) + ".";
    // A zero NoRecord count leaves its sentence out.
    if (counts.NoRecord > 0) {
        text += " Нет записи в приборе: " + std::to_string(counts.NoRecord) + " ч.";
    }
    if (counts.NeverRead.empty()) {
        return text;
    }
    text += " " + NeverReadText(counts.NeverRead) + " (";
    // Only the first kListedGaps spans are named: with five gaps the line names three, then adds
    // "; и ещё 2".
    const int named = std::min<int>(kListedGaps, int(counts.NeverRead.size()));
    for (int i = 0; i < named; ++i) {
        const hours::HourSpan& gap = counts.NeverRead[std::size_t(i)];
        // Spans after the first are separated by "; ".
        text += i > 0 ? "; " : "";
        text += HourSpanText(gap);
    }
    if (int(counts.NeverRead.size()) > named) {
        text += "; и ещё " + std::to_string(int(counts.NeverRead.size()) - named);
    }
    return text + ").";
}

std::string EmptyHistoryText() {
    return "История пуста: ни один архив ещё не сохранён. Прочитайте архив с прибора "
           "или нажмите «Дочитать с прибора».";
}

std::string UpToDateText() {
    return "Дочитать с прибора: журнал уже содержит архив прибора по текущий час.";
}

std::string CatchUpWithoutIdentityText() {
    return "Дочитать с прибора: " + IdentityNotReadText();
}

std::string DurationText(double seconds) {
    // Rounds to whole seconds with a floor of 1, so 0.2 s shows "1 с".
    const long whole = std::max(1L, std::lround(seconds));
    if (whole < 60) {
        return std::to_string(whole) + " с";
    }
    // Minutes are rounded from the rounded seconds. 89 s gives 1 min and 90 s gives 2 min, because
    // lround rounds halves away from zero. 59.6 s rounds to 60 and so already reads "1 мин".
    const long minutes = std::lround(double(whole) / 60.0);
    if (minutes < 60) {
        return std::to_string(minutes) + " мин";
    }
    const std::string hours = std::to_string(minutes / 60) + " ч";
    // Whole hours drop the minutes, so 7200 s gives "2 ч". 4190 s rounds to 70 minutes and gives
    // "1 ч 10 мин".
    return minutes % 60 == 0 ? hours : hours + " " + std::to_string(minutes % 60) + " мин";
}

CatchUpQuestion CatchUpQuestionOf(int missingDays, hours::HourNumber firstMissing,
                                  double estimatedSeconds) {
    CatchUpQuestion question;
    question.Caption = "Дочитать с прибора";
    // The eight days are fixed in the text; missingDays and the first missing hour are shown as
    // given.
    question.Text = "В журнале нет записей прибора за " + std::to_string(missingDays) + " дн. (с " +
                    HourText(firstMissing) + ").\nЧтение займёт около " +
                    DurationText(estimatedSeconds) +
                    ".\n\nПрочитать только последние 8 дней?\n"
                    "«Да» — последние 8 дней, «Нет» — все, «Отмена» — не читать.";
    return question;
}

namespace {

// A file's size in millions of bytes, "836 МБ" (at least "1 МБ").
std::string MegabytesText(std::uint64_t bytes) {
    // Adding 500000 rounds to the nearest million. 836400000 gives 836, and 400000 gives 0, which
    // is raised to 1.
    return std::to_string(std::max<std::uint64_t>(1, (bytes + 500000) / 1000000)) + " МБ";
}

} // namespace

std::string UpgradeText(const std::string& location, int fromVersion, int toVersion,
                        std::uint64_t fileBytes, double estimatedSeconds) {
    if (fileBytes == 0) {
        // A server's history: no file whose size tells how long it takes.
        return "Общий журнал " + QuotedLocation(location) + " обновляется с версии " +
               std::to_string(fromVersion) + " до версии " + std::to_string(toVersion) +
               " (один раз)";
    }
    return "Журнал архива " + QuotedLocation(location) + " (" + MegabytesText(fileBytes) +
           ") обновляется с версии " + std::to_string(fromVersion) + " до версии " +
           std::to_string(toVersion) + " (один раз, около " + DurationText(estimatedSeconds) + ")";
}

std::string IntegrityCheckText(const std::string& location, std::uint64_t fileBytes,
                               double estimatedSeconds) {
    return "Журнал архива " + QuotedLocation(location) + " (" + MegabytesText(fileBytes) +
           ") проверяется целиком, один раз: в нём есть незавершённое чтение архива (около " +
           DurationText(estimatedSeconds) + ")";
}

std::string StoreProgressText(double done) {
    // Truncates the share to whole percent and clamps it: 0.456 gives "45 %". A share below 0
    // reads 0 and one above 1 reads 100.
    return "Журнал: " + std::to_string(std::clamp(int(done * 100), 0, 100)) + " %";
}

std::string DamagedTableText(const std::string& table) {
    // Maps store table names to what they hold, for the check's report.
    static const std::pair<const char*, const char*> kTables[] = {
        {"records", "часы архива"},
        {"reads", "чтения архива"},
        {"controllers", "приборы"},
        {"covered_runs", "сводка прочитанных часов"},
        {"conflict_hours", "сводка часов с разными записями"},
    };
    if (table.empty()) {
        return "повреждены служебные страницы файла";
    }
    for (const auto& [name, meaning] : kTables) {
        if (table == name) {
            return "повреждена таблица " + table + " (" + meaning + ")";
        }
    }
    // A table not in the list is named without an explanation.
    return "повреждена таблица " + table;
}

std::string HistoryInitText(const std::string& location, int foundVersion, int version) {
    const std::string versionText = " (версия " + std::to_string(version) + ")";
    // A found version of 0 reads as a newly created history. A found version equal to or above the
    // current one reads as unchanged.
    if (foundVersion == 0) {
        return "Общий журнал " + QuotedLocation(location) + " создан" + versionText + ".";
    }
    if (foundVersion < version) {
        return "Общий журнал " + QuotedLocation(location) + " обновлён с версии " +
               std::to_string(foundVersion) + " до версии " + std::to_string(version) + ".";
    }
    return "Общий журнал " + QuotedLocation(location) + " уже создан" + versionText +
           "; ничего не изменено.";
}

std::string TransferDoneText(bool push, const std::string& source, const std::string& target,
                             int controllers, int hours) {
    // With no hours moved, the text says there was nothing to send or receive, whatever the
    // controller count. push makes the server the target; otherwise the server is the source.
    if (hours == 0) {
        return push
                   ? "Общий журнал " + QuotedLocation(target) + " уже содержит все часы журнала " +
                         QuotedLocation(source) + ": отправлять нечего."
                   : "Журнал " + QuotedLocation(target) + " уже содержит все часы общего журнала " +
                         QuotedLocation(source) + ": получать нечего.";
    }
    const std::string counts =
        "часов: " + std::to_string(hours) + " (приборов: " + std::to_string(controllers) + ")";
    return push ? "В общий журнал " + QuotedLocation(target) + " отправлено " + counts + "."
                : "Из общего журнала " + QuotedLocation(source) + " в журнал " +
                      QuotedLocation(target) + " получено " + counts + ".";
}

std::string TransferExtrasText(int snapshots, int sites) {
    // Returns empty when nothing besides hours moved, so the line can be left out.
    if (snapshots == 0 && sites == 0) {
        return {};
    }
    return "Перенесено настроек: " + std::to_string(snapshots) +
           ", объектов: " + std::to_string(sites) + ".";
}

std::string TransferStoppedText(int hours, int pending) {
    // The remaining count is shown only when it is positive.
    return "Прервано: перенесено часов: " + std::to_string(hours) +
           (pending > 0 ? ", осталось: " + std::to_string(pending) : std::string()) +
           "; повторный запуск перенесёт остальное.";
}

std::string TransferProgressText(bool comparing, int done, int total) {
    // comparing switches the label to the controller comparison; done and total are printed as
    // given.
    return (comparing ? "Сравнение приборов: " : "Перенесено часов: ") + std::to_string(done) +
           " из " + std::to_string(total);
}

std::string ServerHistoryReadyText(const std::string& location, int controllers) {
    return "Общий журнал " + QuotedLocation(location) +
           " доступен; приборов в нём: " + std::to_string(controllers) + ".";
}

std::string ServerHistoryEmptyText(const std::string& location) {
    return "База данных " + QuotedLocation(location) +
           " доступна и пуста: общий журнал будет создан при первой отправке в него.";
}

std::string ServerAddressText() {
    // A fixed hint on the PostgreSQL connection form that points to ~/.pgpass for the password.
    return "Адрес общего журнала: postgresql://пользователь@сервер:порт/база (пароль - в файле "
           "~/.pgpass).";
}

} // namespace kt41::catalogue
