#pragma once

#include <ctime>
#include <filesystem>
#include <string_view>

namespace kt41::files {

// A save holds an exclusive lock (flock) on its temporary file from the
// moment it makes it until the file is renamed or removed; the lock goes with
// the process, so a temporary file that nobody holds was left by a save that
// was killed. Takes the lock of a new temporary file; false when it cannot.
bool HoldTemporary(int fd);

// Removes from `folder` the temporary files of saves of `targetName` that no
// save holds any more and that were last written before `before`: what killed
// saves left behind. A file another save is writing, or one that cannot be
// locked to be sure of it, is left alone; failures are not reported.
void RemoveStaleTemporaries(const std::filesystem::path& folder, std::string_view targetName,
                            const timespec& before);

} // namespace kt41::files
