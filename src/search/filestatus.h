#pragma once

#include "platform/filedescriptor.h"
#include "platform/fileidentity.h"

#include <sys/types.h>

#include <cstdint>

namespace tunelet::platform {

// What one status call tells about a file, without following a final symbolic link.
struct FileStatus {
    mode_t mode = 0;
    FileIdentity identity;
    std::uint64_t mountId = 0;
    bool mountIdKnown = false;
};

// The status of name in the folder dirfd, or of dirfd itself when name is "". Never triggers an
// automount. False (errno set) when there is no such entry.
bool statusAt(int dirfd, const char* name, FileStatus& status);

// The mount ID a file handle carries: what statusAt falls back on where statx gives none
// (kernels before 5.8). False when the filesystem gives no handles.
bool mountIdFromHandle(int dirfd, const char* name, int flags, std::uint64_t& id);

// Whether entry lies on another mount than folder: another filesystem, or a bind mount of the
// same one. Mount IDs decide where the kernel gives them; otherwise the devices do.
bool onOtherMount(const FileStatus& entry, const FileStatus& folder);

// Whether the filesystem of fd is one whose listing (getdents) stops early only when the buffer
// is full or the folder has ended, never on its own: ext2/3/4, XFS, Btrfs and tmpfs do. Network
// and FUSE filesystems may stop sooner, and unknown ones are taken to.
bool fillsListingBuffer(int fd);

// A subfolder looked at through a descriptor of its own, so that its status and its contents are
// those of the same folder.
struct OpenedFolder {
    FileDescriptor fd;  // open for reading; invalid for a mount point or when it cannot be read
    FileStatus status;
    bool found = false;  // whether status holds anything
    int error = 0;       // why fd is invalid
};

// Opens name, a subfolder of the folder dirfd (whose status is parent), without following a
// symbolic link and without crossing into another mount: a mount point is looked at, not opened,
// so that an automounted network share is not mounted by a scan.
OpenedFolder openSubfolder(int dirfd, const char* name, const FileStatus& parent);

}  // namespace tunelet::platform
