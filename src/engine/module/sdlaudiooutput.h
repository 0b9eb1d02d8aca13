#pragma once

#include "engine/audiooutput.h"

#include <SDL.h>

namespace tunelet::media {

// The system's sound device through SDL's audio subsystem alone (no window). SDL picks the
// driver; its dummy and disk drivers are used only when SDL_AUDIODRIVER names them.
class SdlAudioOutput final : public AudioOutput {
  public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput() override;

    [[nodiscard]] bool start(AudioSource& source) override;
    [[nodiscard]] int sampleRateHz() const override { return kOutputRateHz; }
    void suspend() override;

  private:
    static void callback(void* userData, Uint8* stream, int lengthBytes);

    AudioSource* source_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
    bool subsystemUp_ = false;
};

}  // namespace tunelet::media
