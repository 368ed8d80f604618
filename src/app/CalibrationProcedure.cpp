/*
 * Runs the temperature and pressure calibrations of the main window as modal sequences over its
 * choice, prompt and code-monitor windows. The constructor takes a line hold for the object's
 * lifetime when the session is not busy. Each procedure posts its start code, then an IdleAtEnd
 * guard posts the idle code on every way out. It then prompts for and measures two reference
 * points, treating a missing window or any cancel as a cancel. Only after both points does it
 * store the values in the model and call Write, which runs the write as a session exchange and
 * posts its outcome.
 */
#include "CalibrationProcedure.h"

#include "TForm_Main.h"
#include "catalogue/CalibrationTexts.h"
#include "device/ProgressCodes.h"
#include "dialogs/TForm_Dialog.h"
#include "dialogs/TForm_KodiCalibr.h"
#include "dialogs/TForm_Sel.h"
#include "gui/BlockingOperation.h"
#include "gui/Prompt.h"
#include "gui/WindowPlacement.h"
#include "service/Calibration.h"
#include "service/CodeMonitor.h"

namespace kt41::app {

namespace {

namespace progress = device::progress;
using service::CodeMonitor;

// Window titles: the type caption goes on the choice window, and the temperature and pressure
// captions go on the code monitor for the first point only.
const QString kTypeCaption = "Выбор типа термометра";
const QString kTermCaption = "Калиб-ка термометра";
const QString kPressCaption = "Калиб-ка давления";
// Said when a procedure ends before its write: nothing was changed.
const QString kTermCancelled = "Калибровка температуры отменена, калибровка прибора не изменена.";
const QString kPressCancelled = "Калибровка давления отменена, калибровка прибора не изменена.";
// Shown when the first temperature point is not usable; the procedure then ends without the cancel
// log line.
const QString kFaultyCaption = "Неисправность канала температуры …";
const QString kFaultyText =
    "    Неисправен канал температуры, дальнейшая калибровка канала     \r\n"
    "температуры не возможна!!!\r\n\r\n"
    "   Проверьте подключение сопротивлений  или отремонтируйте регулятор.";

// Posts the closing idle code however the procedure ends.
class IdleAtEnd {
public:
    // Scope guard: created right after the start code, so its destructor posts the idle code after
    // everything else on every return path, including the faulty-channel exit and the write.
    explicit IdleAtEnd(TForm_Main& main) : main_(main) {}
    ~IdleAtEnd() { main_.PostProgress(progress::IdleAfter, 0); }
    // Copying is deleted so that one guard cannot lead to two idle codes.
    IdleAtEnd(const IdleAtEnd&) = delete;
    IdleAtEnd& operator=(const IdleAtEnd&) = delete;

private:
    TForm_Main& main_;
};

} // namespace

// When the session is already busy, hold_ stays empty; otherwise the hold is released only when
// this object is destroyed.
CalibrationProcedure::CalibrationProcedure(TForm_Main& main) : main_(main) {
    // The commands that start a procedure are off while a job holds the line.
    if (!main_.Session().Busy()) {
        hold_.emplace(main_.Session(), service::LineJob::Calibration);
    }
}

void CalibrationProcedure::Temperature() {
    // Posted before the guard exists, so the start code always comes before its idle code.
    main_.PostProgress(progress::TermCalibrationStart, 0);
    const IdleAtEnd idle(main_);
    // Each cancel exit logs the same line; the void lambda's result is returned so that logging
    // and leaving take one statement.
    const auto cancelled = [this] { main_.LogMessage(kTermCancelled); };
    const std::optional<int> type = ChooseThermometerType();
    if (!type) {
        return cancelled();
    }
    // The prompt lines and the reference both depend on the chosen type and the point number.
    if (!Prompt(catalogue::TermPromptLines(*type, 1), service::TermReference(*type, 1))) {
        return cancelled();
    }
    const std::optional<double> m1 = Measure(1, CodeMonitor::Temperature, kTermCaption);
    if (!m1) {
        return cancelled();
    }
    // The first mean is checked before the second prompt, so a faulty channel never reaches point
    // 2 or the model.
    if (!service::FirstTermPointUsable(*m1)) {
        gui::MessageRequest box;
        box.Caption = kFaultyCaption;
        box.Text = kFaultyText;
        box.Icon = gui::PromptIcon::Warning;
        box.Topmost = true;
        box.Owner = &main_;
        // The box goes through the current prompt, with the main window as its owner.
        gui::CurrentPrompt().Message(box);
        return;
    }
    if (!Prompt(catalogue::TermPromptLines(*type, 2), service::TermReference(*type, 2))) {
        return cancelled();
    }
    // An empty caption leaves the title set for point 1 in place.
    const std::optional<double> m2 = Measure(2, CodeMonitor::Temperature, {});
    if (!m2) {
        return cancelled();
    }
    // The write's start code is posted before the model is changed.
    main_.PostProgress(progress::WriteCalibrationStart, 0);
    device::TKT41& model = main_.Model();
    // The model is changed before Write, so a failed write leaves the new values in the model;
    // CalibrationValue turns each mean into the stored value.
    model.SetTermCalibration(service::CalibrationValue(*m1), service::CalibrationValue(*m2));
    // The chosen index is stored as the thermometer type byte; it is set only when both points
    // were measured.
    model.CalibrTemperatureAndPressure.Type_T = std::uint8_t(*type);
    Write();
    // The inputs page shows the thermometer type whatever the write's outcome.
    if (pages::MainWindowPage* inputs = main_.PageStepsAt(TForm_Main::kPageInputs)) {
        inputs->ShowModel();
    }
}

// Same sequence as Temperature without a type choice or a usability check.
void CalibrationProcedure::Pressure() {
    main_.PostProgress(progress::PressCalibrationStart, 0);
    const IdleAtEnd idle(main_);
    const auto cancelled = [this] { main_.LogMessage(kPressCancelled); };
    if (!Prompt(catalogue::PressPromptLines(1), service::PressReference(1))) {
        return cancelled();
    }
    const std::optional<double> p1 = Measure(1, CodeMonitor::Pressure, kPressCaption);
    // Short-circuit: the second prompt appears only when the first point was measured.
    if (!p1 || !Prompt(catalogue::PressPromptLines(2), service::PressReference(2))) {
        return cancelled();
    }
    const std::optional<double> p2 = Measure(2, CodeMonitor::Pressure, {});
    if (!p2) {
        return cancelled();
    }
    main_.PostProgress(progress::WriteCalibrationStart, 0);
    main_.Model().SetPressCalibration(service::CalibrationValue(*p1),
                                      service::CalibrationValue(*p2));
    Write();
}

// A missing window gives nothing, which the caller treats as a cancel.
std::optional<int> CalibrationProcedure::ChooseThermometerType() {
    dialogs::TForm_Sel* window = main_.Form_Sel;
    if (window == nullptr) {
        return std::nullopt;
    }
    QStringList choices;
    for (const std::string& text : catalogue::ThermometerChoiceTexts()) {
        choices << QString::fromStdString(text);
    }
    window->setWindowTitle(kTypeCaption);
    // The model's current type is offered as the preselected choice.
    window->PrepareChoices(choices, main_.Model().CalibrTemperatureAndPressure.Type_T);
    gui::CenterWindow(*window, &main_);
    // The exec result is not used; the window's Accepted flag decides.
    window->exec();
    if (!window->Accepted()) {
        return std::nullopt;
    }
    return window->ChosenIndex();
}

bool CalibrationProcedure::Prompt(const std::vector<std::string>& lines,
                                  const service::CalibrationReference& reference) {
    // A missing prompt window counts as not continued.
    dialogs::TForm_Dialog* window = main_.Form_Dialog;
    if (window == nullptr) {
        return false;
    }
    window->SetLines(lines);
    gui::CenterWindow(*window, &main_);
    if (window->exec() != dialogs::TForm_Dialog::kModalResultOk) {
        return false;
    }
    // The callback is optional and is called only after OK; in demo mode it drives the simulated
    // references.
    if (main_.ReferenceConfirmed) {
        main_.ReferenceConfirmed(reference);
    }
    return true;
}

std::optional<double> CalibrationProcedure::Measure(int point, int channel,
                                                    const QString& caption) {
    dialogs::TForm_KodiCalibr* window = main_.Form_KodiCalibr;
    if (window == nullptr) {
        return std::nullopt;
    }
    gui::CenterWindow(*window, &main_);
    if (!caption.isEmpty()) {
        window->setWindowTitle(caption);
    }
    // Point and channel are set before exec so that the monitor uses them for this run.
    window->PointNumber = point;
    window->Channel = channel;
    if (window->exec() != dialogs::TForm_KodiCalibr::kModalResultOk) {
        return std::nullopt;
    }
    // The mean is taken over the samples the monitor collected while it was open.
    return service::MeanCode(window->Monitor.Samples());
}

void CalibrationProcedure::Write() {
    // Lives for the whole exchange and the posting of the outcome.
    const gui::BlockingOperation busy;
    bool ok = false;
    // ok is written inside the session exchange; if the lambda does not run, it stays false and a
    // failure is reported.
    main_.Session().Exchange([&] { ok = main_.Model().WriteCalibration(); });
    main_.PostProgress(progress::WriteCalibrationDone, device::OutcomeParam(ok));
}

} // namespace kt41::app
