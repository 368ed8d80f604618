// The tool and the simulator were both written from docs/protocol.md, each on
// its own: the tool's codecs and records on one side, the simulator's table of
// fields on the other. Here they must agree about every configuration field,
// in both directions: a distinct value set in the simulator by its field name
// reaches the model field of that name through a configuration read, and one
// set in the model reaches the simulator's field through a configuration
// write. A codec that puts a field in the wrong word or bits shows here.
//
// The model's fields are found by their configuration-file keys (the schema
// walk of config_file), which are the page's names; the simulator's by its
// own table.
#include "SimulatedLine.h"

#include "config_file/ConfigSchema.h"
#include "device/TKT41.h"
#include "simulator/RegisterTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace kt41::testing {
namespace {

using device::TKT41;

// Every value of a model by its key: "Contour1/PK", "Contour1/Tout3",
// "Contour2/Calendar_Pump/Day7/Point1", "Input_T4/Func", "ParamDevice/NO_M5".
class KeyedValues {
public:
    std::map<std::string, std::function<std::int32_t()>> Get;
    std::map<std::string, std::function<void(std::int32_t)>> Set;

    template <class Body>
    void Section(const std::string& name, const std::string&, Body body) {
        section_ = name;
        body();
    }
    template <class T>
    void Value(const char* key, T& field, int) {
        Add(section_ + "/" + key, field);
    }
    template <class T, std::size_t N>
    void Array(const char*, const char* itemKey, std::array<T, N>& points, int) {
        for (std::size_t n = 0; n < N; ++n) {
            Add(section_ + "/" + itemKey + std::to_string(n + 1), points[n]);
        }
    }
    void Calendar(const char* key, device::TWeekCalendar& calendar) {
        for (std::size_t d = 0; d < calendar.Day.size(); ++d) {
            for (std::size_t p = 0; p < calendar.Day[d].size(); ++p) {
                Add(section_ + "/" + key + "/Day" + std::to_string(d + 1) + "/Point" +
                        std::to_string(p + 1),
                    calendar.Day[d][p]);
            }
        }
    }

private:
    template <class T>
    void Add(const std::string& key, T& field) {
        Get[key] = [&field] { return std::int32_t(field); };
        Set[key] = [&field](std::int32_t v) { field = T(v); };
    }
    std::string section_;
};

// One configuration field of the simulator's table with the model key of the
// same name.
struct Pairing {
    std::string Path; // "contour1.Tout3"
    std::string Key;  // "Contour1/Tout3"
    sim::Field At;
    sim::Block In;
};

// The file section of a simulator block, and the key of a field in it.
std::string KeyOf(sim::Block block, const std::string& name) {
    using sim::Block;
    const auto contour = [&](int n) -> std::string {
        const std::string section = "Contour" + std::to_string(n);
        // The calendars run Sunday first on the wire, Monday first in the
        // record: word k of the programme is day (k / 4 + 6) % 7 + 1.
        for (const char* calendar : {"Calendar_Tlow", "Calendar_Pump"}) {
            const std::string prefix = calendar;
            if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size()) {
                const int k = std::stoi(name.substr(prefix.size())) - 1;
                return section + "/" + prefix + "/Day" + std::to_string((k / 4 + 6) % 7 + 1) +
                       "/Point" + std::to_string(k % 4 + 1);
            }
        }
        return section + "/" + name;
    };
    switch (block) {
    case Block::ContourTable:
        return "Contour" + name.substr(name.size() - 1) + "/" + name.substr(0, name.size() - 1);
    case Block::Contour1:
    case Block::Contour2:
    case Block::Contour3:
    case Block::Contour4:
        return contour(int(block) - int(Block::Contour1) + 1);
    case Block::Thermometers:
    case Block::AnalogInputs: {
        const std::string section = block == Block::Thermometers ? "Input_T" : "Input_P";
        return section + name.substr(name.size() - 1) + "/" + name.substr(0, name.size() - 1);
    }
    case Block::Identity:
    case Block::Device:
        return "ParamDevice/" + name;
    case Block::Calibration:
        return "CalibrTemperatureAndPressure/" + name;
    default:
        return {};
    }
}

// Every field of the configuration blocks in the simulator's table.
std::vector<Pairing> ConfigurationFields(bool identity) {
    std::vector<sim::Block> blocks{
        sim::Block::ContourTable, sim::Block::Contour1, sim::Block::Contour2,
        sim::Block::Contour3,     sim::Block::Contour4, sim::Block::Thermometers,
        sim::Block::AnalogInputs, sim::Block::Device,   sim::Block::Calibration};
    if (identity) {
        blocks.push_back(sim::Block::Identity);
    }
    std::vector<Pairing> fields;
    for (const sim::Block block : blocks) {
        const sim::BlockEntry& entry = sim::EntryOf(block);
        for (const sim::FieldEntry& f : sim::Fields()) {
            if (f.Of != entry.Words) {
                continue;
            }
            for (int k = 0; k < f.Count; ++k) {
                const std::string name =
                    std::string(f.Name) + (f.Count > 1 ? std::to_string(k + f.FirstIndex) : "");
                const std::string path = std::string(entry.Name) + "." + name;
                fields.push_back({path, KeyOf(block, name), sim::FindPath(path)->At, block});
            }
        }
    }
    return fields;
}

// A value for field number n that no neighbour has and the tool keeps as it
// is: alarms 0 or 1 with a function of 1..5 (the input rules leave those
// alone), types and control outputs every contour may have (a contour's
// write sanitises the others' words of the shared table), every other field
// distinct within its bits.
std::int32_t DistinctValue(const Pairing& p, int n) {
    const std::string& path = p.Path;
    if (path.find(".ContourType") != std::string::npos) {
        return n % 4;
    }
    if (path.find(".ConturCtrlMode") != std::string::npos) {
        return n % 3;
    }
    if (path.find(".Func") != std::string::npos) {
        return n % 5 + 1;
    }
    if (path.find(".Alarm") != std::string::npos) {
        return n % 2;
    }
    if (p.At.Bits < 16) {
        return (n * 7 + 3) % (1 << p.At.Bits);
    }
    return p.At.Signed ? -(n * 13 + 1) : 1000 + n * 37;
}

class ToolAndSimulator : public ::testing::Test {
protected:
    ToolAndSimulator() { model.AttachPort(&line.Port, nullptr); }
    bool Connect() {
        std::array<std::uint8_t, 2> version{};
        return model.ConnectDevice(1, version);
    }

    SimulatedLine line{Transport::Pty};
    TKT41 model{line.Driver};
    KeyedValues keys;
};

TEST_F(ToolAndSimulator, AgreeAboutEveryFieldOfAConfigurationRead) {
    const std::vector<Pairing> fields = ConfigurationFields(true);
    int n = 0;
    for (const Pairing& p : fields) {
        line.Controller.SetField(p.Path, DistinctValue(p, n++));
    }
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(model.ReadConfiguration()) << line.Driver.LastError();
    config_file::schema::VisitConfiguration(model, keys);
    for (const Pairing& p : fields) {
        SCOPED_TRACE(p.Path + " / " + p.Key);
        ASSERT_TRUE(keys.Get.count(p.Key)) << "the model has no field of that name";
        EXPECT_EQ(keys.Get[p.Key](), line.Controller.Field(p.Path));
    }
}

TEST_F(ToolAndSimulator, AgreeAboutEveryFieldOfAConfigurationWrite) {
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(model.ReadConfiguration()) << line.Driver.LastError();
    config_file::schema::VisitConfiguration(model, keys);
    // The identity is never written; MBS_speed stays, so that the line does.
    std::vector<Pairing> fields = ConfigurationFields(false);
    std::erase_if(fields, [](const Pairing& p) { return p.Path == "device.MBS_speed"; });
    int n = 1;
    for (const Pairing& p : fields) {
        keys.Set.at(p.Key)(DistinctValue(p, n++));
    }
    ASSERT_TRUE(model.WriteConfiguration()) << line.Driver.LastError();
    for (const Pairing& p : fields) {
        SCOPED_TRACE(p.Path + " / " + p.Key);
        EXPECT_EQ(line.Controller.Field(p.Path), keys.Get[p.Key]());
    }
}

} // namespace
} // namespace kt41::testing
