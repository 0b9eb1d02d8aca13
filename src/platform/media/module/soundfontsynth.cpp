#include "platform/media/module/soundfontsynth.h"

#include "platform/media/messages.h"
#include "platform/media/soundfontfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

namespace tunelet::media {

namespace {
// FluidSynth's own gain (0.2) leaves a typical General MIDI song near -26 LUFS, some 10 dB under
// the music files beside it. This puts the dense GM song of the benchmarks at about -16 LUFS
// with the General MIDI SoundFont (measured with libebur128); the output limiter keeps the loud
// moments under full scale.
constexpr float kGain = 0.7F;

bool isRegularFile(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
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

SoundFontSynth::SoundFontSynth(const QByteArray& path, int sampleRateHz, bool userPath)
    : sampleRateHz_(sampleRateHz) {
    if (!userPath && (path.isEmpty() || !isRegularFile(path))) {
        messages::fail(messages::kNoSoundFont);
    }
    // Before FluidSynth reads it: a file that only claims to be one must not cost more than this.
    checkSoundFontFile(path);
    quietLibraryLog();
    settings_.reset(new_fluid_settings());
    if (!settings_) {
        messages::fail(messages::kSynthFailed);
    }
    fluid_settings_setnum(settings_.get(), "synth.sample-rate", sampleRateHz);
    // Samples are read when a preset is pinned: a GM SoundFont is mostly presets a file never
    // uses, and this roughly halves both load time and peak memory.
    fluid_settings_setint(settings_.get(), "synth.dynamic-sample-loading", 1);
    // One thread at a time, handed over by the engine: FluidSynth's own lock would only cost.
    fluid_settings_setint(settings_.get(), "synth.threadsafe-api", 0);
    synth_.reset(new_fluid_synth(settings_.get()));
    if (!synth_) {
        messages::fail(messages::kSynthFailed);
    }
    gain_ = kGain;
    fluid_synth_set_gain(synth_.get(), gain_);
    soundFontId_ = fluid_synth_sfload(synth_.get(), path.constData(), 1);
    if (soundFontId_ == FLUID_FAILED) {
        failSoundFont(path, messages::kDamagedSoundFont);
    }
    fluid_sfont_t* font = fluid_synth_get_sfont_by_id(synth_.get(), soundFontId_);
    fluid_sfont_iteration_start(font);
    while (fluid_preset_t* preset = fluid_sfont_iteration_next(font)) {
        const int bank = fluid_preset_get_banknum(preset);
        const int program = fluid_preset_get_num(preset);
        if (bank >= 0 && bank < kBanks && program >= 0 && program < kPrograms) {
            present_.set(bank * kPrograms + program);
        }
    }
}

SoundFontSynth::~SoundFontSynth() = default;

SoundFontSynth::Preset SoundFontSynth::resolve(const MidiParts::Selection& selection) const {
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

void SoundFontSynth::pinPresets(const std::vector<Preset>& presets) {
    // New pins first: a preset pinned before and now is never unloaded in between.
    for (const Preset& preset : presets) {
        if (std::find(pinned_.begin(), pinned_.end(), preset) == pinned_.end()) {
            fluid_synth_pin_preset(synth_.get(), soundFontId_, preset.bank, preset.program);
            pinned_.push_back(preset);
        }
    }
    std::erase_if(pinned_, [this, &presets](const Preset& preset) {
        if (std::find(presets.begin(), presets.end(), preset) != presets.end()) {
            return false;
        }
        fluid_synth_unpin_preset(synth_.get(), soundFontId_, preset.bank, preset.program);
        return true;
    });
}

void SoundFontSynth::select(int channel, bool drum, const Preset& preset) {
    fluid_synth_set_channel_type(synth_.get(), channel,
                                 drum ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
    fluid_synth_program_select(synth_.get(), channel, soundFontId_, preset.bank, preset.program);
}

void SoundFontSynth::write(float* out, int frameCount) {
    if (frameCount > 0) {
        fluid_synth_write_float(synth_.get(), frameCount, out, 0, 2, out, 1, 2);
        framesWritten_ += frameCount;
    }
}

void SoundFontSynth::discard(int frameCount) {
    while (frameCount > 0) {
        const int frames = std::min(frameCount, kBlockFrames);
        write(scratch_.data(), frames);
        frameCount -= frames;
    }
}

void SoundFontSynth::discardRestOfBlock() {
    discard(static_cast<int>((kBlockFrames - framesWritten_ % kBlockFrames) % kBlockFrames));
}

void SoundFontSynth::reset() {
    // The rest of the block in hand was rendered before; killed voices go only as the next
    // block renders, and a system reset before that would revive them; the reset clears the
    // reverb and chorus, again as the next block renders.
    discardRestOfBlock();
    fluid_synth_all_sounds_off(synth_.get(), -1);
    discard(kBlockFrames);
    fluid_synth_system_reset(synth_.get());
    resetEffects();
    setVolume(1.0);
    discard(kBlockFrames);
}

void SoundFontSynth::resetEffects() {
    // A system reset only clears the reverb's and the chorus's delay lines: their modulators run
    // on from where the last file left them, so a file would sound a little different after each
    // other one. Setting the rate anew (the same rate) starts them over as at creation.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    fluid_synth_set_sample_rate(synth_.get(), static_cast<float>(sampleRateHz_));
#pragma GCC diagnostic pop
}

void SoundFontSynth::setVolume(double fraction) {
    fluid_synth_set_gain(synth_.get(), static_cast<float>(gain_ * fraction));
}

}  // namespace tunelet::media
