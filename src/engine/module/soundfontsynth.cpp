#include "engine/module/soundfontsynth.h"

#include "engine/messages.h"

#include <algorithm>

namespace tunelet::media {

namespace {
// FluidSynth's own gain (0.2) leaves a typical General MIDI song near -26 LUFS, some 10 dB under
// the music files beside it. This puts the ordinary GM song of the benchmarks at about -16 LUFS
// with the General MIDI SoundFont (measured with libebur128); the output limiter keeps the loud
// moments under full scale.
constexpr float kGain = 0.7F;
}  // namespace

SoundFontSynth::SoundFontSynth(LoadedSoundFont& font) : font_(font) {
    synth_.reset(new_fluid_synth(font.settings_.get()));
    if (!synth_) {
        messages::fail(messages::kSynthFailed);
    }
    fluid_synth_set_gain(synth_.get(), kGain);
    // The host keeps the SoundFont; this synth only plays it (and selects its power-on presets).
    fontId_ = fluid_synth_add_sfont(synth_.get(), font.font_);
    if (fontId_ == FLUID_FAILED) {
        messages::fail(messages::kSynthFailed);
    }
}

SoundFontSynth::~SoundFontSynth() {
    // Given back before the synth goes, which would otherwise free the host's SoundFont.
    if (fontId_ != FLUID_FAILED) {
        fluid_synth_remove_sfont(synth_.get(), font_.font_);
    }
}

void SoundFontSynth::select(int channel, bool drum, const LoadedSoundFont::Preset& preset) {
    fluid_synth_set_channel_type(synth_.get(), channel,
                                 drum ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
    fluid_synth_program_select(synth_.get(), channel, fontId_, preset.bank, preset.program);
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
    // on from where they were, so a seek would sound a little different each time. Setting the
    // rate anew (the same rate) starts them over as at creation.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    fluid_synth_set_sample_rate(synth_.get(), static_cast<float>(font_.sampleRateHz()));
#pragma GCC diagnostic pop
}

void SoundFontSynth::setVolume(double fraction) {
    fluid_synth_set_gain(synth_.get(), static_cast<float>(kGain * fraction));
}

}  // namespace tunelet::media
