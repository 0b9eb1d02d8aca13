#include "engine/soundfontfile.h"

#include "engine/messages.h"
#include "platform/error.h"
#include "platform/filedescriptor.h"
#include "platform/text.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tunelet::media {

namespace {
constexpr std::int64_t kChunkHeaderBytes = 8;  // four-letter id, 32-bit little-endian size
constexpr std::int64_t kListHeaderBytes = 12;  // a chunk header, then the list's four-letter type
// FluidSynth reads the preset chunk whole and allocates for every record it claims; a real one,
// even of the largest SoundFonts, is a few megabytes.
constexpr std::uint32_t kMaxPresetChunkBytes = 64U * 1024 * 1024;

using Header = std::array<char, kListHeaderBytes>;

std::uint32_t le32(const char* bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8U) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

bool readAt(int fd, std::int64_t offset, Header& header) {
    std::int64_t done = 0;
    while (done < kListHeaderBytes) {
        const ssize_t got =
            ::pread(fd, header.data() + done, static_cast<std::size_t>(kListHeaderBytes - done),
                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += got;
    }
    return true;
}

// The three lists of an SF2 or SF3 in their order; FluidSynth refuses a file without them.
void checkSoundFontLists(const QByteArray& path, int fd, std::int64_t end) {
    std::int64_t offset = kListHeaderBytes;
    for (const char* type : {"INFO", "sdta", "pdta"}) {
        Header list{};
        if (offset + kListHeaderBytes > end || !readAt(fd, offset, list) ||
            std::memcmp(list.data(), "LIST", 4) != 0 ||
            std::memcmp(list.data() + 8, type, 4) != 0) {
            failSoundFont(path, messages::kDamagedSoundFont);
        }
        const std::uint32_t size = le32(list.data() + 4);
        if (offset + kChunkHeaderBytes + size > end) {
            failSoundFont(path, messages::kTruncatedFile);
        }
        if (std::strcmp(type, "pdta") == 0 && size > kMaxPresetChunkBytes) {
            failSoundFont(path, messages::kDamagedSoundFont);
        }
        offset += kChunkHeaderBytes + size + (size & 1U);  // chunks are padded to even sizes
    }
}
}  // namespace

QByteArray soundFontInForce(const QByteArray& option, const QByteArray& variable,
                            const QByteArray& stored) {
    for (const QByteArray* given : {&option, &variable, &stored}) {
        if (!given->isEmpty()) {
            return *given;
        }
    }
    return {};
}

QString soundFontFailure(const QByteArray& path, const char* reason) {
    return messages::text(messages::kSoundFontUnusable)
        .arg(platform::decodeName(path), messages::text(reason));
}

void failSoundFont(const QByteArray& path, const char* reason) {
    throw Error(soundFontFailure(path, reason));
}

void checkSoundFontFile(const QByteArray& path) {
    struct stat info {};
    if (path.isEmpty() || path.contains('\0')) {
        failSoundFont(path, messages::kFileNotFound);
    }
    // O_NONBLOCK: a FIFO in its place must not wait for a writer.
    const platform::FileDescriptor fd(
        ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) {
        failSoundFont(path, messages::openFailure(errno));
    }
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        failSoundFont(path, messages::kNotAFile);
    }
    const std::int64_t size = info.st_size;
    if (size == 0) {
        failSoundFont(path, messages::kEmptyFile);
    }
    Header riff{};
    if (!readAt(fd.get(), 0, riff) || std::memcmp(riff.data(), "RIFF", 4) != 0) {
        failSoundFont(path, messages::kNotSoundFont);
    }
    const bool soundFont = std::memcmp(riff.data() + 8, "sfbk", 4) == 0;
    if (!soundFont && std::memcmp(riff.data() + 8, "DLS ", 4) != 0) {
        failSoundFont(path, messages::kNotSoundFont);
    }
    const std::int64_t end = kChunkHeaderBytes + le32(riff.data() + 4);
    if (end > size) {
        failSoundFont(path, messages::kTruncatedFile);
    }
    if (soundFont) {
        // FluidSynth takes an SF2 or SF3 only when the file is exactly as long as it says.
        if (end != size) {
            failSoundFont(path, messages::kDamagedSoundFont);
        }
        checkSoundFontLists(path, fd.get(), end);
    }
}

}  // namespace tunelet::media
