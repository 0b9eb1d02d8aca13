#pragma once

#include <atomic>
#include <functional>
#include <semaphore>
#include <thread>

namespace tunelet::media {

// Carries notices raised on the audio thread to a helper thread that posts them, so the audio
// thread never allocates, queues Qt events or takes a lock itself.
class NoticeRelay {
  public:
    explicit NoticeRelay(std::function<void()> post);
    ~NoticeRelay();
    NoticeRelay(const NoticeRelay&) = delete;
    NoticeRelay& operator=(const NoticeRelay&) = delete;

    // Safe on the audio thread: an atomic count and a wake-up, nothing that waits.
    void raise() noexcept;

  private:
    void run();

    std::function<void()> post_;
    std::counting_semaphore<> wake_{0};
    std::atomic<int> pending_ = 0;
    std::atomic<bool> quit_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

}  // namespace tunelet::media
