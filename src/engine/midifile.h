#pragma once

#include "engine/loopmarks.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tunelet::media {

struct FileTexts;

// The system exclusive messages that are played; every other one is dropped when it is read.
enum class SysexKind : std::uint8_t {
    GmOn,          // GM System On
    Gm2On,         // GM2 System On
    GsReset,       // GS Reset
    XgOn,          // XG System On (or XG All Parameter Reset)
    RhythmPart,    // GS "use for rhythm part": channel in data2, 0 (off) or a drum map in value
    MasterVolume,  // universal real-time master volume: 14-bit value
    Tuning,        // MIDI Tuning Standard, passed on as it is: index into sysexMessages()
};

// What the sequencer sends at one moment: a channel message or a system exclusive message.
struct MidiEvent {
    double timeMs = 0.0;
    std::uint8_t status = 0;  // 0x80..0xEF, or kSysexStatus
    std::uint8_t data1 = 0;   // for kSysexStatus: a SysexKind
    std::uint8_t data2 = 0;
    std::uint32_t value = 0;  // for kSysexStatus: see SysexKind
};

// A Standard MIDI File (plain or RIFF-wrapped), read leniently: a malformed event ends its track,
// keeping what came before, and chunk lengths past the end are cut to what is there.
class MidiFile {
  public:
    static constexpr std::uint8_t kSysexStatus = 0xF0;
    // Files claiming to last longer than a day are corrupt; this also keeps milliseconds in an
    // int. A song's loops stay within it too.
    static constexpr double kMaxLengthMs = 24.0 * 60 * 60 * 1000;

    // Throws tunelet::Error when the bytes hold no timeable SMF with at least one track.
    static MidiFile parse(const QByteArray& bytes);
    // True when the bytes start like a MIDI file, plain or RIFF-wrapped.
    static bool sniff(const QByteArray& head);
    [[nodiscard]] const std::vector<MidiEvent>& events() const { return events_; }
    // The messages Tuning events pass on, without their F0 and F7.
    [[nodiscard]] const std::vector<QByteArray>& sysexMessages() const { return sysex_; }
    // Time of the last event of any track, end-of-track meta events included.
    [[nodiscard]] double lengthMs() const { return lengthMs_; }
    // The loop its marks make, if any (see LoopMarks).
    [[nodiscard]] const std::optional<LoopSpan>& loop() const { return loop_; }
    // What its text events say (see MidiTexts); never null.
    [[nodiscard]] const std::shared_ptr<const FileTexts>& texts() const { return texts_; }

  private:
    std::vector<MidiEvent> events_;
    std::vector<QByteArray> sysex_;
    double lengthMs_ = 0.0;
    std::optional<LoopSpan> loop_;
    std::shared_ptr<const FileTexts> texts_;
};

}  // namespace tunelet::media
