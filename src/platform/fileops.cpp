#include "platform/fileops.h"

#include "platform/filedescriptor.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunelet::platform {

namespace {

FileOpResult fromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return FileOpResult::Missing;
        case EACCES:
        case EPERM:
            return FileOpResult::Denied;
        default:
            return FileOpResult::Failed;
    }
}

// The listed folder, opened once so that every later step acts on this very folder. The path is
// not followed through a link in its last component: a folder swapped for a link is not the
// folder that was listed. A file of known identity may still be reached through a link (a music
// folder that is a link to another disk): the identity check pins the very file either way.
struct Folder {
    FileDescriptor fd;
    FileOpResult problem = FileOpResult::Done;
};

Folder openListedFolder(QByteArray directory, FileIdentity identity) {
    // "dir/" would follow a link named dir despite O_NOFOLLOW.
    while (directory.size() > 1 && directory.endsWith('/')) {
        directory.chop(1);
    }
    if (directory.isEmpty()) {
        directory = "/";
    }
    constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    Folder folder{FileDescriptor(::open(directory.constData(), kFlags | O_NOFOLLOW))};
    if (folder.fd.valid()) {
        return folder;
    }
    int error = errno;
    struct stat st {};
    if ((error == ELOOP || error == ENOTDIR) && ::lstat(directory.constData(), &st) == 0 &&
        S_ISLNK(st.st_mode)) {
        if (!identity.known()) {
            folder.problem = FileOpResult::Changed;
            return folder;
        }
        folder.fd = FileDescriptor(::open(directory.constData(), kFlags));
        error = errno;
    }
    if (!folder.fd.valid()) {
        folder.problem = fromErrno(error);
    }
    return folder;
}

// Whether name in the folder still is the listed file; the stat of what it is.
FileOpResult checkListed(int folderFd, const QByteArray& name, FileIdentity identity) {
    struct stat st {};
    if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return fromErrno(errno);
    }
    if (identity.known()) {
        if (identityOf(st) != identity) {
            return FileOpResult::Changed;
        }
    } else if (!S_ISREG(st.st_mode)) {
        // Listed by a typed name with no file behind it: only a plain file that now bears the
        // name is taken for it, never a link that could point anywhere.
        return FileOpResult::Changed;
    }
    return S_ISDIR(st.st_mode) ? FileOpResult::Failed : FileOpResult::Done;
}

bool isNameInFolder(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\0');
}

}  // namespace

FileIdentity IdentityOf(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        return {};
    }
    return identityOf(st);
}

FileOpResult DeleteListedFile(const QByteArray& directory, const QByteArray& name,
                              FileIdentity identity) {
    if (!isNameInFolder(name)) {
        return FileOpResult::Failed;
    }
    const Folder folder = openListedFolder(directory, identity);
    if (!folder.fd.valid()) {
        return folder.problem;
    }
    if (const FileOpResult check = checkListed(folder.fd.get(), name, identity);
        check != FileOpResult::Done) {
        return check;
    }
    return ::unlinkat(folder.fd.get(), name.constData(), 0) == 0 ? FileOpResult::Done
                                                                 : fromErrno(errno);
}

FileOpResult RenameListedFile(const QByteArray& directory, const QByteArray& from,
                              const QByteArray& to, FileIdentity identity) {
    if (!isNameInFolder(from) || !isNameInFolder(to)) {
        return FileOpResult::Failed;
    }
    const Folder folder = openListedFolder(directory, identity);
    if (!folder.fd.valid()) {
        return folder.problem;
    }
    const int fd = folder.fd.get();
    if (const FileOpResult check = checkListed(fd, from, identity); check != FileOpResult::Done) {
        return check;
    }
    if (::renameat2(fd, from.constData(), fd, to.constData(), RENAME_NOREPLACE) == 0) {
        return FileOpResult::Done;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno == EEXIST ? FileOpResult::Failed : fromErrno(errno);
    }
    // Filesystems without the no-replace rename: a hard link also refuses an existing name.
    if (::linkat(fd, from.constData(), fd, to.constData(), 0) != 0) {
        return errno == EEXIST ? FileOpResult::Failed : fromErrno(errno);
    }
    return ::unlinkat(fd, from.constData(), 0) == 0 ? FileOpResult::Done : fromErrno(errno);
}

}  // namespace tunelet::platform
