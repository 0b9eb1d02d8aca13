#include "platform/media/midifile.h"

#include "platform/error.h"
#include "platform/media/messages.h"
#include "platform/media/tempomap.h"

#include <algorithm>
#include <optional>

namespace tunelet::media {

namespace {

// Beyond this a delta sum is garbage, not music; it also keeps tick sums far from overflow.
constexpr std::int64_t kMaxTicks = std::int64_t{1} << 40;
// Files claiming to last longer than a day are corrupt; this also keeps milliseconds in an int.
constexpr double kMaxLengthMs = 24.0 * 60 * 60 * 1000;
constexpr int kMaxVlqBytes = 4;
constexpr int kChunkHeaderBytes = 8;
constexpr int kMthdMinBytes = 6;
constexpr int kRiffHeaderBytes = 12;
constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint8_t kSysex = 0xF0;
constexpr std::uint8_t kSysexContinuation = 0xF7;

struct RawEvent {
    std::int64_t tick = 0;
    MidiEvent event;
};

class Reader {
  public:
    Reader(const char* data, qsizetype size) : data_(data), size_(size) {}
    [[nodiscard]] bool atEnd() const { return pos_ >= size_; }
    [[nodiscard]] qsizetype remaining() const { return size_ - pos_; }
    [[nodiscard]] std::uint8_t peek() const { return static_cast<std::uint8_t>(data_[pos_]); }
    std::uint8_t take() { return static_cast<std::uint8_t>(data_[pos_++]); }
    void skip(qsizetype n) { pos_ += n; }
    [[nodiscard]] const char* here() const { return data_ + pos_; }

    std::optional<std::uint32_t> vlq() {
        std::uint32_t value = 0;
        for (int i = 0; i < kMaxVlqBytes && !atEnd(); ++i) {
            const std::uint8_t byte = take();
            value = (value << 7) | (byte & 0x7FU);
            if ((byte & 0x80U) == 0) {
                return value;
            }
        }
        return std::nullopt;
    }

  private:
    const char* data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype pos_ = 0;
};

std::uint32_t bigEndian(const char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | static_cast<std::uint8_t>(p[i]);
    }
    return value;
}

std::uint32_t littleEndian32(const char* p) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(p[i]);
    }
    return value;
}

int dataBytesOf(std::uint8_t status) {
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

std::optional<std::uint8_t> resetIndex(const char* data, std::uint32_t length) {
    const QByteArray message(data, static_cast<qsizetype>(length));
    const auto& resets = MidiFile::resetMessages();
    for (std::size_t i = 0; i < resets.size(); ++i) {
        if (message == resets[i]) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return std::nullopt;
}

// Appends the track's events to out and returns the tick of its last event.
std::int64_t parseTrack(Reader reader, TempoMap& tempoMap, std::vector<RawEvent>& out) {
    std::int64_t tick = 0;
    std::int64_t lastTick = 0;
    std::uint8_t runningStatus = 0;
    while (!reader.atEnd()) {
        const auto delta = reader.vlq();
        if (!delta || reader.atEnd() || tick + *delta > kMaxTicks) {
            break;
        }
        tick += *delta;
        const std::uint8_t lead = reader.peek();
        if (lead == kMeta || lead == kSysex || lead == kSysexContinuation) {
            reader.skip(1);
            std::uint8_t metaType = 0;
            if (lead == kMeta) {
                if (reader.atEnd()) {
                    break;
                }
                metaType = reader.take();
            }
            const auto length = reader.vlq();
            if (!length || *length > reader.remaining()) {
                break;
            }
            lastTick = tick;
            if (lead == kMeta && metaType == kMetaEndOfTrack) {
                break;
            }
            if (lead == kMeta && metaType == kMetaTempo && *length >= 3) {
                tempoMap.addTempo(tick, bigEndian(reader.here(), 3));
            } else if (lead == kSysex) {
                if (const auto index = resetIndex(reader.here(), *length)) {
                    out.push_back({tick, {0.0, MidiFile::kResetStatus, *index, 0}});
                }
            }
            reader.skip(*length);
            continue;
        }
        std::uint8_t status = runningStatus;
        if ((lead & 0x80U) != 0) {
            if (lead >= 0xF0) {
                break;  // system common and real-time messages have no place in a file
            }
            status = reader.take();
            runningStatus = status;
        } else if (runningStatus == 0) {
            break;  // running status with no status byte before it
        }
        const int dataBytes = dataBytesOf(status);
        if (reader.remaining() < dataBytes) {
            break;
        }
        const std::uint8_t data1 = reader.take();
        const std::uint8_t data2 = dataBytes == 2 ? reader.take() : 0;
        if (((data1 | data2) & 0x80U) != 0) {
            break;
        }
        out.push_back({tick, {0.0, status, data1, data2}});
        lastTick = tick;
    }
    return lastTick;
}

QByteArray unwrapRiff(const QByteArray& bytes) {
    qsizetype pos = kRiffHeaderBytes;
    while (bytes.size() - pos >= kChunkHeaderBytes) {
        const char* header = bytes.constData() + pos;
        const qsizetype length =
            std::min<qsizetype>(littleEndian32(header + 4), bytes.size() - pos - kChunkHeaderBytes);
        if (QByteArray::fromRawData(header, 4) == "data") {
            return bytes.mid(pos + kChunkHeaderBytes, length);
        }
        pos += kChunkHeaderBytes + length + (length & 1);
    }
    return {};
}

[[noreturn]] void notPlayable() {
    throw Error(QString::fromUtf8(messages::kNotPlayable));
}

}  // namespace

bool MidiFile::sniff(const QByteArray& head) {
    return head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID");
}

const std::vector<QByteArray>& MidiFile::resetMessages() {
    static const std::vector<QByteArray> resets = {
        QByteArray::fromHex("7e7f0901f7"),            // GM System On
        QByteArray::fromHex("7e7f0903f7"),            // GM2 System On
        QByteArray::fromHex("4110421240007f0041f7"),  // GS Reset
        QByteArray::fromHex("43104c00007e00f7"),      // XG System On
    };
    return resets;
}

MidiFile MidiFile::parse(const QByteArray& fileBytes) {
    const QByteArray bytes = fileBytes.startsWith("RIFF") ? unwrapRiff(fileBytes) : fileBytes;
    if (bytes.size() < kChunkHeaderBytes + kMthdMinBytes || !bytes.startsWith("MThd")) {
        notPlayable();
    }
    const std::uint32_t headerLength = bigEndian(bytes.constData() + 4, 4);
    if (headerLength < kMthdMinBytes || headerLength > bytes.size() - kChunkHeaderBytes) {
        notPlayable();
    }
    TempoMap tempoMap;
    const auto division =
        static_cast<std::uint16_t>(bigEndian(bytes.constData() + kChunkHeaderBytes + 4, 2));
    if (!tempoMap.setDivision(division)) {
        notPlayable();
    }

    std::vector<RawEvent> raw;
    std::vector<std::int64_t> trackEnds;
    qsizetype pos = kChunkHeaderBytes + headerLength;
    while (bytes.size() - pos >= kChunkHeaderBytes) {
        const char* header = bytes.constData() + pos;
        const qsizetype length =
            std::min<qsizetype>(bigEndian(header + 4, 4), bytes.size() - pos - kChunkHeaderBytes);
        if (QByteArray::fromRawData(header, 4) == "MTrk") {
            trackEnds.push_back(
                parseTrack(Reader(header + kChunkHeaderBytes, length), tempoMap, raw));
        }
        pos += kChunkHeaderBytes + length;
    }
    if (trackEnds.empty()) {
        notPlayable();
    }

    // Tracks were appended one after another; a stable sort keeps track order at equal ticks.
    std::stable_sort(raw.begin(), raw.end(),
                     [](const RawEvent& a, const RawEvent& b) { return a.tick < b.tick; });
    MidiFile file;
    file.events_.reserve(raw.size());
    for (RawEvent& r : raw) {
        r.event.timeMs = tempoMap.msAt(r.tick);
        file.events_.push_back(r.event);
    }
    for (const std::int64_t end : trackEnds) {
        file.lengthMs_ = std::max(file.lengthMs_, tempoMap.msAt(end));
    }
    if (file.lengthMs_ > kMaxLengthMs) {
        notPlayable();
    }
    return file;
}

}  // namespace tunelet::media
