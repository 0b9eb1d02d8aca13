#include "platform/media/mediafile.h"

#include "platform/media/messages.h"
#include "platform/media/midifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tunelet::media {

namespace {
constexpr int kSniffBytes = 12;
// Far above any real Standard MIDI File; keeps a hostile file from costing gigabytes.
constexpr qint64 kMaxMidiBytes = 16LL * 1024 * 1024;
constexpr std::int64_t kNsPerSecond = 1000000000;

using messages::fail;

qint64 readFully(int fd, char* buffer, qint64 size, off_t offset) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, buffer + done, static_cast<std::size_t>(size - done),
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += got;
    }
    return done;
}
}  // namespace

MediaFile::MediaFile(const QByteArray& path) {
    struct stat info {};
    if (path.isEmpty()) {
        fail(messages::kFileNotFound);
    }
    if (::stat(path.constData(), &info) != 0) {
        fail(messages::openFailure(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        fail(messages::kNotRegularFile);
    }
    // O_NONBLOCK: should the name now be a FIFO after all, opening it must not wait for a writer.
    fd_ = UniqueFd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd_.valid()) {
        fail(messages::openFailure(errno));
    }
    if (::fstat(fd_.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        fail(messages::kNotRegularFile);
    }
    identity_ = {info.st_dev, info.st_ino, info.st_size,
                 info.st_mtim.tv_sec * kNsPerSecond + info.st_mtim.tv_nsec};
    if (identity_.sizeBytes == 0) {
        fail(messages::kNotPlayable);
    }
    QByteArray head(kSniffBytes, '\0');
    head.resize(readFully(fd_.get(), head.data(), kSniffBytes, 0));
    midi_ = MidiFile::sniff(head);
}

QByteArray MediaFile::readAll() const {
    if (identity_.sizeBytes > kMaxMidiBytes) {
        fail(messages::kNotPlayable);
    }
    QByteArray bytes(static_cast<qsizetype>(identity_.sizeBytes), '\0');
    bytes.resize(
        static_cast<qsizetype>(readFully(fd_.get(), bytes.data(), identity_.sizeBytes, 0)));
    return bytes;
}

}  // namespace tunelet::media
