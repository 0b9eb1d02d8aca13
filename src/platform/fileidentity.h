#pragma once

#include <cstdint>

namespace tunelet::platform {

// Which file a name stood for when it was listed: the device and inode an lstat gave. A later
// delete or rename acts only while the name still stands for the same file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The kind of file (the S_IFMT bits), 0 when not recorded: an inode number freed by a
    // deletion can come back at once as a link of the same name.
    std::uint32_t type = 0;

    // False for an entry listed without a file behind it (a typed name that did not exist).
    [[nodiscard]] bool known() const { return inode != 0; }
    bool operator==(const FileIdentity&) const = default;
};

}  // namespace tunelet::platform
