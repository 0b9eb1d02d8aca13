#pragma once

#include <QByteArray>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <fluidsynth.h>

namespace tunelet::media {

// Owns one FluidSynth synthesizer with a General MIDI SoundFont loaded (samples on demand).
// Channels 0-15 play; the channels above them only keep presets selected, so the samples of
// the presets a file uses are read from disk at open instead of at the first program change
// on the audio thread. Calls are not synchronised here: the caller serialises them.
class SoundFontSynth {
  public:
    static constexpr int kPlayChannels = 16;
    static constexpr int kHoldChannels = 48;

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
    // Keeps exactly these presets (up to kHoldChannels) loaded, reusing those already held.
    void holdPresets(const std::vector<Preset>& presets);
    // Silences channels 0-15 and returns them to their power-on programs and controllers.
    void resetChannels();

  private:
    struct SettingsDeleter {
        void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
    };
    struct SynthDeleter {
        void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
    };
    static constexpr int kControllers = 128;

    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings_;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth_;
    int sampleRateHz_ = 0;
    int soundFontId_ = -1;
    std::array<int, kControllers> powerOnControllers_{};
    std::array<std::optional<Preset>, kHoldChannels> held_{};
};

}  // namespace tunelet::media
