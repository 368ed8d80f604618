/*
 * Opens a serial device, takes an exclusive lock on it, switches it to raw 8N1, and hands the
 * descriptor to an RtuServer thread on its Device side, which sets the line to the controller's
 * speed and follows it. The destructor stops that thread before closing the descriptor it uses.
 */
#include "SerialServer.h"

#include "RtuServer.h"
#include "SerialSpeed.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace kt41::sim {

SerialServer::SerialServer(Controller& controller, const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        throw std::runtime_error("не удаётся открыть " + path + ": " + std::strerror(errno));
    }
    // A non-blocking exclusive flock fails at once when another process already holds the device,
    // so two servers never share one line.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        throw std::runtime_error(path + " занят другой программой");
    }
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) {
        const int error = errno;
        ::close(fd_);
        throw std::runtime_error(path + " - не последовательный порт: " + std::strerror(error));
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // No parity, one stop bit and no hardware flow control give the 8N1 framing; CLOCAL lets the
    // port run without modem control lines.
    tio.c_cflag &= ~(PARENB | CSTOPB | CRTSCTS);
    ::tcsetattr(fd_, TCSANOW, &tio);
    ::tcflush(fd_, TCIOFLUSH);
    // The server sets the speed, the controller's, and follows it.
    server_ = std::make_unique<RtuServer>(controller, fd_, RtuServer::LineSide::Device);
}

SerialServer::~SerialServer() {
    // The RtuServer thread reads and writes fd_, so it is joined before the descriptor is closed.
    server_.reset();
    ::close(fd_);
}

} // namespace kt41::sim
