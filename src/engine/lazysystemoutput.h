#pragma once

#include "engine/audiooutput.h"

#include <memory>

namespace tunelet::media {

// The sound card, made by the audio backend only at the first start(): creating a player loads
// no audio library, opening the first file does.
class LazySystemOutput final : public AudioOutput {
  public:
    LazySystemOutput() = default;
    ~LazySystemOutput() override;

    // Throws tunelet::Error when the audio module cannot be loaded.
    [[nodiscard]] bool start(AudioSource& source) override;
    [[nodiscard]] int sampleRateHz() const override;
    void suspend() override;

  private:
    std::unique_ptr<AudioOutput> output_;
};

}  // namespace tunelet::media
