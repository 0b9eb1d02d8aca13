#pragma once

#include "platform/media/module/midiparts.h"

#include <QByteArray>

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include <fluidsynth.h>

namespace tunelet::media {

// Owns one FluidSynth synthesizer with a SoundFont loaded, its samples read on demand. The
// presets a file uses are pinned before it plays, so their samples are read from disk then and
// never at a program change, on the audio thread. Calls are not synchronised here (FluidSynth's
// own locking is off): one thread at a time uses it, handed over by the caller.
class SoundFontSynth {
  public:
    static constexpr int kPlayChannels = 16;
    // FluidSynth renders whole blocks of this many frames, and takes the events sent since the
    // last block at the start of the next one.
    static constexpr int kBlockFrames = 64;

    struct Preset {
        int bank = 0;
        int program = 0;
        bool operator==(const Preset&) const = default;
    };

    // Throws tunelet::Error: no SoundFont at path, a SoundFont that cannot be loaded (the message
    // names its file), or no synth. userPath: the path came from the user, so a missing file is
    // a SoundFont that cannot be used rather than none installed.
    SoundFontSynth(const QByteArray& path, int sampleRateHz, bool userPath);
    ~SoundFontSynth();
    SoundFontSynth(const SoundFontSynth&) = delete;
    SoundFontSynth& operator=(const SoundFontSynth&) = delete;

    [[nodiscard]] fluid_synth_t* synth() const { return synth_.get(); }
    [[nodiscard]] int sampleRateHz() const { return sampleRateHz_; }
    // The preset a selection plays: the one asked for, else the same program in the part's
    // fallback bank (0, or the drum bank), else that bank's program 0. Safe on any thread.
    [[nodiscard]] Preset resolve(const MidiParts::Selection& selection) const;
    // Keeps exactly these presets loaded, whether a channel uses them or not.
    void pinPresets(const std::vector<Preset>& presets);
    // Makes a channel a drum or a melodic part playing a pinned preset.
    void select(int channel, bool drum, const Preset& preset);
    // Silences everything, effects tails included, and returns every channel to power-on state.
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
    static constexpr int kBanks = 129;  // 0-127 and the drum bank
    static constexpr int kPrograms = 128;

    struct SettingsDeleter {
        void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
    };
    struct SynthDeleter {
        void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
    };
    [[nodiscard]] bool has(int bank, int program) const {
        return bank >= 0 && bank < kBanks && present_.test(bank * kPrograms + program);
    }
    void discard(int frameCount);
    void resetEffects();
    void discardRestOfBlock();

    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings_;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth_;
    int sampleRateHz_ = 0;
    int soundFontId_ = -1;
    float gain_ = 0.0F;
    std::bitset<kBanks * kPrograms> present_;  // read-only once loaded

    std::vector<Preset> pinned_;
    std::int64_t framesWritten_ = 0;
    std::array<float, 2 * kBlockFrames> scratch_{};
};

}  // namespace tunelet::media
