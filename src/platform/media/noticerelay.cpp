#include "platform/media/noticerelay.h"

namespace tunelet::media {

NoticeRelay::NoticeRelay(std::function<void()> post)
    : post_(std::move(post)), thread_([this] { run(); }) {}

NoticeRelay::~NoticeRelay() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void NoticeRelay::raise() noexcept {
    {
        const std::lock_guard lock(mutex_);
        ++pending_;
    }
    wake_.notify_one();
}

void NoticeRelay::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ > 0 || quit_; });
        // Notices raised before the owner went away are still posted; Qt drops them if the
        // receiver is gone by then.
        while (pending_ > 0) {
            --pending_;
            lock.unlock();
            post_();
            lock.lock();
        }
        if (quit_) {
            return;
        }
    }
}

}  // namespace tunelet::media
