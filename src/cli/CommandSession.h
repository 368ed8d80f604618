#pragma once

#include "Arguments.h"
#include "catalogue/ProgressTexts.h"
#include "service/Session.h"

#include <ostream>
#include <string>
#include <vector>

namespace kt41::cli {

// The model's message boxes become lines on standard error; with --verbose the
// progress codes become the log lines the main window would write.
class StderrSink : public service::SessionObserver {
public:
    StderrSink(std::ostream& err, bool verbose) : err_(err), verbose_(verbose) {}

    void Progress(int code, std::uint32_t lParam) override {
        if (!verbose_) {
            return;
        }
        const catalogue::ProgressReaction r = catalogue::DescribeProgress(code, lParam);
        if (r.Logs) {
            err_ << (r.WithResult ? catalogue::ResultText(r.Text, r.Failed) : r.Text) << '\n';
        }
    }

    void ShowMessage(const std::string& /*caption*/, const std::string& text,
                     driver::MessageIcon icon) override {
        err_ << MessageLine(text, icon) << '\n';
    }

    void SnapshotNotStored(const std::string& why) override {
        err_ << "kt41ctl: настройка не сохранена в журнал: " << why << '\n';
    }

    // "kt41ctl: предупреждение: <text>" for a warning, "kt41ctl: <text>" else.
    static std::string MessageLine(const std::string& text, driver::MessageIcon icon) {
        return std::string("kt41ctl: ") +
               (icon == driver::MessageIcon::Warning ? "предупреждение: " : "") + text;
    }

private:
    std::ostream& err_;
    bool verbose_;
};

// The configuration file reader's messages, kept until the command decides
// what to say: its warnings (a missing element) as lines, its error not at all
// (the reader's report says why the file was refused).
class WarningLines : public driver::ProgressSink {
public:
    void Progress(int, std::uint32_t) override {}
    void ShowMessage(const std::string&, const std::string& text,
                     driver::MessageIcon icon) override {
        if (icon == driver::MessageIcon::Warning) {
            lines_.push_back(StderrSink::MessageLine(text, icon));
        }
    }
    void PrintTo(std::ostream& err) const {
        for (const std::string& line : lines_) {
            err << line << '\n';
        }
    }

private:
    std::vector<std::string> lines_;
};

// The session of one device command: the port named on the command line,
// the model, and standard error as the receiver of its messages. The port
// closes when the command ends.
class CommandSession : public service::Session {
public:
    CommandSession(driver::Kt41Driver& driver, const Arguments& a, std::ostream& err)
        : service::Session(driver), sink_(err, a.Verbose) {
        Port().PortName = a.Port;
        Port().BaudRate = a.Baud;
        AttachObserver(&sink_);
    }

    StderrSink& Sink() { return sink_; }

private:
    StderrSink sink_;
};

} // namespace kt41::cli
