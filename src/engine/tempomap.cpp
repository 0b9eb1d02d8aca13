#include "engine/tempomap.h"

#include <algorithm>
#include <chrono>

namespace tunelet::media {

namespace {
constexpr std::uint32_t kDefaultMicrosPerQuarter = 500000;  // 120 BPM, as the SMF standard says
constexpr double kMsPerSecond = 1000.0;
constexpr double kDropFrameFps = 29.97;
constexpr int kDropFrameCode = 29;
}  // namespace

bool TempoMap::setDivision(std::uint16_t division) {
    dirty_ = true;
    if ((division & 0x8000U) != 0) {
        // The high byte is the negated frame rate; 29 stands for 29.97 drop-frame.
        const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        const int ticksPerFrame = division & 0xFF;
        if (fps <= 0 || ticksPerFrame == 0) {
            return false;
        }
        const double framesPerSecond = fps == kDropFrameCode ? kDropFrameFps : fps;
        smpteMsPerTick_ = kMsPerSecond / (framesPerSecond * ticksPerFrame);
        return true;
    }
    ticksPerQuarter_ = division;
    smpteMsPerTick_ = 0.0;
    return ticksPerQuarter_ > 0;
}

void TempoMap::addTempo(std::int64_t tick, std::uint32_t microsPerQuarter) {
    changes_.push_back({tick, microsPerQuarter});
    dirty_ = true;
}

void TempoMap::rebuild() const {
    segments_.clear();
    if (smpteMsPerTick_ > 0.0) {
        segments_.push_back({0, 0.0, smpteMsPerTick_});
        dirty_ = false;
        return;
    }
    std::vector<Change> sorted = changes_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Change& a, const Change& b) { return a.tick < b.tick; });
    const auto msPerTick = [this](std::uint32_t micros) {
        const std::chrono::duration<double, std::milli> quarter = std::chrono::microseconds(micros);
        return quarter.count() / ticksPerQuarter_;
    };
    segments_.push_back({0, 0.0, msPerTick(kDefaultMicrosPerQuarter)});
    for (const Change& change : sorted) {
        Segment& last = segments_.back();
        if (change.tick == last.tick) {
            last.msPerTick = msPerTick(change.microsPerQuarter);
            continue;
        }
        const double startMs =
            last.startMs + static_cast<double>(change.tick - last.tick) * last.msPerTick;
        segments_.push_back({change.tick, startMs, msPerTick(change.microsPerQuarter)});
    }
    dirty_ = false;
}

double TempoMap::msAt(std::int64_t tick) const {
    if (dirty_) {
        rebuild();
    }
    auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                               [](std::int64_t t, const Segment& s) { return t < s.tick; });
    const Segment& segment = *std::prev(it);
    return segment.startMs + static_cast<double>(tick - segment.tick) * segment.msPerTick;
}

}  // namespace tunelet::media
