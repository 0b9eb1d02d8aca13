#pragma once

#include "platform/filedescriptor.h"
#include "platform/fileidentity.h"
#include "platform/patience.h"

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <optional>

namespace tunelet::media {

using platform::kAnswerPatience;

// Which content of which file: a file renamed over, rewritten or touched since is another one.
struct FileVersion {
    platform::FileIdentity file;
    std::int64_t sizeBytes = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileVersion&) const = default;
};

// A track file opened for reading by its name's bytes, once it is known to be a regular file
// (a FIFO or a device would block or never end), with its first bytes for telling the kind.
class MediaFile {
  public:
    // Throws tunelet::Error: not found, no permission, not a regular file, or unreadable.
    explicit MediaFile(const QByteArray& path);

    // Opens path as above and makes the first reads (the whole of a MIDI file, the start of any
    // other) on a thread of its own, so that a file system that stalls (a network or FUSE mount)
    // holds up no caller: when they have not answered within about a second, throws "the file
    // does not answer". The reader still stuck is left to finish on its own; it closes the file
    // when it does. A few readers stuck at once refuse further opens at once.
    static MediaFile openAnswering(const QByteArray& path);

    [[nodiscard]] bool isMidi() const { return midi_; }
    [[nodiscard]] const FileVersion& version() const { return version_; }
    // The whole content; throws when it is too large for a MIDI file.
    [[nodiscard]] QByteArray readAll() const;
    // Reads ahead what opening will read: the whole of a MIDI file (kept for readAll()), the
    // first bytes of another (into the system's cache, for the decoder's header reads).
    void readFirstBytes();
    // Hands the descriptor over (to the wave device).
    platform::FileDescriptor takeDescriptor() { return std::move(fd_); }

  private:
    platform::FileDescriptor fd_;
    FileVersion version_;
    bool midi_ = false;
    std::optional<QByteArray> content_;
};

}  // namespace tunelet::media
