#pragma once

#include "mpris/mprisservice.h"
#include "windows/main/callqueue.h"
#include "windows/main/tfrmmain.h"

#include <QMetaObject>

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

// Runs a command from the event loop, as a click on the window does, once no box is open and no
// other command runs: the caller on the bus has its answer at once, and a box that the command
// opens does not hold up the bus. A call past the queue's limit is dropped; bytes is what the
// command holds besides itself.
template <class F>
void later(MprisService& service, F&& command, std::size_t bytes = 0) noexcept {
    safely([&] {
        TfrmMain& window = service.window();
        (void)service.calls().add(
            [&window, command = std::forward<F>(command)] { command(window); }, bytes);
    });
}

// Runs a handler as a click on its control does: only while the control is enabled.
inline void press(TfrmMain& window, bool TfrmMain::Controls::*control, TfrmMain::Handler handler) {
    if (window.controls().*control) {
        window.run(handler);
    }
}

}  // namespace tunelet::mpris
