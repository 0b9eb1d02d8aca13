#pragma once

#include <cstdint>

namespace tunelet::media {

// One opened file, rendered as float stereo at the output's rate. Frames count from the start of
// the file. The engine serialises all calls (the render calls come from the audio thread).
class Device {
  public:
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    [[nodiscard]] virtual int lengthMs() const = 0;
    // The frame at which play ends; the position reads lengthMs() there.
    [[nodiscard]] virtual std::int64_t endFrame() const = 0;
    // Moves to frame and silences whatever sounds; nothing sounds until the next render().
    virtual void seek(std::int64_t frame) = 0;
    // Renders the next frameCount frames of the file (never past endFrame()).
    virtual void render(float* interleavedStereo, int frameCount) = 0;
    // Renders while not playing: what still rings after an end or a stop, then silence.
    virtual void renderIdle(float* interleavedStereo, int frameCount) = 0;
    // A stop: notes are released and left to ring out, the position stays.
    virtual void release() = 0;

  protected:
    Device() = default;
};

}  // namespace tunelet::media
