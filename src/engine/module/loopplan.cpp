#include "engine/module/loopplan.h"

#include "engine/midifile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tunelet::media {

namespace {
constexpr double kMsPerSecond = 1000.0;
constexpr std::int64_t kNoEnd = std::numeric_limits<std::int64_t>::max();
}  // namespace

std::int64_t frameAtMs(double ms, int rateHz) {
    return std::llround(ms * rateHz / kMsPerSecond);
}

LoopPlan::LoopPlan(double fileLengthMs, const std::optional<LoopSpan>& loop, int passes, int rateHz)
    : rateHz_(rateHz) {
    lengthMs_ = static_cast<int>(std::llround(fileLengthMs));
    endFrame_ = frameAtMs(fileLengthMs, rateHz);
    fadeStartFrame_ = endFrame_;
    if (!loop || passes <= 0) {
        return;
    }
    const std::int64_t start = frameAtMs(loop->startMs, rateHz);
    const std::int64_t body = frameAtMs(loop->endMs, rateHz) - start;
    const std::int64_t fade = frameAtMs(kFadeMs, rateHz);
    const std::int64_t room = frameAtMs(MidiFile::kMaxLengthMs, rateHz) - start - fade;
    if (body <= 0 || room < body) {
        return;  // not one pass fits within a day
    }
    passes_ = static_cast<int>(std::min<std::int64_t>(passes, room / body));
    loopStartFrame_ = start;
    bodyFrames_ = body;
    fadeStartFrame_ = start + passes_ * body;
    endFrame_ = fadeStartFrame_ + fade;
    lengthMs_ =
        static_cast<int>(std::llround(static_cast<double>(endFrame_) * kMsPerSecond / rateHz_));
}

LoopPlan::Place LoopPlan::place(std::int64_t playFrame) const {
    if (!loops()) {
        return {playFrame, kNoEnd};
    }
    if (playFrame < loopStartFrame_) {
        return {playFrame, loopEndFrame()};
    }
    const std::int64_t pass = (playFrame - loopStartFrame_) / bodyFrames_;
    return {loopStartFrame_ + (playFrame - loopStartFrame_) % bodyFrames_,
            loopStartFrame_ + (pass + 1) * bodyFrames_};
}

float LoopPlan::gainAt(std::int64_t playFrame) const {
    if (!loops() || playFrame < fadeStartFrame_) {
        return 1.0F;
    }
    const auto left = static_cast<double>(std::max<std::int64_t>(endFrame_ - playFrame, 0));
    return static_cast<float>(left / static_cast<double>(endFrame_ - fadeStartFrame_));
}

}  // namespace tunelet::media
