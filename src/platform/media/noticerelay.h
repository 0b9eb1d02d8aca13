#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tunelet::media {

// Carries notices raised on the audio thread to a helper thread that posts them, so the audio
// thread never allocates or queues Qt events itself.
class NoticeRelay {
  public:
    explicit NoticeRelay(std::function<void()> post);
    ~NoticeRelay();
    NoticeRelay(const NoticeRelay&) = delete;
    NoticeRelay& operator=(const NoticeRelay&) = delete;

    // Safe on the audio thread: takes a lock only for an increment.
    void raise() noexcept;

  private:
    void run();

    std::function<void()> post_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int pending_ = 0;
    bool quit_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

}  // namespace tunelet::media
