#include "ReadFile.h"
#include "FileErrors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kt41::files {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::string ReadError(int error) {
    return FileErrorText(error, FileUse::Read);
}

std::string TooLarge(std::size_t maxBytes) {
    return "файл больше " + std::to_string(maxBytes >> 20) + " МБ";
}

// Closes the descriptor when the read ends, however it ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string& why) {
    // O_NONBLOCK: opening a named pipe does not wait for a writer. It is
    // refused below, before anything is read.
    const Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        why = ReadError(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0) {
        why = ReadError(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        why = ReadError(EISDIR);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "это не обычный файл";
        return std::nullopt;
    }
    if (std::size_t(st.st_size) > maxBytes) {
        why = TooLarge(maxBytes);
        return std::nullopt;
    }
    std::string content;
    content.reserve(std::size_t(st.st_size));
    char buffer[kChunk];
    for (;;) {
        const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            why = ReadError(errno);
            return std::nullopt;
        }
        if (n == 0) {
            return content;
        }
        // A file that grows while it is read is held to the same limit.
        if (content.size() + std::size_t(n) > maxBytes) {
            why = TooLarge(maxBytes);
            return std::nullopt;
        }
        content.append(buffer, std::size_t(n));
    }
}

} // namespace kt41::files
