// kt41-sim: a KT-41 controller on a pseudo-terminal, a serial device or TCP.
#include "CommandLine.h"
#include "Controller.h"
#include "PtyServer.h"
#include "SerialServer.h"
#include "TcpServer.h"
#include "version/Version.h"

#include <csignal>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using namespace kt41::sim;

ControllerOptions OptionsOf(const SimCommandLine& cl) {
    ControllerOptions options;
    options.Address = cl.Address;
    options.SerialNumber = cl.SerialNumber;
    options.ArchiveDays = cl.ArchiveDays;
    options.Settings = {{"device.MBS_speed", cl.Baud == 19200 ? 1 : 0}};
    options.ReplyDelay = cl.ReplyDelay;
    // Wire time is kept only for the pseudo-terminal and TCP transports, never for a real serial
    // device.
    options.WireTime = cl.WireTime && cl.Mode != SimCommandLine::Transport::Device;
    options.ClockLost = cl.ClockLost;
    return options;
}

// Extra units take these plants in turn: the first extra unit gets the second entry, the second
// gets the third, and the third wraps to the first.
constexpr DemoPlant kPlants[] = {DemoPlant::Substation, DemoPlant::TwoHeatingContours,
                                 DemoPlant::PressureAndHotWater};

int Serve(const SimCommandLine& cl) {
    const ControllerOptions options = OptionsOf(cl);
    Controller controller(options);
    if (cl.Resistance) {
        controller.References().SetResistance(*cl.Resistance);
    }
    if (cl.Current) {
        controller.References().SetCurrent(*cl.Current);
    }
    // Each extra unit copies the main options but gets its own address and a plant from kPlants.
    // Its serial number is the next one, truncated to 16 bits, so 65535 is followed by 0. Being
    // declared after controller, the vector's units are destroyed before it.
    std::vector<std::unique_ptr<Controller>> others;
    for (std::size_t k = 0; k < cl.MoreUnits.size(); ++k) {
        ControllerOptions more = options;
        more.Address = cl.MoreUnits[k];
        more.SerialNumber = std::uint16_t(cl.SerialNumber + k + 1);
        more.Plant = kPlants[(k + 1) % std::size(kPlants)];
        others.push_back(std::make_unique<Controller>(more));
        controller.ShareLine(*others.back());
    }
    for (const Fault& f : cl.Faults) {
        controller.AddFault(f);
    }
    if (cl.Verbose) {
        // Logs each call on stderr, with the address and counts in decimal and register numbers as
        // four hex digits.
        controller.SetCallObserver([](const CallRecord& c) {
            std::cerr << "адрес " << int(c.Unit) << " функция " << int(c.FunctionCode)
                      << " регистры 0x" << std::hex << std::setw(4) << std::setfill('0') << c.First
                      << std::dec << " x" << c.Count;
            // Function 23 calls also log their write range.
            if (c.FunctionCode == 23) {
                std::cerr << ", запись 0x" << std::hex << std::setw(4) << c.WriteFirst << std::dec
                          << " x" << c.WriteCount;
            }
            if (c.Fault) {
                std::cerr << "  [" << FaultKindName(*c.Fault) << "]";
            }
            // setfill is sticky, so the fill goes back to spaces before anything else is printed.
            std::cerr << std::setfill(' ') << std::endl;
        });
    }

    // Block the signals that end the program; sigwait takes them below.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP);
    // Blocking happens before any server is built, so any thread started afterwards inherits the
    // mask and the signals stay pending for sigwait.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    std::unique_ptr<PtyServer> pty;
    std::unique_ptr<TcpServer> tcp;
    std::unique_ptr<SerialServer> serial;
    // stdout gets only the connection name (slave path, port name or device path) on one line; the
    // banner goes to stderr.
    switch (cl.Mode) {
    case SimCommandLine::Transport::Pty:
        pty = std::make_unique<PtyServer>(controller);
        if (cl.Hold) {
            pty->Hold(true);
        }
        std::cout << pty->SlavePath() << std::endl;
        break;
    case SimCommandLine::Transport::Tcp:
        tcp = std::make_unique<TcpServer>(controller, cl.TcpPort);
        if (cl.Hold) {
            tcp->Hold(true);
        }
        std::cout << tcp->PortName() << std::endl;
        break;
    case SimCommandLine::Transport::Device:
        serial = std::make_unique<SerialServer>(controller, cl.DevicePath);
        std::cout << serial->Path() << std::endl;
        break;
    case SimCommandLine::Transport::None:
        return 2;
    }
    std::cerr << "Имитатор KT-41: адрес " << int(cl.Address);
    for (const std::uint8_t unit : cl.MoreUnits) {
        std::cerr << ", " << int(unit);
    }
    std::cerr << ", серийный номер " << std::setw(5) << std::setfill('0') << cl.SerialNumber
              << std::setfill(' ') << ", " << cl.Baud << " бит/с" << (cl.Hold ? ", порт занят" : "")
              << ". Завершение - Ctrl+C." << std::endl;
    int signal = 0;
    // The main thread sleeps here until SIGINT, SIGTERM or SIGHUP arrives. On return, locals die
    // in reverse order: first the server, then the extra units, then the controller.
    sigwait(&stop, &signal);
    return 0;
}

} // namespace

// Exit codes are 0 for version, help or a signal, 2 for a bad command line, and 1 for an exception
// from Serve.
int main(int argc, char** argv) {
    if (kt41::version::AskedForVersion(argc, argv)) {
        std::cout << kt41::version::VersionLine("kt41-sim");
        return 0;
    }
    std::string error;
    const auto cl = ParseSimCommandLine(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!cl) {
        std::cerr << "kt41-sim: " << error << "\nСправка: kt41-sim --help" << std::endl;
        return 2;
    }
    if (cl->Help) {
        std::cout << SimHelpText();
        return 0;
    }
    // A controller or server that cannot be built ends the program with code 1.
    try {
        return Serve(*cl);
    } catch (const std::exception& e) {
        std::cerr << "kt41-sim: " << e.what() << std::endl;
        return 1;
    }
}
