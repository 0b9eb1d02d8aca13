#pragma once

#include "engine/module/loadedsoundfont.h"

#include <array>
#include <cstdint>
#include <memory>

#include <fluidsynth.h>

namespace tunelet::media {

// One FluidSynth synthesizer playing a loaded SoundFont, made fresh for one track. Calls are not
// synchronised here (FluidSynth's own locking is off): one thread at a time uses it, handed over
// by the caller; making and ending it follow the SoundFont's rule (see LoadedSoundFont).
class SoundFontSynth {
  public:
    static constexpr int kPlayChannels = 16;
    // FluidSynth renders whole blocks of this many frames, and takes the events sent since the
    // last block at the start of the next one.
    static constexpr int kBlockFrames = 64;

    // Throws tunelet::Error when FluidSynth makes no synth.
    explicit SoundFontSynth(LoadedSoundFont& font);
    ~SoundFontSynth();
    SoundFontSynth(const SoundFontSynth&) = delete;
    SoundFontSynth& operator=(const SoundFontSynth&) = delete;

    [[nodiscard]] fluid_synth_t* synth() const { return synth_.get(); }
    [[nodiscard]] int sampleRateHz() const { return font_.sampleRateHz(); }
    // Makes a channel a drum or a melodic part playing a pinned preset.
    void select(int channel, bool drum, const LoadedSoundFont::Preset& preset);
    // Silences everything, effects tails included, and returns every channel to power-on state:
    // for a seek within the track.
    void reset();
    // Master volume: 1 is the synth's own gain.
    void setVolume(double fraction);
    // Renders interleaved stereo frames.
    void write(float* out, int frameCount);
    // The block that events sent now reach: the next one FluidSynth renders.
    [[nodiscard]] std::int64_t nextBlock() const {
        return (framesWritten_ + kBlockFrames - 1) / kBlockFrames;
    }
    // Frames to write before FluidSynth starts its next block.
    [[nodiscard]] int framesToNextBlock() const {
        return kBlockFrames - static_cast<int>(framesWritten_ % kBlockFrames);
    }

  private:
    void discard(int frameCount);
    void resetEffects();
    void discardRestOfBlock();

    LoadedSoundFont& font_;
    std::unique_ptr<fluid_synth_t, LoadedSoundFont::SynthDeleter> synth_;
    int fontId_ = -1;  // the SoundFont's id in this synth
    std::int64_t framesWritten_ = 0;
    std::array<float, 2 * kBlockFrames> scratch_{};
};

}  // namespace tunelet::media
