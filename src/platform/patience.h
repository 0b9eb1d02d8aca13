#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace tunelet::platform {

// How long a file or folder may take to answer before it counts as not answering: the first
// reads of a track, a read in the middle of one, a folder Find lists.
inline constexpr std::chrono::milliseconds kAnswerPatience{1000};

// Waits a bounded time for work that may never end (a file system that stops answering, a lock
// another process holds), which runs on a thread of its own. Past the patience the caller goes on
// without it: the thread finishes alone and destroys what the work produced (closing the file it
// holds). While a few such threads are still stuck, a new wait gives up at once rather than leave
// yet another behind. One lives as long as the program.
class Patience {
  public:
    constexpr Patience(std::chrono::milliseconds patience, int maxStuck)
        : patience_(patience), maxStuck_(maxStuck) {}
    Patience(const Patience&) = delete;
    Patience& operator=(const Patience&) = delete;

    // What the work returned, or nullopt when it had not ended in time; what it threw in time is
    // thrown here.
    template <typename Work>
    std::optional<std::invoke_result_t<Work&>> await(Work work);

  private:
    const std::chrono::milliseconds patience_;
    const int maxStuck_;
    std::atomic<int> stuck_ = 0;
};

template <typename Work>
std::optional<std::invoke_result_t<Work&>> Patience::await(Work work) {
    using Result = std::invoke_result_t<Work&>;
    if (stuck_.load() >= maxStuck_) {
        return std::nullopt;
    }
    // Shared by the caller and the thread: whichever is last frees it.
    struct Answer {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
        bool abandoned = false;
        std::optional<Result> result;
        std::exception_ptr error;
    };
    auto answer = std::make_shared<Answer>();
    std::thread([answer, work = std::move(work), &stuck = stuck_]() mutable {
        std::optional<Result> result;
        std::exception_ptr error;
        try {
            result.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(answer->mutex);
        if (answer->abandoned) {
            stuck.fetch_sub(1);
            return;  // nobody waits any more: the result goes here
        }
        answer->result = std::move(result);
        answer->error = std::move(error);
        answer->done = true;
        answer->answered.notify_one();
    }).detach();
    std::unique_lock lock(answer->mutex);
    if (!answer->answered.wait_for(lock, patience_, [&answer] { return answer->done; })) {
        answer->abandoned = true;
        stuck_.fetch_add(1);
        return std::nullopt;
    }
    // Taken out, so that the error is this thread's alone: the other holds none of it.
    if (const std::exception_ptr error = std::exchange(answer->error, nullptr)) {
        std::rethrow_exception(error);
    }
    return std::move(answer->result);
}

}  // namespace tunelet::platform
