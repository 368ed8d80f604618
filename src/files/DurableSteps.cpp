/*
 * Keeps one process-wide watcher of save steps and passes each reported step to it when one is
 * set.
 */
#include "DurableSteps.h"

#include <utility>

namespace kt41::files {

namespace {

std::function<void(DurableStep, const std::filesystem::path&)>& Watch() {
    static std::function<void(DurableStep, const std::filesystem::path&)> watch;
    return watch;
}

} // namespace

void WatchDurableSteps(std::function<void(DurableStep, const std::filesystem::path&)> watch) {
    Watch() = std::move(watch);
}

void NoteDurableStep(DurableStep step, const std::filesystem::path& path) {
    // Calling an empty std::function would throw bad_function_call; unset means nothing is called.
    if (Watch()) {
        Watch()(step, path);
    }
}

} // namespace kt41::files
