#include "engine/manualclockoutput.h"

#include "engine/audiosource.h"

#include <algorithm>

namespace tunelet::media {

namespace {
constexpr std::int64_t kMsPerSecond = 1000;
}

ManualClockOutput::ManualClockOutput(int sampleRateHz, bool deviceAvailable)
    : sampleRateHz_(sampleRateHz), deviceAvailable_(deviceAvailable) {}

bool ManualClockOutput::start(AudioSource& source) {
    if (!deviceAvailable_) {
        return false;
    }
    AudioSource* expected = nullptr;
    return source_.compare_exchange_strong(expected, &source) || expected == &source;
}

void ManualClockOutput::advance(int durationMs) {
    const std::int64_t before = advancedMs_ * sampleRateHz_ / kMsPerSecond;
    advancedMs_ += durationMs;
    advanceFrames(advancedMs_ * sampleRateHz_ / kMsPerSecond - before);
}

void ManualClockOutput::advanceFrames(std::int64_t frameCount) {
    AudioSource* source = source_.load();
    while (frameCount > 0 && source != nullptr) {
        const int frames = static_cast<int>(std::min<std::int64_t>(frameCount, kBlockFrames));
        source->renderSettled(block_.data(), frames);
        if (keepSamples_) {
            samples_.insert(samples_.end(), block_.begin(), block_.begin() + 2 * frames);
        }
        frameCount -= frames;
    }
}

}  // namespace tunelet::media
