#include "engine/module/loadedsoundfont.h"

#include "engine/messages.h"
#include "engine/module/soundfontsynth.h"
#include "engine/soundfontfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

namespace tunelet::media {

namespace {
bool isRegularFile(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

std::unique_ptr<fluid_settings_t, LoadedSoundFont::SettingsDeleter> makeSettings(int sampleRateHz) {
    std::unique_ptr<fluid_settings_t, LoadedSoundFont::SettingsDeleter> settings(
        new_fluid_settings());
    if (!settings) {
        messages::fail(messages::kSynthFailed);
    }
    fluid_settings_setnum(settings.get(), "synth.sample-rate", sampleRateHz);
    // Samples are read when a preset is pinned: a GM SoundFont is mostly presets a file never
    // uses, and this roughly halves both load time and peak memory.
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);
    // One thread at a time, handed over by the engine: FluidSynth's own lock would only cost.
    fluid_settings_setint(settings.get(), "synth.threadsafe-api", 0);
    return settings;
}

// FluidSynth reports stolen voices and the like on stderr, thousands of lines for a heavy file;
// the player logs nothing. Errors still go through.
void quietLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, nullptr, nullptr);
        }
    });
}
}  // namespace

LoadedSoundFont::LoadedSoundFont(const QByteArray& path, int sampleRateHz, bool userPath)
    : sampleRateHz_(sampleRateHz) {
    if (!userPath && (path.isEmpty() || !isRegularFile(path))) {
        messages::fail(messages::kNoSoundFont);
    }
    // Before FluidSynth reads it: a file that only claims to be one must not cost more than this.
    checkSoundFontFile(path);
    quietLibraryLog();
    settings_ = makeSettings(sampleRateHz);
    // The host only holds the SoundFont: one voice and no effects cost it a few hundred kB, where
    // a synth that plays costs some megabytes.
    hostSettings_ = makeSettings(sampleRateHz);
    fluid_settings_setint(hostSettings_.get(), "synth.polyphony", 1);
    fluid_settings_setint(hostSettings_.get(), "synth.reverb.active", 0);
    fluid_settings_setint(hostSettings_.get(), "synth.chorus.active", 0);
    host_.reset(new_fluid_synth(hostSettings_.get()));
    if (!host_) {
        messages::fail(messages::kSynthFailed);
    }
    fontId_ = fluid_synth_sfload(host_.get(), path.constData(), 1);
    if (fontId_ == FLUID_FAILED) {
        failSoundFont(path, messages::kDamagedSoundFont);
    }
    // Its channels keep the power-on presets the load selected (a piano, the standard drum kit),
    // which every MIDI file's channels start on: their samples are read here, ahead of the first
    // play.
    font_ = fluid_synth_get_sfont_by_id(host_.get(), fontId_);
    fluid_sfont_iteration_start(font_);
    while (fluid_preset_t* preset = fluid_sfont_iteration_next(font_)) {
        const int bank = fluid_preset_get_banknum(preset);
        const int program = fluid_preset_get_num(preset);
        if (bank >= 0 && bank < kBanks && program >= 0 && program < kPrograms) {
            present_.set(bank * kPrograms + program);
        }
    }
}

LoadedSoundFont::~LoadedSoundFont() = default;

LoadedSoundFont::Preset LoadedSoundFont::resolve(const MidiParts::Selection& selection) const {
    const int fallbackBank = selection.drum ? MidiParts::kDrumBank : 0;
    for (const Preset candidate :
         {Preset{selection.bank, selection.program}, Preset{fallbackBank, selection.program},
          Preset{fallbackBank, 0}}) {
        if (has(candidate.bank, candidate.program)) {
            return candidate;
        }
    }
    return {fallbackBank, 0};
}

void LoadedSoundFont::pinPresets(const std::vector<Preset>& presets) {
    // New pins first: a preset pinned before and now is never unloaded in between.
    for (const Preset& preset : presets) {
        if (std::find(pinned_.begin(), pinned_.end(), preset) == pinned_.end()) {
            fluid_synth_pin_preset(host_.get(), fontId_, preset.bank, preset.program);
            pinned_.push_back(preset);
        }
    }
    std::erase_if(pinned_, [this, &presets](const Preset& preset) {
        if (std::find(presets.begin(), presets.end(), preset) != presets.end()) {
            return false;
        }
        fluid_synth_unpin_preset(host_.get(), fontId_, preset.bank, preset.program);
        return true;
    });
}

std::unique_ptr<SoundFontSynth> LoadedSoundFont::makeSynth() {
    return std::make_unique<SoundFontSynth>(*this);
}

}  // namespace tunelet::media
