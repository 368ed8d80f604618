#include "service/LogFolding.h"
#include "catalogue/TextRules.h"

#include <gtest/gtest.h>

namespace kt41::service {
namespace {

TEST(LogFolding, ARunOfOnePeriodicLineBecomesOneLineWithACount) {
    LogFolding fold;
    const std::string poll = "Чтение текущих показаний ... Ok.";
    const std::string failed = "Чтение текущих показаний ... Ошибка.";
    const struct {
        std::string Text;
        bool Periodic;
        bool ReplacesLast;
        std::string Shown;
    } steps[] = {
        {poll, true, false, poll},
        {poll, true, true, poll + " (2 раза)"},
        {poll, true, true, poll + " (3 раза)"},
        {failed, true, false, failed}, // another text: a line of its own
        {poll, true, false, poll},
        {"Простой ...", false, false, "Простой ..."}, // a line that is no poll ends the run
        {poll, true, false, poll},
        {poll, true, true, poll + " (2 раза)"},
    };
    for (const auto& step : steps) {
        const LogFolding::Step done = fold.Add(step.Text, step.Periodic);
        EXPECT_EQ(done.ReplacesLast, step.ReplacesLast) << step.Shown;
        EXPECT_EQ(done.Text, step.Shown);
    }
    // The same line that is not periodic never folds.
    EXPECT_FALSE(fold.Add("Простой ...", false).ReplacesLast);
    EXPECT_FALSE(fold.Add("Простой ...", false).ReplacesLast);
    fold.Add(poll, true);
    fold.Reset(); // the option was switched off and on again
    EXPECT_FALSE(fold.Add(poll, true).ReplacesLast);
}

// A poll failing the same way again and again: the cause after the first
// failure, then one folded line; another outcome or cause starts afresh.
TEST(LogFolding, TheCauseOfAFailingRunIsSaidOnce) {
    LogFolding fold;
    const std::string poll = "Чтение текущих показаний ... Ok.";
    const std::string failed = "Чтение текущих показаний ... Ошибка.";
    const std::string silent = "Причина: нет ответа.";
    const std::string damaged = "Причина: ответ искажён.";
    std::vector<std::string> log;
    const auto add = [&](const std::string& line, const std::string& cause = {}) {
        const std::vector<LogFolding::Step> steps =
            cause.empty() ? std::vector{fold.Add(line, true)} : fold.AddFailure(line, cause, true);
        for (const LogFolding::Step& step : steps) {
            if (step.ReplacesLast) {
                log.back() = step.Text;
            } else {
                log.push_back(step.Text);
            }
        }
    };
    for (int n = 0; n < 4; ++n) {
        add(failed, silent);
    }
    add(failed, damaged);
    add(poll);
    add(failed, damaged);
    EXPECT_EQ(log, (std::vector<std::string>{failed, silent, failed + " (3 раза)", failed, damaged,
                                             poll, failed, damaged}));
}

TEST(LogFolding, TheCountIsSaidAsRussianSaysIt) {
    const std::pair<int, const char*> cases[] = {
        {2, "2 раза"},  {4, "4 раза"},  {5, "5 раз"},    {11, "11 раз"},   {12, "12 раз"},
        {14, "14 раз"}, {21, "21 раз"}, {22, "22 раза"}, {112, "112 раз"}, {123, "123 раза"}};
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(catalogue::TimesText(count), text);
    }
}

} // namespace
} // namespace kt41::service
