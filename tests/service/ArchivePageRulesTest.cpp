/*
 * Checks the archive page's rules that need no window. ControlsOf turns an ArchivePageState into
 * the shown and enabled flags of every control. HistoryStatusText, DurationText and
 * CatchUpQuestionOf build the history status line and the catch-up prompt. SnapshotActionsOf is
 * checked against CommandsOf for the same SessionState. The controller list entry and the site
 * form helpers split, trim and join text. Each rule is a pure function of the values it is given,
 * so the tests only build values and compare results, with no session or line.
 */
#include "service/ArchivePageRules.h"
#include "service/HistorySourceRules.h"

#include "catalogue/HistoryTexts.h"

#include <gtest/gtest.h>

namespace kt41::service {
namespace {

using catalogue::CatchUpQuestion;
using catalogue::CatchUpQuestionOf;
using catalogue::ControllerEntryText;
using catalogue::DurationText;
using catalogue::HistoryListingCounts;
using catalogue::HistoryStatusText;
using hours::HourOf;
using hours::HourSpan;

// Each row lists only the enabled flags. The loop works out the shown flags from the state, so a
// row stays short and cannot disagree with the source shown.
TEST(ArchivePageRulesTest, ControlsFollowSourceLineAndRead) {
    using S = ArchiveSource;
    // Push and Pull default to false, so rows without a company history set need not list them.
    struct Row {
        ArchivePageState State;
        bool Dates, Limited, Read, Controller, Show, CatchUp;
        bool Push = false, Pull = false;
    };
    // Named empty and filled optionals let the rows read as words. "none" and "free" are empty
    // optionals: no transfer running, and no job on the line.
    const std::optional<TransferDirection> none;
    const std::optional<TransferDirection> pushing = TransferDirection::Push;
    const std::optional<LineJob> free;
    const std::optional<LineJob> reading = LineJob::Archive;
    const std::optional<LineJob> scanning = LineJob::Scan;
    // Shown controls are read off the source; enabled ones below.
    const Row rows[] = {
        // "Прибор": today's page, whatever the history holds or the line does.
        {{S::Device, false, free, true, false, none}, true, true, true, false, false, false},
        {{S::Device, true, reading, true, false, none}, false, true, true, false, false, false},
        // Another job holds the line: no read starts.
        {{S::Device, true, scanning, true, false, none}, true, true, false, false, false, false},
        // "Журнал": the picker and "Показать" need a history with data; the
        // catch-up needs the line, and stays usable as its own cancel.
        {{S::History, true, free, true, false, none}, true, false, false, true, true, true},
        {{S::History, false, free, true, false, none}, true, false, false, true, true, false},
        {{S::History, true, free, false, false, none}, true, false, false, false, false, true},
        {{S::History, true, reading, true, false, none}, false, false, false, false, false, true},
        {{S::History, false, reading, true, false, none}, false, false, false, false, false, true},
        {{S::History, true, scanning, true, false, none}, true, false, false, true, true, false},
        // A company history set: push and pull, each its own cancel, and
        // nothing else while one runs; not during a read.
        {{S::History, true, free, true, true, none},
         true,
         false,
         false,
         true,
         true,
         true,
         true,
         true},
        {{S::History, true, free, true, true, pushing},
         false,
         false,
         false,
         false,
         false,
         false,
         true,
         false},
        {{S::History, true, reading, true, true, none},
         false,
         false,
         false,
         false,
         false,
         true,
         false,
         false},
        {{S::Device, true, free, true, true, none}, true, true, true, false, false, false},
        // Without the configuration pages (after a disconnect, a failed
        // read) the history is the page's only source, whichever was picked.
        {{S::Device, false, free, true, false, none, false}, true, false, false, true, true, false},
        {{S::Device, true, free, false, false, none, false},
         true,
         false,
         false,
         false,
         false,
         true},
    };
    // Shown flags follow the source shown. Read is shown only off the history. The picker,
    // "Показать", the catch-up and the status line are shown only on it. The transfer buttons are
    // shown only on the history with a server set. The source picker is enabled whenever the state
    // is not Busy.
    for (const Row& row : rows) {
        const ArchivePageControls c = ControlsOf(row.State);
        // SourceShown is used, not the picked source. In the last two rows Device is picked, but
        // without the configuration pages the history is what is shown.
        const bool history = SourceShown(row.State) == S::History;
        // The rows carry no names, so the trace prints the state's deciding fields to identify a
        // failing row.
        SCOPED_TRACE(testing::Message()
                     << "history " << history << " connected " << row.State.Connected << " held "
                     << row.State.LineHeld.has_value() << " data " << row.State.HistoryHasData);
        EXPECT_EQ(c.SourceEnabled, !row.State.Busy());
        EXPECT_EQ(c.DeviceSourceShown, row.State.PagesShown);
        EXPECT_EQ(c.DatesEnabled, row.Dates);
        EXPECT_EQ(c.DatesLimited, row.Limited);
        EXPECT_EQ(c.ReadShown, !history);
        EXPECT_EQ(c.ReadEnabled, row.Read);
        EXPECT_EQ(c.ControllerShown, history);
        EXPECT_EQ(c.ShowShown, history);
        EXPECT_EQ(c.CatchUpShown, history);
        EXPECT_EQ(c.StatusShown, history);
        EXPECT_EQ(c.ControllerEnabled, row.Controller);
        EXPECT_EQ(c.ShowEnabled, row.Show);
        EXPECT_EQ(c.CatchUpEnabled, row.CatchUp);
        EXPECT_EQ(c.TransferShown, history && row.State.ServerSet);
        EXPECT_EQ(c.PushEnabled, row.Push);
        EXPECT_EQ(c.PullEnabled, row.Pull);
    }
}

// Checks the status line's clauses. The record count is always there. "Нет записи в приборе"
// appears only when that count is above zero. The unread clause appears only when gaps exist, and
// it lists at most three spans.
TEST(ArchivePageRulesTest, StatusLineCountsRecordsAndNamesTheHoursNeverRead) {
    // Builds an hour in January 2026 from a day and an hour of the day.
    const auto h = [](int day, int hour) { return HourOf({2026, 1, day, hour}); };
    struct Row {
        HistoryListingCounts Counts;
        std::string Text;
    };
    // Worked counts. 5 Jan 00:00 to 12 Jan 23:00 is 8 days × 24 = 192 hours. 18 hours
    // (00:00–17:00) plus one gives 19. A one-hour gap prints as a single time, not a span. Five
    // gaps of 1+2+1+1+1 = 6 hours show three spans, then "и ещё 2".
    const Row rows[] = {
        {{192, 0, {}}, "Записей: 192."},
        {{0, 0, {{h(5, 0), h(12, 23)}}},
         "Записей: 0. Не прочитано из прибора часов: 192 (05.01.2026 00:00 - 12.01.2026 23:00)."},
        {{170, 3, {{h(5, 0), h(5, 17)}, {h(7, 9), h(7, 9)}}},
         "Записей: 170. Нет записи в приборе: 3 ч. Не прочитано из прибора часов: 19 (05.01.2026 "
         "00:00 - 05.01.2026 17:00; 07.01.2026 09:00)."},
        {{10,
          0,
          {{h(1, 1), h(1, 1)},
           {h(2, 2), h(2, 3)},
           {h(3, 3), h(3, 3)},
           {h(4, 4), h(4, 4)},
           {h(5, 5), h(5, 5)}}},
         "Записей: 10. Не прочитано из прибора часов: 6 (01.01.2026 01:00; 02.01.2026 02:00 - "
         "02.01.2026 03:00; 03.01.2026 03:00; и ещё 2)."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(HistoryStatusText(row.Counts), row.Text);
    }
}

// The serial is zero-padded to five digits. The date arguments come as year, month, day and print
// as day.month.year.
TEST(ArchivePageRulesTest, PickerEntryAndCatchUpQuestion) {
    EXPECT_EQ(ControllerEntryText(42, 7, 2026, 12, 3), "№ 00042, адрес 7, 03.12.2026");

    struct Row {
        double Seconds;
        const char* Text;
    };
    // Under a minute the text is in seconds, and 0.2 s still shows as "1 с". From 89 s up it is in
    // minutes: 738 s is 12.3 min and shows 12. 4210 s is 70 min, so it shows hours and minutes.
    const Row durations[] = {{0.2, "1 с"},    {41.4, "41 с"}, {89, "1 мин"},
                             {738, "12 мин"}, {3600, "1 ч"},  {4210, "1 ч 10 мин"}};
    for (const Row& row : durations) {
        EXPECT_EQ(DurationText(row.Seconds), row.Text) << row.Seconds;
    }

    // 41.4 × 60 = 2484 s, which the question words as "около 41 мин". The fixed offer of the last
    // 8 days is in the text whatever the day count.
    const CatchUpQuestion question = CatchUpQuestionOf(23, HourOf({2026, 11, 10, 14}), 41.4 * 60);
    EXPECT_EQ(question.Caption, "Дочитать с прибора");
    EXPECT_EQ(question.Text, "В журнале нет записей прибора за 23 дн. (с 10.11.2026 14:00).\n"
                             "Чтение займёт около 41 мин.\n\n"
                             "Прочитать только последние 8 дней?\n"
                             "«Да» — последние 8 дней, «Нет» — все, «Отмена» — не читать.");
}

// "Загрузить" exactly when "Открыть" is; "Сравнить с текущей" while the
// model holds a configuration to compare with; neither without a pick.
TEST(ArchivePageRulesTest, StoredConfigurationsMayBeComparedAndLoadedAsAFileMayBeOpened) {
    using L = LineStatus::State;
    // These states cover a blank model, a read model, a read model while the line is busy with an
    // archive read, and a stale model both connected and disconnected.
    const SessionState states[] = {
        {L::Closed, ModelState::Blank, std::nullopt},
        {L::Answering, ModelState::Read, std::nullopt},
        {L::Answering, ModelState::Read, LineJob::Archive},
        {L::Answering, ModelState::Stale, std::nullopt},
        {L::Closed, ModelState::Stale, std::nullopt},
    };
    // With a pick, Compare follows the commands' PagesShown and Load follows OpenFile. Without a
    // pick, both are off in every state.
    for (const SessionState& state : states) {
        const SessionCommands commands = CommandsOf(state);
        EXPECT_EQ(SnapshotActionsOf(state, true),
                  (SnapshotActions{commands.PagesShown, commands.OpenFile}));
        EXPECT_EQ(SnapshotActionsOf(state, false), SnapshotActions{});
    }
    // states[4] is the disconnected stale model.
    EXPECT_FALSE(SnapshotActionsOf(states[4], true).Load) << "not after a disconnect";
}

// Checks the picker entry with and without a site, and the round trip between a site and the
// form's fields.
TEST(ArchivePageRulesTest, ControllerEntriesNameTheSiteAndTheFormKeepsItOneLine) {
    KnownController known;
    known.Summary.Identity.Serial = 4211;
    known.Summary.Identity.Address = 3;
    // With no site the entry is the same as ControllerEntryText's.
    EXPECT_EQ(ControllerListEntry(known, 2026, 12, 13), "№ 04211, адрес 3, 13.12.2026");
    known.Site = history::Site{"Котельная 3", "", "ООО «Тепло»"};
    // The site follows " — ", and its non-empty fields are joined by ", ". The empty second field
    // is left out.
    EXPECT_EQ(ControllerListEntry(known, 2026, 12, 13),
              "№ 04211, адрес 3, 13.12.2026 — Котельная 3, ООО «Тепло»");
    // SiteFields always gives three fields. No site gives three empty strings.
    EXPECT_EQ(SiteFields(known.Site), (std::vector<std::string>{"Котельная 3", "", "ООО «Тепло»"}));
    EXPECT_EQ(SiteFields(std::nullopt), (std::vector<std::string>{"", "", ""}));
    // Line breaks and tabs become spaces and the ends are trimmed. A missing third field becomes
    // empty.
    EXPECT_EQ(SiteOfFields({" Котельная\n3 ", "ул. Лесная\t5"}),
              (history::Site{"Котельная 3", "ул. Лесная 5", ""}));
    EXPECT_EQ(SiteFormCaption(4211), "Объект прибора № 04211");
    // Splitting on tabs keeps the empty field between two adjacent tabs.
    EXPECT_EQ(TabFields("#7\t13.12.2026 10:00:00\t\tuser"),
              (std::vector<std::string>{"#7", "13.12.2026 10:00:00", "", "user"}));
}

} // namespace
} // namespace kt41::service
