// kt41ctl scan: the controllers that answer on a line.
#include "CommandSession.h"
#include "InterruptFlag.h"
#include "Kt41Ctl.h"

#include "catalogue/ConnectionTexts.h"
#include "catalogue/ModelTexts.h"
#include "service/BusScan.h"

#include <string>

namespace kt41::cli {

int Kt41Ctl::ScanLine(const Arguments& a) {
    CommandSession session(driver_, a, err_);
    service::TBusScan scan(session, a.First, a.Last, a.Bauds);
    // Ctrl+C stops the scan between two addresses, so that what was found is
    // still printed and the port closed: the address under way is asked to
    // its end (a controller that answered, its identity too), then nothing
    // more is sent.
    const InterruptFlag interrupt;
    std::size_t printed = 0;
    int unread = 0;
    const auto printFound = [&] {
        for (; printed < scan.Found().size(); ++printed) {
            const service::TScanFinding& f = scan.Found()[printed];
            // A controller whose identity could not be read has no serial
            // number to show, and never the number 0.
            out_ << int(f.Address) << '\t'
                 << catalogue::FoundSerialText(f.IdentityRead, f.SerialNumber) << '\t'
                 << (f.IdentityRead ? std::to_string(f.Model) : std::string("-")) << '\t'
                 << catalogue::FirmwareVersionText(f.Version) << '\n'
                 << std::flush;
            if (!f.IdentityRead) {
                ++unread;
            }
        }
    };
    int lastPercent = -1;
    for (;;) {
        const int address = scan.CurrentAddress();
        const std::uint32_t baud = scan.CurrentBaud();
        holdInterrupt_ = true;
        const bool more = scan.Step();
        holdInterrupt_ = false;
        printFound();
        const int percent = scan.Total() > 0 ? scan.Done() * 100 / scan.Total() : 100;
        if (ErrIsTerminal && percent != lastPercent && !scan.Cancelled()) {
            err_ << "\rПоиск: "
                 << (scan.Gateway() ? std::string("через шлюз") : std::to_string(baud) + " бит/с")
                 << ", адрес " << address << ", " << percent << " %" << std::flush;
            lastPercent = percent;
        }
        if (!more) {
            break;
        }
        if (interrupt.Raised()) {
            scan.Cancel();
        }
    }
    if (scan.PortError()) {
        err_ << (ErrIsTerminal ? "\n" : "");
        return PortFailure(*scan.PortError()); // no such port, or it is busy
    }
    err_ << (ErrIsTerminal ? "\n" : "") << (scan.Cancelled() ? "Поиск прерван. " : "")
         << "Найдено приборов: " << scan.Found().size() << '\n';
    if (unread > 0) {
        err_ << "kt41ctl: серийный номер не прочитан у приборов: " << unread
             << " (они ответили на запрос, но не на чтение паспорта).\n";
    }
    return scan.Cancelled() || unread > 0 ? kExitFailure : kExitOk;
}

} // namespace kt41::cli
