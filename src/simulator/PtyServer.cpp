/*
 * Opens a new pseudo-terminal, keeps a raw slave descriptor of its own at the controller's speed,
 * and hands the master side to an RtuServer. Hold opens the slave once more under an exclusive
 * lock. Teardown runs in reverse order: server, hold, own slave, master.
 */
#include "PtyServer.h"

#include "Controller.h"
#include "RtuServer.h"
#include "SerialSpeed.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace kt41::sim {

PtyServer::PtyServer(Controller& controller) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        // errno is saved before close, which may change it, so the message names the first
        // failure.
        const int error = errno;
        if (master_ >= 0) {
            ::close(master_);
        }
        throw std::runtime_error(std::string("не удаётся создать псевдотерминал: ") +
                                 std::strerror(error));
    }
    char name[128] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        throw std::runtime_error("не удаётся узнать имя псевдотерминала");
    }
    slavePath_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // If this open fails the object still works, but the line keeps its default settings instead
    // of raw mode at the controller's speed.
    keepOpen_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (keepOpen_ >= 0) {
        termios tio{};
        ::tcgetattr(keepOpen_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(keepOpen_, TCSANOW, &tio);
        // Until a client sets the line up, it runs at the controller's speed.
        SetLineBaud(keepOpen_, controller.Baud());
    }
    server_ = std::make_unique<RtuServer>(controller, master_, RtuServer::LineSide::PseudoTerminal);
}

PtyServer::~PtyServer() {
    // The server is destroyed first, so it stops using master_ before that descriptor is closed.
    server_.reset();
    Hold(false);
    if (keepOpen_ >= 0) {
        ::close(keepOpen_);
    }
    ::close(master_);
}

bool PtyServer::Hold(bool held) {
    if (!held) {
        if (holdFd_ >= 0) {
            ::close(holdFd_);
            holdFd_ = -1;
        }
        return true;
    }
    if (holdFd_ >= 0) {
        return true;
    }
    const int fd = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    holdFd_ = fd;
    return true;
}

} // namespace kt41::sim
