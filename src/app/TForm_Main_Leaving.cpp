// Ending the connection with the plant still under manual control: the
// window asks whether the contours go back to automatic mode, and says by
// name what is returned, what stays and what cannot be reached any more.
#include "TForm_Main.h"
#include "gui/BlockingOperation.h"
#include "gui/Prompt.h"
#include "service/ManualControl.h"
#include "service/ManualHold.h"

#include <QLocale>

#include <algorithm>

namespace kt41::app {

namespace {

const QString kReturnQuestion = "Вернуть контуры в автоматический режим?";

QString ContourName(int contour) {
    return QString("контур %1").arg(contour);
}

// Pumps 1 and 2 of contour 1, then of contour 2.
QString PumpName(int pump) {
    return QString("насос %1 контура %2").arg((pump - 1) % 2 + 1).arg((pump + 1) / 2);
}

QString Milliamps(int tenths) {
    return QLocale().toString(tenths / 10.0, 'f', 1) + " мА";
}

QString OutputName(int output, const device::TKT41& model) {
    return QString("аналоговый выход %1 (%2)")
        .arg(output)
        .arg(Milliamps(model.GetAnalogOutput(output)));
}

QString Capitalised(QString text) {
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

template <class Name>
QString Listed(const std::vector<int>& numbers, Name&& name) {
    QStringList names;
    for (int n : numbers) {
        names << name(n);
    }
    return names.join(", ");
}

// A line per kind of what the controller does by hand.
QString HoldList(const service::ManualHold& hold, const device::TKT41& model) {
    QStringList lines;
    if (!hold.Contours.empty()) {
        lines << "В ручном режиме: " + Listed(hold.Contours, ContourName) + ".";
    }
    if (!hold.Drives.empty()) {
        lines << "Движется привод: " + Listed(hold.Drives, ContourName) + ".";
    }
    if (!hold.Pumps.empty()) {
        lines << "Включен: " + Listed(hold.Pumps, PumpName) + ".";
    }
    if (!hold.Outputs.empty()) {
        lines << "Задан ток: " + Listed(hold.Outputs, [&](int output) {
                     return OutputName(output, model);
                 }) + ".";
    }
    return lines.join("\n");
}

} // namespace

void TForm_Main::LogManualHoldStays(const service::ManualHold& hold) {
    // The contours are named by the line CloseConnection logs.
    for (int contour : hold.Drives) {
        LogMessage("Привод контура " + QString::number(contour) + " не остановлен.");
    }
    for (int pump : hold.Pumps) {
        LogMessage(Capitalised(PumpName(pump)) + " остается включенным.");
    }
    for (int output : hold.Outputs) {
        LogMessage("Аналоговый выход " + QString::number(output) + " остается на " +
                   Milliamps(Model().GetAnalogOutput(output)) + ".");
    }
}

void TForm_Main::LogManualHoldReturned(const service::ManualHold& hold,
                                       const service::ManualHold& left) {
    const auto stayed = [](const std::vector<int>& in, int n) {
        return std::find(in.begin(), in.end(), n) != in.end();
    };
    for (int contour : hold.Drives) {
        LogMessage("Привод контура " + QString::number(contour) +
                   (stayed(left.Drives, contour) ? " не остановлен." : " остановлен."));
    }
    for (int pump : hold.Pumps) {
        LogMessage(Capitalised(PumpName(pump)) +
                   (stayed(left.Pumps, pump) ? " не выключен." : " выключен."));
    }
    for (int output : hold.Outputs) {
        LogMessage("Аналоговый выход " + QString::number(output) +
                   (stayed(left.Outputs, output) ? " не возвращен на " : " возвращен на ") +
                   Milliamps(service::ManualControl::kOutputMin) + ".");
    }
    for (int contour : hold.Contours) {
        LogMessage("Контур " + QString::number(contour) +
                   (stayed(left.Contours, contour) ? " не возвращен" : " возвращен") +
                   " в автоматический режим.");
    }
}

void TForm_Main::PortFailed(const driver::SerialPortError& error) {
    ReportPortError(error);
    if (session_.Connected()) {
        WarnOfManualHoldOnLostLine();
    }
}

void TForm_Main::WarnOfManualHoldOnLostLine() {
    const service::ManualHold hold = service::ManualHoldOf(Model());
    if (manualHoldWarned_ || hold.Empty()) {
        return;
    }
    manualHoldWarned_ = true;
    gui::ShowWarningBox(this,
                        "Связь с прибором потеряна: вернуть контуры в автоматический режим "
                        "нельзя.\n\n" +
                            HoldList(hold, Model()),
                        "Предупреждение");
}

bool TForm_Main::LeaveManualControl() {
    if (!session_.Connected()) {
        return true;
    }
    const service::ManualHold hold = service::ManualHoldOf(Model());
    if (hold.Empty()) {
        return true;
    }
    if (lineLost_) {
        // Nothing can be sent: the engineer is told what stays on the plant,
        // unless the warning came when the line was lost.
        WarnOfManualHoldOnLostLine();
        LogManualHoldStays(hold);
        return true;
    }
    gui::MessageRequest request;
    request.Caption = "Ручное управление";
    request.Text = kReturnQuestion + "\n\n" + HoldList(hold, Model());
    request.Icon = gui::PromptIcon::Question;
    request.Buttons = {gui::PromptButton::Yes, gui::PromptButton::No, gui::PromptButton::Cancel};
    request.Default = gui::PromptButton::Yes;
    request.Topmost = true;
    request.Owner = this;
    switch (gui::CurrentPrompt().Message(request)) {
    case gui::PromptButton::Yes: {
        const gui::BlockingOperation busy;
        // The pages stop what they send first, so that no tick undoes it;
        // what a tick sent while the question was open counts too.
        ForEachPage([](pages::MainWindowPage& page) { page.StopUsingLine(); });
        const service::ManualHold now = service::ManualHoldOf(Model());
        service::ManualHold left = now;
        if (session_.Exchange([&] { left = service::ReturnToAutomatic(Model(), now); })) {
            LogManualHoldReturned(now, left);
        } else {
            LogManualHoldStays(now);
        }
        return true;
    }
    case gui::PromptButton::No:
        LogManualHoldStays(hold);
        return true;
    default:
        return false; // stays connected
    }
}

} // namespace kt41::app
