#pragma once

#include "device/TKT41.h"

#include <ctime>
#include <memory>
#include <string>

namespace kt41::service {

class Session;

// A copy of a connected controller's configuration, taken before a write
// replaces it: a model of its own on the session's driver, port, notification
// receiver and address (Session::ModelOfItsOwn); the session's model and the
// pages built from it are not touched.
class ConfigBackup {
public:
    explicit ConfigBackup(const Session& session);

    // Reads the controller's whole configuration into the copy (one
    // configuration read, with its progress codes). A SerialPortError reaches
    // the caller.
    bool Read();
    const device::TKT41& Copy() const { return *copy_; }

    // Saves the copy with the configuration file writer; the reason in *why on
    // false.
    bool SaveTo(const std::string& utf8Path, std::string* why) const;
    // Saves the copy as FileName(when) in the folder, which is created when
    // missing; *path receives the file's path (also on false).
    bool SaveInFolder(const std::string& utf8Folder, std::time_t when, std::string* path,
                      std::string* why) const;
    // "R50_№ 01234 2026-12-11 16-45-03.c50": the serial number of the copy and
    // the local time.
    std::string FileName(std::time_t when) const;

private:
    std::unique_ptr<device::TKT41> copy_;
};

} // namespace kt41::service
