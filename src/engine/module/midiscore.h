#pragma once

#include "engine/loopmarks.h"
#include "engine/module/loadedsoundfont.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tunelet::media {

class MidiFile;
struct FileTexts;

// One thing the synth is told, at its output frame. Outside the score so that the device's
// header can name it without the score's.
struct ScoreEvent {
    std::int64_t frame = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;  // for a selection: 1 for a drum part
    std::uint8_t data2 = 0;
    std::uint32_t arg = 0;  // for a selection: index into presets()
};

// A MIDI file turned into what the synth is told, at output frames: channel messages, and the
// preset every program change, reset or rhythm part message selects, already resolved against
// the SoundFont. Immutable once made, so it is shared between threads freely.
class MidiScore {
  public:
    // Statuses beyond the channel messages'; 0xC0 | channel is a preset selection.
    static constexpr std::uint8_t kReset = 0xF0;   // a GM, GM2, GS or XG reset
    static constexpr std::uint8_t kVolume = 0xF1;  // master volume, arg the 14-bit value
    static constexpr std::uint8_t kTuning = 0xF2;  // arg: index into sysex()

    MidiScore(const MidiFile& file, const LoadedSoundFont& font);

    [[nodiscard]] const std::vector<ScoreEvent>& events() const { return events_; }
    // Every preset the file selects, the power-on ones included.
    [[nodiscard]] const std::vector<LoadedSoundFont::Preset>& presets() const { return presets_; }
    [[nodiscard]] const std::vector<QByteArray>& sysex() const { return sysex_; }
    // The file's own length and loop, which a LoopPlan plays out.
    [[nodiscard]] double fileLengthMs() const { return fileLengthMs_; }
    [[nodiscard]] const std::optional<LoopSpan>& loop() const { return loop_; }
    [[nodiscard]] int sampleRateHz() const { return sampleRateHz_; }
    [[nodiscard]] const std::shared_ptr<const FileTexts>& texts() const { return texts_; }

    static bool isNote(std::uint8_t status) {
        const int kind = status & 0xF0;
        return kind == 0x80 || kind == 0x90 || kind == 0xA0;
    }

  private:
    void selectAll(std::int64_t frame, const MidiParts& parts, std::uint16_t channels,
                   const LoadedSoundFont& font);

    std::vector<ScoreEvent> events_;
    std::vector<LoadedSoundFont::Preset> presets_;
    std::vector<QByteArray> sysex_;
    double fileLengthMs_ = 0.0;
    std::optional<LoopSpan> loop_;
    int sampleRateHz_ = 0;
    std::shared_ptr<const FileTexts> texts_;
};

}  // namespace tunelet::media
