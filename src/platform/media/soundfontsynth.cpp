/*
 * Wraps one FluidSynth synth with one SoundFont loaded, its channels split into two groups: those
 * that play and, above them, those that only keep presets selected. With dynamic sample loading a
 * preset's samples stay in memory while some channel has it selected, so holdPresets() occupies
 * the upper channels to keep them there. resolve() picks a preset the font really has where it
 * can, and resetChannels() returns the playing channels to the state recorded at construction
 * without touching the held ones.
 */
#include "platform/media/soundfontsynth.h"

#include "platform/error.h"
#include "platform/media/messages.h"

#include <sys/stat.h>

#include <algorithm>

namespace tunelet::media {

namespace {
constexpr int kDrumChannel = 9;
constexpr int kDrumBank = 128;
// The middle of the 14-bit bend range 0 to 16383, meaning no bend.
constexpr int kBendCenter = 8192;
constexpr int kBendRangeSemitones = 2;
constexpr int kResetAllControllers = 121;
// Controllers that "reset all controllers" leaves alone but a fresh channel starts with.
constexpr std::array<int, 9> kKeptControllers = {0, 32, 7, 10, 11, 91, 93, 100, 101};

[[noreturn]] void fail(const char* message) {
    throw Error(QString::fromUtf8(message));
}

bool isRegularFile(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}
}  // namespace

SoundFontSynth::SoundFontSynth(const QByteArray& path, int sampleRateHz)
    : sampleRateHz_(sampleRateHz) {
    if (path.isEmpty() || !isRegularFile(path)) {
        fail(messages::kNoSoundFont);
    }
    settings_.reset(new_fluid_settings());
    if (!settings_) {
        fail(messages::kSynthFailed);
    }
    fluid_settings_setnum(settings_.get(), "synth.sample-rate", sampleRateHz);
    fluid_settings_setint(settings_.get(), "synth.midi-channels", kPlayChannels + kHoldChannels);
    // Samples are read when a preset is selected: a GM SoundFont is mostly presets a file never
    // uses, and this roughly halves both load time and peak memory.
    fluid_settings_setint(settings_.get(), "synth.dynamic-sample-loading", 1);
    synth_.reset(new_fluid_synth(settings_.get()));
    if (!synth_) {
        fail(messages::kSynthFailed);
    }
    soundFontId_ = fluid_synth_sfload(synth_.get(), path.constData(), 1);
    if (soundFontId_ == FLUID_FAILED) {
        fail(messages::kBadSoundFont);
    }
    // Read before any event reaches the synth, so channel 0 still has its starting values;
    // resetChannels() applies them to every playing channel.
    for (int cc = 0; cc < kControllers; ++cc) {
        int value = 0;
        fluid_synth_get_cc(synth_.get(), 0, cc, &value);
        powerOnControllers_[cc] = value;
    }
}

// FluidSynth goes on using the settings it was created with, so they must be deleted after the
// synth.
SoundFontSynth::~SoundFontSynth() = default;

// Tries the wanted bank, then the fallback bank, then program 0 there. Bank 8, program 5 on
// channel 0 tries 8:5, 0:5 and 0:0; on channel 9 the bank is ignored, giving 128:5, then 128:0. If
// none exists the last is returned regardless.
SoundFontSynth::Preset SoundFontSynth::resolve(int channel, int bank, int program) const {
    fluid_sfont_t* font = fluid_synth_get_sfont_by_id(synth_.get(), soundFontId_);
    const int wantedBank = channel == kDrumChannel ? kDrumBank : bank;
    const int fallbackBank = channel == kDrumChannel ? kDrumBank : 0;
    for (const Preset candidate :
         {Preset{wantedBank, program}, Preset{fallbackBank, program}, Preset{fallbackBank, 0}}) {
        if (font != nullptr && fluid_sfont_get_preset(font, candidate.bank, candidate.program)) {
            return candidate;
        }
    }
    return {fallbackBank, 0};
}

void SoundFontSynth::holdPresets(const std::vector<Preset>& presets) {
    std::vector<Preset> missing;
    for (const Preset& preset : presets) {
        if (std::find(held_.begin(), held_.end(), preset) == held_.end() &&
            std::find(missing.begin(), missing.end(), preset) == missing.end()) {
            missing.push_back(preset);
        }
    }
    const auto wanted = [&presets](const std::optional<Preset>& held) {
        return held && std::find(presets.begin(), presets.end(), *held) != presets.end();
    };
    // Presets already held keep their channel, so none is unloaded only to be read again.
    for (int i = 0; i < kHoldChannels && !missing.empty(); ++i) {
        // With A and B held and B and C asked for, C replaces A and B stays. Once the channels run
        // out, the remaining presets are not held.
        if (!wanted(held_[i])) {
            const Preset preset = missing.back();
            missing.pop_back();
            fluid_synth_program_select(synth_.get(), kPlayChannels + i, soundFontId_, preset.bank,
                                       preset.program);
            held_[i] = preset;
        }
    }
    for (int i = 0; i < kHoldChannels; ++i) {
        if (held_[i] && !wanted(held_[i])) {
            fluid_synth_unset_program(synth_.get(), kPlayChannels + i);
            held_[i].reset();
        }
    }
}

void SoundFontSynth::resetChannels() {
    fluid_synth_t* synth = synth_.get();
    for (int channel = 0; channel < kPlayChannels; ++channel) {
        fluid_synth_all_sounds_off(synth, channel);
        fluid_synth_cc(synth, channel, kResetAllControllers, 0);
        // Bank select (0 and 32) is restored before the program change below, which picks its
        // preset from the channel's current bank.
        for (const int cc : kKeptControllers) {
            fluid_synth_cc(synth, channel, cc, powerOnControllers_[cc]);
        }
        fluid_synth_pitch_bend(synth, channel, kBendCenter);
        fluid_synth_pitch_wheel_sens(synth, channel, kBendRangeSemitones);
        fluid_synth_channel_pressure(synth, channel, 0);
        fluid_synth_program_change(synth, channel, 0);
    }
}

}  // namespace tunelet::media
