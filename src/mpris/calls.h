#pragma once

#include <type_traits>
#include <utility>

namespace tunelet::mpris {

// What a call from the bus runs: nothing may escape into QtDBus, whatever goes wrong; a
// property then reads as its type's empty value.
template <class F>
auto safely(F&& work) noexcept -> std::invoke_result_t<F> {
    try {
        return std::forward<F>(work)();
    } catch (...) {
        if constexpr (!std::is_void_v<std::invoke_result_t<F>>) {
            return {};
        }
    }
}

}  // namespace tunelet::mpris
