// The window's questions before it writes a configuration that is not the
// connected controller's, before it lets go of a plant under manual control,
// and before it drops edits nobody kept; and the manual page's output writes
// on a controller that never set its outputs. Against a simulated controller
// through the real driver.
#include "app/StartUp.h"
#include "app/TForm_Main.h"
#include "config_file/ConfigFile.h"
#include "pages/ManualPage.h"
#include "support/GuiTest.h"
#include "support/PageMoves.h"
#include "support/SimulatedProgram.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QSlider>
#include <QToolButton>

namespace kt41::app {
namespace {

using gui::PromptButton;
using testing::GuiTest;
using testing::LogTexts;
using testing::SimulatedProgram;

constexpr std::uint16_t kSerial = 1234;

class LeavingAndWritingTest : public GuiTest {
protected:
    static SimulatedProgram::Options Controller() {
        SimulatedProgram::Options options;
        options.Controller.SerialNumber = kSerial;
        return options;
    }
    static void ConnectAndRead(SimulatedProgram& program) {
        TForm_Main& main = program.Main();
        main.show();
        program.AnswerAddressDialog("1");
        main.Connect_Device->trigger();
        main.Read_Config->trigger();
        ASSERT_EQ(main.Model().ParamDevice.SerialNumber, kSerial);
    }
    static pages::ManualPage& ManualPageOf(TForm_Main& main) {
        return *dynamic_cast<pages::ManualPage*>(main.PageAt(TForm_Main::kPageManual));
    }
    QString FileOf(const QString& name) const {
        const QString folder = Documents() + "/Orvald/Конфигурация KT-41/CNF";
        QDir().mkpath(folder);
        return folder + "/" + name;
    }
    // The model saved with another serial number in its identity.
    QString SavedAs(TForm_Main& main, const QString& name, std::uint16_t serial) const {
        const std::uint16_t own = main.Model().ParamDevice.SerialNumber;
        main.Model().ParamDevice.SerialNumber = serial;
        const QString path = FileOf(name);
        EXPECT_TRUE(config_file::SaveToFile(main.Model(), path.toStdString()));
        main.Model().ParamDevice.SerialNumber = own;
        return path;
    }
    struct LogMark {
        explicit LogMark(TForm_Main& m) : Main(m), Before(LogTexts(m).size()) {}
        QStringList New() const { return LogTexts(Main).mid(Before); }
        TForm_Main& Main;
        qsizetype Before;
    };
};

// A configuration of another controller, or a blank one, is written only
// after "Да"; "Отмена" (the default) sends nothing at all, not even the
// backup's read.
TEST_F(LeavingAndWritingTest, WritingWhatIsNotThisControllersAsksFirst) {
    SimulatedProgram program(Controller());
    TForm_Main& main = program.Main();
    // Saved right after start: the blank configuration of no controller.
    const QString blank = FileOf("blank.c50");
    Prompt.FileAnswers = {blank};
    main.FileSaveAs1->trigger();
    ConnectAndRead(program);
    const QString other = SavedAs(main, "other.c50", 777);
    const QString rescue = SavedAs(main, "rescue.c50", 0);

    struct Case {
        const char* Name;
        QString Open; // empty: read from the controller instead
        PromptButton Answer;
        QString Named; // what the question says; empty: no question
        bool Written;
    };
    const Case cases[] = {
        {"own configuration", {}, PromptButton::Cancel, {}, true},
        {"another controller's, cancelled", other, PromptButton::Cancel,
         "от прибора № 00777, а подключён прибор № 01234", false},
        {"another controller's, written", other, PromptButton::Yes,
         "от прибора № 00777, а подключён прибор № 01234", true},
        {"blank, cancelled", blank, PromptButton::Cancel,
         "пустая настройка (все параметры 0, № 00000), а подключён прибор № 01234", false},
        {"rescue file of serial number 0", rescue, PromptButton::Cancel, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Open.isEmpty()) {
            main.Read_Config->trigger();
        } else {
            Prompt.FileAnswers = {c.Open};
            main.FileOpen1->trigger();
            ASSERT_EQ(LogTexts(main).back(), "Файл настройки загружен");
        }
        Prompt.Clear();
        Prompt.MessageAnswers = {c.Answer};
        program.Controller.ClearCalls();
        main.Write_Config->trigger();
        const auto messages = Prompt.Messages();
        ASSERT_EQ(messages.size(), c.Named.isEmpty() ? 0u : 1u);
        if (!c.Named.isEmpty()) {
            EXPECT_TRUE(messages[0].Text.contains(c.Named)) << messages[0].Text.toStdString();
            EXPECT_EQ(messages[0].Default, PromptButton::Cancel);
        }
        EXPECT_EQ(program.Controller.CallCount(sim::WriteOf(sim::Block::Contour1)),
                  c.Written ? 1 : 0);
        if (!c.Written) {
            EXPECT_TRUE(program.Controller.Calls().empty());
            EXPECT_EQ(LogTexts(main).back(), "Запись настройки отменена.");
        }
    }
}

// Contour 1 by hand with its pump 1 on and output 1 at 12 mA: disconnecting
// asks what becomes of them.
TEST_F(LeavingAndWritingTest, DisconnectingFromAPlantUnderManualControlAsks) {
    SimulatedProgram program(Controller());
    TForm_Main& main = program.Main();
    const auto takeByHand = [&] {
        ConnectAndRead(program);
        pages::ManualPage& page = ManualPageOf(main);
        // What "Нет" left on the controller is shown as it is.
        if (!page.Contours[0].ManualMode->isChecked()) {
            page.Contours[0].ManualMode->click();
        }
        if (!page.Pumps[0].On->isChecked()) {
            page.Pumps[0].On->click();
        }
        page.AdvTrackBar_AnalogOut[0]->setValue(120);
        page.Timer_ManualTimer();
        ASSERT_EQ(program.Controller.Field("manual.ManualMode1"), 1);
        ASSERT_EQ(program.Controller.Field("manual.PumpSwitch1"), 1);
        ASSERT_EQ(program.Controller.Field("manual.AnalogOut1"), 120);
    };
    const auto manualWrites = [&] {
        int writes = 0;
        for (const sim::CallRecord& call : program.Controller.Calls()) {
            writes += call.FunctionCode == 16 && call.First >= 0x0A00 && call.First < 0x0A20;
        }
        return writes;
    };

    struct Case {
        PromptButton Answer;
        bool Connected;       // afterwards
        int ModeOnController; // manual mode of contour 1 afterwards
        int PumpOnController;
        int OutputOnController;
        QStringList Logged;
    };
    const Case cases[] = {
        {PromptButton::Yes,
         false,
         0,
         0,
         40,
         {"Насос 1 контура 1 выключен.", "Аналоговый выход 1 возвращен на 4.0 мА.",
          "Контур 1 возвращен в автоматический режим.", "Сеанс связи завершен."}},
        {PromptButton::No,
         false,
         1,
         1,
         120,
         {"Насос 1 контура 1 остается включенным.", "Аналоговый выход 1 остается на 12.0 мА.",
          "Контур 1 остается в ручном режиме.", "Сеанс связи завершен."}},
        {PromptButton::Cancel, true, 1, 1, 120, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Answer));
        takeByHand();
        if (c.Answer == PromptButton::Yes) {
            // A file opened meanwhile, with the manual page out of view,
            // does not make the window forget what the controller does.
            main.PageControl1->setCurrentIndex(TForm_Main::kPageDevice);
            Prompt.FileAnswers = {SavedAs(main, "same.c50", kSerial)};
            main.FileOpen1->trigger();
            ASSERT_EQ(LogTexts(main).back(), "Файл настройки загружен");
        }
        Prompt.Clear();
        Prompt.MessageAnswers = {c.Answer};
        program.Controller.ClearCalls();
        const LogMark log(main);
        main.Connect_Device->trigger();
        ASSERT_EQ(Prompt.Messages().size(), 1u);
        const gui::MessageRequest& asked = Prompt.Messages()[0];
        EXPECT_TRUE(asked.Text.startsWith("Вернуть контуры в автоматический режим?"));
        for (const char* named :
             {"контур 1", "насос 1 контура 1", "аналоговый выход 1 (12.0 мА)"}) {
            EXPECT_TRUE(asked.Text.contains(named)) << named << " in " << asked.Text.toStdString();
        }
        EXPECT_EQ(asked.Default, PromptButton::Yes);
        EXPECT_EQ(main.Session().Connected(), c.Connected);
        EXPECT_EQ(program.Controller.Field("manual.ManualMode1"), c.ModeOnController);
        EXPECT_EQ(program.Controller.Field("manual.PumpSwitch1"), c.PumpOnController);
        EXPECT_EQ(program.Controller.Field("manual.AnalogOut1"), c.OutputOnController);
        if (c.Answer != PromptButton::Yes) {
            EXPECT_EQ(manualWrites(), 0);
        }
        for (const QString& line : c.Logged) {
            EXPECT_TRUE(log.New().contains(line)) << line.toStdString();
        }
        if (c.Connected) {
            EXPECT_TRUE(log.New().isEmpty());
            Prompt.MessageAnswers = {PromptButton::No};
            main.Connect_Device->trigger();
        }
        ASSERT_FALSE(main.Session().Connected());
    }

    // A line that is gone takes nothing more: a warning names what stays,
    // once, when the line is lost; the disconnect logs it.
    takeByHand();
    program.Unplug();
    Prompt.Clear();
    ManualPageOf(main).AdvTrackBar_AnalogOut[0]->setValue(130);
    ManualPageOf(main).Timer_ManualTimer(); // the port fails here
    ASSERT_EQ(Prompt.Messages().size(), 2u);
    EXPECT_EQ(Prompt.Messages()[0].Text, "Последовательный порт занят другим приложением ...    ");
    EXPECT_TRUE(Prompt.Messages()[1].Text.startsWith("Связь с прибором потеряна"));
    EXPECT_TRUE(Prompt.Messages()[1].Text.contains("насос 1 контура 1"));
    Prompt.Clear();
    const LogMark log(main);
    main.Connect_Device->trigger();
    EXPECT_TRUE(Prompt.Messages().empty());
    EXPECT_TRUE(log.New().contains("Насос 1 контура 1 остается включенным."));
    EXPECT_FALSE(main.Session().Connected());
}

// A controller that never set its outputs reports 0 in both: the sliders show
// 4.0 mA with the reported value in their tool tips, and moving output 1
// writes output 2 back as it was.
TEST_F(LeavingAndWritingTest, MovingOneOutputLeavesAnOutputAtZeroAlone) {
    SimulatedProgram program(Controller());
    program.Controller.SetField("manual.AnalogOut1", 0);
    program.Controller.SetField("manual.AnalogOut2", 0);
    TForm_Main& main = program.Main();
    ConnectAndRead(program);
    pages::ManualPage& page = ManualPageOf(main);
    for (QSlider* slider : page.AdvTrackBar_AnalogOut) {
        EXPECT_EQ(slider->value(), 40);
        EXPECT_TRUE(slider->toolTip().contains("0.0 мА")) << slider->toolTip().toStdString();
    }
    const auto outputWrites = sim::RequestPattern::Write(0x0A05, 2);
    program.Controller.ClearCalls();
    page.Timer_ManualTimer();
    EXPECT_EQ(program.Controller.CallCount(outputWrites), 0) << "showing the page moves nothing";

    page.AdvTrackBar_AnalogOut[0]->setValue(104);
    page.Timer_ManualTimer();
    EXPECT_EQ(program.Controller.CallCount(outputWrites), 1);
    EXPECT_EQ(program.Controller.Field("manual.AnalogOut1"), 104);
    EXPECT_EQ(program.Controller.Field("manual.AnalogOut2"), 0);
    EXPECT_TRUE(page.AdvTrackBar_AnalogOut[0]->toolTip().isEmpty());
}

// An edit marks the caption; quitting asks to save it, and "Отмена" keeps
// the window.
TEST_F(LeavingAndWritingTest, QuittingWithUnsavedEditsAsks) {
    SimulatedProgram program(Controller());
    TForm_Main& main = program.Main();
    main.ShowEditedMark();
    EXPECT_FALSE(main.windowTitle().startsWith("* ")) << "at start";
    ConnectAndRead(program);
    main.ShowEditedMark();
    EXPECT_FALSE(main.windowTitle().startsWith("* ")) << "after a read";

    gui::ParamGrid& grid = *testing::ContourPageOf(main, 1).AdvColumnGrid_Contour;
    const int pk = testing::RowOf(grid, device::coPK);
    ASSERT_GT(pk, 0);
    testing::TypeIntoCell(main, grid, pk, 1, main.Model().Contour1.PK == 17 ? "1.6" : "1.7");
    main.ShowEditedMark();
    EXPECT_TRUE(main.windowTitle().startsWith("* "));
    EXPECT_EQ(main.windowTitle().mid(2), MainWindowCaption());

    Prompt.MessageAnswers = {PromptButton::Cancel};
    main.Exit_Prog->trigger();
    EXPECT_EQ(Prompt.Messages().back().Text, "Сохранить изменения?");
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.Session().Connected());

    // Written to the controller, the edit is kept: no question any more.
    Prompt.Clear();
    main.Settings.BackupBeforeWrite = false;
    main.Write_Config->trigger();
    main.ShowEditedMark();
    EXPECT_FALSE(main.windowTitle().startsWith("* "));
    main.Exit_Prog->trigger();
    EXPECT_TRUE(Prompt.Messages().empty());
    EXPECT_FALSE(main.isVisible());
}

} // namespace
} // namespace kt41::app
