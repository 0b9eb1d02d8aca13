#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdint>

namespace tunelet::platform {

// Which file a name stood for when it was listed: the device, the inode and the kind of file a
// status call gave, without following a link. A later delete or rename acts only while the name
// still stands for the same file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The kind of file (the S_IFMT bits): an inode number freed by a deletion can come back at
    // once as a link of the same name.
    std::uint32_t type = 0;

    // False for an entry listed without a file behind it (a typed name that did not exist).
    [[nodiscard]] bool known() const { return inode != 0; }
    // The one rule for "the same file": device, inode and kind all alike.
    bool operator==(const FileIdentity&) const = default;
};

// The identity from what stat or statx told.
inline FileIdentity identityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_mode & S_IFMT};
}
inline FileIdentity identityOf(const struct statx& sx) {
    return {makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino,
            static_cast<std::uint32_t>(sx.stx_mode & S_IFMT)};
}

}  // namespace tunelet::platform
