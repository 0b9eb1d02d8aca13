#include "platform/fileops.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunelet::platform {

bool DeleteFile(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return false;
    }
    return ::unlink(path.constData()) == 0;
}

bool RenameFile(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // Filesystems without the no-replace rename: a hard link also refuses an existing name.
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return false;
    }
    if (::link(from.constData(), to.constData()) != 0) {
        return false;
    }
    return ::unlink(from.constData()) == 0;
}

}  // namespace tunelet::platform
