#pragma once

#include "engine/device.h"
#include "engine/module/loopplan.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tunelet::media {

class MidiScore;
struct ScoreEvent;
class SoundFontSynth;
class SynthService;

// What a MIDI device and the synth's preparer share. The SoundFont changes hands through it: the
// preparer makes the device's synth and pins its presets only once the audio thread has attached
// the device (and so left the one before), and the audio thread touches the synth only once the
// device is ready.
struct MidiLink {
    explicit MidiLink(std::shared_ptr<const MidiScore> s) : score(std::move(s)) {}
    std::shared_ptr<const MidiScore> score;
    // Made for this device alone, set before ready; null when none could be made. The preparer
    // owns it, and ends it once the device has left.
    SoundFontSynth* synth = nullptr;
    std::atomic<bool> attached = false;  // set by the audio thread
    std::atomic<bool> ready = false;     // set by the preparer
    std::atomic<bool> left = false;      // set by the audio thread, or when the device goes
    // Rung (counted up) after attached or left is set, and when the preparer is wanted elsewhere:
    // it waits on this for the audio thread, never polls.
    std::atomic<int> bell = 0;
    void ring() noexcept {
        bell.fetch_add(1);
        bell.notify_all();  // a futex wake, or nothing when no one waits: fine on the audio thread
    }
};

// Our own sequencer: sends the file's events to a synth of its own at their frames, so positions,
// ends and seeks are exact, and a seek chases programs, controllers and pitch bends. A burst of
// events is spread over as many of FluidSynth's blocks as its voice event queue needs (it drops
// what overflows it), in order: the burst sounds late, nothing is lost, and no block's work is
// unbounded.
//
// A file that marks a loop plays it the number of times asked for, then fades out (LoopPlan):
// at each end of the loop what still sounds is released and the file goes back to the loop's
// start, with the controllers as they are, as a game's own player does. A seek chases the file
// from its start to where the play is in it, so a seek into a later pass sounds as the first
// pass does there.
class MidiDevice final : public Device {
  public:
    // loops: how many times a marked loop plays before the pass that fades out; 0 plays the file
    // straight through.
    MidiDevice(std::shared_ptr<SynthService> service, std::shared_ptr<MidiLink> link, int loops);
    ~MidiDevice() override;

    [[nodiscard]] int lengthMs() const override;
    [[nodiscard]] std::int64_t endFrame() const override;
    [[nodiscard]] std::shared_ptr<const FileTexts> texts() const override;
    void attach() override;
    void leave() override;
    void seek(std::int64_t frame) override;
    int render(float* out, int frameCount) override;
    void renderIdle(float* out, int frameCount) override;
    void release() override;
    void waitReady(int frameCount) override;

  private:
    // Readies the synth for this file the first time it is used (or after a seek).
    bool engage();
    // Sends the events due at dueFrame that this block's share admits; false when some wait.
    bool pump(std::int64_t dueFrame);
    bool admit(const ScoreEvent& event);
    void send(const ScoreEvent& event);
    // Writes frames of synth output; never past the end of FluidSynth's block when waiting.
    void write(float* out, int frameCount);
    // The end of the loop: back to its start.
    void wrap();
    // The fade at the play frames from cursor_ on (moving) or held where the play is.
    void fade(float* out, int frameCount, bool moving) const;
    // The end of a ring-out, of which ringFramesLeft_ are left, faded to silence.
    void closeRing(float* out, int frameCount) const;
    [[nodiscard]] std::size_t firstAtOrAfter(std::int64_t frame) const;
    [[nodiscard]] bool chasing() const { return next_ < chaseEnd_; }

    std::shared_ptr<SynthService> service_;
    std::shared_ptr<MidiLink> link_;
    const MidiScore& score_;
    SoundFontSynth* synth_ = nullptr;  // the audio thread's, from the first engage()
    const LoopPlan plan_;
    // Events at or after it are never sent: past the end of the loop.
    const std::size_t eventsEnd_ = 0;

    // The audio thread's.
    std::size_t next_ = 0;
    std::size_t chaseEnd_ = 0;         // events before it are chased: notes skipped
    std::size_t skipNotesBefore_ = 0;  // notes before it are never sent (stopped, or chased)
    std::int64_t cursor_ = 0;          // the play's frame
    std::int64_t fileCursor_ = 0;      // where that is in the file
    std::int64_t passEnd_ = 0;         // the play's frame at which the loop goes back
    std::int64_t ringFramesLeft_ = 0;
    bool needsReset_ = false;  // a fresh synth is in its power-on state
    bool draining_ = false;    // the play reached the end: what is still due is sent as it rings
    std::int64_t budgetBlock_ = -1;
    int slotsUsed_ = 0;
    int noteOnsSent_ = 0;
    int activeVoices_ = 0;
};

}  // namespace tunelet::media
