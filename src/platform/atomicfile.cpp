#include "platform/atomicfile.h"

#include "platform/filedescriptor.h"
#include "platform/patience.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunelet::platform {

namespace {

constexpr int kMaxLinkHops = 40;  // the kernel's own limit on links in one lookup
// How long a writer waits for another's lock: a copy that holds it longer is stuck, or not ours,
// and the UI thread must not wait on it.
constexpr std::chrono::milliseconds kLockPatience{1000};

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return ".";
    }
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// The file a chain of links ends at; the name itself when it is no link. It need not exist (a
// dangling link names the file a write creates). nullopt for a loop.
std::optional<QByteArray> followLinks(QByteArray path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.constData(), target.data(), PATH_MAX);
        if (n <= 0 || n >= PATH_MAX) {
            return std::nullopt;
        }
        target.truncate(n);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    return std::nullopt;
}

bool writeAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Lock waits given up while their flock still waits, before a held lock is refused at once.
constexpr int kMaxAbandonedWaits = 2;

// flock(LOCK_EX) on fd with a bound. Taken at once when free; otherwise a thread of its own
// waits in flock, for at most kLockPatience. A wait given up goes on without anyone: when that
// thread gets the lock after all, it lets go of it and closes the file.
FileDescriptor lockWithinPatience(FileDescriptor fd) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        return fd;
    }
    if (errno != EWOULDBLOCK) {
        return FileDescriptor();
    }
    static Patience lockWaits(kLockPatience, kMaxAbandonedWaits);
    std::optional<FileDescriptor> locked = lockWaits.await([fd = std::move(fd)]() mutable {
        int rc = 0;
        while ((rc = ::flock(fd.get(), LOCK_EX)) != 0 && errno == EINTR) {
        }
        return rc == 0 ? std::move(fd) : FileDescriptor();
    });
    return locked ? std::move(*locked) : FileDescriptor();
}

// The advisory lock every writer of one file takes first; released when the descriptor closes.
// The lock file stays: removing it would let a waiting writer lock a name nobody else uses. It is
// the owner's alone: whoever can open it can hold it, and so hold up every write. Read access is
// enough to lock, also a lock file that another user (root) left.
FileDescriptor lockBeside(const QByteArray& file) {
    const QByteArray lockPath = folderOf(file) + "/." + nameOf(file) + ".lock";
    FileDescriptor fd(::open(lockPath.constData(),
                             O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                             0600));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return FileDescriptor();
    }
    // One an earlier version left open to others is closed now.
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) {
        (void)::fchmod(fd.get(), 0600);
    }
    return lockWithinPatience(std::move(fd));
}

bool writeFlushed(int fd, const QByteArray& data, mode_t mode) {
    return ::fchmod(fd, mode) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
}

// A new file with data under the name temp in folderFd, flushed to disk. The content is written
// to an unnamed file first, so that a write killed part-way leaves nothing behind; only a
// finished file gets the name, for the moment until the caller renames it.
bool createFlushed(int folderFd, const QByteArray& folder, const QByteArray& temp,
                   const QByteArray& data, mode_t mode) {
    const FileDescriptor unnamed(
        ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (unnamed.valid() && writeFlushed(unnamed.get(), data, mode)) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed.get());
        if (::linkat(AT_FDCWD, self.constData(), folderFd, temp.constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            return true;
        }
    }
    // No unnamed files on this filesystem, or no /proc to name one by: a named file, whose name
    // is the lock holder's alone.
    const FileDescriptor named(::openat(
        folderFd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!named.valid()) {
        return false;
    }
    if (!writeFlushed(named.get(), data, mode)) {
        ::unlinkat(folderFd, temp.constData(), 0);
        return false;
    }
    return true;
}

enum class Found {
    Missing,      // nothing there yet: the write makes it
    Replaceable,  // a regular file the write may replace
    Refused,
};

// What stands at target (the end of a chain of links when linked), st filled when it is there.
Found lookAt(const QByteArray& target, bool linked, struct stat& st) {
    if (::stat(target.constData(), &st) != 0) {
        // A link that leads nowhere names no settings file of the user's: nothing is made there.
        return errno == ENOENT && !linked ? Found::Missing : Found::Refused;
    }
    if (!S_ISREG(st.st_mode) || (linked && st.st_uid != ::geteuid())) {
        return Found::Refused;
    }
    // A file made read-only stays as it is, although its folder would allow the rename. Its bits
    // decide, not access() alone, which lets root write anything.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) {
        return Found::Refused;
    }
    return Found::Replaceable;
}

bool fitsAsLinked(const FileContent& content, const LinkedTargetFits& fits) {
    return content.status == FileContent::Status::Read && (!fits || fits(content.data));
}

}  // namespace

FileContent readRegularFile(const QByteArray& path) {
    FileContent result;
    struct stat st {};
    // Looked at before opening: opening some devices already does something.
    if (::stat(path.constData(), &st) != 0) {
        result.status =
            errno == ENOENT ? FileContent::Status::Missing : FileContent::Status::Unusable;
        return result;
    }
    result.status = FileContent::Status::Unusable;
    if (!S_ISREG(st.st_mode) || st.st_size > kMaxSmallFileBytes) {
        return result;
    }
    const FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return result;  // replaced by something else in between
    }
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n > 0 && data.size() + n > kMaxSmallFileBytes) {
            return result;  // grew past the limit while being read
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return result;
        }
        data.append(buffer, n);
    }
    result.status = FileContent::Status::Read;
    result.data = std::move(data);
    return result;
}

bool updateFileAtomically(const QByteArray& path,
                          const std::function<QByteArray(const QByteArray&)>& update,
                          const LinkedTargetFits& linkedTargetFits) {
    const std::optional<QByteArray> target = followLinks(path);
    if (!target) {
        return false;
    }
    const bool linked = *target != path;
    const QByteArray folder = folderOf(*target);
    const QByteArray name = nameOf(*target);
    // Looked at before the lock file is made: nothing is left beside what is refused (/dev/zero
    // would get /dev/.zero.lock).
    struct stat st {};
    if (lookAt(*target, linked, st) == Found::Refused ||
        (linked && !fitsAsLinked(readRegularFile(*target), linkedTargetFits))) {
        return false;
    }
    const FileDescriptor lock = lockBeside(*target);
    if (!lock.valid()) {
        return false;
    }
    // Read under the lock: what another copy wrote a moment ago is kept. Looked at again, as it
    // may have been replaced while the lock was awaited.
    const FileContent current = readRegularFile(*target);
    const Found found = lookAt(*target, linked, st);
    if (current.status == FileContent::Status::Unusable || found == Found::Refused ||
        (linked && !fitsAsLinked(current, linkedTargetFits))) {
        return false;  // replacing it would lose what could not be read, or a device
    }
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    const mode_t mode =
        found == Found::Replaceable ? (st.st_mode & 07777) : (0666 & ~currentUmask());
    const QByteArray data = update(current.data);

    const FileDescriptor folderFd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.valid()) {
        return false;
    }
    // One name for the finished copy, free to reuse while the lock is held; one left by a
    // writer killed just before its rename goes now.
    const QByteArray temp = '.' + name + ".new";
    ::unlinkat(folderFd.get(), temp.constData(), 0);
    if (!createFlushed(folderFd.get(), folder, temp, data, mode)) {
        return false;
    }
    if (::renameat(folderFd.get(), temp.constData(), folderFd.get(), name.constData()) != 0) {
        ::unlinkat(folderFd.get(), temp.constData(), 0);
        return false;
    }
    ::fsync(folderFd.get());  // makes the rename itself durable
    return true;
}

}  // namespace tunelet::platform
