#pragma once

#include "engine/device.h"
#include "platform/filedescriptor.h"

#include <memory>

namespace tunelet::media {

class ReadAhead;

// Plays what libsndfile decodes. A reader thread of its own decodes about a second ahead into a
// lock-free ring (see ReadAhead), so the audio thread only copies and never waits for the disk.
// Mono is doubled, three to eight channels are folded down to stereo with every channel heard;
// other rates are converted by SDL's resampler, equal rates pass the samples through untouched.
class WaveDevice final : public Device {
  public:
    // Throws tunelet::Error when libsndfile cannot read the file, it holds no frames, or its
    // rate is one no sound card could be asked for.
    WaveDevice(platform::FileDescriptor file, int outputRateHz);
    ~WaveDevice() override;

    [[nodiscard]] int lengthMs() const override { return lengthMs_; }
    [[nodiscard]] std::int64_t endFrame() const override { return endFrame_; }
    [[nodiscard]] std::shared_ptr<const FileTexts> texts() const override { return texts_; }
    void seek(std::int64_t frame) override;
    int render(float* out, int frameCount) override;
    [[nodiscard]] Trouble trouble() const override { return trouble_; }
    void renderIdle(float* out, int frameCount) override;
    void release() override {}
    void waitReady(int frameCount) override;

  private:
    std::shared_ptr<ReadAhead> readAhead_;
    std::int64_t endFrame_ = 0;
    int lengthMs_ = 0;
    Trouble trouble_ = Trouble::none;  // the audio thread's
    std::shared_ptr<const FileTexts> texts_;
};

}  // namespace tunelet::media
