#pragma once

#include <atomic>
#include <functional>
#include <semaphore>
#include <thread>

namespace tunelet::media {

// Carries notices raised on the audio thread to a helper thread that posts them, so the audio
// thread never allocates, queues Qt events or takes a lock itself. It also runs the work the
// audio thread asks for when it falls idle (onIdle), which may wait as the audio thread cannot.
class NoticeRelay {
  public:
    explicit NoticeRelay(std::function<void()> post, std::function<void()> onIdle = {});
    ~NoticeRelay();
    NoticeRelay(const NoticeRelay&) = delete;
    NoticeRelay& operator=(const NoticeRelay&) = delete;

    // Safe on the audio thread: an atomic count and a wake-up, nothing that waits.
    void raise() noexcept;
    // Safe on the audio thread, as raise(); runs onIdle once for any number of calls before it.
    void raiseIdle() noexcept;

  private:
    void run();

    std::function<void()> post_;
    std::function<void()> onIdle_;
    std::counting_semaphore<> wake_{0};
    std::atomic<int> pending_ = 0;
    std::atomic<bool> idle_ = false;
    std::atomic<bool> quit_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

}  // namespace tunelet::media
