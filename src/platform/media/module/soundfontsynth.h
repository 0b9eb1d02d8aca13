#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <fluidsynth.h>

namespace tunelet::media {

// Owns one FluidSynth synthesizer with a General MIDI SoundFont loaded, its samples read on
// demand. The presets a file uses are pinned at open, so their samples are read from disk then
// and not at the first program change, on the audio thread. Calls are not synchronised here:
// the caller serialises them.
class SoundFontSynth {
  public:
    static constexpr int kPlayChannels = 16;

    struct Preset {
        int bank = 0;
        int program = 0;
        bool operator==(const Preset&) const = default;
    };

    // Throws tunelet::Error: no SoundFont at path, a SoundFont that cannot be loaded, or no synth.
    SoundFontSynth(const QByteArray& path, int sampleRateHz);
    ~SoundFontSynth();
    SoundFontSynth(const SoundFontSynth&) = delete;
    SoundFontSynth& operator=(const SoundFontSynth&) = delete;

    [[nodiscard]] fluid_synth_t* synth() const { return synth_.get(); }
    [[nodiscard]] int sampleRateHz() const { return sampleRateHz_; }
    // The preset a program change would select, or the fallback FluidSynth would use.
    [[nodiscard]] Preset resolve(int channel, int bank, int program) const;
    // Keeps exactly these presets loaded, whether a channel uses them or not.
    void pinPresets(const std::vector<Preset>& presets);
    // Silences everything, effects tails included, and returns every channel to power-on state.
    void reset();
    // Renders interleaved stereo frames.
    void write(float* interleavedStereo, int frameCount);

  private:
    struct SettingsDeleter {
        void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
    };
    struct SynthDeleter {
        void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
    };
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings_;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth_;
    int sampleRateHz_ = 0;
    int soundFontId_ = -1;
    // FluidSynth renders whole blocks and hands out the rest of a block at the next call.
    static constexpr int kBlockFrames = 64;
    void discard(int frameCount);
    void discardRestOfBlock();

    std::vector<Preset> pinned_;
    std::int64_t framesWritten_ = 0;
    std::array<float, 2 * kBlockFrames> scratch_{};
};

}  // namespace tunelet::media
