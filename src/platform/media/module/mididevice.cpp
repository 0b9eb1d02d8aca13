#include "platform/media/module/mididevice.h"

#include "platform/media/midifile.h"
#include "platform/media/module/soundfontsynth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tunelet::media {

namespace {
constexpr double kMsPerSecond = 1000.0;
// Long enough for a release and most of the reverb tail, short enough to idle cheaply after.
constexpr int kRingOutMs = 2000;
constexpr int kBankSelectMsb = 0;
constexpr int kSustain = 64;
constexpr int kSostenuto = 66;

bool isNote(std::uint8_t status) {
    const int kind = status & 0xF0;
    return kind == 0x80 || kind == 0x90 || kind == 0xA0;
}
}  // namespace

MidiDevice::MidiDevice(std::shared_ptr<SoundFontSynth> synth, const MidiFile& file)
    : synth_(std::move(synth)) {
    const double rate = synth_->sampleRateHz();
    const auto toFrame = [rate](double ms) { return std::llround(ms * rate / kMsPerSecond); };
    events_.reserve(file.events().size());
    std::array<int, SoundFontSynth::kPlayChannels> bank{};
    std::vector<SoundFontSynth::Preset> presets;
    for (int channel = 0; channel < SoundFontSynth::kPlayChannels; ++channel) {
        presets.push_back(synth_->resolve(channel, 0, 0));
    }
    for (const MidiEvent& e : file.events()) {
        events_.push_back({toFrame(e.timeMs), e.status, e.data1, e.data2});
        const int channel = e.status & 0x0F;
        if ((e.status & 0xF0) == 0xB0 && e.data1 == kBankSelectMsb) {
            bank[channel] = e.data2;
        } else if ((e.status & 0xF0) == 0xC0) {
            const auto preset = synth_->resolve(channel, bank[channel], e.data1);
            if (std::find(presets.begin(), presets.end(), preset) == presets.end()) {
                presets.push_back(preset);
            }
        }
    }
    lengthMs_ = static_cast<int>(std::llround(file.lengthMs()));
    endFrame_ = toFrame(file.lengthMs());
    synth_->pinPresets(presets);
    synth_->reset();
}

MidiDevice::~MidiDevice() {
    synth_->reset();
}

void MidiDevice::send(const Event& e) {
    fluid_synth_t* synth = synth_->synth();
    const int channel = e.status & 0x0F;
    switch (e.status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth, channel, e.data1);
            break;
        case 0x90:
            if (e.data2 == 0) {
                fluid_synth_noteoff(synth, channel, e.data1);
            } else {
                fluid_synth_noteon(synth, channel, e.data1, e.data2);
            }
            break;
        case 0xA0:
            fluid_synth_key_pressure(synth, channel, e.data1, e.data2);
            break;
        case 0xB0:
            fluid_synth_cc(synth, channel, e.data1, e.data2);
            break;
        case 0xC0:
            fluid_synth_program_change(synth, channel, e.data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth, channel, e.data1);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(synth, channel, e.data1 | (e.data2 << 7));
            break;
        default: {
            const QByteArray& message = MidiFile::resetMessages().at(e.data1);
            // The stored message ends with F7, which the synth does not want.
            fluid_synth_sysex(synth, message.constData(), static_cast<int>(message.size() - 1),
                              nullptr, nullptr, nullptr, 0);
            break;
        }
    }
}

void MidiDevice::writeSynth(float* out, std::int64_t frameCount) {
    synth_->write(out, static_cast<int>(frameCount));
}

void MidiDevice::seek(std::int64_t frame) {
    synth_->reset();
    cursor_ = std::clamp<std::int64_t>(frame, 0, endFrame_);
    next_ = 0;
    // Replaying everything but notes, in order, restores programs, banks, controllers, RPNs
    // and bends exactly as the file left them.
    for (; next_ < events_.size() && events_[next_].frame < cursor_; ++next_) {
        if (!isNote(events_[next_].status)) {
            send(events_[next_]);
        }
    }
    ringFramesLeft_ = 0;
}

void MidiDevice::render(float* out, int frameCount) {
    const std::int64_t until = std::min(cursor_ + frameCount, endFrame_);
    while (cursor_ < until) {
        while (next_ < events_.size() && events_[next_].frame <= cursor_) {
            send(events_[next_++]);
        }
        const std::int64_t stop =
            next_ < events_.size() ? std::min(until, events_[next_].frame) : until;
        writeSynth(out, stop - cursor_);
        out += 2 * (stop - cursor_);
        cursor_ = stop;
    }
    if (cursor_ >= endFrame_) {
        // Events rounded onto the last frame (note-offs, mostly) still count.
        while (next_ < events_.size()) {
            send(events_[next_++]);
        }
        ringFramesLeft_ = std::llround(kRingOutMs * synth_->sampleRateHz() / kMsPerSecond);
    }
}

void MidiDevice::renderIdle(float* out, int frameCount) {
    const std::int64_t ring = std::min<std::int64_t>(frameCount, ringFramesLeft_);
    writeSynth(out, ring);
    ringFramesLeft_ -= ring;
    if (ring > 0 && ringFramesLeft_ == 0) {
        // Whatever still sounds now (a long pad) must not come back at the next play.
        fluid_synth_all_sounds_off(synth_->synth(), -1);
    }
    std::fill(out + 2 * ring, out + 2 * frameCount, 0.0F);
}

void MidiDevice::release() {
    fluid_synth_t* synth = synth_->synth();
    for (int channel = 0; channel < SoundFontSynth::kPlayChannels; ++channel) {
        // Pedals held down would keep released notes sounding.
        fluid_synth_cc(synth, channel, kSustain, 0);
        fluid_synth_cc(synth, channel, kSostenuto, 0);
        fluid_synth_all_notes_off(synth, channel);
    }
    ringFramesLeft_ = std::llround(kRingOutMs * synth_->sampleRateHz() / kMsPerSecond);
}

}  // namespace tunelet::media
