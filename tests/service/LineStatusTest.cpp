/*
 * Checks how LineStatus turns the outcome code of each controller exchange into a connection
 * state. After Opened, a finished exchange that reports failure makes the line silent, and a
 * successful one makes it answering. Refusals, exports, start codes and idle leave the state as it
 * was. Progress returns whether the state changed, and after Closed no code reopens the line.
 */
#include "service/LineStatus.h"
#include "device/ProgressCodes.h"

#include <gtest/gtest.h>

namespace kt41::service {
namespace {

using State = LineStatus::State;
using device::ContourParam;
namespace progress = device::progress;

// Each row starts from a connection whose controller answers.
TEST(LineStatus, FollowsTheOutcomeOfEveryExchange) {
    // For a valve write, failure is carried by ContourParam's flag. For the other codes, a
    // non-zero LParam reports failure.
    const struct {
        const char* What;
        int Code;
        std::uint32_t LParam;
        bool Refused;
        State After;
    } rows[] = {
        {"a failed poll", progress::ReadCurrentDone, 1, false, State::Silent},
        {"a good poll", progress::ReadCurrentDone, 0, false, State::Answering},
        {"a failed valve write of contour 3", progress::WriteValveDone, ContourParam(3, false),
         false, State::Silent},
        {"a valve write of contour 3", progress::WriteValveDone, ContourParam(3, true), false,
         State::Answering},
        {"a refused pump switch", progress::WritePumpsDone, 1, true, State::Answering},
        {"a failed archive read", progress::ReadArchiveDone, 1, false, State::Silent},
        {"a failed converter read", progress::ReadAdcDone, 1, false, State::Silent},
        {"a failed configuration write", progress::WriteConfigDone, 1, false, State::Silent},
        {"a failed export: no exchange", progress::ExportDone, 1, false, State::Answering},
        {"a start code", progress::CurrentPageShown, 1, false, State::Answering},
        {"idle", progress::IdleAfter, 1, false, State::Answering},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        LineStatus status;
        // Each row gets a fresh, opened status, so every row starts from answering.
        status.Opened();
        status.Progress(row.Code, row.LParam, row.Refused);
        EXPECT_EQ(status.Current(), row.After);
    }
}

TEST(LineStatus, TheNextGoodExchangeEndsTheSilence) {
    LineStatus status;
    EXPECT_EQ(status.Text(), "Не подключено");
    status.Opened();
    EXPECT_EQ(status.Text(), "Подключено");
    // The first failure changes the state, so Progress returns true. A repeated failure changes
    // nothing, so it returns false.
    EXPECT_TRUE(status.Progress(progress::ReadCurrentDone, 1, false));
    EXPECT_EQ(status.Text(), "Нет ответа");
    EXPECT_FALSE(status.Progress(progress::ReadCurrentDone, 1, false)); // still silent
    // A successful exchange of another kind also ends the silence.
    EXPECT_TRUE(status.Progress(progress::WriteAnalogDone, 0, false));
    EXPECT_EQ(status.Text(), "Подключено");
    // Closed, nothing an exchange reports opens it again.
    status.Closed();
    // Once closed, a finished exchange neither reports a change nor marks the line as connected.
    EXPECT_FALSE(status.Progress(progress::ReadConfigDone, 0, false));
    EXPECT_EQ(status.Text(), "Не подключено");
}

} // namespace
} // namespace kt41::service
