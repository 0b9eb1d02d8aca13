#include "engine/mediafile.h"

#include "engine/messages.h"
#include "engine/midifile.h"
#include "platform/patience.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <utility>

namespace tunelet::media {

namespace {
constexpr int kSniffBytes = 12;
// Far above any real Standard MIDI File; keeps a hostile file from costing gigabytes.
constexpr qint64 kMaxMidiBytes = 16LL * 1024 * 1024;
constexpr std::int64_t kNsPerSecond = 1000000000;
// What a decoder reads of a header, and around it, before it plays.
constexpr qint64 kFirstBytes = 64 * 1024;
// Readers left stuck in a file system that does not answer, before opens are refused at once.
constexpr int kMaxStuckReaders = 4;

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
    fd_ = platform::FileDescriptor(
        ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd_.valid()) {
        fail(messages::openFailure(errno));
    }
    if (::fstat(fd_.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        fail(messages::kNotRegularFile);
    }
    version_ = {{info.st_dev, info.st_ino, info.st_mode & S_IFMT},
                info.st_size,
                info.st_mtim.tv_sec * kNsPerSecond + info.st_mtim.tv_nsec};
    if (version_.sizeBytes == 0) {
        fail(messages::kNotPlayable);
    }
    QByteArray head(kSniffBytes, '\0');
    head.resize(readFully(fd_.get(), head.data(), kSniffBytes, 0));
    midi_ = MidiFile::sniff(head);
}

QByteArray MediaFile::readAll() const {
    if (content_) {
        return *content_;
    }
    if (version_.sizeBytes > kMaxMidiBytes) {
        fail(messages::kNotPlayable);
    }
    QByteArray bytes(static_cast<qsizetype>(version_.sizeBytes), '\0');
    bytes.resize(static_cast<qsizetype>(readFully(fd_.get(), bytes.data(), version_.sizeBytes, 0)));
    return bytes;
}

void MediaFile::readFirstBytes() {
    if (midi_) {
        content_ = readAll();
        return;
    }
    QByteArray head(static_cast<qsizetype>(std::min<qint64>(version_.sizeBytes, kFirstBytes)),
                    '\0');
    (void)readFully(fd_.get(), head.data(), head.size(), 0);
}

MediaFile MediaFile::openAnswering(const QByteArray& path) {
    static platform::Patience firstReads(kAnswerPatience, kMaxStuckReaders);
    std::optional<MediaFile> file = firstReads.await([path] {
        MediaFile opened(path);
        opened.readFirstBytes();
        return opened;
    });
    if (!file) {
        fail(messages::kNoAnswer);
    }
    return std::move(*file);
}

}  // namespace tunelet::media
