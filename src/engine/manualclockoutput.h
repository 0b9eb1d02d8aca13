#pragma once

#include "engine/audiooutput.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tunelet::media {

// An output for tests and offline rendering: time moves only when advance() is called, which
// renders that much real audio on the calling thread, so ends, notices and positions are
// deterministic.
class ManualClockOutput final : public AudioOutput {
  public:
    static constexpr int kDefaultRateHz = kOutputRateHz;

    // deviceAvailable = false behaves like a machine without a sound device.
    explicit ManualClockOutput(int sampleRateHz = kDefaultRateHz, bool deviceAvailable = true);

    [[nodiscard]] bool start(AudioSource& source) override;
    [[nodiscard]] int sampleRateHz() const override { return sampleRateHz_; }

    // Renders durationMs of audio (frames rounded so that the total stays exact over calls).
    void advance(int durationMs);
    void advanceFrames(std::int64_t frameCount);

    // Interleaved stereo frames rendered since the last clearSamples(), when kept.
    [[nodiscard]] const std::vector<float>& samples() const { return samples_; }
    void clearSamples() { samples_.clear(); }
    void setKeepSamples(bool keep) { keepSamples_ = keep; }

  private:
    static constexpr int kBlockFrames = 512;

    // Set by start() on the owner's thread; advance() may run on another, as a sound card's.
    std::atomic<AudioSource*> source_ = nullptr;
    int sampleRateHz_ = kDefaultRateHz;
    bool deviceAvailable_ = true;
    bool keepSamples_ = true;
    std::int64_t advancedMs_ = 0;
    std::vector<float> block_ = std::vector<float>(2 * kBlockFrames);
    std::vector<float> samples_;
};

}  // namespace tunelet::media
