#pragma once

#include "platform/filedescriptor.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <SDL_audio.h>
#include <sndfile.h>

namespace tunelet::media {

// Decodes a sound file ahead of the audio thread into a single-producer, single-consumer ring of
// fixed slots: the reader thread fills them, the audio thread copies them out. Neither waits for
// the other; the reader sleeps while the ring is full or the file read to its end. A seek starts a
// new epoch: the reader moves there, and the audio thread drops slots of older epochs as it meets
// them.
//
// The reader thread holds a reference of its own, so a device that goes away never waits for a
// read in progress (a slow disk): the thread finishes it, sees it is no longer wanted, and ends.
class ReadAhead : public std::enable_shared_from_this<ReadAhead> {
  public:
    static constexpr int kSlotFrames = 1024;
    static constexpr int kSlots = 48;  // a little over a second at 44.1 kHz

    // How each of the file's channels goes to the left and right of the output.
    using Downmix = std::vector<std::array<float, 2>>;

    // Takes over an open libsndfile handle reading from fd; throws when the resampler cannot be
    // made. With more than two channels, downmix says where each goes; mono is doubled, stereo
    // passes untouched.
    ReadAhead(platform::FileDescriptor fd, SNDFILE* file, int channels, Downmix downmix,
              int sourceRateHz, int outputRateHz);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Starts the reader thread; call once.
    void start();
    // The device is gone: the reader stops after what it is doing.
    void abandon();

    // Audio thread: copies up to frameCount frames at the current place to out, interleaved
    // stereo. Returns the frames copied; when fewer, the reader is behind, or (atEnd) the file
    // has no more.
    int read(float* out, int frameCount, bool& atEnd);
    // Audio thread: the next read() starts at output frame.
    void seek(std::int64_t frame);
    // Audio thread: drops slots left from before a seek, so the reader can refill them.
    void dropStale();
    // Any thread but the reader's: waits until frameCount frames, or the end, can be read, or
    // the reader is stalled.
    void waitFor(int frameCount);
    // Any thread: the reader has been in one read of the file for kAnswerPatience or longer (a
    // disk that stopped answering); it stays there until the read returns.
    [[nodiscard]] bool stalled() const noexcept;

  private:
    struct Slot {
        std::uint32_t epoch = 0;
        int frames = 0;
        std::array<float, 2 * kSlotFrames> samples{};
    };
    struct FileCloser {
        void operator()(SNDFILE* file) const { sf_close(file); }
    };
    struct StreamDeleter {
        void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
    };

    void run();
    void ring() noexcept;
    // Reader: fills one slot with the next output frames; returns the frames (0 at the end).
    int decode(Slot& slot);
    int readStereo(float* out, int frameCount);
    [[nodiscard]] int readable(bool& atEnd) const;

    // The reader's.
    platform::FileDescriptor fd_;  // outlives file_, which reads through it
    std::unique_ptr<SNDFILE, FileCloser> file_;
    std::unique_ptr<SDL_AudioStream, StreamDeleter> resampler_;
    std::vector<float> readBuffer_;
    std::vector<float> stereoBuffer_;
    const int channels_;
    const Downmix downmix_;
    const int sourceRateHz_;
    const int outputRateHz_;
    std::uint32_t readerEpoch_ = 0;
    bool sourceDrained_ = false;
    bool readerAtEnd_ = false;

    // Shared: the ring and its counters (slots ever written and read), the requested seek
    // (epoch in the high bits, frame in the low ones) and the epoch whose end the reader reached.
    std::unique_ptr<std::array<Slot, kSlots>> ring_;
    std::atomic<std::uint64_t> written_ = 0;
    std::atomic<std::uint64_t> read_ = 0;
    std::atomic<std::uint64_t> request_ = 0;
    std::atomic<std::uint32_t> endEpoch_ = UINT32_MAX;
    std::atomic<bool> abandoned_ = false;
    // When the reader's read in progress began (steady clock, ns), 0 while it does not read.
    std::atomic<std::int64_t> readingSinceNs_ = 0;
    // Rung (counted up) whenever the reader may have work: a slot freed, a seek, the end. A
    // reader with none waits on it, so a stopped or finished file costs no wake-ups.
    std::atomic<int> bell_ = 0;

    // The audio thread's.
    std::uint32_t epoch_ = 0;
    int offsetInSlot_ = 0;
};

}  // namespace tunelet::media
