#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <vector>

namespace tunelet::media {

class TempoMap;

// Where a MIDI file's loop starts and ends, in ms from the start of the song.
struct LoopSpan {
    double startMs = 0.0;
    double endMs = 0.0;
};

// Gathers the marks game music uses for its loop while a file's tracks are read, and names the
// loop they make. The loop starts at the first start mark: controller 111 on any channel with any
// value, a text or marker event "loopStart" in any letter case, or a marker "[". It ends at the
// first end mark at or after that ("loopEnd" likewise, or a marker "]"), else at the end of the
// song. End marks before the start are ignored; a loop shorter than a millisecond is none.
class LoopMarks {
  public:
    static constexpr std::uint8_t kLoopController = 111;
    static constexpr std::uint8_t kMetaText = 0x01;
    static constexpr std::uint8_t kMetaMarker = 0x06;

    // A meta event of any type at tick, with its data as stored.
    void takeMeta(std::int64_t tick, std::uint8_t type, QByteArrayView data);
    // A control change at tick.
    void takeController(std::int64_t tick, std::uint8_t controller);

    [[nodiscard]] std::optional<LoopSpan> span(const TempoMap& tempoMap, double songEndMs) const;

  private:
    std::optional<std::int64_t> startTick_;
    // Every end mark, as they came: the start is known only once every track has been read.
    std::vector<std::int64_t> endTicks_;
};

}  // namespace tunelet::media
