/*
 * Builds the Russian messages and time texts that report storing the archive into the history
 * journal. The location is always shown in «» quotes through QuotedLocation. LocalTimeText formats
 * a Unix time in the local time zone, while HourText formats an hour number through CivilHourOf.
 */
#include "HistoryTexts.h"

#include <cstdio>
#include <ctime>

namespace kt41::service {

std::string QuotedLocation(const std::string& location) {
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

// Gives "dd.mm.yyyy hh:mm" in the local time zone. The buffer is far longer than the 16 characters
// this needs.
std::string LocalTimeText(history::UnixTime time) {
    const std::time_t t = std::time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

std::string HourText(history::HourNumber hour) {
    const history::CivilHour civil = history::CivilHourOf(hour);
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:00", civil.Day, civil.Month, civil.Year,
                  civil.Hour);
    return text;
}

// A span of a single hour is shown once instead of as "X - X".
std::string HourSpanText(const history::HourSpan& span) {
    if (span.First == span.Last) {
        return HourText(span.First);
    }
    return HourText(span.First) + " - " + HourText(span.Last);
}

// Adds up the hours of every span, so spans of 3 and 5 hours report 8. The text is empty when
// nothing is missing, so the caller can leave the line out.
std::string NeverReadText(const std::vector<history::HourSpan>& neverRead) {
    std::int64_t hours = 0;
    for (const history::HourSpan& span : neverRead) {
        hours += span.Count();
    }
    return hours == 0 ? std::string() : "Не прочитано из прибора часов: " + std::to_string(hours);
}

} // namespace kt41::service
