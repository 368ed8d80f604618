/*
 * Names configuration-file keys that lack a catalogue entry by matching them against three fixed
 * tables in turn. The tables are exact whole keys, temperature-schedule columns followed by a
 * point number, and weekly calendars followed by "DayN/PointM". The matched numbers index the day
 * and point captions, and the pieces are joined into the wording of the page or dialog that edits
 * the key. A key that fits no table, or carries a number out of range, gives nothing.
 */
#include "FileKeyCaptions.h"

#include <array>
#include <charconv>

namespace kt41::catalogue {

namespace {

// A whole key, or a key prefix, paired with the text the user sees for it.
struct Caption {
    std::string_view Key;
    std::string_view Text;
};

// The schedule's columns, as the schedule dialog heads them.
constexpr std::array kScheduleColumns{
    Caption{"Array_Tout/Tout", "t_нар., °C"},
    Caption{"Array_Tin/Tin", "t_под., °C"},
    Caption{"Array_Tback/Tback", "t_обр., °C"},
};

// Keys named as a whole: the check boxes of a contour's page and the
// schedule dialog's point count, and the calibration codes.
constexpr std::array kWholeKeys{
    Caption{"Qt_Points", "Температурный график: количество точек"},
    Caption{"Week_ON_Tlow", "График понижения температуры включён"},
    Caption{"Week_ON_Pump", "График включения насосов включён"},
    Caption{"K_TERM_1", "Калибровка термометров: код первой точки"},
    Caption{"K_TERM_2", "Калибровка термометров: код второй точки"},
    Caption{"K_P1", "Калибровка входов 4-20 мА: код точки 4 мА"},
    Caption{"K_P2", "Калибровка входов 4-20 мА: код точки 20 мА"},
};

// A calendar and the columns of its dialog, one per point of a day.
struct CalendarCaption {
    std::string_view Key;
    std::string_view Title;
    // One caption per point of a day, in point order, so index 0 belongs to Point1.
    std::array<std::string_view, 4> Points;
};

constexpr std::array kCalendars{
    CalendarCaption{"Calendar_Pump/",
                    "Недельный график Вкл.\\Выкл. насосов",
                    {"1-я точка «Вкл.», час", "1-я точка «Выкл.», час", "2-я точка «Вкл.», час",
                     "2-я точка «Выкл.», час"}},
    CalendarCaption{"Calendar_Tlow/",
                    "Недельный график понижения температуры",
                    {"1-я точка t_норм., час", "1-я точка t_пон., час", "2-я точка t_норм., час",
                     "2-я точка t_пон., час"}},
};

// Day1 is Monday and Day7 is Sunday.
constexpr std::array<std::string_view, 7> kDays{"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};

// The number that ends text after prefix, 1..limit.
std::optional<int> NumberAfter(std::string_view text, std::string_view prefix, int limit) {
    if (!text.starts_with(prefix)) {
        return std::nullopt;
    }
    text.remove_prefix(prefix.size());
    int number = 0;
    // from_chars rejects leading spaces and a plus sign. A minus sign parses, but the 1..limit
    // check then fails.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || number < 1 || number > limit) {
        return std::nullopt;
    }
    return number;
}

} // namespace

std::optional<std::string> FileKeyCaption(std::string_view key) {
    for (const Caption& whole : kWholeKeys) {
        if (key == whole.Key) {
            return std::string(whole.Text);
        }
    }
    for (const Caption& column : kScheduleColumns) {
        // Points run from 1 to 8. "Array_Tin/Tin5" gives point 5 with the "t_под., °C" text, while
        // "Array_Tin/Tin9" matches nothing.
        if (const auto point = NumberAfter(key, column.Key, 8)) {
            return "Температурный график, точка " + std::to_string(*point) + ": " +
                   std::string(column.Text);
        }
    }
    for (const CalendarCaption& calendar : kCalendars) {
        if (!key.starts_with(calendar.Key)) {
            continue;
        }
        const std::string_view rest = key.substr(calendar.Key.size()); // "Day1/Point2"
        const std::size_t slash = rest.find('/');
        // A calendar key without a second slash returns nothing at once instead of trying the next
        // calendar.
        if (slash == std::string_view::npos) {
            return std::nullopt;
        }
        const auto day = NumberAfter(rest.substr(0, slash), "Day", int(kDays.size()));
        const auto point =
            NumberAfter(rest.substr(slash + 1), "Point", int(calendar.Points.size()));
        // Both numbers must parse. "Calendar_Tlow/Day7/Point4" gives the calendar title, "Вс" and
        // the fourth point caption, while Day8 or Point5 gives nothing.
        if (!day || !point) {
            return std::nullopt;
        }
        return std::string(calendar.Title) + ": " + std::string(kDays[*day - 1]) + ", " +
               std::string(calendar.Points[*point - 1]);
    }
    return std::nullopt;
}

} // namespace kt41::catalogue
