#pragma once

#include "engine/limiter.h"

namespace tunelet::media {

// The last stage every sound of ours passes, played or exported, so that a file exported sounds
// as it plays: the true-peak limiter. Real-time safe, as the limiter is; one thread calls
// process().
class FinalMix {
  public:
    explicit FinalMix(int sampleRateHz) : limiter_(sampleRateHz) {}

    // What comes out went in this many frames earlier.
    [[nodiscard]] int latencyFrames() const { return limiter_.latencyFrames(); }
    void process(float* interleavedStereo, int frameCount) noexcept {
        limiter_.process(interleavedStereo, frameCount);
    }

  private:
    Limiter limiter_;
};

}  // namespace tunelet::media
