#pragma once

#include <memory>

namespace tunelet::media {

class AudioSource;

// The rate the system output runs at, and so the rate the synth is prepared at ahead of any
// output: a synth warmed at another rate would load the SoundFont a second time.
inline constexpr int kOutputRateHz = 44100;

// A sink for float stereo audio that pulls frames from one AudioSource, on its own schedule.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the device when first needed and starts pulling from source; later calls with the
    // same source do nothing. Returns false when no device can be had.
    [[nodiscard]] virtual bool start(AudioSource& source) = 0;
    // Frames per second; meaningful once start() has succeeded.
    [[nodiscard]] virtual int sampleRateHz() const = 0;
    // Nothing is to be heard for now: a sound card's device is closed, so that the sound server
    // holds no stream and no thread runs for it; the next start() opens it again. Never called
    // on the output's own thread.
    virtual void suspend() {}

  protected:
    AudioOutput() = default;
};

// The sound card of this machine (through SDL); the audio module is loaded at its first start().
std::unique_ptr<AudioOutput> makeSystemAudioOutput();

}  // namespace tunelet::media
