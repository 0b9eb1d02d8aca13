#include "engine/noticerelay.h"

namespace tunelet::media {

NoticeRelay::NoticeRelay(std::function<void()> post, std::function<void()> onIdle)
    : post_(std::move(post)), onIdle_(std::move(onIdle)), thread_([this] { run(); }) {}

NoticeRelay::~NoticeRelay() {
    quit_.store(true);
    wake_.release();
    thread_.join();
}

void NoticeRelay::raise() noexcept {
    pending_.fetch_add(1);
    wake_.release();
}

void NoticeRelay::raiseIdle() noexcept {
    if (!idle_.exchange(true)) {
        wake_.release();
    }
}

void NoticeRelay::run() {
    for (;;) {
        wake_.acquire();
        // Notices raised before the owner went away are still posted; Qt drops them if the
        // receiver is gone by then.
        while (pending_.load() > 0) {
            pending_.fetch_sub(1);
            post_();
        }
        if (quit_.load()) {
            return;
        }
        if (idle_.exchange(false) && onIdle_) {
            onIdle_();
        }
    }
}

}  // namespace tunelet::media
