// A configuration write that changes the controller's line speed, in the
// program's windows over the real driver: on a serial line the write ends
// with every block written and the program talking at the new speed, which
// the settings keep; behind a gateway, which cannot follow, the program asks
// first.
#include "app/TForm_Main.h"
#include "support/GuiTest.h"
#include "support/SimulatedProgram.h"

#include <QAction>

namespace kt41::app {
namespace {

using testing::GuiTest;
using testing::LogTexts;
using testing::SimulatedProgram;

class SpeedChangeTest : public GuiTest {
protected:
    static SimulatedProgram::Options On(SimulatedProgram::Line line) {
        SimulatedProgram::Options options;
        options.Transport = line;
        options.Controller.SpeedChangeQuiet = std::chrono::milliseconds(100);
        return options;
    }
    // Connected at address 1, the configuration read, its speed set to 19200
    // bit/s on the pages' model, no backup before the write.
    static TForm_Main& ReadyToWrite(SimulatedProgram& program) {
        TForm_Main& main = program.Main();
        main.show();
        program.AnswerAddressDialog("1");
        main.Connect_Device->trigger();
        main.Read_Config->trigger();
        main.Model().ParamDevice.MBS_speed = 1;
        main.Settings.BackupBeforeWrite = false;
        program.Controller.ClearCalls();
        return main;
    }
};

TEST_F(SpeedChangeTest, OnASerialLineTheProgramFollowsAndKeepsTheNewSpeed) {
    SimulatedProgram program(On(SimulatedProgram::Line::Pty));
    TForm_Main& main = ReadyToWrite(program);
    ASSERT_EQ(main.ComPort1.BaudRate, 9600u);
    const qsizetype before = LogTexts(main).size();
    main.Write_Config->trigger();
    EXPECT_EQ(LogTexts(main).mid(before),
              (QStringList{"Запись настройки ... Ok.", "Переход на скорость 19200 бит/с ...",
                           "Скорость связи прибора изменена: 19200 бит/с. Связь продолжается на "
                           "новой скорости."}));
    EXPECT_EQ(program.Controller.CallCount(sim::WriteOf(sim::Block::Calibration)), 1);
    EXPECT_EQ(program.Controller.Baud(), 19200u);
    EXPECT_EQ(main.ComPort1.BaudRate, 19200u);
    EXPECT_EQ(UserSettings()->value("BaudRate").toInt(), 19200);
    EXPECT_TRUE(main.Session().Connected());
    // The connection goes on at the new speed.
    const qsizetype read = LogTexts(main).size();
    main.Read_Config->trigger();
    EXPECT_EQ(LogTexts(main).mid(read).value(0), "Чтение настройки ... Ok.");
    EXPECT_TRUE(Prompt.Messages().empty());
}

TEST_F(SpeedChangeTest, BehindAGatewayTheProgramAsksFirst) {
    SimulatedProgram program(On(SimulatedProgram::Line::Tcp));
    TForm_Main& main = ReadyToWrite(program);

    Prompt.MessageAnswers = {gui::PromptButton::No};
    main.Write_Config->trigger();
    ASSERT_EQ(Prompt.Messages().size(), 1u);
    EXPECT_TRUE(Prompt.Messages()[0].Text.contains("с 9600 бит/с на 19200 бит/с"))
        << Prompt.Messages()[0].Text.toStdString();
    EXPECT_EQ(program.Controller.CallCount(sim::WriteOf(sim::Block::Thermometers)), 0);
    EXPECT_EQ(LogTexts(main).back(), "Запись настройки отменена.");

    Prompt.Clear();
    Prompt.MessageAnswers = {gui::PromptButton::Yes};
    main.Write_Config->trigger();
    EXPECT_EQ(program.Controller.Field("device.MBS_speed"), 1);
    EXPECT_EQ(LogTexts(main).back(),
              "Скорость связи прибора изменена: 19200 бит/с. Шлюз Modbus TCP остался на своей "
              "скорости: через него прибор больше не отвечает.");
}

} // namespace
} // namespace kt41::app
