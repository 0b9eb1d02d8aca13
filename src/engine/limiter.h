#pragma once

#include <array>
#include <cstdint>

namespace tunelet::media {

// A look-ahead true-peak limiter for the output mix (interleaved float stereo), so that nothing
// played, a synth at full cry or a loud file resampled, reaches full scale between the samples
// or on them.
//
// Peaks between samples are found by 4x oversampling (a windowed-sinc interpolator, as loudness
// meters measure true peak). The gain a peak needs is reached over the look-ahead, smoothly, and
// held for every sample the interpolator reads around it; it recovers with a smooth release.
// Below the ceiling the gain is exactly 1 and each sample comes out as it went in, only
// latencyFrames() later.
//
// Real-time safe: fixed storage, no allocation, no locks; one thread calls process().
class Limiter {
  public:
    static constexpr double kCeilingDbtp = -1.0;

    explicit Limiter(int sampleRateHz);

    [[nodiscard]] int latencyFrames() const { return delay_; }
    // Limits frameCount frames in place; what comes out went in latencyFrames() earlier.
    void process(float* interleavedStereo, int frameCount) noexcept;

  private:
    static constexpr int kChannels = 2;
    static constexpr int kFactor = 4;
    static constexpr int kHalfTaps = 6;  // input samples read on each side of an in-between point
    static constexpr int kTaps = 2 * kHalfTaps;
    static constexpr int kMaxLookAhead = 512;
    static constexpr int kMaxWindow = kMaxLookAhead + kTaps;
    static constexpr int kMaxDelay = kMaxLookAhead + kTaps;
    static constexpr std::int64_t kUnity = std::int64_t{1} << 30;

    void step(float* frame) noexcept;
    [[nodiscard]] double peakBehindNewest() const noexcept;

    int lookAhead_ = 0;  // frames over which the gain falls to what a peak needs
    // An input at most this loud, and kTaps of them in a row, cannot make a peak over the
    // ceiling between them: the interpolator is not run for them.
    double quiet_ = 0.0;
    int quietRun_ = 0;
    int window_ = 0;  // frames of needed gains the smallest is taken from
    int delay_ = 0;
    double release_ = 0.0;
    // The interpolator's coefficients, for the points 1/4, 2/4 and 3/4 past a sample.
    std::array<std::array<double, kTaps>, kFactor - 1> phases_{};

    // The last kTaps inputs of each channel, stored twice so that they always read in a row.
    std::array<std::array<float, 2 * kTaps>, kChannels> history_{};
    int historyPos_ = 0;
    std::int64_t frames_ = 0;  // inputs taken so far

    // Needed gains in a running minimum: a ring of (index, gain), gains rising from the front.
    std::array<std::int64_t, kMaxWindow + 1> minIndex_{};
    std::array<double, kMaxWindow + 1> minGain_{};
    int minFront_ = 0;
    int minSize_ = 0;

    double envelope_ = 1.0;
    // The released envelope over the look-ahead in fixed point, summed exactly, so that a run of
    // unity averages to exactly 1.
    std::array<std::int64_t, kMaxLookAhead> smooth_{};
    std::int64_t smoothSum_ = 0;
    int smoothPos_ = 0;

    std::array<float, kChannels*(kMaxDelay + 1)> delayLine_{};
    int delayPos_ = 0;
};

}  // namespace tunelet::media
