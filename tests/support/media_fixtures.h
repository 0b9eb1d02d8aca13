#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tunelet::testing {

// Builds one MTrk chunk event by event; deltas are in ticks.
class MidiTrack {
  public:
    MidiTrack& event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes);
    MidiTrack& event(std::uint32_t delta, const std::vector<std::uint8_t>& bytes);
    MidiTrack& tempo(std::uint32_t delta, std::uint32_t microsPerQuarter);
    MidiTrack& noteOn(std::uint32_t delta, int channel, int key, int velocity = 100);
    MidiTrack& noteOff(std::uint32_t delta, int channel, int key);
    MidiTrack& program(std::uint32_t delta, int channel, int program);
    MidiTrack& controller(std::uint32_t delta, int channel, int controller, int value);
    MidiTrack& endOfTrack(std::uint32_t delta);
    // A meta event of the given type carrying data (a text event is 0x01, a lyric 0x05...).
    MidiTrack& meta(std::uint32_t delta, std::uint8_t type, const QByteArray& data);
    // The chunk, header included; its length field is right unless lengthOverride is given.
    [[nodiscard]] QByteArray chunk(std::int64_t lengthOverride = -1) const;
    // The same events under another chunk id (XF's "XFKM", say).
    [[nodiscard]] QByteArray chunkNamed(const char* id) const;

    static QByteArray vlq(std::uint32_t value);

  private:
    QByteArray body_;
};

// A Standard MIDI File: MThd with the given division, then the chunks as they are.
QByteArray midiFile(std::uint16_t division, const std::vector<QByteArray>& trackChunks,
                    std::uint16_t format = 1);
// The same file wrapped in a RIFF RMID container.
QByteArray riffMidi(const QByteArray& smf);

// A SoundFont (SF2) of one melodic preset, bank 0 program 0, over every key: a looped square
// wave of the given level (0 to 1) whose pitch follows the key, nothing like a General MIDI piano.
QByteArray squareSoundFont(double level = 0.5);

// Writes a 16-bit PCM WAV (or float when asFloat) through libsndfile; samples are interleaved.
void writeWav(const QString& path, int sampleRateHz, int channels,
              const std::vector<float>& samples, bool asFloat = false);
void writeBytes(const QString& path, const QByteArray& bytes);
// A 16-bit stereo WAV of lengthMs of silence at 44.1 kHz with a RIFF INFO list after its data:
// each item a four-letter id (INAM, IART, ICOP...) and its bytes as they are.
QByteArray wavWithInfo(int lengthMs, const std::vector<std::pair<const char*, QByteArray>>& info);
// A stereo WAV of lengthMs milliseconds at a steady level, at the manual clock's default rate.
void writeWavMs(const QString& path, int lengthMs);

// The frame at which ms milliseconds of audio begin, at the manual clock's default rate.
inline std::int64_t frameAt(int ms, int rateHz = 44100) {
    return static_cast<std::int64_t>(ms) * rateHz / 1000;
}

// What the output carries while `now` is played after `before` (interleaved stereo): the output
// limiter's look-ahead delays everything by a few frames, so the last of `before` come first.
std::vector<float> lagged(const std::vector<float>& before, const std::vector<float>& now);

// How alike two stretches of sound are, from 0 to 1: the same waveform at the same level is 1.
// (A seek's reset hands a note the voice another note used, and its first block of samples
// starts a little differently; the rest is exact.)
double likeness(const std::vector<float>& a, const std::vector<float>& b);

// Peak absolute sample value of interleaved stereo frames [fromFrame, toFrame).
float peak(const std::vector<float>& stereo, std::int64_t fromFrame, std::int64_t toFrame);

}  // namespace tunelet::testing
