#include "BlockingOperation.h"

#include "QueuedInput.h"

#include <exception>

namespace kt41::gui {

namespace {

int depth = 0;

} // namespace

BlockingOperation::BlockingOperation() : exceptionsAtStart_(std::uncaught_exceptions()) {
    ++depth;
}

BlockingOperation::~BlockingOperation() {
    // An operation left by an exception runs no events on its way out; the
    // handler that catches it is the next to let them run.
    if (--depth == 0 && std::uncaught_exceptions() == exceptionsAtStart_) {
        DiscardQueuedInput();
    }
}

} // namespace kt41::gui
