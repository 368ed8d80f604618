// The archive (request, answer, no record, the hour under way, refused
// hours) and the clock (set, read back, invalid dates refused).
#include "CheckContext.h"

#include "modbus/Standard.h"

#include <thread>

namespace kt41::conform {

namespace {

using namespace std::chrono;
using Words = std::vector<std::uint16_t>;

constexpr const char* kArchiveSection = "Archive request and archive answer";
constexpr const char* kClockSection = "Clock";

// How far back the check looks for an hour with a record.
constexpr int kHoursSearched = 48;
// How far the clock read back may be from the time set: the seconds between
// the write and the read.
constexpr auto kClockSlack = seconds(3);

// The archive answer to the request for `hour`, by function 23.
Reply AskHour(CheckContext& ctx, const Words& request) {
    // A single function 23 request writes the four request words and reads the whole 19-word
    // answer in the same exchange.
    return ctx.Line.ReadWrite(kArchiveAnswer.First, kArchiveAnswer.Count, kArchiveRequest.First,
                              request);
}

// For example {2024, 13, 1, 0} gives "2024-13-1 0 ч".
std::string RequestText(const Words& r) {
    return std::to_string(r[0]) + "-" + std::to_string(r[1]) + "-" + std::to_string(r[2]) + " " +
           std::to_string(r[3]) + " ч";
}

// An answer without a record: found 0 and 18 words of 0; else what was seen.
std::string NoRecord(const Reply& reply, const std::string& what) {
    if (!reply.Ok) {
        return what + ": " + reply.Seen();
    }
    // No record means all 19 words are zero, w0 included.
    const std::string diff = FirstDifference(Words(kArchiveAnswer.Count, 0), reply.Words);
    return diff.empty() ? std::string() : what + ": " + diff;
}

// The controller's time now, away from the end of an hour, so that the hour
// under way stays under way while the check asks for it.
std::optional<WallTime> TimeWellInsideAnHour(CheckContext& ctx) {
    // The controller's time comes from the snapshot's ClockAt at the present steady_clock instant,
    // not from a fresh read of the clock.
    auto now = ctx.Before.ClockAt(steady_clock::now());
    // The remainder modulo one hour is the position within the hour. After 59:50 the check waits
    // 15 s, so the hour under way has just begun: 13:59:55 becomes about 14:00:10.
    if (now && now->time_since_epoch() % hours(1) > minutes(59) + seconds(50)) {
        std::this_thread::sleep_for(seconds(15));
        now = ctx.Before.ClockAt(steady_clock::now());
    }
    return now;
}

} // namespace

void CheckArchive(CheckContext& ctx) {
    const auto now = TimeWellInsideAnHour(ctx);
    if (!now) {
        // Without a valid controller time all three time-based rules are skipped. The
        // refused-hours rule below does not depend on the time and still runs.
        for (const char* rule : {"запись прошедшего часа", "час без записи", "час, который идёт"}) {
            ctx.Skip(kArchiveSection, rule, "часы контроллера не показывают верное время");
        }
    }
    if (now) {
        // A finished hour with a record, searched back from the last one.
        Finding record;
        bool found = false;
        // The search goes 1 to 48 hours back and stops at the first record or the first failure.
        // w0 may only be 0 (keep searching) or 1 (found).
        for (int h = 1; h <= kHoursSearched && !found && !record.Failed(); ++h) {
            const WallTime hour = *now - hours(h);
            const Words request = HourRequest(hour);
            const Reply answer = AskHour(ctx, request);
            if (!answer.Ok) {
                record.Fail(RequestText(request) + ": " + answer.Seen());
            } else if (answer.Words[0] > 1) {
                record.Fail(RequestText(request) + ": w0 = " + Hex(answer.Words[0]));
            } else if (answer.Words[0] == 1) {
                found = true;
                const auto stamp = RecordStamp(hour);
                record.FailIf(FirstDifference(stamp, std::span(answer.Words).subspan(1, 2), 1));
            }
        }
        // Neither found nor failed means all 48 hours came back empty, which gives a skip, not a
        // failure.
        if (found || record.Failed()) {
            ctx.Judge(kArchiveSection,
                      "запись прошедшего часа: w0 = 1, w1..w2 - месяц, год, час и день запроса",
                      record);
        } else {
            ctx.Skip(kArchiveSection,
                     "запись прошедшего часа: w0 = 1, w1..w2 - месяц, год, час и день запроса",
                     "в архиве нет записей за последние " + std::to_string(kHoursSearched) +
                         " часов");
        }

        Finding none;
        // This hour lies before the 2000..2099 years the clock keeps, so it can hold no record. A
        // plain function 03 read of the answer afterwards must also show no record.
        const Words before2000{1999, 12, 31, 23};
        none.FailIf(NoRecord(AskHour(ctx, before2000), RequestText(before2000)));
        const Reply alone = ctx.Line.Read(kArchiveAnswer.First, kArchiveAnswer.Count);
        none.FailIf(NoRecord(alone, "ответ архива, прочитанный функцией 03"));
        ctx.Judge(kArchiveSection, "час без записи: w0 = 0 и нули, и при чтении ответа отдельно",
                  none);

        Finding current;
        const Words underWay = HourRequest(*now);
        // The same hour a day ahead is in the future, so it must have no record either.
        const Words tomorrow = HourRequest(*now + hours(24));
        current.FailIf(NoRecord(AskHour(ctx, underWay), "час, который идёт"));
        current.FailIf(NoRecord(AskHour(ctx, tomorrow), "тот же час завтра"));
        ctx.Judge(kArchiveSection,
                  "у часа, который идёт по часам контроллера, и у будущих записи нет", current);
    }

    // Hours that are none are refused, and the request taken last stays.
    Finding refused;
    // The request words are read before the refusals, so the read after them can show that no
    // refused request overwrote them.
    const Reply last = ctx.Line.Read(kArchiveRequest.First, kArchiveRequest.Count);
    const Words invalid[] = {{2024, 13, 1, 0}, {2024, 4, 31, 0},   {2024, 1, 1, 24},
                             {2023, 2, 29, 0}, {1899, 12, 31, 23}, {10000, 1, 1, 0}};
    for (const Words& request : invalid) {
        refused.FailIf(ExpectException(AskHour(ctx, request), modbus::kIllegalDataValue,
                                       RequestText(request)));
    }
    const Reply after = ctx.Line.Read(kArchiveRequest.First, kArchiveRequest.Count);
    if (!last.Ok || !after.Ok) {
        refused.Fail("чтение запроса архива: " + (last.Ok ? after : last).Seen());
    } else if (const std::string diff = FirstDifference(last.Words, after.Words); !diff.empty()) {
        refused.Fail("запрос архива после отказов: " + diff);
    }
    ctx.Judge(kArchiveSection,
              "несуществующий час (месяц 13, 31 апреля, час 24, 29.02.2023, год вне "
              "1900..9999): исключение 03, запрос остаётся прежним",
              refused);
}

void CheckClock(CheckContext& ctx) {
    // Records a failure and returns nullopt both when the read fails and when the words are no
    // valid time. Callers then skip their time comparisons.
    const auto readClock = [&](Finding& f) -> std::optional<WallTime> {
        const Reply r = ctx.Line.Read(kClock.First, kClock.Count);
        if (!r.Ok) {
            f.Fail("чтение часов: " + r.Seen());
            return std::nullopt;
        }
        const auto t = ClockTime(r.Words);
        if (!t) {
            f.Fail("часы показывают " + std::to_string(r.Words[0]) + "-" +
                   std::to_string(r.Words[1]) + "-" + std::to_string(r.Words[2]) + " " +
                   std::to_string(r.Words[3]) + ":" + std::to_string(r.Words[4]) + ":" +
                   std::to_string(r.Words[5]));
        }
        return t;
    };
    const auto setAndCheck = [&](Finding& f, const Words& words) {
        // Only called with valid constant words, so ClockTime always has a value here.
        const auto set = *ClockTime(words);
        const Reply w = ctx.Line.Write(kClock.First, words);
        if (!w.Ok) {
            return f.Fail(RequestText(words) + ": " + w.Seen());
        }
        if (const auto shown = readClock(f);
            shown && (*shown < set || *shown > set + kClockSlack)) {
            return f.Fail("установлено " + RequestText(words) + ", часы показывают другое время");
        }
        return true;
    };

    Finding set;
    // The summer time is set first, and after the invalid writes the clock is measured against it.
    const Words summer{2031, 7, 15, 13, 45, 30};
    setAndCheck(set, summer);
    ctx.Judge(kClockSection, "часы ставятся записью всего блока и идут от поставленного времени",
              set);

    Finding invalid;
    const Words rows[] = {
        {2031, 13, 15, 13, 45, 30}, {2031, 2, 30, 13, 45, 30}, {2031, 2, 29, 13, 45, 30},
        {2031, 7, 0, 13, 45, 30},   {2031, 7, 15, 24, 45, 30}, {2031, 7, 15, 13, 60, 30},
        {2031, 7, 15, 13, 45, 60},  {1999, 7, 15, 13, 45, 30}, {2100, 7, 15, 13, 45, 30}};
    for (const Words& row : rows) {
        invalid.FailIf(ExpectException(ctx.Line.Write(kClock.First, row), modbus::kIllegalDataValue,
                                       RequestText(row) + ":" + std::to_string(row[4]) + ":" +
                                           std::to_string(row[5])));
    }
    // The refusals took time, so this window is 2 minutes instead of kClockSlack.
    if (const auto shown = readClock(invalid);
        shown && (*shown < *ClockTime(summer) || *shown > *ClockTime(summer) + minutes(2))) {
        invalid.Fail("после отказов часы показывают другое время");
    }
    ctx.Judge(kClockSection,
              "несуществующие дата и время (месяц 13, 30.02, 29.02.2031, день 0, час 24, минута "
              "60, секунда 60, год вне 2000..2099): исключение 03, часы не меняются",
              invalid);

    Finding leap;
    // Set two seconds before midnight, the read-back may already be 1 March. The moment comparison
    // inside setAndCheck still accepts it.
    setAndCheck(leap, {2032, 2, 29, 23, 59, 58});
    ctx.Judge(kClockSection, "29 февраля високосного года принимается", leap);
}

} // namespace kt41::conform
