#pragma once

#include "FakeControllerDriver.h"
#include "driver/OleDateTime.h"

#include <map>
#include <tuple>

namespace kt41::testing {

// A fake controller whose archive keeps records by the hour that contains the
// time asked, as a controller keeps them.
class HourlyArchive : public FakeControllerDriver {
public:
    using Words = std::array<std::uint16_t, protocol::kArchiveRecordWords>;
    // By year, month, day and hour.
    std::map<std::tuple<int, int, int, int>, Words> Records;
    int Reads = 0;

    bool Read_ArxRecord_KT41(std::uint8_t address, double when, std::uint8_t& found,
                             std::span<std::uint8_t, protocol::kArchiveRecordBytes> b) override {
        ++Reads;
        if (!FakeControllerDriver::Read_ArxRecord_KT41(address, when, found, b)) {
            return false; // the call told to fail or to throw
        }
        const driver::CivilDateTime hour = *driver::HourContaining(when);
        const auto it = Records.find({hour.Year, hour.Month, hour.Day, hour.Hour});
        found = it != Records.end() ? 1 : 0;
        if (found != 0) {
            for (std::size_t k = 0; k < it->second.size(); ++k) {
                modbus::PutWord(b, k, it->second[k]);
            }
        }
        return true;
    }
};

} // namespace kt41::testing
