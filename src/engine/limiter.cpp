#include "engine/limiter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tunelet::media {

namespace {
constexpr double kLookAheadSeconds = 0.002;
constexpr double kReleaseSeconds = 0.08;
// A peak over the ceiling is brought a little under it: the interpolator here and a meter's
// differ by a fraction of a decibel on some signals.
constexpr double kMarginDb = 0.2;
// Closer to unity than this, the release has ended: an exponential never gets there itself.
constexpr double kUnityGap = 1e-9;

double fromDb(double db) {
    return std::pow(10.0, db / 20.0);
}

const double kCeiling = fromDb(Limiter::kCeilingDbtp);
const double kTarget = fromDb(Limiter::kCeilingDbtp - kMarginDb);

double sinc(double x) {
    return x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}
}  // namespace

Limiter::Limiter(int sampleRateHz) {
    lookAhead_ = std::clamp(static_cast<int>(std::lround(kLookAheadSeconds * sampleRateHz)), 1,
                            kMaxLookAhead);
    // A peak between samples s and s + 1 is read from kHalfTaps samples on each side; each of
    // those must be down to its gain for the whole look-ahead before it comes out.
    window_ = lookAhead_ + kTaps - 1;
    delay_ = lookAhead_ + kTaps - 2;
    release_ = 1.0 - std::exp(-1.0 / (kReleaseSeconds * sampleRateHz));
    quiet_ = kCeiling;  // the newest input itself, then each in-between point's reach
    for (int phase = 1; phase < kFactor; ++phase) {
        std::array<double, kTaps>& c = phases_[phase - 1];
        double sum = 0.0;
        for (int t = 0; t < kTaps; ++t) {
            const double distance =
                static_cast<double>(phase) / kFactor - static_cast<double>(t - kHalfTaps + 1);
            const double window =
                0.5 * (1.0 + std::cos(std::numbers::pi * distance / (kHalfTaps + 1)));
            c[t] = sinc(distance) * window;
            sum += c[t];
        }
        double reach = 0.0;
        for (double& value : c) {
            value /= sum;
            reach += std::abs(value);
        }
        quiet_ = std::min(quiet_, kCeiling / reach);
    }
    smooth_.fill(kUnity);
    smoothSum_ = kUnity * lookAhead_;
}

double Limiter::peakBehindNewest() const noexcept {
    double peak = 0.0;
    for (const auto& channel : history_) {
        const float* window = channel.data() + historyPos_;
        peak = std::max(peak, std::abs(static_cast<double>(window[kHalfTaps - 1])));
        for (const auto& c : phases_) {
            double value = 0.0;
            for (int t = 0; t < kTaps; ++t) {
                value += c[t] * window[t];
            }
            peak = std::max(peak, std::abs(value));
        }
    }
    return peak;
}

void Limiter::step(float* frame) noexcept {
    for (int ch = 0; ch < kChannels; ++ch) {
        history_[ch][historyPos_] = frame[ch];
        history_[ch][historyPos_ + kTaps] = frame[ch];
    }
    historyPos_ = (historyPos_ + 1) % kTaps;
    const std::int64_t segment = frames_ - kHalfTaps;
    ++frames_;

    // Not a comparison that lets a NaN through as quiet: it needs nothing, the clamp below
    // takes it.
    const bool quiet = std::abs(static_cast<double>(frame[0])) <= quiet_ &&
                       std::abs(static_cast<double>(frame[1])) <= quiet_;
    quietRun_ = quiet ? std::min(quietRun_ + 1, kTaps) : 0;
    const double peak = quietRun_ == kTaps ? 0.0 : peakBehindNewest();
    const double needed = peak > kCeiling ? kTarget / peak : 1.0;
    constexpr int kRing = kMaxWindow + 1;
    while (minSize_ > 0 && minGain_[(minFront_ + minSize_ - 1) % kRing] >= needed) {
        --minSize_;
    }
    minIndex_[(minFront_ + minSize_) % kRing] = segment;
    minGain_[(minFront_ + minSize_) % kRing] = needed;
    ++minSize_;
    while (minIndex_[minFront_] <= segment - window_) {
        minFront_ = (minFront_ + 1) % kRing;
        --minSize_;
    }

    envelope_ = std::min(minGain_[minFront_], envelope_ + (1.0 - envelope_) * release_);
    if (1.0 - envelope_ < kUnityGap) {
        envelope_ = 1.0;
    }
    const auto fixed = static_cast<std::int64_t>(envelope_ * static_cast<double>(kUnity));
    smoothSum_ += fixed - smooth_[smoothPos_];
    smooth_[smoothPos_] = fixed;
    smoothPos_ = (smoothPos_ + 1) % lookAhead_;

    float* delayed = delayLine_.data() + static_cast<std::ptrdiff_t>(kChannels) * delayPos_;
    const bool unity = smoothSum_ == kUnity * lookAhead_;
    const double gain =
        static_cast<double>(smoothSum_) / (static_cast<double>(kUnity) * lookAhead_);
    const auto ceiling = static_cast<float>(kCeiling);
    for (int ch = 0; ch < kChannels; ++ch) {
        float out = delayed[ch];
        if (!unity) {
            out = static_cast<float>(out * gain);
        }
        // Never reached by a finite signal; a NaN from a broken file goes silent.
        if (!(std::abs(out) <= ceiling)) {
            out = std::isnan(out) ? 0.0F : std::copysign(ceiling, out);
        }
        delayed[ch] = frame[ch];
        frame[ch] = out;
    }
    delayPos_ = (delayPos_ + 1) % delay_;
}

void Limiter::process(float* interleavedStereo, int frameCount) noexcept {
    for (int i = 0; i < frameCount; ++i) {
        step(interleavedStereo + static_cast<std::ptrdiff_t>(kChannels) * i);
    }
}

}  // namespace tunelet::media
