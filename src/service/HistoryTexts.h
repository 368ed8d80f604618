#pragma once

#include "history/HistoryRecords.h"

#include <string>
#include <vector>

// The texts both front ends show about the archive history: the log lines of
// a stored read and the hours a listing lacks.

namespace kt41::service {

// "«path»", the history's location as the log names it.
std::string QuotedLocation(const std::string& location);

// A stored read begins: "Архив сохраняется в журнал «...»".
std::string StoringText(const std::string& location);
// A read that is not stored, and why: "Архив не сохраняется в журнал: ...".
std::string StoringSkippedText(const std::string& why);
// Why: the controller did not give its serial number.
std::string IdentityNotReadText();
// The store failed during the read; the read goes on without it.
std::string StoringStoppedText(const std::string& why);
// After the read: "В журнал «...» добавлено новых часов: N".
std::string StoredText(const std::string& location, int newHours);

// A time of the computer's clock, local: "13.12.2026 10:25".
std::string LocalTimeText(history::UnixTime time);
// An hour as "05.01.2026 07:00".
std::string HourText(history::HourNumber hour);
// A run of hours as "05.01.2026 07:00 - 05.01.2026 09:00" (one hour: its text).
std::string HourSpanText(const history::HourSpan& span);
// The hours never read, for a status line: "Не прочитано из прибора часов: N"
// (empty when none).
std::string NeverReadText(const std::vector<history::HourSpan>& neverRead);

} // namespace kt41::service
