#pragma once

// The kt41ctl program itself, run as a child process against the simulator
// over Modbus TCP, and what its tests share.
#include "device/TKT41.h"
#include "simulator/Controller.h"
#include "simulator/TcpServer.h"
#include "support/FakeControllerDriver.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace kt41::device;
namespace fs = std::filesystem;

// The kt41ctl program itself against the simulator over Modbus TCP.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kt41_e2e_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // kt41ctl inherits it: an archive read stored without --store goes to
        // the test's folder, never to the user's history.
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string PathOf(const std::string& name) const { return (dir / name).string(); }

    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static std::string Quoted(const std::string& text) {
        std::string quoted = "'";
        for (const char c : text) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return quoted + "'";
    }

    // Runs kt41ctl with the arguments, after the shell command `before` when
    // given; out and err receive what it printed.
    int Kt41ctl(const std::vector<std::string>& args, const std::string& before = {}) {
        std::string command = (before.empty() ? "" : before + "; ") + Quoted(KT41CTL_PROGRAM);
        for (const auto& a : args) {
            command += " " + Quoted(a);
        }
        command += " >" + Quoted(PathOf("out.txt")) + " 2>" + Quoted(PathOf("err.txt"));
        const int status = std::system(command.c_str());
        out = ReadText(PathOf("out.txt"));
        err = ReadText(PathOf("err.txt"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<std::string> Line(const char* command) const {
        return {command, "--port", tcp.PortName(), "--address", "1"};
    }

    // A configuration unlike the simulator's own, as a controller keeps it:
    // thermometer alarms 0 or 1, each 4-20 mA unit the one its function implies.
    static void Prepare(TKT41& m) {
        m.SetContourType(1, 5);
        m.Contour1.Tnorm = 58;
        m.Contour1.Tout = {-30, -20, -10, 0, 5, 10, 15, 20};
        m.Contour1.Calendar_Pump.Day[6] = {6, 9, 17, 22};
        m.Contour1.PumpGroup.Pump_Reset = 2;
        m.Contour1.PumpGroup.Pump_PeriodReset = 720;
        m.SetContourType(2, 1);
        m.Contour2.RP_diff = 29;
        m.Contour2.T_action = -15;
        m.SetContourType(3, 3);
        m.Contour3.DavLow_Feed2 = 115;
        m.Contour3.ConturCtrlMode = 2;
        m.SetContourType(4, 2);
        m.Contour4.FeedMode = 1;
        m.Contour4.PumpGroup.Pump_Main = 1;
        for (int n = 1; n <= 6; ++n) {
            m.SetInputParam(n, ioFunc, std::uint8_t(n));
            m.SetInputParam(n, ioJoinContour, std::uint8_t(n % 4));
        }
        m.SetInputParam(2, ioAlarm, 1);
        for (int n = 1; n <= 4; ++n) {
            m.SetAnalogInputParam(n, ioFunc, 2 * n - 1);
            m.SetAnalogInputParam(n, ioMaxValAnalog, 1000 + n);
        }
        m.ParamDevice.ID_Device = 1;
        // The speed the gateway's controller runs at: a change of speed is a
        // test of its own.
        m.ParamDevice.MBS_speed = 0;
        m.ParamDevice.VLV_stroke2 = 333;
        m.ParamDevice.NO_M5 = 1;
        m.ParamDevice.PMP2_time_2 = 64000;
        m.CalibrTemperatureAndPressure = {1234, 2345, 1, 3456, 4567};
    }

    fs::path dir;
    kt41::sim::Controller controller;
    kt41::sim::TcpServer tcp{controller};
    kt41::testing::FakeControllerDriver unused;
    std::string out, err;
};

// A record of the archive as the controller keeps it: 5 March 2020 at `hour`,
// with the given event words.
inline kt41::sim::ArchiveWords ArchiveWordsAt(int hour, std::array<std::uint16_t, 4> status) {
    kt41::sim::ArchiveWords w{};
    w[0] = std::uint16_t((3 << 8) | 20);
    w[1] = std::uint16_t((hour << 8) | 5);
    for (std::size_t k = 0; k < 8; ++k) {
        w[2 + k] = std::uint16_t(215 + k);
    }
    std::copy(status.begin(), status.end(), w.begin() + 14);
    return w;
}

// The local date `days` days ago, "YYYY-MM-DD".
inline std::string DaysAgo(int days) {
    const std::time_t then = std::time(nullptr) - std::time_t(days) * 86400;
    std::tm local{};
    localtime_r(&then, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

inline std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string::npos;
         from = at + separator.size()) {
        parts.push_back(text.substr(from, at - from));
    }
    parts.push_back(text.substr(from));
    return parts;
}
