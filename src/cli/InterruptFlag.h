#pragma once

#include <csignal>

namespace kt41::cli {

// While it lives, Ctrl+C (SIGINT) sets a flag instead of ending the program,
// so that a command stops between two exchanges, keeps what it has and closes
// the port. The previous handling comes back when it ends. One made while
// another lives shares it: the flag is the outermost one's, already raised
// when Ctrl+C came before.
class InterruptFlag {
public:
    InterruptFlag();
    ~InterruptFlag();
    InterruptFlag(const InterruptFlag&) = delete;
    InterruptFlag& operator=(const InterruptFlag&) = delete;

    bool Raised() const;

private:
    bool outermost_ = false;
    struct sigaction previous_ {};
};

} // namespace kt41::cli
