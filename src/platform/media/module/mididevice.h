#pragma once

#include "platform/media/device.h"

#include <memory>
#include <vector>

namespace tunelet::media {

class MidiFile;
class SoundFontSynth;

// Our own sequencer: sends the file's events to the synth at their exact frames, so positions,
// ends and seeks are exact, and a seek chases programs, controllers and pitch bends.
class MidiDevice final : public Device {
  public:
    MidiDevice(std::shared_ptr<SoundFontSynth> synth, const MidiFile& file);
    ~MidiDevice() override;

    [[nodiscard]] int lengthMs() const override { return lengthMs_; }
    [[nodiscard]] std::int64_t endFrame() const override { return endFrame_; }
    void seek(std::int64_t frame) override;
    void render(float* interleavedStereo, int frameCount) override;
    void renderIdle(float* interleavedStereo, int frameCount) override;
    void release() override;

  private:
    struct Event {
        std::int64_t frame = 0;
        std::uint8_t status = 0;
        std::uint8_t data1 = 0;
        std::uint8_t data2 = 0;
    };
    void send(const Event& event);
    void writeSynth(float* interleavedStereo, std::int64_t frameCount);

    std::shared_ptr<SoundFontSynth> synth_;
    std::vector<Event> events_;
    std::size_t next_ = 0;
    std::int64_t cursor_ = 0;
    std::int64_t endFrame_ = 0;
    int lengthMs_ = 0;
    std::int64_t ringFramesLeft_ = 0;
};

}  // namespace tunelet::media
