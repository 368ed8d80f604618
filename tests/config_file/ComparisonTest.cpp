/*
 * Tests CompareConfigurations, which takes two models and a decimal separator and returns the
 * differing settings and, kept apart, the differing identity fields. Each test builds two TKT41
 * models over separate fake drivers, then fills, copies or edits them. It checks which differences
 * appear and the page, parameter and both texts each one carries. The last test checks that no
 * field a configuration write sends can change without a difference showing.
 */
#include "ConfigFileFixture.h"

#include "config_file/ConfigComparison.h"

#include <algorithm>
#include <functional>

using namespace kt41;
using namespace kt41::device;
using config_file::CompareConfigurations;
using config_file::TComparison;
using config_file::TDifference;
using Fake = kt41::testing::FakeControllerDriver;

namespace {

// Copies the setting groups member by member and leaves each model bound to its own driver; after
// the copy the two models compare equal.
void CopyConfiguration(const TKT41& from, TKT41& to) {
    to.Contour1 = from.Contour1;
    to.Contour2 = from.Contour2;
    to.Contour3 = from.Contour3;
    to.Contour4 = from.Contour4;
    to.ParamDevice = from.ParamDevice;
    to.CalibrTemperatureAndPressure = from.CalibrTemperatureAndPressure;
    to.Input_T = from.Input_T;
    to.Input_P = from.Input_P;
}

// Linear search by file key; the returned pointer points into list and stays valid only while that
// vector lives unchanged.
const TDifference* Find(const std::vector<TDifference>& list, const std::string& key) {
    for (const TDifference& d : list) {
        if (d.Key == key) {
            return &d;
        }
    }
    return nullptr;
}

} // namespace

class Comparison : public kt41::testing::ConfigFileTest {
protected:
    // Declared before other, so the driver already exists when other is constructed with it;
    // swapping the two members would hand other an unconstructed driver.
    Fake otherDriver;
    TKT41 other{otherDriver};
};

TEST_F(Comparison, SameConfigurationsHaveNoDifference) {
    // Seed 7 fills the model; the copy includes ParamDevice, so the identity fields match too.
    FillRandomly(model, 7);
    CopyConfiguration(model, other);
    const TComparison result = CompareConfigurations(model, other, ".");
    EXPECT_TRUE(result.SameSettings());
    EXPECT_TRUE(result.Identity.empty());
}

TEST_F(Comparison, NamesEachDifferenceInTheUsersWords) {
    CopyConfiguration(model, other);
    // The contour 1 types differ, yet its PK is still compared; contour 4 is off, but its hidden
    // DavHigh_Feed2 still counts.
    model.Contour1.ContourType = 4; // heating
    other.Contour1.ContourType = 5;
    other.Contour1.PK = 25; // 2.5, shown on the pages
    other.Contour3.PumpGroup.Pump_Main = 1;
    // Zero-based indexes become one-based keys: Tout[2] is Tout3, Day[0][1] is Day1/Point2,
    // Input_T[2] is Input_T3 and Input_P[0] is Input_P1.
    other.Contour2.Tout[2] = -7; // schedule point: no catalogue entry
    other.Contour1.Calendar_Pump.Day[0][1] = 6;
    other.Contour4.DavHigh_Feed2 = 125; // hidden while contour 4 is off
    other.Input_T[2].Func = 2;
    other.Input_P[0].MaxVal = 1050;
    other.Input_P[0].InputType = 2; // derived, never written: not a difference
    other.ParamDevice.MBS_speed = 1;
    other.ParamDevice.SerialNumber = 42; // identity, apart
    other.ParamDevice.ID_Device = 12;
    other.CalibrTemperatureAndPressure.K_TERM_2 = 1234;
    other.CalibrTemperatureAndPressure.Type_T = 1;

    // With "," as the separator, scaled numbers print as 2,5 and 10,50, while the thermometer type
    // labels keep their point, as in 1.3850.
    const TComparison result = CompareConfigurations(model, other, ",");
    struct Case {
        std::string Key, Page, Parameter, TextA, TextB;
    };
    for (const Case& c : {
             Case{"Contour1/ContourType", "Контур 1", "Тип контура", "Отопление", "ГВС"},
             Case{"Contour1/PK", "Контур 1", "Пропорциональный коэф. регулирования", "0,0", "2,5"},
             Case{"Contour1/Calendar_Pump/Day1/Point2", "Контур 1",
                  "Недельный график Вкл.\\Выкл. насосов: Пн, 1-я точка «Выкл.», час", "0", "6"},
             Case{"Contour2/Array_Tout/Tout3", "Контур 2",
                  "Температурный график, точка 3: t_нар., °C", "0", "-7"},
             Case{"Contour3/Pump_Main", "Контур 3", "Основной насос", "Насос 2", "Насос 1"},
             Case{"Contour4/DavHigh_Feed2", "Контур 4",
                  "Верхнее давления 2-го канала подпитки (вход 4-20мА), МПа", "0,00", "1,25"},
             Case{"Input_T3/Func", "Входы", "T3: Функция", "Нет", ""},
             Case{"Input_P1/MaxVal", "Входы", "P1: Значение, соответ-щее 20 мА.", "0,00", "10,50"},
             Case{"ParamDevice/MBS_speed", "Настройки", "Cкорости связи, бит/сек ", "9600",
                  "19200"},
             Case{"CalibrTemperatureAndPressure/K_TERM_2", "Калибровка",
                  "Калибровка термометров: код второй точки", "0", "1234"},
             Case{"CalibrTemperatureAndPressure/Type_T", "Калибровка", "Тип термометра",
                  "Pt100 W = 1.3850", "Pt100 W = 1.3910"},
         }) {
        const TDifference* d = Find(result.Settings, c.Key);
        ASSERT_NE(d, nullptr) << c.Key;
        EXPECT_EQ(d->Page, c.Page) << c.Key;
        EXPECT_EQ(d->Parameter, c.Parameter) << c.Key;
        EXPECT_EQ(d->TextA, c.TextA) << c.Key;
        // An empty TextB skips this check, which leaves the text for thermometer function 2
        // unchecked.
        if (!c.TextB.empty()) {
            EXPECT_EQ(d->TextB, c.TextB) << c.Key;
        }
    }
    // Eleven cases and eleven differences: the derived InputType, the serial number and the
    // network address must add none.
    EXPECT_EQ(result.Settings.size(), 11u); // the cases above and nothing else
    EXPECT_EQ(Find(result.Settings, "Input_P1/InputType"), nullptr);

    // Identity differences come in this order, network address before serial number, and the
    // serial number prints zero-padded to five digits.
    ASSERT_EQ(result.Identity.size(), 2u);
    EXPECT_EQ(result.Identity[0].Parameter, "Сетевой адрес");
    EXPECT_EQ(result.Identity[1].Parameter, "Серийный номер");
    EXPECT_EQ(result.Identity[1].TextB, "00042");
}

// No difference of two unlike configurations is named by a file key.
TEST_F(Comparison, NoDifferenceIsNamedByItsKey) {
    FillRandomly(model, 5);
    FillRandomly(other, 11);
    const TComparison result = CompareConfigurations(model, other, ",");
    // Seeds 5 and 11 differ in more than 100 settings, so the name checks cover many parameters.
    ASSERT_GT(result.Settings.size(), 100u);
    for (const TDifference& d : result.Settings) {
        EXPECT_FALSE(d.Key.ends_with("/" + d.Parameter)) << d.Key;
        // A byte of 0x80 or more occurs only inside a multibyte UTF-8 sequence, so each parameter
        // name must contain non-ASCII text.
        EXPECT_TRUE(std::any_of(d.Parameter.begin(), d.Parameter.end(),
                                [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            << d.Key << ": " << d.Parameter << " (no Russian word)";
    }
}

// Whatever a configuration write sends is compared: every byte of every block
// that carries a field, changed at the controller and read back, shows as a
// difference, hidden rows and calibration codes included.
TEST_F(Comparison, CoversEveryFieldAConfigurationWriteSends) {
    FillRandomly(model, 3);
    // Writing and then reading back leaves model as a controller holds it, the same state other
    // reads from the unchanged bytes.
    ASSERT_TRUE(model.WriteConfiguration());
    ASSERT_TRUE(model.ReadConfiguration()); // as a controller holds it
    const Fake baseline = driver;
    // A non-const copy is needed because Bytes takes a Fake&, which the const baseline cannot
    // give.
    Fake baselineCopy = driver;

    struct Block {
        const char* Name;
        std::function<std::span<std::uint8_t>(Fake&)> Bytes;
    };
    const std::vector<Block> blocks = {
        {"contour table", [](auto& d) { return std::span<std::uint8_t>(d.ContourTable); }},
        {"contour 1", [](auto& d) { return std::span<std::uint8_t>(d.Contours[0]); }},
        {"contour 2", [](auto& d) { return std::span<std::uint8_t>(d.Contours[1]); }},
        {"contour 3", [](auto& d) { return std::span<std::uint8_t>(d.ContoursEx[0]); }},
        {"contour 4", [](auto& d) { return std::span<std::uint8_t>(d.ContoursEx[1]); }},
        {"thermometer inputs", [](auto& d) { return std::span<std::uint8_t>(d.InputsTerm); }},
        {"4-20 mA inputs", [](auto& d) { return std::span<std::uint8_t>(d.InputsAnalog); }},
        {"device parameters", [](auto& d) { return std::span<std::uint8_t>(d.DeviceParams); }},
        {"calibration", [](auto& d) { return std::span<std::uint8_t>(d.Calibration); }},
    };
    int carried = 0;
    for (const Block& block : blocks) {
        // The size is taken from driver; the fakes hold blocks of the same sizes, so index i fits
        // otherDriver and baselineCopy too.
        for (std::size_t i = 0; i < block.Bytes(driver).size(); ++i) {
            // The controller holds the block with one byte changed ...
            otherDriver = baseline;
            // XOR with 0x21 flips bits 0 and 5, so the byte always differs from its baseline
            // value.
            block.Bytes(otherDriver)[i] ^= 0x21;
            ASSERT_TRUE(other.ReadConfiguration());
            // ... and a write of what was read back shows whether a field
            // carries that byte.
            ASSERT_TRUE(other.WriteConfiguration());
            const auto written = block.Bytes(otherDriver);
            const auto original = block.Bytes(baselineCopy);
            // If writing back what was read restores the baseline block, reading dropped the
            // flipped byte and no field holds it; otherwise a field changed, and the comparison
            // must report it.
            if (std::equal(written.begin(), written.end(), original.begin())) {
                continue; // a reserved word or the unused high byte of a byte field
            }
            ++carried;
            EXPECT_FALSE(CompareConfigurations(model, other, ".").SameSettings())
                << block.Name << ", byte " << i;
        }
    }
    // Guards against a run in which no byte reached a field, for instance if every block came out
    // empty.
    EXPECT_GT(carried, 300); // the blocks were really changed
}
