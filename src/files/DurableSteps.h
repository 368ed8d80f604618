#pragma once

#include <filesystem>
#include <functional>

namespace kt41::files {

// The steps that make a save survive a power loss, in the order ReplaceFile
// takes them: the new content is on the disk under its temporary name, the
// temporary file takes the target's name, and the folder's entries are on the
// disk (only then does the new name survive a power loss).
enum class DurableStep { ContentSynced, Renamed, FolderSynced };

// Called after each step of every save of the process, with the file or
// folder it concerns (the temporary file, the target, the folder); empty:
// nothing is called. For tests, which see there what reached the disk and
// when, and stand in for a power loss at any step. Not thread-safe: set it
// while no save runs.
void WatchDurableSteps(std::function<void(DurableStep, const std::filesystem::path&)> watch);

// What ReplaceFile calls after each step.
void NoteDurableStep(DurableStep step, const std::filesystem::path& path);

} // namespace kt41::files
