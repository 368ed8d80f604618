#include "ArchivePageRules.h"

#include "HistoryTexts.h"
#include "catalogue/ModelTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kt41::service {

ArchivePageControls ControlsOf(const ArchivePageState& state) {
    ArchivePageControls c;
    const bool idle = !state.Reading;
    c.SourceEnabled = idle;
    c.DatesEnabled = idle;
    if (state.Source == ArchiveSource::Device) {
        // As the page has always been: the button starts a read and cancels it.
        c.DatesLimited = true;
        c.ReadShown = true;
        c.ReadEnabled = true;
        return c;
    }
    c.ControllerShown = true;
    c.ControllerEnabled = idle && state.HistoryHasData;
    c.ShowShown = true;
    c.ShowEnabled = idle && state.HistoryHasData;
    c.CatchUpShown = true;
    // While it reads it is the cancel; a connection that closes cancels it
    // first.
    c.CatchUpEnabled = state.Reading || state.Connected;
    c.StatusShown = true;
    return c;
}

std::string ControllerEntryText(std::uint32_t serial, int lastAddress,
                                const ArchiveDate& lastSeen) {
    char date[32];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", lastSeen.Day, lastSeen.Month, lastSeen.Year);
    return "№ " + catalogue::SerialNumberText(serial) + ", адрес " + std::to_string(lastAddress) +
           ", " + date;
}

std::string HistoryStatusText(const HistoryListingCounts& counts) {
    std::string text = "Записей: " + std::to_string(counts.Records) + ".";
    if (counts.NoRecord > 0) {
        text += " Нет записи в приборе: " + std::to_string(counts.NoRecord) + " ч.";
    }
    if (counts.NeverRead.empty()) {
        return text;
    }
    text += " " + NeverReadText(counts.NeverRead) + " (";
    const int named = std::min<int>(kListedGaps, int(counts.NeverRead.size()));
    for (int i = 0; i < named; ++i) {
        const history::HourSpan& gap = counts.NeverRead[std::size_t(i)];
        text += i > 0 ? "; " : "";
        text += HourSpanText(gap);
    }
    if (int(counts.NeverRead.size()) > named) {
        text += "; и ещё " + std::to_string(int(counts.NeverRead.size()) - named);
    }
    return text + ").";
}

std::string EmptyHistoryText() {
    return "Журнал пуст: ни один архив ещё не сохранён. Прочитайте архив с прибора "
           "или нажмите «Дочитать с прибора».";
}

std::string UpToDateText() {
    return "Дочитать с прибора: журнал уже содержит архив прибора по текущий час.";
}

std::string CatchUpWithoutIdentityText() {
    return "Дочитать с прибора: " + IdentityNotReadText();
}

std::string DurationText(double seconds) {
    const long whole = std::max(1L, std::lround(seconds));
    if (whole < 60) {
        return std::to_string(whole) + " с";
    }
    const long minutes = std::lround(double(whole) / 60.0);
    if (minutes < 60) {
        return std::to_string(minutes) + " мин";
    }
    const std::string hours = std::to_string(minutes / 60) + " ч";
    return minutes % 60 == 0 ? hours : hours + " " + std::to_string(minutes % 60) + " мин";
}

CatchUpQuestion CatchUpQuestionOf(int missingDays, history::HourNumber firstMissing,
                                  double estimatedSeconds) {
    CatchUpQuestion question;
    question.Caption = "Дочитать с прибора";
    question.Text = "В журнале нет записей прибора за " + std::to_string(missingDays) + " дн. (с " +
                    HourText(firstMissing) + ").\nЧтение займёт около " +
                    DurationText(estimatedSeconds) +
                    ".\n\nПрочитать только последние 8 дней?\n"
                    "«Да» — последние 8 дней, «Нет» — все, «Отмена» — не читать.";
    return question;
}

} // namespace kt41::service
