#include "search/filestatus.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace tunelet::platform {

namespace {

constexpr unsigned statusMask = STATX_TYPE | STATX_MODE | STATX_INO | STATX_MNT_ID;

// Cleared for good when the kernel (or a sandbox) does not know openat2 or RESOLVE_CACHED.
std::atomic<bool> cachedOpenWorks{true};

}  // namespace

bool mountIdFromHandle(int dirfd, const char* name, int flags, std::uint64_t& id) {
    alignas(file_handle) unsigned char storage[sizeof(file_handle) + MAX_HANDLE_SZ];
    auto* handle = reinterpret_cast<file_handle*>(storage);
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mountId = 0;
    if (name_to_handle_at(dirfd, name, handle, &mountId, flags) != 0) {
        return false;
    }
    id = static_cast<std::uint64_t>(mountId);
    return true;
}

bool statusAt(int dirfd, const char* name, FileStatus& status) {
    const int emptyPath = name[0] == '\0' ? AT_EMPTY_PATH : 0;
    struct statx sx {};
    if (statx(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | emptyPath, statusMask, &sx) !=
        0) {
        return false;
    }
    status.mode = sx.stx_mode;
    status.identity = identityOf(sx);
    status.mountIdKnown = (sx.stx_mask & STATX_MNT_ID) != 0;
    status.mountId = sx.stx_mnt_id;
    if (!status.mountIdKnown) {
        status.mountIdKnown = mountIdFromHandle(dirfd, name, emptyPath, status.mountId);
    }
    return true;
}

bool fillsListingBuffer(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0) {
        return false;
    }
    switch (fs.f_type) {
        case EXT4_SUPER_MAGIC:
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
            return true;
        default:
            return false;
    }
}

bool onOtherMount(const FileStatus& entry, const FileStatus& folder) {
    // Another device is another filesystem, a btrfs subvolume included, as find -xdev sees it.
    if (entry.identity.device != folder.identity.device) {
        return true;
    }
    return entry.mountIdKnown && folder.mountIdKnown && entry.mountId != folder.mountId;
}

OpenedFolder openSubfolder(int dirfd, const char* name, const FileStatus& parent) {
    OpenedFolder out;
    if (cachedOpenWorks.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        // Only through what the kernel already holds and never across a mount point: a lookup
        // that would have to cross one, or wait for the disk, takes the careful way below.
        how.resolve = RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS | RESOLVE_CACHED;
        const long fd = syscall(SYS_openat2, dirfd, name, &how, sizeof how);
        if (fd >= 0) {
            out.fd = FileDescriptor(static_cast<int>(fd));
            out.found = statusAt(out.fd.get(), "", out.status);
            if (!out.found) {
                out.error = errno;
                out.fd = FileDescriptor();
            }
            return out;
        }
        if (errno == ENOSYS || errno == EINVAL || errno == E2BIG) {
            cachedOpenWorks.store(false, std::memory_order_relaxed);
        }
    }
    // O_PATH without O_DIRECTORY neither opens the folder nor sets off an automount there.
    const FileDescriptor path(openat(dirfd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!path.valid()) {
        out.error = errno;
        return out;
    }
    out.found = statusAt(path.get(), "", out.status);
    if (!out.found) {
        out.error = errno;
    } else if (!S_ISDIR(out.status.mode)) {
        out.error = ENOTDIR;
    } else if (onOtherMount(out.status, parent)) {
        out.error = EXDEV;
    } else {
        out.fd = FileDescriptor(openat(path.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!out.fd.valid()) {
            out.error = errno;
        }
    }
    return out;
}

}  // namespace tunelet::platform
