/*
 * A Modbus TCP gateway on loopback. The constructor binds the listener and starts Run on its own
 * thread, which polls a wake pipe, the listener and every client. Bytes from a client collect in
 * its buffer; Serve cuts whole MBAP frames out of it, hands each PDU to the Controller at the
 * gateway's fixed speed, waits out the pacing and faults the Reply asks for, and sends the answer.
 * Other threads reach the loop only through one-byte commands on the wake pipe, and a wait inside
 * Serve ends early when one arrives, dropping the answer in progress.
 */
#include "TcpServer.h"

#include "Controller.h"
#include "WaitReadable.h"

#include "modbus/Frames.h"
#include "modbus/Standard.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace kt41::sim {

namespace frames = modbus;

namespace {

// One-byte commands written into the wake pipe; Run applies them in the order they were written.
constexpr char kStop = 's';
constexpr char kHold = 'h';
constexpr char kRelease = 'r';

constexpr double kFrameGap = 3.5; // characters

// The last unit wraps to 1 and every other unit goes to the next one, so a WrongUnit answer never
// carries the unit that was asked.
std::uint8_t NextUnit(std::uint8_t unit) {
    return std::uint8_t(unit % modbus::kLastUnit + 1);
}

// Stops at the first failed or empty send and leaves the rest unsent; MSG_NOSIGNAL keeps a
// vanished client from raising SIGPIPE.
void SendAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += std::size_t(n);
    }
}

} // namespace

TcpServer::TcpServer(Controller& controller, std::uint16_t port)
    : controller_(controller), port_(port), gatewayBaud_(controller.Baud()) {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
    Listen();
    // Listen leaves errno as the failing call set it, so the message names the real cause.
    if (listen_ < 0) {
        ::close(wake_[0]);
        ::close(wake_[1]);
        throw std::runtime_error("не удаётся принимать соединения на 127.0.0.1:" +
                                 std::to_string(port) + ": " + std::strerror(errno));
    }
    thread_ = std::thread([this] { Run(); });
}

TcpServer::~TcpServer() {
    const char stop = kStop;
    (void)!::write(wake_[1], &stop, 1);
    thread_.join();
    // The thread owns clients_, so they are only closed after it has been joined.
    DropClients();
    if (listen_ >= 0) {
        ::close(listen_);
    }
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::string TcpServer::PortName() const {
    return "tcp://127.0.0.1:" + std::to_string(port_);
}

void TcpServer::Listen() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0) {
        const int error = errno;
        ::close(fd);
        // close may overwrite errno, so the bind or listen error is put back for the constructor
        // to report.
        errno = error;
        return;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // With port 0 the kernel picks a free port. Storing it here makes Port report the real port
    // and lets a later Listen after a Hold rebind that same port.
    port_ = ntohs(address.sin_port);
    listen_ = fd;
}

void TcpServer::DropClients() {
    for (const Client& c : clients_) {
        ::close(c.Fd);
    }
    clients_.clear();
}

void TcpServer::Hold(bool held) {
    Command(held ? kHold : kRelease);
}

void TcpServer::Command(char command) {
    std::unique_lock lock(mutex_);
    // Each caller takes the next ticket and waits until the loop has applied that many commands,
    // so concurrent callers each wait for their own command. From the server thread this would
    // wait forever, because only Run advances commandsApplied_.
    const int ticket = ++commandsSent_;
    (void)!::write(wake_[1], &command, 1);
    applied_.wait(lock, [&] { return commandsApplied_ >= ticket; });
}

void TcpServer::Run() {
    for (;;) {
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
        for (const Client& c : clients_) {
            fds.push_back({c.Fd, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[0].revents != 0) {
            char commands[16];
            // At most 16 commands are taken per read; any further bytes stay in the pipe for the
            // next round.
            const ssize_t n = ::read(wake_[0], commands, sizeof commands);
            for (ssize_t i = 0; i < n; ++i) {
                // The stop byte is not counted: only the destructor sends it, and it joins the
                // thread rather than waiting on a ticket.
                if (commands[i] == kStop) {
                    return;
                }
                // Holding closes the listener, so connections are refused, and drops every client.
                // A repeated hold, or a release while listening, only gets counted.
                if (commands[i] == kHold && listen_ >= 0) {
                    ::close(listen_);
                    listen_ = -1;
                    DropClients();
                } else if (commands[i] == kRelease && listen_ < 0) {
                    Listen();
                }
                // Every command is counted, including a no-op, so its Command call always returns.
                std::lock_guard lock(mutex_);
                ++commandsApplied_;
                applied_.notify_all();
            }
            continue; // the descriptor set may have changed
        }
        // fds[2 + k] is clients_[k] for the clients polled this round; a client
        // accepted below is polled from the next round on.
        const std::size_t polled = fds.size() - 2;
        std::vector<int> dropped;
        for (std::size_t k = 0; k < polled; ++k) {
            // POLLHUP and POLLERR also lead to recv, which then returns 0 or an error and drops
            // the client.
            if ((fds[2 + k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            Client& client = clients_[k];
            std::uint8_t chunk[512];
            const ssize_t n = ::recv(client.Fd, chunk, sizeof chunk, 0);
            bool keep = n > 0;
            if (keep) {
                client.Buffer.insert(client.Buffer.end(), chunk, chunk + n);
                keep = Serve(client);
            }
            if (!keep) {
                dropped.push_back(client.Fd);
            }
        }
        // Closing after the scan keeps clients_[k] aligned with fds[2 + k] while it runs.
        for (const int fd : dropped) {
            ::close(fd);
            std::erase_if(clients_, [fd](const Client& c) { return c.Fd == fd; });
        }
        if (listen_ >= 0 && (fds[1].revents & POLLIN) != 0) {
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                clients_.push_back({fd, {}, {}});
            }
        }
    }
}

bool TcpServer::WaitForCommand(std::chrono::nanoseconds timeout) {
    return WaitReadable(wake_[0], timeout);
}

bool TcpServer::Drip(int fd, const std::vector<std::uint8_t>& frame,
                     std::chrono::milliseconds gap) {
    for (const std::uint8_t byte : frame) {
        if (WaitForCommand(gap)) {
            return false;
        }
        if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1) {
            return true; // the client has gone: the rest is not for anybody
        }
    }
    return true;
}

bool TcpServer::Serve(Client& client) {
    auto& b = client.Buffer;
    while (b.size() >= frames::kMbapHeader) {
        const frames::MbapHeader header = frames::ReadMbap(b);
        // Following counts the unit byte plus the PDU. Below 2 there is no function code, and
        // above kMaxPdu + 1 the PDU is too long; in either case the frame boundaries are lost and
        // the client is dropped.
        if (header.Following < 2 || header.Following > frames::kMaxPdu + 1) {
            return false; // the stream cannot be framed any more
        }
        // A partial frame stays in the buffer until more bytes arrive.
        if (b.size() < header.FrameBytes()) {
            return true;
        }
        const std::vector<std::uint8_t> adu(b.begin(), b.begin() + long(header.FrameBytes()));
        b.erase(b.begin(), b.begin() + long(header.FrameBytes()));
        // A frame with another protocol is still cut out of the buffer, so the stream keeps its
        // framing.
        if (header.Protocol != 0) {
            continue; // not Modbus
        }
        const auto pdu = std::span<const std::uint8_t>(adu).subspan(frames::kMbapHeader);
        const auto received = LinePacer::Clock::now();
        const bool paced = controller_.Options().WireTime;
        // The gateway's serial side: the request goes out at the gateway's
        // speed, and the answer is forwarded once it is complete.
        const auto requestSent =
            received + (paced ? LinePacer::Characters(gatewayBaud_, double(pdu.size() + 3))
                              : std::chrono::nanoseconds(0));
        // The sender speed is the gateway's, so a controller that has moved to another speed does
        // not take the request.
        const Reply reply = controller_.Handle(header.Unit, pdu, gatewayBaud_);
        if (!reply.Send) {
            // A broadcast is never answered, so it gets no exception either.
            if (reply.Absent && header.Unit != modbus::kBroadcast) {
                // Nobody on the line has the unit (or understands the
                // gateway's speed): the gateway says so once the longest
                // reply delay has passed.
                const auto giveUp =
                    requestSent + (paced ? Controller::LongestReplyDelay(gatewayBaud_)
                                         : std::chrono::microseconds(0));
                if (giveUp > LinePacer::Clock::now() &&
                    WaitForCommand(giveUp - LinePacer::Clock::now())) {
                    // A command is waiting, so the exception is dropped. Frames still in the
                    // buffer wait for this client's next recv.
                    return true;
                }
                const std::uint8_t failed[] = {std::uint8_t(pdu[0] | modbus::kExceptionFlag),
                                               modbus::kGatewayTargetFailed};
                SendAll(client.Fd, frames::TcpFrame(header.Transaction, header.Unit, failed));
            }
            continue;
        }
        const auto gap =
            paced ? LinePacer::Characters(reply.Baud, kFrameGap) : std::chrono::nanoseconds(0);
        const auto answerAt =
            requestSent + std::max<std::chrono::nanoseconds>(reply.ReplyDelay, gap) + reply.LateBy;
        if (answerAt > LinePacer::Clock::now() &&
            WaitForCommand(answerAt - LinePacer::Clock::now())) {
            return true; // a command is waiting; the answer is dropped
        }
        if (paced) {
            pacer_.AnswerTime(reply.Pdu.size() + 3, reply.Baud);
        }
        // The other controllers on the gateway's line heard the answer go by.
        controller_.HeardAnswerOf(reply.Unit);
        const std::optional<FaultKind> fault = reply.FrameFault;
        const std::uint16_t transaction =
            fault == FaultKind::NextId ? std::uint16_t(header.Transaction + 1) : header.Transaction;
        const std::uint8_t unit = fault == FaultKind::WrongUnit ? NextUnit(reply.Unit) : reply.Unit;
        std::vector<std::uint8_t> answer = frames::TcpFrame(transaction, unit, reply.Pdu);
        if (fault == FaultKind::BadCrc) {
            // In the MBAP layout byte 3 is the low byte of the protocol id, so the client sees a
            // non-Modbus protocol.
            answer[3] = 0xFF; // no checksum over TCP: a garbled header instead
        } else if (fault == FaultKind::Truncated) {
            // Half the frame is kept; an 11-byte answer, for example, leaves 5 bytes, fewer than a
            // whole header.
            answer.resize(answer.size() / 2);
        } else if (fault == FaultKind::RepeatPrevious) {
            // With no earlier answer on this connection there is nothing to repeat, and nothing is
            // sent.
            if (client.LastAnswer.empty()) {
                continue;
            }
            answer = client.LastAnswer;
        }
        // The frame is stored as sent, damaged or repeated, so a later RepeatPrevious resends
        // exactly what went out.
        client.LastAnswer = answer;
        if (fault == FaultKind::Drip) {
            if (!Drip(client.Fd, answer, reply.ByteGap)) {
                return true;
            }
            continue;
        }
        // When PauseAfter reaches the end of the answer there is nothing to split, and the whole
        // answer goes out at once.
        if (fault == FaultKind::Pause && reply.PauseAfter < answer.size()) {
            // A gateway that stops once inside the answer it forwards.
            SendAll(client.Fd,
                    std::vector(answer.begin(), answer.begin() + long(reply.PauseAfter)));
            if (WaitForCommand(reply.Pause)) {
                return true;
            }
            answer.erase(answer.begin(), answer.begin() + long(reply.PauseAfter));
        }
        SendAll(client.Fd, answer);
        // The copy follows straight away, as one run of bytes in the stream.
        if (fault == FaultKind::AnswerTwice) {
            SendAll(client.Fd, answer);
        }
        if (fault == FaultKind::Noise) {
            // Bytes a garbled gateway adds to the stream: it loses its framing.
            SendAll(client.Fd, std::vector<std::uint8_t>(reply.NoiseBytes, 0xFF));
        }
    }
    // Either the buffer is used up or a partial frame is waiting for more bytes; in both cases the
    // client is kept.
    return true;
}

} // namespace kt41::sim
