#include "platform/media/module/soundfontsynth.h"

#include "platform/error.h"
#include "platform/media/messages.h"

#include <sys/stat.h>

#include <algorithm>

namespace tunelet::media {

namespace {
constexpr int kDrumChannel = 9;
constexpr int kDrumBank = 128;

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
}

SoundFontSynth::~SoundFontSynth() = default;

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
    discard(kBlockFrames);
}

}  // namespace tunelet::media
