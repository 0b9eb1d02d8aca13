#pragma once

#include <cstdint>
#include <vector>

namespace tunelet::media {

// Converts MIDI ticks to milliseconds for one file's division and tempo changes.
class TempoMap {
  public:
    // division is the MThd field as stored: ticks per quarter note, or SMPTE when bit 15 is set.
    // Returns false for a division that cannot be timed (zero ticks or frame rate).
    [[nodiscard]] bool setDivision(std::uint16_t division);
    // Tempo changes may come in any order; later calls win at equal ticks.
    void addTempo(std::int64_t tick, std::uint32_t microsPerQuarter);
    [[nodiscard]] double msAt(std::int64_t tick) const;

  private:
    struct Segment {
        std::int64_t tick = 0;
        double startMs = 0.0;
        double msPerTick = 0.0;
    };
    struct Change {
        std::int64_t tick = 0;
        std::uint32_t microsPerQuarter = 0;
    };
    void rebuild() const;

    int ticksPerQuarter_ = 0;
    double smpteMsPerTick_ = 0.0;  // non-zero for SMPTE timing, where tempo events do not apply
    std::vector<Change> changes_;
    mutable std::vector<Segment> segments_;
    mutable bool dirty_ = true;
};

}  // namespace tunelet::media
