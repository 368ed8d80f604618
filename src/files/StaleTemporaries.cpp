#include "StaleTemporaries.h"

#include "TemporaryName.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kt41::files {

namespace {

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes `name` of the folder when it is an old regular file that nobody
// holds: it is locked first, so that a save that takes its lock meanwhile
// finds its file gone (and makes another) or keeps it.
void RemoveWhenStale(int folderFd, const char* name, const timespec& before) {
    struct stat seen {};
    if (fstatat(folderFd, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) ||
        !Before(seen.st_mtim, before)) {
        return;
    }
    const int fd = openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    struct stat named {};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 &&
        fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named)) {
        unlinkat(folderFd, name, 0);
    }
    close(fd);
}

} // namespace

bool HoldTemporary(int fd) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

void RemoveStaleTemporaries(const std::filesystem::path& folder, std::string_view targetName,
                            const timespec& before) {
    const std::string stem = TemporaryStem(targetName);
    DIR* entries = opendir(folder.c_str());
    if (entries == nullptr) {
        return;
    }
    const int folderFd = dirfd(entries);
    while (const dirent* entry = readdir(entries)) {
        if (IsTemporaryName(entry->d_name, stem)) {
            RemoveWhenStale(folderFd, entry->d_name, before);
        }
    }
    closedir(entries);
}

} // namespace kt41::files
