#include "engine/midifile.h"

#include "engine/loopmarks.h"
#include "engine/messages.h"
#include "engine/miditexts.h"
#include "engine/tempomap.h"
#include "platform/error.h"

#include <algorithm>
#include <optional>

namespace tunelet::media {

namespace {

// Beyond this a delta sum is garbage, not music; it also keeps tick sums far from overflow.
constexpr std::int64_t kMaxTicks = std::int64_t{1} << 40;
constexpr int kMaxVlqBytes = 4;
constexpr int kChunkHeaderBytes = 8;
constexpr int kMthdMinBytes = 6;
constexpr int kRiffHeaderBytes = 12;
constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint8_t kSysex = 0xF0;
constexpr std::uint8_t kSysexContinuation = 0xF7;
constexpr std::uint8_t kMaxData = 0x7F;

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

constexpr std::uint8_t kEox = 0xF7;
constexpr std::uint8_t kUniversalNonRealTime = 0x7E;
constexpr std::uint8_t kUniversalRealTime = 0x7F;
constexpr std::uint8_t kRoland = 0x41;
constexpr std::uint8_t kYamaha = 0x43;
constexpr std::uint8_t kAllDevices = 0x7F;
// A tuning bulk dump is the longest message played (408 bytes).
constexpr std::uint32_t kMaxSysexBytes = 512;

// Part numbers of a GS address (the x of 40 1x 15) to MIDI channels: part 10 is x = 0.
int gsPartChannel(std::uint8_t x) {
    if (x == 0) {
        return 9;
    }
    return x <= 9 ? x - 1 : x;
}

// Reads the system exclusive message data[0..length) (after F0, F7 included) as one of the kinds
// that are played; any device id is taken, the player being the only device.
std::optional<MidiEvent> classifySysex(const std::uint8_t* d, std::uint32_t length,
                                       std::vector<QByteArray>& sysex) {
    if (length < 5 || length > kMaxSysexBytes || d[length - 1] != kEox) {
        return std::nullopt;
    }
    const std::uint32_t n = length - 1;  // without F7
    for (std::uint32_t i = 0; i < n; ++i) {
        if ((d[i] & 0x80U) != 0) {
            return std::nullopt;
        }
    }
    const auto event = [](SysexKind kind, std::uint8_t data2 = 0, std::uint32_t value = 0) {
        return MidiEvent{0.0, MidiFile::kSysexStatus, static_cast<std::uint8_t>(kind), data2,
                         value};
    };
    if (d[0] == kUniversalNonRealTime && n == 4 && d[2] == 0x09 && (d[3] == 0x01 || d[3] == 0x03)) {
        return event(d[3] == 0x01 ? SysexKind::GmOn : SysexKind::Gm2On);
    }
    if (d[0] == kUniversalRealTime && n == 6 && d[2] == 0x04 && d[3] == 0x01) {
        return event(SysexKind::MasterVolume, 0, d[4] | (d[5] << 7));
    }
    if ((d[0] == kUniversalNonRealTime || d[0] == kUniversalRealTime) && d[2] == 0x08) {
        sysex.emplace_back(reinterpret_cast<const char*>(d), static_cast<qsizetype>(n));
        // The player is the only device: a message for any device is for all of them, which
        // the synth takes whatever its own id.
        sysex.back()[1] = static_cast<char>(kAllDevices);
        return event(SysexKind::Tuning, 0, static_cast<std::uint32_t>(sysex.size() - 1));
    }
    if (d[0] == kYamaha && n == 7 && (d[1] & 0xF0) == 0x10 && d[2] == 0x4C && d[3] == 0 &&
        d[4] == 0 && (d[5] == 0x7E || d[5] == 0x7F) && d[6] == 0) {
        return event(SysexKind::XgOn);
    }
    // Roland DT1 with one byte of data: 41 dd 42 12 a1 a2 a3 v sum.
    if (d[0] == kRoland && n == 9 && d[2] == 0x42 && d[3] == 0x12) {
        if ((d[4] + d[5] + d[6] + d[7] + d[8]) % 128 != 0) {
            return std::nullopt;  // a damaged message
        }
        if (d[4] == 0x40 && d[5] == 0x00 && d[6] == 0x7F && d[7] == 0x00) {
            return event(SysexKind::GsReset);
        }
        if (d[4] == 0x40 && (d[5] & 0xF0) == 0x10 && d[6] == 0x15 && d[7] <= 2) {
            return event(SysexKind::RhythmPart,
                         static_cast<std::uint8_t>(gsPartChannel(d[5] & 0x0FU)), d[7]);
        }
    }
    return std::nullopt;
}

// Appends the track's events to out, its texts to texts, and returns the tick of its last event.
std::int64_t parseTrack(Reader reader, TempoMap& tempoMap, std::vector<RawEvent>& out,
                        std::vector<QByteArray>& sysex, MidiTexts& texts, int track,
                        LoopMarks& loopMarks) {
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
            if (lead == kMeta) {
                texts.add(track, tick, metaType, QByteArrayView(reader.here(), *length));
                loopMarks.takeMeta(tick, metaType, QByteArrayView(reader.here(), *length));
            }
            if (lead == kMeta && metaType == kMetaTempo && *length >= 3) {
                // Zero microseconds per quarter would put the rest of the song on one instant:
                // such a tempo is ignored and the one in force stays.
                if (const std::uint32_t micros = bigEndian(reader.here(), 3); micros > 0) {
                    tempoMap.addTempo(tick, micros);
                }
            } else if (lead == kSysex) {
                if (const auto event = classifySysex(
                        reinterpret_cast<const std::uint8_t*>(reader.here()), *length, sysex)) {
                    out.push_back({tick, *event});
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
        // A data byte with its top bit set (seen in real files: 90 40 CC) is out of range, not
        // a new message: the message keeps its length and the value is taken as its maximum.
        const auto data = [&reader] { return std::min<std::uint8_t>(reader.take(), kMaxData); };
        const std::uint8_t data1 = data();
        const std::uint8_t data2 = dataBytes == 2 ? data() : 0;
        out.push_back({tick, {0.0, status, data1, data2}});
        if ((status & 0xF0) == 0xB0) {
            loopMarks.takeController(tick, data1);
        }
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
    messages::fail(messages::kNotPlayable);
}

}  // namespace

bool MidiFile::sniff(const QByteArray& head) {
    return head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID");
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

    MidiFile file;
    LoopMarks loopMarks;
    std::vector<RawEvent> raw;
    std::vector<std::int64_t> trackEnds;
    MidiTexts texts;
    int chunks = 0;
    qsizetype pos = kChunkHeaderBytes + headerLength;
    while (bytes.size() - pos >= kChunkHeaderBytes) {
        const char* header = bytes.constData() + pos;
        const qsizetype length =
            std::min<qsizetype>(bigEndian(header + 4, 4), bytes.size() - pos - kChunkHeaderBytes);
        const QByteArray id = QByteArray::fromRawData(header, 4);
        const Reader reader(header + kChunkHeaderBytes, length);
        if (id == "MTrk") {
            trackEnds.push_back(
                parseTrack(reader, tempoMap, raw, file.sysex_, texts, chunks++, loopMarks));
        } else if (id == "XFIH" || id == "XFKM") {
            // XF's information header and karaoke chunks are laid out as tracks; only their texts
            // (the song's information, the words) are taken.
            TempoMap unused;
            std::vector<RawEvent> unplayed;
            std::vector<QByteArray> unsent;
            LoopMarks unmarked;
            (void)parseTrack(reader, unused, unplayed, unsent, texts, chunks++, unmarked);
        }
        pos += kChunkHeaderBytes + length;
    }
    if (trackEnds.empty()) {
        notPlayable();
    }

    // Tracks were appended one after another; a stable sort keeps track order at equal ticks.
    std::stable_sort(raw.begin(), raw.end(),
                     [](const RawEvent& a, const RawEvent& b) { return a.tick < b.tick; });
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
    file.loop_ = loopMarks.span(tempoMap, file.lengthMs_);
    file.texts_ = std::make_shared<const FileTexts>(texts.read(tempoMap));
    return file;
}

}  // namespace tunelet::media
