#pragma once

// TUNELET_UNDER_TSAN: built under ThreadSanitizer, for the tests that cannot run there.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TUNELET_UNDER_TSAN 1
#endif
#endif
