#include "platform/endrequest.h"

#include <atomic>

namespace tunelet::platform {

namespace {
std::atomic<bool> requested{false};
// Only a lock-free atomic may be touched from a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

void requestEnd() noexcept {
    requested.store(true, std::memory_order_relaxed);
}

bool endRequested() noexcept {
    return requested.load(std::memory_order_relaxed);
}

}  // namespace tunelet::platform
