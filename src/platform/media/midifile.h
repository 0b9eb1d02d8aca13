#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace tunelet::media {

// What the sequencer sends at one moment: a channel message, or a whitelisted system reset.
struct MidiEvent {
    double timeMs = 0.0;
    std::uint8_t status = 0;  // 0x80..0xEF, or kResetStatus
    std::uint8_t data1 = 0;   // for kResetStatus: index into MidiFile::resetMessages()
    std::uint8_t data2 = 0;
};

// A Standard MIDI File (plain or RIFF-wrapped), read leniently: a malformed event ends its track,
// keeping what came before, and chunk lengths past the end are cut to what is there.
class MidiFile {
  public:
    static constexpr std::uint8_t kResetStatus = 0xF0;

    // Throws tunelet::Error when the bytes hold no timeable SMF with at least one track.
    static MidiFile parse(const QByteArray& bytes);
    // True when the bytes start like a MIDI file, plain or RIFF-wrapped.
    static bool sniff(const QByteArray& head);
    // The system exclusive messages passed to the synth (GM/GS/XG resets); others are dropped.
    static const std::vector<QByteArray>& resetMessages();

    [[nodiscard]] const std::vector<MidiEvent>& events() const { return events_; }
    // Time of the last event of any track, end-of-track meta events included.
    [[nodiscard]] double lengthMs() const { return lengthMs_; }

  private:
    std::vector<MidiEvent> events_;
    double lengthMs_ = 0.0;
};

}  // namespace tunelet::media
