#pragma once

#include <cstdint>
#include <memory>

namespace tunelet::media {

// How long a device rings out after an end or a stop at most: long enough for a release and
// the reverb's tail, short enough to idle cheaply after.
inline constexpr int kRingOutMs = 3000;
struct FileTexts;

// One opened file, rendered as float stereo at the output's rate. Frames count from the start of
// the file. lengthMs(), endFrame() and texts() never change and may be read from any thread;
// everything else is called by the engine on the audio thread, from attach() to leave().
class Device {
  public:
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    [[nodiscard]] virtual int lengthMs() const = 0;
    // The frame at which play ends; the position reads lengthMs() there.
    [[nodiscard]] virtual std::int64_t endFrame() const = 0;
    // What the file says of itself, read when it was opened; never null.
    [[nodiscard]] virtual std::shared_ptr<const FileTexts> texts() const = 0;

    // The audio thread takes the device over, and later gives it up for good.
    virtual void attach() {}
    virtual void leave() {}
    // Moves to frame and silences whatever sounds; nothing sounds until the next render().
    virtual void seek(std::int64_t frame) = 0;
    // Writes frameCount frames (never asked past endFrame()) and returns how many of them moved
    // through the file: fewer when what it plays from is not there yet (the rest is silence).
    virtual int render(float* interleavedStereo, int frameCount) = 0;
    // What the file did to the play, as the last render() found: it may end before endFrame()
    // (cut short on the disk while it played), or stop answering. A seek starts afresh.
    enum class Trouble { none, endedEarly, noAnswer };
    [[nodiscard]] virtual Trouble trouble() const { return Trouble::none; }
    // Renders while not playing: what still rings after an end or a stop (kRingOutMs at most),
    // then silence.
    virtual void renderIdle(float* interleavedStereo, int frameCount) = 0;
    // A stop: notes are released and left to ring out, the position stays.
    virtual void release() = 0;
    // For an output that stands for an ideal device (the manual clock): waits until render()
    // of frameCount frames would find everything it needs there. Never called on a sound card.
    virtual void waitReady(int /*frameCount*/) {}

  protected:
    Device() = default;
};

}  // namespace tunelet::media
