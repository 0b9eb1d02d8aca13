#pragma once

#include "platform/media/uniquefd.h"

#include <QByteArray>

namespace tunelet::media {

// A track file opened for reading by its name's bytes, once it is known to be a regular file
// (a FIFO or a device would block or never end), with its first bytes for telling the kind.
class MediaFile {
  public:
    // Throws tunelet::Error: not found, not a regular file, or unreadable.
    explicit MediaFile(const QByteArray& path);

    [[nodiscard]] bool isMidi() const { return midi_; }
    // The whole content; throws when it is too large for a MIDI file.
    [[nodiscard]] QByteArray readAll() const;
    // Hands the descriptor over (to the wave device).
    UniqueFd takeDescriptor() { return std::move(fd_); }

  private:
    UniqueFd fd_;
    qint64 sizeBytes_ = 0;
    bool midi_ = false;
};

}  // namespace tunelet::media
