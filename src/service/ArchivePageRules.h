#pragma once

#include "ArchiveReader.h"
#include "history/Hours.h"

#include <cstdint>
#include <string>
#include <vector>

// The rules of the archive page that do not need a widget: which of its
// controls may be used for the source shown, the line and a read under way,
// and the texts it shows about the archive history (the controller picker's
// entries, the status line of a listing, the question before a long
// catch-up read).

namespace kt41::service {

// Where the archive page's records come from.
enum class ArchiveSource {
    Device,  // "Прибор": read from the connected controller, at most eight days
    History, // "Журнал": the archive history, any range
};

// What the page's controls depend on.
struct ArchivePageState {
    ArchiveSource Source = ArchiveSource::Device;
    bool Connected = false;      // the line to a controller is open
    bool Reading = false;        // a read or a catch-up read runs
    bool HistoryHasData = false; // the history knows at least one controller
};

// The page's controls: shown (part of the source's view) and enabled.
struct ArchivePageControls {
    bool SourceEnabled = false; // the "Прибор" / "Журнал" switch
    bool DatesEnabled = false;  // both date pickers
    // The start date stays within eight days of the end date ("Прибор").
    bool DatesLimited = false;
    bool ReadShown = false; // "Прочитать", "Отмена" during a read
    bool ReadEnabled = false;
    bool ControllerShown = false; // the controller picker
    bool ControllerEnabled = false;
    bool ShowShown = false; // "Показать": lists the history's records
    bool ShowEnabled = false;
    bool CatchUpShown = false; // "Дочитать с прибора", "Отмена" while it reads
    bool CatchUpEnabled = false;
    bool StatusShown = false; // the status line of the listing

    bool operator==(const ArchivePageControls&) const = default;
};
ArchivePageControls ControlsOf(const ArchivePageState& state);

// A picker entry: "№ 12345, адрес 1, 13.12.2026" (the serial number in five
// digits, the last address, the date last seen).
std::string ControllerEntryText(std::uint32_t serial, int lastAddress, const ArchiveDate& lastSeen);

// What a listing of the history shows: how many hours hold a record, how many
// the controller answered "no record" for, and the hours never read.
struct HistoryListingCounts {
    int Records = 0;
    int NoRecord = 0;
    std::vector<history::HourSpan> NeverRead;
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
CatchUpQuestion CatchUpQuestionOf(int missingDays, history::HourNumber firstMissing,
                                  double estimatedSeconds);

} // namespace kt41::service
