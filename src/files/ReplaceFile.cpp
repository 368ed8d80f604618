#include "ReplaceFile.h"
#include "DurableSteps.h"
#include "FileErrors.h"
#include "StaleTemporaries.h"
#include "TemporaryName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <optional>
#include <random>
#include <system_error>

namespace kt41::files {

namespace fs = std::filesystem;

namespace {

// Symbolic links in a row before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinkHops = 40;
constexpr int kTemporaryNameAttempts = 100;
constexpr mode_t kNewFileMode = 0666; // less the umask, as for any new file

// The outcome of one step: 0 or the errno value it failed with.
struct Failure {
    int Error = 0;
    std::string Text; // overrides the operating system's text for Error
};

// The reason as the program's user reads it.
std::string Describe(const Failure& f) {
    return f.Text.empty() ? FileErrorText(f.Error, FileUse::Write) : f.Text;
}

// The file that `path` finally names: symbolic links are followed to their end,
// so that saving through a link replaces the linked file and keeps the link. A
// link to a file that does not exist yet names that file.
std::optional<fs::path> FollowLinks(fs::path path, Failure& failure) {
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                return path; // a new file; a missing folder fails when it is written
            }
            failure.Error = errno;
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) {
            return path;
        }
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) {
            failure.Error = ec.value();
            return std::nullopt;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    failure.Error = ELOOP;
    return std::nullopt;
}

bool SameFile(int fd, const fs::path& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// A file created next to the target under a name of its own (TemporaryName.h),
// held (StaleTemporaries.h) while it lives and removed again unless it has
// been renamed into place.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        Close();
        if (!path_.empty()) {
            unlink(path_.c_str());
        }
    }

    // Creates ".<name>.<random>.tmp" in `folder`; O_EXCL makes sure that an
    // existing file of that name is never opened, let alone replaced. The
    // leading dot hides it, and its extension keeps it out of any list of
    // configuration files should the program be killed before it is renamed.
    // The file is held at once; one that another save's clean-up took away
    // before that is given up for another name.
    bool Create(const fs::path& folder, const std::string& targetName, mode_t mode, Failure& f) {
        std::random_device seed;
        std::mt19937_64 random((std::uint64_t(seed()) << 32) ^ seed() ^ std::uint64_t(getpid()));
        for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
            const fs::path candidate = folder / TemporaryName(targetName, random());
            const int fd =
                open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd < 0) {
                if (errno != EEXIST) {
                    f.Error = errno;
                    return false;
                }
                continue;
            }
            if (HoldTemporary(fd) && SameFile(fd, candidate)) {
                fd_ = fd;
                path_ = candidate;
                return true;
            }
            close(fd);
        }
        f.Error = EEXIST;
        return false;
    }

    int Descriptor() const { return fd_; }
    const fs::path& Path() const { return path_; }

    void Close() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

    // The file is in place under the target's name: nothing to remove.
    void Renamed() { path_.clear(); }

private:
    int fd_ = -1;
    fs::path path_;
};

bool WriteAll(int fd, std::string_view content, Failure& f) {
    while (!content.empty()) {
        const ssize_t written = write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            f.Error = errno; // EFBIG, ENOSPC, EDQUOT, EIO ...
            return false;
        }
        content.remove_prefix(std::size_t(written));
    }
    return true;
}

// Flushes the file or folder of `fd` to the disk; once it is there, the step
// is told to whoever watches (DurableSteps.h).
bool Flush(int fd, DurableStep step, const fs::path& path, Failure& f) {
    while (fsync(fd) != 0) {
        if (errno != EINTR) {
            f.Error = errno;
            return false;
        }
    }
    NoteDurableStep(step, path);
    return true;
}

// Flushes the folder's entries, so that the rename is on disk. A folder that
// cannot be opened or flushed (some file systems refuse fsync on folders) does
// not undo the save: the new file is already complete under its name.
void FlushFolder(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        Failure ignored;
        Flush(fd, DurableStep::FolderSynced, folder, ignored);
        close(fd);
    }
}

// Gives the new file the permissions and, where allowed, the owner and group
// of the file it replaces. Only a privileged process may give a file away, and
// a group only to one of its own groups; otherwise the new file belongs to
// whoever saved it, as with any editor. The owner goes first: changing it
// clears set-id bits.
void CopyOwnerAndMode(int fd, const struct stat& previous) {
    struct stat own {};
    if (fstat(fd, &own) == 0) {
        if (own.st_uid != previous.st_uid && fchown(fd, previous.st_uid, uid_t(-1)) != 0) {
            // kept as it is
        }
        if (own.st_gid != previous.st_gid && fchown(fd, uid_t(-1), previous.st_gid) != 0) {
            // kept as it is
        }
    }
    fchmod(fd, previous.st_mode & 07777);
}

bool Replace(const fs::path& requested, std::string_view content, Failure& f) {
    timespec started{};
    clock_gettime(CLOCK_REALTIME, &started);
    const std::optional<fs::path> target = FollowLinks(requested, f);
    if (!target) {
        return false;
    }
    struct stat previous {};
    const bool existed = stat(target->c_str(), &previous) == 0;
    if (!existed && errno != ENOENT) {
        f.Error = errno;
        return false;
    }
    if (existed) {
        if (S_ISDIR(previous.st_mode)) {
            f.Error = EISDIR;
            return false;
        }
        if (!S_ISREG(previous.st_mode)) {
            f.Error = EINVAL;
            f.Text = "это не обычный файл";
            return false;
        }
        // A file its owner made read-only stays as it is, as a write in place
        // would; this also names a read-only file system before anything is made.
        if (faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) {
            f.Error = errno;
            return false;
        }
    }

    const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(".");
    // Saves of this file that were killed left their temporary files: they
    // go first, so that the folder does not fill up over time.
    RemoveStaleTemporaries(folder, target->filename().string(), started);
    TemporaryFile temporary;
    const mode_t mode = existed ? (S_IRUSR | S_IWUSR) : kNewFileMode;
    if (!temporary.Create(folder, target->filename().string(), mode, f)) {
        return false;
    }
    if (existed) {
        CopyOwnerAndMode(temporary.Descriptor(), previous);
    }
    if (!WriteAll(temporary.Descriptor(), content, f) ||
        !Flush(temporary.Descriptor(), DurableStep::ContentSynced, temporary.Path(), f)) {
        return false;
    }
    // Renamed while still open, and so held: another save's clean-up never
    // takes a temporary file away between its close and its rename. The
    // flush above has reported any failed write, so the close comes after.
    if (rename(temporary.Path().c_str(), target->c_str()) != 0) {
        f.Error = errno;
        return false;
    }
    temporary.Renamed();
    temporary.Close();
    NoteDurableStep(DurableStep::Renamed, *target);
    FlushFolder(folder);
    return true;
}

} // namespace

bool ReplaceFile(const fs::path& path, std::string_view content, std::string* why) {
    Failure failure;
    if (Replace(path, content, failure)) {
        return true;
    }
    if (why != nullptr) {
        *why = Describe(failure);
    }
    return false;
}

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace kt41::files
