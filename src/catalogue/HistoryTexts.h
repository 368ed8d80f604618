#pragma once

#include "hours/Hours.h"

#include <cstdint>
#include <string>
#include <vector>

// The texts both front ends show about the archive history: the log lines of
// a stored read, the hours a listing lacks, and the archive page's history
// texts (picker entries, status line, the catch-up's question).

namespace kt41::catalogue {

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
std::string LocalTimeText(hours::UnixTime time);
// The same to the second: "13.12.2026 10:25:07".
std::string LocalSecondsText(hours::UnixTime time);

// What a stored configuration is: read from the controller, written to it,
// or the backup read just before a write.
inline constexpr const char* kSnapshotReadText = "чтение";
inline constexpr const char* kSnapshotWrittenText = "запись";
inline constexpr const char* kSnapshotBackupText = "копия до записи";
// An hour as "05.01.2026 07:00".
std::string HourText(hours::HourNumber hour);
// A run of hours as "05.01.2026 07:00 - 05.01.2026 09:00" (one hour: its text).
std::string HourSpanText(const hours::HourSpan& span);
// The hours never read, for a status line: "Не прочитано из прибора часов: N"
// (empty when none).
std::string NeverReadText(const std::vector<hours::HourSpan>& neverRead);

// A picker entry: "№ 12345, адрес 1, 13.12.2026" (the serial number in five
// digits, the last address, the date last seen).
std::string ControllerEntryText(std::uint32_t serial, int lastAddress, int year, int month,
                                int day);

// What a listing of the history shows: how many hours hold a record, how many
// the controller answered "no record" for, and the hours never read.
struct HistoryListingCounts {
    int Records = 0;
    int NoRecord = 0;
    std::vector<hours::HourSpan> NeverRead;
};

// The listing's status line: "Записей: 312. Нет записи в приборе: 5 ч.
// Не прочитано из прибора часов: 24 (05.01.2026 00:00 - 05.01.2026 23:00)."
// At most kListedGaps runs are named, then "и ещё N".
inline constexpr int kListedGaps = 3;
std::string HistoryStatusText(const HistoryListingCounts& counts);
// The status line when the history holds nothing at all.
std::string EmptyHistoryText();

// "Дочитать с прибора" when the history holds the controller's current hour,
// and when the controller did not say who it is (nothing is read then).
std::string UpToDateText();
std::string CatchUpWithoutIdentityText();

// About how long reading takes: "40 с", "12 мин", "1 ч 10 мин".
std::string DurationText(double seconds);

// The question before a catch-up read of more than eight days: how many days
// are missing since when, how long reading them takes, and whether only the
// last eight days are to be read (yes: those, no: all, cancel: none).
struct CatchUpQuestion {
    std::string Caption;
    std::string Text;
};
CatchUpQuestion CatchUpQuestionOf(int missingDays, hours::HourNumber firstMissing,
                                  double estimatedSeconds);

// Before a store of an older version is brought up to date, which is done
// once and may take a while: "Журнал архива «...» (836 МБ) обновляется с
// версии 2 до версии 3 (один раз, около 8 с)".
std::string UpgradeText(const std::string& location, int fromVersion, int toVersion,
                        std::uint64_t fileBytes, double estimatedSeconds);
// Before SQLite's whole check of a store a read was left running in.
std::string IntegrityCheckText(const std::string& location, std::uint64_t fileBytes,
                               double estimatedSeconds);
// The share done of either, for a progress line: "Журнал: 45 %".
std::string StoreProgressText(double done);

// kt41ctl history --check: a sound store, and what a damaged one has damaged
// ("повреждена таблица records (часы архива)"; an empty name is the rest of
// the file).
inline constexpr const char* kSoundStoreText = "ok";
std::string DamagedTableText(const std::string& table);

} // namespace kt41::catalogue
