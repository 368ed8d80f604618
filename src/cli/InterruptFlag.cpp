/*
 * A file-wide counter of live flags lets only the outermost one install the SIGINT handler, which
 * sets a shared atomic flag, and restore the previous handler.
 */
#include "InterruptFlag.h"

namespace kt41::cli {

namespace {

volatile std::sig_atomic_t raised = 0;
int installed = 0; // InterruptFlags alive

extern "C" void OnInterrupt(int) {
    raised = 1;
}

} // namespace

InterruptFlag::InterruptFlag() : outermost_(installed++ == 0) {
    if (!outermost_) {
        return;
    }
    // Clears a Ctrl+C left over from an earlier flag.
    raised = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previous_);
}

InterruptFlag::~InterruptFlag() {
    --installed;
    if (outermost_) {
        sigaction(SIGINT, &previous_, nullptr);
    }
}

bool InterruptFlag::Raised() const {
    return raised != 0;
}

} // namespace kt41::cli
