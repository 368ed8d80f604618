/*
 * Prepares and runs the program's start. PrepareProgram strips --demo, creates the driver and, in
 * demo mode, the simulated line, putting its port first in the port list and preselecting it.
 * RunProgram builds the windows from that start and connects the demo's references to confirmed
 * calibration prompts. It then shows the main window and runs the event loop. The ProgramStart
 * must outlive the loop, because the main window's callback holds a raw pointer to its demo.
 */
#include "Program.h"

#include "SerialPorts.h"
#include "driver/ModbusDriver.h"
#include "gui/GeneralError.h"

#include <QApplication>

namespace kt41::app {

ProgramStart PrepareProgram(QStringList arguments) {
    ProgramStart start;
    // removeAll drops every occurrence, so the option never reaches the windows' command line.
    const bool demo = arguments.removeAll("--demo") > 0;
    start.Windows.Driver = std::make_unique<driver::ModbusDriver>();
    start.Windows.CommandLine = arguments;
    if (demo) {
        // If the simulator cannot be built, the error is handled by RunGuarded, Demo stays null
        // and the program starts without a demo.
        gui::RunGuarded([&] { start.Demo = std::make_unique<DemoController>(); });
    }
    if (start.Demo) {
        const QString demoPort = start.Demo->PortName();
        // The list is rebuilt on each call, with the demo port first; the port name is captured by
        // value.
        start.Windows.Config.ListPorts = [demoPort] {
            return QStringList{demoPort} + SerialPortNames();
        };
        start.Windows.Config.PreferredPort = demoPort;
    }
    return start;
}

void PlayDemoReferences(DemoController* demo, TForm_Main& main) {
    if (demo == nullptr) {
        return;
    }
    // Captures a raw pointer; it stays valid because start, which owns the demo, lives until
    // RunProgram returns.
    main.ReferenceConfirmed = [demo](const service::CalibrationReference& reference) {
        demo->PlayReference(reference);
    };
}

int RunProgram(QStringList arguments) {
    ProgramStart start = PrepareProgram(std::move(arguments));
    ProgramWindows windows(std::move(start.Windows));
    PlayDemoReferences(start.Demo.get(), windows.Main());
    windows.Main().show();
    // The event loop's exit code becomes the program's exit code.
    return QApplication::exec();
}

} // namespace kt41::app
