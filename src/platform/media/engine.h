#pragma once

#include "platform/media/audiosource.h"
#include "platform/media/noticerelay.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tunelet::media {

class AudioOutput;
class Device;

// The state machine behind MediaPlayer: which device is open, whether it plays, and where.
// The output's thread renders through render(); every other call comes from the owner's thread.
// Each play is answered by exactly one call of postNotice: whoever ends a play (the end of the
// file on the audio thread, or stop/seek/play/open/close) does so under mutex_, so only one can.
class Engine final : public AudioSource {
  public:
    // postNotice queues the notice to the owner's thread; it is called from any thread.
    Engine(std::unique_ptr<AudioOutput> output, std::function<void()> postNotice);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void open(const QByteArray& path);
    // Closes the open file; returns true when that cut a play short, without posting its notice.
    bool close();
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] int lengthMs() const;
    void play();
    void stop();
    [[nodiscard]] int positionMs() const;
    void seek(int positionMs);
    void preloadSoundFont();

    void render(float* interleavedStereo, int frameCount) noexcept override;

  private:
    std::unique_ptr<Device> createDevice(const QByteArray& path);
    // Ends the current play, if any, under mutex_; returns whether there was one.
    bool endPlayLocked();
    void requireOpenLocked() const;
    void notice();

    std::function<void()> postNotice_;
    const std::thread::id ownerThread_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::unique_ptr<Device> device_;
    std::int64_t frame_ = 0;
    int sampleRateHz_ = 0;
    bool playing_ = false;
    NoticeRelay relay_;
    // Last, so it is destroyed first: once it is gone nothing calls render() any more.
    std::unique_ptr<AudioOutput> output_;
};

}  // namespace tunelet::media
