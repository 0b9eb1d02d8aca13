#pragma once

#include "windows/main/tfrmmain.h"

#include <QMetaObject>

#include <functional>
#include <type_traits>
#include <utility>

namespace tunelet::mpris {

// What a call from the bus runs: nothing may escape into QtDBus, whatever goes wrong.
template <class F, class T = std::invoke_result_t<F>>
requires(!std::is_void_v<T>) T safely(F&& work, T fallback = T{})
noexcept {
    try {
        return std::forward<F>(work)();
    } catch (...) {
        return fallback;
    }
}

template <class F>
requires std::is_void_v<std::invoke_result_t<F>>
void safely(F&& work) noexcept {
    try {
        std::forward<F>(work)();
    } catch (...) {
    }
}

// Runs a command from the event loop, as a click on the window does: the caller on the bus has
// its answer at once, and a box that the command opens does not hold up the bus.
inline void later(TfrmMain& window, std::function<void(TfrmMain&)> command) {
    QMetaObject::invokeMethod(
        &window, [&window, command = std::move(command)] { command(window); },
        Qt::QueuedConnection);
}

}  // namespace tunelet::mpris
