#include "engine/module/mididevice.h"

#include "engine/module/midiscore.h"
#include "engine/module/soundfontsynth.h"
#include "engine/module/synthservice.h"

#include <algorithm>
#include <cmath>

namespace tunelet::media {

namespace {
constexpr double kMsPerSecond = 1000.0;
// The last of a ring-out is faded out, so that what still sounds then ends without a click.
constexpr int kRingCloseMs = 250;
constexpr int kSustain = 64;
constexpr int kSostenuto = 66;
constexpr int kMaxVolume = 16383;

// FluidSynth hands every voice change to its mixer through a queue of polyphony * 64 places that
// is emptied as each block renders; what overflows it is dropped. Measured with 256 voices: a
// note-on that steals voices takes up to about 100 places, a controller or bend one per voice it
// moves. A block takes events up to three quarters of the queue, and at most half as many
// note-ons as there are voices (a voice stolen in a block cannot be stolen again in it).
constexpr int kSlotsPerVoice = 64;
constexpr int kNoteOnSlots = 100;
constexpr int kNoteOffSlots = 4;
constexpr int kVoicesPerNoteOn = 2;
// Skipping a chased note is nearly free, but a file may hold millions of them.
constexpr int kSkipsPerBlock = 65536;

bool isNoteOn(std::uint8_t status, std::uint8_t velocity) {
    return (status & 0xF0) == 0x90 && velocity != 0;
}
}  // namespace

MidiDevice::MidiDevice(std::shared_ptr<SynthService> service, std::shared_ptr<MidiLink> link,
                       int loops)
    : service_(std::move(service)),
      link_(std::move(link)),
      score_(*link_->score),
      plan_(score_.fileLengthMs(), score_.loop(), loops, score_.sampleRateHz()),
      eventsEnd_(plan_.loops() ? firstAtOrAfter(plan_.loopEndFrame()) : score_.events().size()),
      passEnd_(plan_.place(0).passEnd) {}

MidiDevice::~MidiDevice() {
    // Destroyed only once the audio thread is done with it: it left, or the output is gone
    // while it still played; either way its synth may go.
    if (!link_->left.load(std::memory_order_acquire)) {
        leave();
    }
}

int MidiDevice::lengthMs() const {
    return plan_.lengthMs();
}

std::int64_t MidiDevice::endFrame() const {
    return plan_.endFrame();
}

std::shared_ptr<const FileTexts> MidiDevice::texts() const {
    return score_.texts();
}

void MidiDevice::attach() {
    link_->attached.store(true, std::memory_order_release);
    link_->ring();
}

void MidiDevice::leave() {
    // Its synth is never rendered again, so nothing of this file sounds on with the next one.
    link_->left.store(true, std::memory_order_release);
    link_->ring();
}

void MidiDevice::waitReady(int /*frameCount*/) {
    link_->ready.wait(false, std::memory_order_acquire);
}

bool MidiDevice::engage() {
    if (synth_ == nullptr) {
        if (!link_->ready.load(std::memory_order_acquire) || link_->synth == nullptr) {
            return false;
        }
        synth_ = link_->synth;
    }
    if (needsReset_) {
        synth_->reset();
        needsReset_ = false;
    }
    return true;
}

std::size_t MidiDevice::firstAtOrAfter(std::int64_t frame) const {
    const auto& events = score_.events();
    return static_cast<std::size_t>(
        std::lower_bound(events.begin(), events.end(), frame,
                         [](const ScoreEvent& e, std::int64_t f) { return e.frame < f; }) -
        events.begin());
}

void MidiDevice::seek(std::int64_t frame) {
    cursor_ = std::clamp<std::int64_t>(frame, 0, plan_.endFrame());
    const LoopPlan::Place place = plan_.place(cursor_);
    fileCursor_ = place.fileFrame;
    passEnd_ = place.passEnd;
    // Replaying everything but notes, in order, from a reset restores programs, controllers,
    // RPNs and bends exactly as the file left them.
    needsReset_ = true;
    next_ = 0;
    chaseEnd_ = firstAtOrAfter(fileCursor_);
    skipNotesBefore_ = chaseEnd_;
    ringFramesLeft_ = 0;
    draining_ = false;
}

bool MidiDevice::admit(const ScoreEvent& e) {
    const std::int64_t block = synth_->nextBlock();
    if (block != budgetBlock_) {
        budgetBlock_ = block;
        slotsUsed_ = 0;
        noteOnsSent_ = 0;
        activeVoices_ = fluid_synth_get_active_voice_count(synth_->synth());
    }
    const int polyphony = fluid_synth_get_polyphony(synth_->synth());
    const bool noteOn = isNoteOn(e.status, e.data2);
    int cost = 1 + activeVoices_;  // controllers, bends, pressure, volume, tuning, resets
    if (noteOn) {
        cost = kNoteOnSlots;
    } else if ((e.status & 0xF0) == 0x80 || (e.status & 0xF0) == 0x90) {
        cost = kNoteOffSlots;
    } else if ((e.status & 0xF0) == 0xC0) {
        cost = 1;  // a preset selection moves no voice
    }
    if (slotsUsed_ > 0 && slotsUsed_ + cost > polyphony * kSlotsPerVoice * 3 / 4) {
        return false;
    }
    if (noteOn && noteOnsSent_ >= polyphony / kVoicesPerNoteOn) {
        return false;
    }
    slotsUsed_ += cost;
    if (noteOn) {
        ++noteOnsSent_;
        activeVoices_ = std::min(polyphony, activeVoices_ + kVoicesPerNoteOn);
    }
    return true;
}

void MidiDevice::send(const ScoreEvent& e) {
    fluid_synth_t* synth = synth_->synth();
    const int channel = e.status & 0x0F;
    switch (e.status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth, channel, e.data1);
            return;
        case 0x90:
            if (e.data2 == 0) {
                fluid_synth_noteoff(synth, channel, e.data1);
            } else {
                fluid_synth_noteon(synth, channel, e.data1, e.data2);
            }
            return;
        case 0xA0:
            fluid_synth_key_pressure(synth, channel, e.data1, e.data2);
            return;
        case 0xB0:
            fluid_synth_cc(synth, channel, e.data1, e.data2);
            return;
        case 0xC0:
            synth_->select(channel, e.data1 != 0, score_.presets()[e.arg]);
            return;
        case 0xD0:
            fluid_synth_channel_pressure(synth, channel, e.data1);
            return;
        case 0xE0:
            fluid_synth_pitch_bend(synth, channel, e.data1 | (e.data2 << 7));
            return;
        default:
            break;
    }
    switch (e.status) {
        case MidiScore::kReset:
            fluid_synth_system_reset(synth);
            synth_->setVolume(1.0);
            return;
        case MidiScore::kVolume:
            synth_->setVolume(static_cast<double>(e.arg) / kMaxVolume);
            return;
        case MidiScore::kTuning: {
            const QByteArray& message = score_.sysex()[e.arg];
            fluid_synth_sysex(synth, message.constData(), static_cast<int>(message.size()), nullptr,
                              nullptr, nullptr, 0);
            return;
        }
        default:
            return;
    }
}

bool MidiDevice::pump(std::int64_t dueFrame) {
    const auto& events = score_.events();
    int skipped = 0;
    while (next_ < eventsEnd_ && events[next_].frame <= dueFrame) {
        const ScoreEvent& e = events[next_];
        if (next_ < skipNotesBefore_ && MidiScore::isNote(e.status)) {
            ++next_;
            if (++skipped == kSkipsPerBlock) {
                return false;
            }
            continue;
        }
        if (!admit(e)) {
            return false;
        }
        send(e);
        ++next_;
    }
    return true;
}

void MidiDevice::write(float* out, int frameCount) {
    synth_->write(out, frameCount);
}

void MidiDevice::wrap() {
    // What a burst still held back at the end of the loop goes with its pass.
    for (int channel = 0; channel < SoundFontSynth::kPlayChannels; ++channel) {
        fluid_synth_all_notes_off(synth_->synth(), channel);  // a note-off past the end never comes
    }
    fileCursor_ = plan_.loopStartFrame();
    next_ = firstAtOrAfter(fileCursor_);
    chaseEnd_ = next_;
    skipNotesBefore_ = next_;
    passEnd_ = plan_.place(cursor_).passEnd;
}

void MidiDevice::closeRing(float* out, int frameCount) const {
    const std::int64_t closing = std::llround(kRingCloseMs * score_.sampleRateHz() / kMsPerSecond);
    for (int i = 0; i < frameCount; ++i) {
        const std::int64_t left = ringFramesLeft_ - i;
        if (left < closing) {
            const auto gain =
                static_cast<float>(static_cast<double>(left) / static_cast<double>(closing));
            out[2 * i] *= gain;
            out[2 * i + 1] *= gain;
        }
    }
}

void MidiDevice::fade(float* out, int frameCount, bool moving) const {
    if (!plan_.loops() || cursor_ + (moving ? frameCount : 0) <= plan_.fadeStartFrame()) {
        return;
    }
    for (int i = 0; i < frameCount; ++i) {
        const float gain = plan_.gainAt(cursor_ + (moving ? i : 0));
        out[2 * i] *= gain;
        out[2 * i + 1] *= gain;
    }
}

int MidiDevice::render(float* out, int frameCount) {
    if (!engage()) {
        std::fill(out, out + 2 * frameCount, 0.0F);
        // Ready without a synth (FluidSynth made none): silence, and time goes on to the end.
        return link_->ready.load(std::memory_order_acquire) ? frameCount : 0;
    }
    const auto& events = score_.events();
    int written = 0;
    int played = 0;
    while (written < frameCount) {
        const int remaining = frameCount - written;
        if (chasing()) {
            // The chase comes first: the file does not move until it is through.
            pump(fileCursor_ - 1);
            if (chasing()) {
                const int frames = std::min(remaining, synth_->framesToNextBlock());
                write(out + 2 * written, frames);
                fade(out + 2 * written, frames, false);
                written += frames;
                continue;
            }
        }
        if (cursor_ == passEnd_) {
            wrap();
        }
        int frames = remaining;
        if (!pump(fileCursor_)) {
            frames = std::min(remaining, synth_->framesToNextBlock());  // the rest next block
        } else if (next_ < eventsEnd_) {
            frames = static_cast<int>(
                std::min<std::int64_t>(remaining, events[next_].frame - fileCursor_));
        }
        frames = static_cast<int>(std::min<std::int64_t>(frames, passEnd_ - cursor_));
        write(out + 2 * written, frames);
        fade(out + 2 * written, frames, true);
        written += frames;
        played += frames;
        cursor_ += frames;
        fileCursor_ += frames;
    }
    if (cursor_ >= plan_.endFrame()) {
        if (plan_.loops()) {
            // Faded out: nothing is left to ring.
            fluid_synth_all_sounds_off(synth_->synth(), -1);
            ringFramesLeft_ = 0;
        } else {
            draining_ = true;
            ringFramesLeft_ = std::llround(kRingOutMs * score_.sampleRateHz() / kMsPerSecond);
        }
    }
    return played;
}

void MidiDevice::renderIdle(float* out, int frameCount) {
    if (frameCount == 0) {
        return;
    }
    if (!engage()) {
        std::fill(out, out + 2 * frameCount, 0.0F);
        return;
    }
    int written = 0;
    while (written < frameCount) {
        const int remaining = frameCount - written;
        // A chase goes on while stopped, and so does what a burst left for after the end; notes
        // due while stopped otherwise wait for the play.
        const bool due = chasing() || draining_;
        if (due && !pump(chasing() ? fileCursor_ - 1 : fileCursor_)) {
            const int frames = std::min(remaining, synth_->framesToNextBlock());
            write(out + 2 * written, frames);
            fade(out + 2 * written, frames, false);
            written += frames;
            continue;
        }
        const int ring = static_cast<int>(std::min<std::int64_t>(remaining, ringFramesLeft_));
        write(out + 2 * written, ring);
        fade(out + 2 * written, ring, false);
        closeRing(out + 2 * written, ring);
        written += ring;
        ringFramesLeft_ -= ring;
        if (ring > 0 && ringFramesLeft_ == 0) {
            // Whatever still sounds now (a long pad) must not come back at the next play.
            fluid_synth_all_sounds_off(synth_->synth(), -1);
        }
        std::fill(out + 2 * written, out + 2 * frameCount, 0.0F);
        written = frameCount;
    }
}

void MidiDevice::release() {
    // What was due but held back by a burst stays unsent, but for the programs and controllers.
    skipNotesBefore_ = std::max(skipNotesBefore_, firstAtOrAfter(fileCursor_ + 1));
    ringFramesLeft_ = std::llround(kRingOutMs * score_.sampleRateHz() / kMsPerSecond);
    if (synth_ == nullptr || needsReset_) {
        return;  // nothing sounds
    }
    fluid_synth_t* synth = synth_->synth();
    for (int channel = 0; channel < SoundFontSynth::kPlayChannels; ++channel) {
        // Pedals held down would keep released notes sounding.
        fluid_synth_cc(synth, channel, kSustain, 0);
        fluid_synth_cc(synth, channel, kSostenuto, 0);
        fluid_synth_all_notes_off(synth, channel);
    }
}

}  // namespace tunelet::media
