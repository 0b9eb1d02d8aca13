#pragma once

#include "platform/media/device.h"
#include "platform/media/uniquefd.h"

#include <memory>
#include <vector>

#include <SDL_audio.h>
#include <sndfile.h>

namespace tunelet::media {

// Plays what libsndfile decodes, streamed from the open file. Mono is doubled, more than two
// channels keep the front pair; other rates are converted by SDL's resampler, equal rates pass
// the samples through untouched.
class WaveDevice final : public Device {
  public:
    // Throws tunelet::Error when libsndfile cannot read the file or it holds no frames.
    WaveDevice(UniqueFd file, int outputRateHz);
    ~WaveDevice() override;

    [[nodiscard]] int lengthMs() const override { return lengthMs_; }
    [[nodiscard]] std::int64_t endFrame() const override { return endFrame_; }
    void seek(std::int64_t frame) override;
    void render(float* interleavedStereo, int frameCount) override;
    void renderIdle(float* interleavedStereo, int frameCount) override;
    void release() override {}

  private:
    struct FileCloser {
        void operator()(SNDFILE* file) const { sf_close(file); }
    };
    struct StreamDeleter {
        void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
    };
    // Reads up to frameCount source frames as stereo into out; returns the frames read.
    int readStereo(float* out, int frameCount);

    UniqueFd fd_;  // outlives file_, which reads through it
    std::unique_ptr<SNDFILE, FileCloser> file_;
    std::unique_ptr<SDL_AudioStream, StreamDeleter> resampler_;
    std::vector<float> readBuffer_;    // source frames, all channels
    std::vector<float> stereoBuffer_;  // source frames as stereo, for the resampler
    int channels_ = 0;
    int sourceRateHz_ = 0;
    int outputRateHz_ = 0;
    std::int64_t sourceFrames_ = 0;
    std::int64_t endFrame_ = 0;
    std::int64_t cursor_ = 0;
    int lengthMs_ = 0;
    bool sourceDrained_ = false;
};

}  // namespace tunelet::media
