#pragma once

#include "platform/media/uniquefd.h"

#include <QByteArray>

#include <cstdint>

namespace tunelet::media {

// Which file, as the file system knows it: a file renamed over, rewritten or touched since is
// another one.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t sizeBytes = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A track file opened for reading by its name's bytes, once it is known to be a regular file
// (a FIFO or a device would block or never end), with its first bytes for telling the kind.
class MediaFile {
  public:
    // Throws tunelet::Error: not found, no permission, not a regular file, or unreadable.
    explicit MediaFile(const QByteArray& path);

    [[nodiscard]] bool isMidi() const { return midi_; }
    [[nodiscard]] const FileIdentity& identity() const { return identity_; }
    // The whole content; throws when it is too large for a MIDI file.
    [[nodiscard]] QByteArray readAll() const;
    // Hands the descriptor over (to the wave device).
    UniqueFd takeDescriptor() { return std::move(fd_); }

  private:
    UniqueFd fd_;
    FileIdentity identity_;
    bool midi_ = false;
};

}  // namespace tunelet::media
