#include "support/media_fixtures.h"

#include "engine/limiter.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tunelet::testing {

namespace {
// Appends the low bytes of value, most significant first: 480 in 2 bytes becomes 01 E0. Higher
// bits that do not fit are dropped.
void appendBigEndian(QByteArray& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
}
void appendLittleEndian32(QByteArray& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
}
void appendLittleEndian16(QByteArray& out, std::uint32_t value) {
    out.append(static_cast<char>(value & 0xFFU));
    out.append(static_cast<char>((value >> 8) & 0xFFU));
}
// A fixed-size name field, padded with NULs.
void appendName(QByteArray& out, const char* name, int size) {
    // The resize also cuts a longer name, so the records after it keep their offsets.
    QByteArray field(name);
    field.resize(size, '\0');
    out.append(field);
}
// The size field counts the body without the pad byte, which only brings the next chunk to an even
// offset. A 5-byte body gives size 5 and 14 bytes in all: 4 + 4 + 5 + 1.
QByteArray riffChunk(const char* id, const QByteArray& body) {
    QByteArray out(id, 4);
    appendLittleEndian32(out, static_cast<std::uint32_t>(body.size()));
    out.append(body);
    if (body.size() % 2 != 0) {
        out.append('\0');
    }
    return out;
}
// The four type bytes belong to the body, so the list's size includes them.
QByteArray riffList(const char* type, const QByteArray& chunks) {
    return riffChunk("LIST", QByteArray(type, 4) + chunks);
}
}  // namespace

QByteArray squareSoundFont(double level) {
    constexpr std::uint32_t kFrames = 2000;
    constexpr std::uint32_t kPeriod = 100;  // 441 Hz at 44.1 kHz: near A4, played as key 69
    constexpr std::uint32_t kPadding = 46;  // zero frames every sample is followed by
    QByteArray samples;
    const auto high = static_cast<std::uint32_t>(std::lround(level * 32767.0));
    for (std::uint32_t i = 0; i < kFrames + kPadding; ++i) {
        const bool on = i < kFrames && (i % kPeriod) < kPeriod / 2;
        // The low half of the wave is the two's complement of the high one. Level 0.5 rounds to
        // 16384, and 65536 - 16384 = 49152, which read as a signed 16-bit value is -16384. The
        // mask keeps level 0 at 0.
        const std::uint32_t value = i >= kFrames ? 0U : (on ? high : (0x10000U - high) & 0xFFFFU);
        appendLittleEndian16(samples, value);
    }
    QByteArray info;
    QByteArray version;
    appendLittleEndian16(version, 2);
    appendLittleEndian16(version, 1);
    info += riffChunk("ifil", version);
    info += riffChunk("isng", QByteArray("EMU8000", 8));
    info += riffChunk("INAM", QByteArray("Square", 6));

    // Each list ends with its terminal record.
    QByteArray phdr;
    appendName(phdr, "Square", 20);
    for (const std::uint32_t v : {0U, 0U, 0U}) {  // program, bank, first zone
        appendLittleEndian16(phdr, v);
    }
    phdr.append(QByteArray(12, '\0'));  // library, genre, morphology
    appendName(phdr, "EOP", 20);
    for (const std::uint32_t v : {0U, 0U, 1U}) {
        appendLittleEndian16(phdr, v);
    }
    phdr.append(QByteArray(12, '\0'));
    QByteArray pbag;
    // The second pair is the terminal record: its generator index 1 ends the first zone's range,
    // leaving it generator 0 alone.
    for (const std::uint32_t v : {0U, 0U, 1U, 0U}) {  // (generator, modulator) per zone
        appendLittleEndian16(pbag, v);
    }
    QByteArray pgen;
    for (const std::uint32_t v : {41U, 0U, 0U, 0U}) {  // instrument 0
        appendLittleEndian16(pgen, v);
    }
    QByteArray inst;
    appendName(inst, "Square", 20);
    appendLittleEndian16(inst, 0);
    appendName(inst, "EOI", 20);
    appendLittleEndian16(inst, 1);
    QByteArray ibag;
    // The zone owns generators 0 and 1, ended by the terminal record's 2; this must match the
    // number of pairs before the terminal one in igen.
    for (const std::uint32_t v : {0U, 0U, 2U, 0U}) {
        appendLittleEndian16(ibag, v);
    }
    QByteArray igen;
    // The sample generator has to be the last of its zone, so the loop mode goes before it.
    for (const std::uint32_t v : {54U, 1U, 53U, 0U, 0U, 0U}) {  // looped, then sample 0
        appendLittleEndian16(igen, v);
    }
    QByteArray shdr;
    appendName(shdr, "Square", 20);
    // Start, end, loop start, loop end and rate. The loop runs from 100 to 1900, which is 18 whole
    // periods, so it repeats without a break in the wave.
    for (const std::uint32_t v : {0U, kFrames, kPeriod, kFrames - kPeriod, 44100U}) {
        appendLittleEndian32(shdr, v);
    }
    shdr.append(static_cast<char>(69));  // original key
    shdr.append('\0');                   // pitch correction
    appendLittleEndian16(shdr, 0);       // link
    appendLittleEndian16(shdr, 1);       // mono
    appendName(shdr, "EOS", 20);
    // Fills the rest of the 46-byte record after the 20-byte name.
    shdr.append(QByteArray(26, '\0'));
    // One all-zero terminal record, which serves as the whole modulator list of both the preset
    // and the instrument.
    const QByteArray emptyModulators(10, '\0');
    // The format fixes the order of these nine chunks.
    const QByteArray presets =
        riffChunk("phdr", phdr) + riffChunk("pbag", pbag) + riffChunk("pmod", emptyModulators) +
        riffChunk("pgen", pgen) + riffChunk("inst", inst) + riffChunk("ibag", ibag) +
        riffChunk("imod", emptyModulators) + riffChunk("igen", igen) + riffChunk("shdr", shdr);
    const QByteArray body = QByteArray("sfbk") + riffList("INFO", info) +
                            riffList("sdta", riffChunk("smpl", samples)) +
                            riffList("pdta", presets);
    return riffChunk("RIFF", body);
}

// Encodes seven bits a byte, built from the last byte forward; all but the last carry the high
// bit. 480 is 3 * 128 + 96, so it becomes 83 60. Zero still gives one byte, as the first is
// written before the loop.
QByteArray MidiTrack::vlq(std::uint32_t value) {
    QByteArray out;
    out.prepend(static_cast<char>(value & 0x7FU));
    while ((value >>= 7) != 0) {
        out.prepend(static_cast<char>((value & 0x7FU) | 0x80U));
    }
    return out;
}

MidiTrack& MidiTrack::event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
    return event(delta, std::vector<std::uint8_t>(bytes));
}

// The bytes go in unchecked, so a test can also write malformed events. The status byte must be
// among them, as no running status is added.
MidiTrack& MidiTrack::event(std::uint32_t delta, const std::vector<std::uint8_t>& bytes) {
    body_.append(vlq(delta));
    for (const std::uint8_t b : bytes) {
        body_.append(static_cast<char>(b));
    }
    return *this;
}

// The tempo has three bytes, so only the low 24 bits of micros count: 500000 becomes 07 A1 20.
MidiTrack& MidiTrack::tempo(std::uint32_t delta, std::uint32_t micros) {
    return event(delta,
                 {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(micros >> 16),
                  static_cast<std::uint8_t>(micros >> 8), static_cast<std::uint8_t>(micros)});
}

// Channels count from 0 and must stay below 16, because the number is OR-ed into the low half of
// the status byte. The same holds for the other channel events.
MidiTrack& MidiTrack::noteOn(std::uint32_t delta, int channel, int key, int velocity) {
    return event(delta, {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
                         static_cast<std::uint8_t>(velocity)});
}

MidiTrack& MidiTrack::noteOff(std::uint32_t delta, int channel, int key) {
    return event(delta,
                 {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0x40});
}

MidiTrack& MidiTrack::program(std::uint32_t delta, int channel, int program) {
    return event(delta,
                 {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program)});
}

MidiTrack& MidiTrack::controller(std::uint32_t delta, int channel, int controller, int value) {
    return event(delta, {static_cast<std::uint8_t>(0xB0 | channel),
                         static_cast<std::uint8_t>(controller), static_cast<std::uint8_t>(value)});
}

// chunk() does not add this event, so a track that should end properly needs this call last.
MidiTrack& MidiTrack::endOfTrack(std::uint32_t delta) {
    return event(delta, {0xFF, 0x2F, 0x00});
}

MidiTrack& MidiTrack::meta(std::uint32_t delta, std::uint8_t type, const QByteArray& data) {
    body_.append(vlq(delta));
    body_.append(static_cast<char>(0xFF));
    body_.append(static_cast<char>(type));
    body_.append(vlq(static_cast<std::uint32_t>(data.size())));
    body_.append(data);
    return *this;
}

// Any override from 0 up replaces the length field only; the body stays whole, which makes a chunk
// whose header disagrees with its data.
QByteArray MidiTrack::chunk(std::int64_t lengthOverride) const {
    QByteArray out("MTrk");
    appendBigEndian(
        out, static_cast<std::uint32_t>(lengthOverride >= 0 ? lengthOverride : body_.size()), 4);
    return out + body_;
}

QByteArray MidiTrack::chunkNamed(const char* id) const {
    QByteArray out(id, 4);
    appendBigEndian(out, static_cast<std::uint32_t>(body_.size()), 4);
    return out + body_;
}

QByteArray midiFile(std::uint16_t division, const std::vector<QByteArray>& trackChunks,
                    std::uint16_t format) {
    QByteArray out("MThd");
    // The header's length: three 2-byte fields follow.
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, format, 2);
    appendBigEndian(out, static_cast<std::uint32_t>(trackChunks.size()), 2);
    appendBigEndian(out, division, 2);
    for (const QByteArray& chunk : trackChunks) {
        out.append(chunk);
    }
    return out;
}

// The inner size leaves out the pad byte but the outer one includes it. For a 25-byte file the
// data size is 25 and the RIFF size 38: 4 + 4 + 4 + 25 + 1.
QByteArray riffMidi(const QByteArray& smf) {
    QByteArray body("RMID");
    body.append("data");
    appendLittleEndian32(body, static_cast<std::uint32_t>(smf.size()));
    body.append(smf);
    if ((smf.size() & 1) != 0) {
        body.append('\0');
    }
    QByteArray out("RIFF");
    appendLittleEndian32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

void writeWav(const QString& path, int sampleRateHz, int channels,
              const std::vector<float>& samples, bool asFloat) {
    SF_INFO info{};
    info.samplerate = sampleRateHz;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | (asFloat ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (file == nullptr) {
        throw std::runtime_error(sf_strerror(nullptr));
    }
    // The call counts frames, not values, so an incomplete last frame is left out; channels must
    // not be 0.
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
    sf_close(file);
}

void writeWavMs(const QString& path, int lengthMs) {
    constexpr int kRateHz = 44100;
    // Widening before the product matters: in int it would overflow from about 48.7 seconds.
    const auto frames = static_cast<std::size_t>(lengthMs) * kRateHz / 1000;
    writeWav(path, kRateHz, 2, std::vector<float>(2 * frames, 0.2F));
}

QByteArray wavWithInfo(int lengthMs, const std::vector<std::pair<const char*, QByteArray>>& info) {
    constexpr std::uint32_t kRateHz = 44100;
    constexpr std::uint32_t kFrameBytes = 4;  // two channels of 16 bits
    QByteArray format;
    appendLittleEndian16(format, 1);  // PCM
    appendLittleEndian16(format, 2);
    appendLittleEndian32(format, kRateHz);
    appendLittleEndian32(format, kRateHz * kFrameBytes);
    appendLittleEndian16(format, kFrameBytes);
    appendLittleEndian16(format, 16);
    const auto frames = static_cast<qsizetype>(lengthMs) * kRateHz / 1000;
    QByteArray items;
    for (const auto& [id, bytes] : info) {
        items += riffChunk(id, bytes);
    }
    return riffChunk("RIFF", QByteArray("WAVE") + riffChunk("fmt ", format) +
                                 riffChunk("data", QByteArray(frames * kFrameBytes, '\0')) +
                                 riffList("INFO", items));
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write fixture");
    }
}

// Works in values, two per frame. With a delay of 4 values and only a, b in before, the result
// starts 0, 0, a, b and continues with now. The final resize cuts it to the length of now, so the
// last values of now are missing, still held in the limiter.
std::vector<float> lagged(const std::vector<float>& before, const std::vector<float>& now) {
    const auto delay = static_cast<std::size_t>(2 * media::Limiter(44100).latencyFrames());
    std::vector<float> out(delay, 0.0F);
    const std::size_t kept = std::min(delay, before.size());
    std::copy(before.end() - static_cast<std::ptrdiff_t>(kept), before.end(),
              out.end() - static_cast<std::ptrdiff_t>(kept));
    out.insert(out.end(), now.begin(), now.end());
    out.resize(now.size());
    return out;
}

double likeness(const std::vector<float>& a, const std::vector<float>& b) {
    double ab = 0;
    double aa = 0;
    double bb = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    if (aa == 0 || bb == 0) {
        return 0;
    }
    return ab / std::sqrt(aa * bb) * std::min(aa, bb) / std::max(aa, bb);
}

// Both ends are clamped to the samples there are, and an empty range gives 0.
float peak(const std::vector<float>& stereo, std::int64_t fromFrame, std::int64_t toFrame) {
    float result = 0.0F;
    const auto end = std::min<std::int64_t>(toFrame * 2, static_cast<std::int64_t>(stereo.size()));
    for (std::int64_t i = std::max<std::int64_t>(fromFrame * 2, 0); i < end; ++i) {
        result = std::max(result, std::abs(stereo[static_cast<std::size_t>(i)]));
    }
    return result;
}

}  // namespace tunelet::testing
