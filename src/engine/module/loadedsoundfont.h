#pragma once

#include "engine/module/midiparts.h"

#include <QByteArray>

#include <bitset>
#include <memory>
#include <vector>

#include <fluidsynth.h>

namespace tunelet::media {

class SoundFontSynth;

// A SoundFont loaded once, its samples read on demand, and the synths made from it: a fresh one
// for every track, so that nothing of one track (voices, reverb, chorus) sounds in the next.
// The presets a file uses are pinned before it plays, so their samples are read from disk then
// and never at a program change, on the audio thread.
//
// The SoundFont's presets and samples are FluidSynth's state shared by all its synths, kept
// without locks. So pinning, and making and ending a synth, happen on one thread at a time and
// only while no synth of this SoundFont renders; the caller hands that over. resolve() reads
// what never changes once loaded and is safe on any thread.
class LoadedSoundFont {
  public:
    struct Preset {
        int bank = 0;
        int program = 0;
        bool operator==(const Preset&) const = default;
    };

    // Throws tunelet::Error: no SoundFont at path, a SoundFont that cannot be loaded (the message
    // names its file), or no synth. userPath: the path came from the user, so a missing file is
    // a SoundFont that cannot be used rather than none installed.
    LoadedSoundFont(const QByteArray& path, int sampleRateHz, bool userPath);
    ~LoadedSoundFont();
    LoadedSoundFont(const LoadedSoundFont&) = delete;
    LoadedSoundFont& operator=(const LoadedSoundFont&) = delete;

    [[nodiscard]] int sampleRateHz() const { return sampleRateHz_; }
    // The preset a selection plays: the one asked for, else the same program in the part's
    // fallback bank (0, or the drum bank), else that bank's program 0.
    [[nodiscard]] Preset resolve(const MidiParts::Selection& selection) const;
    // Keeps exactly these presets loaded, whether a synth uses them or not.
    void pinPresets(const std::vector<Preset>& presets);
    // A synth in its power-on state playing this SoundFont; throws tunelet::Error when none can
    // be had. It must end before the SoundFont does.
    std::unique_ptr<SoundFontSynth> makeSynth();

    struct SettingsDeleter {
        void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
    };

  private:
    friend class SoundFontSynth;
    static constexpr int kBanks = 129;  // 0-127 and the drum bank
    static constexpr int kPrograms = 128;

    struct SynthDeleter {
        void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
    };
    [[nodiscard]] bool has(int bank, int program) const {
        return bank >= 0 && bank < kBanks && present_.test(bank * kPrograms + program);
    }

    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings_;  // for the synths that play
    std::unique_ptr<fluid_settings_t, SettingsDeleter> hostSettings_;
    // Loads the SoundFont and owns it; never renders.
    std::unique_ptr<fluid_synth_t, SynthDeleter> host_;
    fluid_sfont_t* font_ = nullptr;  // the host's
    int fontId_ = -1;
    int sampleRateHz_ = 0;
    std::bitset<kBanks * kPrograms> present_;  // read-only once loaded
    std::vector<Preset> pinned_;
};

}  // namespace tunelet::media
