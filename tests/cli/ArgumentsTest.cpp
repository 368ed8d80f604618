/*
 * Tests command-line parsing in two ways: through the in-process runner, which checks exit codes
 * and printed text, and through ParseArguments directly, which checks the parsed fields. Every
 * usage error must exit with kExitUsage and print exactly one line on standard error. That line
 * contains the reason and the pointer to kt41ctl --help, standard output stays empty, and nothing
 * is sent to the driver. Help in any form goes to standard output as the full kHelpText. Valid
 * command lines must yield the stated values and defaults, including options given as
 * "--name=value" and options placed after the file argument.
 */
#include "CliFixture.h"

#include "cli/Arguments.h"

using namespace kt41::cli;

class Arguments_ : public kt41::testing::CliTest {};

TEST_F(Arguments_, UsageErrorsExitWithTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string_view reason;
    };
    // Each case pairs a command line with a fragment of the expected message. The fragment is
    // searched for as a substring, so most cases pin only the distinctive part, and a few give the
    // whole message.
    for (const Case& c : {
             // The cases cover: a missing or unknown command; missing required options per
             // command; missing or surplus files; addresses outside 1 to 239, with trailing junk,
             // or with no value; bad baud, timeout and unknown options; impossible versus
             // malformed dates; and mutually exclusive or dependent options of archive, history,
             // diff and conform.
             Case{{}, "не задана команда"},
             Case{{"frobnicate"}, "неизвестная команда «frobnicate»"},
             Case{{"read", "--port", "/dev/ttyS0", "--address", "5"}, "-o"},
             Case{{"read", "--address", "5", "-o", "x.c50"}, "--port"},
             Case{{"write", "--port", "p", "x.c50"}, "--address"},
             Case{{"write", "--port", "p", "--address", "5"}, "не задан файл"},
             Case{{"write", "--port", "p", "--address", "5", "a.c50", "b.c50"}, "лишний"},
             Case{{"read", "--port", "p", "--address", "0", "-o", "x"}, "от 1 до 239"},
             Case{{"read", "--port", "p", "--address", "240", "-o", "x"}, "от 1 до 239"},
             Case{{"read", "--port", "p", "--address", "12abc", "-o", "x"}, "от 1 до 239"},
             Case{{"read", "--port", "p", "--address"}, "от 1 до 239"},
             Case{{"current", "--port", "p", "--address", "1", "--baud", "fast"}, "скорость"},
             Case{{"current", "--port", "p", "--address", "1", "--colour"}, "«--colour»"},
             Case{{"show"}, "не задан файл"},
             Case{{"show", "--port", "p", "x.c50"}, "«--port»"},
             Case{{"--help", "extra"}, "лишний"},
             Case{{"current", "--port", "p", "--address", "1", "--timeout", "99"},
                  "--timeout: время ожидания ответа в миллисекундах, от 100 до 30000"},
             Case{{"current", "--port", "p", "--address", "1", "--timeout", "30001"},
                  "от 100 до 30000"},
             Case{{"read", "--port", "p", "--address", "1", "-o", "x", "--force"}, "«--force»"},
             // A date in the right form that the calendar does not have, and
             // one that is not in that form.
             Case{{"archive", "--port", "p", "--address", "1", "--from", "2026-02-30", "--to",
                   "2026-03-01"},
                  "--from 2026-02-30: такой даты нет в календаре"},
             Case{{"archive", "--port", "p", "--address", "1", "--from", "2026-03-01", "--to",
                   "2026-13-01"},
                  "--to 2026-13-01: такой даты нет в календаре"},
             Case{{"archive", "--port", "p", "--address", "1", "--from", "2026-3-01", "--to",
                   "2026-03-01"},
                  "после --from нужна дата в виде ГГГГ-ММ-ДД"},
             Case{{"archive", "--port", "p", "--address", "1", "--from", "2026-03-01", "--to",
                   "2026-03-+1"},
                  "после --to нужна дата в виде ГГГГ-ММ-ДД"},
             // The history's options: what they need and what they exclude.
             Case{{"archive", "--port", "p", "--address", "1", "--since-last", "--no-store"},
                  "--since-last работает с журналом и не сочетается с --no-store"},
             Case{{"archive", "--port", "p", "--address", "1", "--from", "2026-03-01", "--to",
                   "2026-03-01", "--no-store", "--store", "h.sqlite"},
                  "--store работает с журналом"},
             Case{{"archive", "--port", "p", "--address", "1", "--from", "2026-03-01", "--to",
                   "2026-03-01", "--max-days", "3"},
                  "только вместе с --since-last"},
             Case{{"archive", "--port", "p", "--address", "1", "--since-last", "--from",
                   "2026-03-01"},
                  "--from и --to не нужны"},
             Case{{"archive", "--port", "p", "--address", "1", "--since-last", "--max-days", "0"},
                  "--max-days: число дней от 1 до 3650"},
             Case{{"history", "--from", "2026-03-01", "--to", "2026-03-01"}, "--serial"},
             Case{{"history", "--serial", "7", "--from", "2026-03-01"}, "--to"},
             Case{{"history", "--serial", "x", "--list"}, "--serial: серийный номер"},
             Case{{"history", "--list", "--serial", "7"}, "--serial не нужен"},
             Case{{"history", "--list", "--conflicts"}, "не сочетаются"},
             Case{{"history", "--conflicts", "-o", "x.csv"}, "не сочетается с --from"},
             Case{{"history", "--check", "--conflicts"}, "не сочетаются"},
             Case{{"history", "--check", "--serial", "7"}, "--serial не нужен"},
             Case{{"history", "--check", "--from", "2026-03-01"}, "не сочетается с --from"},
             Case{{"history", "--list", "--port", "p"}, "«--port»"},
             Case{{"history", "--serial", "7", "--from", "2026-03-02", "--to", "2026-03-01"},
                  "раньше первого"},
             Case{{"history", "--configs"}, "--serial"},
             Case{{"history", "--configs", "--serial", "7", "--from", "2026-03-01"},
                  "не сочетается с --from"},
             Case{{"history", "--events", "--serial", "7"}, "--from"},
             Case{{"history", "--events", "--list"}, "не сочетаются"},
             Case{{"history", "--site", "7"}, "--name"},
             Case{{"history", "--site", "7", "--name", "x", "--serial", "7"}, "--site"},
             Case{{"history", "--serial", "7", "--site", "7"}, "--site"},
             Case{{"history", "--serial", "7", "--name", "x"}, "вместе с --site"},
             // A stored configuration: well formed, and from a store.
             Case{{"diff", "store:7@today", "x.c50"}, "store:N@latest"},
             Case{{"diff", "store:7@latest", "x.c50", "--no-store"}, "--no-store"},
             Case{{"read", "--port", "p", "--address", "1", "-o", "x.c50", "--no-store", "--store",
                   "h.sqlite"},
                  "--no-store"},
             Case{{"conform", "--port", "p", "--yes"}, "--address"},
             Case{{"conform", "--port", "p", "--address", "1", "--report"}, "после --report"},
             Case{{"write", "--port", "p", "--address", "1", "x.c50", "--yes"}, "«--yes»"},
         }) {
        // The exit code is checked for each case by itself, and the reason is printed on failure
        // so the failing case can be told apart.
        EXPECT_EQ(Run(c.args), kExitUsage) << c.reason;
        EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("kt41ctl --help"), std::string::npos);
        // Exactly one line means the reason and the --help pointer share a single line.
        EXPECT_EQ(Lines(err.str()).size(), 1u) << err.str(); // one line per error
        // A usage error must write nothing to standard output, not even partial help.
        EXPECT_TRUE(out.str().empty());
    }
    // The fixture keeps a single driver across Run calls, so one check after the loop proves that
    // none of the cases reached the controller.
    EXPECT_TRUE(driver.Calls.empty()); // nothing reached the line
}

TEST_F(Arguments_, HelpGoesToStandardOutput) {
    // The forms "--help", "-h" and a command followed by --help must all exit 0 with exactly the
    // help text and an empty error stream.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"read", "--help"}}) {
        EXPECT_EQ(Run(args), kExitOk);
        EXPECT_EQ(out.str(), kHelpText);
        EXPECT_TRUE(err.str().empty());
    }
    // Every command, option and example file name listed here must appear somewhere in the help
    // text. This is a substring search, so it proves presence but not placement.
    for (const std::string_view command :
         {"read",      "write",       "show",          "current",          "--port",
          "--address", "tcp://",      "--baud",        "--verbose",        "--timeout",
          "--force",   "ФАЙЛ.csv",    "ФАЙЛ.xlsx",     "Архив KT-41.xltx", "history",
          "--store",   "--no-store",  "--since-last",  "--max-days",       "--serial",
          "--list",    "--conflicts", "--check",       "archive.sqlite",   "conform",
          "--report",  "--yes",       "--speed-change"}) {
        EXPECT_NE(kHelpText.find(command), std::string_view::npos) << command;
    }
}

TEST_F(Arguments_, ParsedValues) {
    // The port uses the "--port=value" form, the address takes the top of its range (239), and the
    // output file name contains a space and a non-ASCII sign to show that it is kept verbatim.
    const auto read = ParseArguments({"read", "--port=tcp://127.0.0.1:1502", "--address", "239",
                                      "--output", "R50_№ 1.c50", "--baud", "19200", "--verbose"});
    ASSERT_TRUE(read.Parsed) << read.Error;
    EXPECT_EQ(read.Parsed->Command, TCommand::Read);
    EXPECT_EQ(read.Parsed->Port, "tcp://127.0.0.1:1502");
    EXPECT_EQ(read.Parsed->Address, 239);
    EXPECT_EQ(read.Parsed->File, "R50_№ 1.c50");
    EXPECT_EQ(read.Parsed->Baud, 19200u);
    EXPECT_TRUE(read.Parsed->Verbose);

    // The file comes before the options here, and the omitted options show their defaults: Baud
    // 9600, Verbose and Force off, and TimeoutMs 0 when --timeout is absent.
    const auto write = ParseArguments({"write", "x.c50", "--address=1", "--port", "/dev/ttyUSB0"});
    ASSERT_TRUE(write.Parsed) << write.Error;
    EXPECT_EQ(write.Parsed->File, "x.c50");
    EXPECT_EQ(write.Parsed->Address, 1);
    EXPECT_EQ(write.Parsed->Baud, 9600u);
    EXPECT_FALSE(write.Parsed->Verbose);
    EXPECT_FALSE(write.Parsed->Force);
    EXPECT_EQ(write.Parsed->TimeoutMs, 0);

    const auto forced = ParseArguments(
        {"write", "x.c50", "--force", "--timeout=2500", "--address=1", "--port", "p"});
    ASSERT_TRUE(forced.Parsed) << forced.Error;
    EXPECT_TRUE(forced.Parsed->Force);
    EXPECT_EQ(forced.Parsed->TimeoutMs, 2500);

    const auto conform = ParseArguments(
        {"conform", "--port", "p", "--address", "7", "--yes", "--speed-change", "--report=r.html"});
    ASSERT_TRUE(conform.Parsed) << conform.Error;
    EXPECT_EQ(conform.Parsed->Command, TCommand::Conform);
    EXPECT_TRUE(conform.Parsed->Yes);
    EXPECT_TRUE(conform.Parsed->SpeedChange);
    EXPECT_EQ(conform.Parsed->Report, "r.html");

    const auto catchUp = ParseArguments({"archive", "--port", "p", "--address", "1", "--since-last",
                                         "--max-days=8", "-o", "a.csv"});
    ASSERT_TRUE(catchUp.Parsed) << catchUp.Error;
    EXPECT_TRUE(catchUp.Parsed->SinceLast);
    EXPECT_EQ(catchUp.Parsed->MaxDays, 8);
    // With --since-last and no --store or --no-store, storing stays on, and StoreFile stays empty.
    EXPECT_TRUE(catchUp.Parsed->Store) << "stored by default";
    EXPECT_EQ(catchUp.Parsed->StoreFile, "");

    // The history holds ranges longer than the controller is read at once.
    const auto season = ParseArguments({"history", "--serial", "12345", "--from", "2025-10-01",
                                        "--to", "2026-04-30", "--store", "h.sqlite"});
    ASSERT_TRUE(season.Parsed) << season.Error;
    EXPECT_EQ(season.Parsed->Command, TCommand::History);
    EXPECT_EQ(season.Parsed->Listing, HistoryListing::Records);
    EXPECT_EQ(season.Parsed->Serial, 12345u);
    EXPECT_EQ(season.Parsed->StoreFile, "h.sqlite");
    // --conflicts needs no serial, and Serial is expected to be empty rather than zero.
    const auto conflicts = ParseArguments({"history", "--conflicts"});
    ASSERT_TRUE(conflicts.Parsed) << conflicts.Error;
    EXPECT_EQ(conflicts.Parsed->Listing, HistoryListing::Conflicts);
    EXPECT_FALSE(conflicts.Parsed->Serial);
    // --check accepts --store, which sets the history file it works on.
    const auto check = ParseArguments({"history", "--check", "--store", "h.sqlite"});
    ASSERT_TRUE(check.Parsed) << check.Error;
    EXPECT_EQ(check.Parsed->Listing, HistoryListing::Check);
    EXPECT_EQ(check.Parsed->StoreFile, "h.sqlite");
}
